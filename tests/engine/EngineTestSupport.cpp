#include "EngineTestSupport.h"

#include "tests/support/TestOutput.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace enginetest
{
namespace
{
std::vector<std::string>& TextStore()
{
    static std::vector<std::string> texts;
    return texts;
}

std::vector<int>& FlagStore()
{
    static std::vector<int> flags;
    return flags;
}
} // namespace

void StatusLog::Record(int flag, const char* text)
{
    FlagStore().push_back(flag);
    TextStore().push_back(text);
}

void StatusLog::Clear()
{
    TextStore().clear();
    FlagStore().clear();
}

const std::vector<std::string>& StatusLog::Texts()
{
    return TextStore();
}

const std::vector<int>& StatusLog::Flags()
{
    return FlagStore();
}

std::string SaveForInspection(const cv::Mat& image, const std::string& fileName)
{
    const std::string path = (TestOutputArea("engine") / fileName).string();
    cv::imwrite(path, image);
    return path;
}

std::string CurrentTestFileName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
    for (char& c : name)
    {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

::testing::AssertionResult SameImage(const cv::Mat& actual, const cv::Mat& expected,
                                     const std::string& name)
{
    if (actual.empty() && expected.empty())
        return ::testing::AssertionSuccess();
    if (actual.size() != expected.size() || actual.type() != expected.type())
    {
        return ::testing::AssertionFailure()
               << name << ": size or type differs (" << actual.cols << "x" << actual.rows
               << " type " << actual.type() << " against " << expected.cols << "x" << expected.rows
               << " type " << expected.type() << ")";
    }
    const int channels = actual.channels();
    const std::size_t rowBytes = static_cast<std::size_t>(actual.cols) * actual.elemSize();
    long differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < actual.rows; ++y)
    {
        const unsigned char* a = actual.ptr<unsigned char>(y);
        const unsigned char* e = expected.ptr<unsigned char>(y);
        if (std::equal(a, a + rowBytes, e))
            continue;
        for (int x = 0; x < actual.cols; ++x)
        {
            if (!std::equal(a + x * channels, a + (x + 1) * channels, e + x * channels))
            {
                if (differing++ == 0)
                {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();

    std::ostringstream values;
    const unsigned char* a = actual.ptr<unsigned char>(firstY) + firstX * channels;
    const unsigned char* e = expected.ptr<unsigned char>(firstY) + firstX * channels;
    for (int c = 0; c < channels; ++c)
        values << (c ? "," : "") << int(a[c]);
    values << " instead of ";
    for (int c = 0; c < channels; ++c)
        values << (c ? "," : "") << int(e[c]);
    const std::string actualPath = SaveForInspection(actual, name + "_actual.png");
    SaveForInspection(expected, name + "_expected.png");
    return ::testing::AssertionFailure()
           << name << ": " << differing << " of " << actual.total() << " pixels differ; first at ("
           << firstX << ", " << firstY << "): " << values.str() << "; pictures saved next to "
           << actualPath;
}
} // namespace enginetest

#include "EngineTestSupport.h"

#include "engine/BlendSolver.h"

#include "tests/support/TestOutput.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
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
} // namespace

void StatusLog::Record(const std::string& text)
{
    TextStore().push_back(text);
}

void StatusLog::Clear()
{
    TextStore().clear();
}

void RunReports::Attach(CBlendSolver& solver)
{
    solver.SetReports({[this](const std::string& text)
                       {
                           statuses.push_back(text);
                           threads.push_back(std::this_thread::get_id());
                           StatusLog::Record(text);
                       },
                       [this](double f)
                       {
                           fractions.push_back(f);
                           threads.push_back(std::this_thread::get_id());
                       }});
}

void RunReports::Clear()
{
    fractions.clear();
    statuses.clear();
    threads.clear();
    StatusLog::Clear();
}

void ExpectFractionsRiseToOneOnTheCallingThread(const RunReports& reports)
{
    const std::vector<double>& fractions = reports.fractions;
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_GT(fractions.front(), 0.0);
    for (std::size_t i = 1; i < fractions.size(); ++i)
    {
        EXPECT_LE(fractions[i], 1.0);
        if (fractions[i] < 1.0)
            EXPECT_GE(fractions[i], fractions[i - 1] + 0.01) << "step " << i;
        else
            EXPECT_GT(fractions[i], fractions[i - 1]) << "step " << i;
    }
    for (const std::thread::id& id : reports.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

const std::vector<std::string>& StatusLog::Texts()
{
    return TextStore();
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

const char* GreyKindName(GreyKind kind)
{
    switch (kind)
    {
    case GreyKind::Gradient:
        return "Gradient";
    case GreyKind::Noise:
        return "Noise";
    case GreyKind::HardEdges:
        return "HardEdges";
    case GreyKind::Photo:
        return "Photo";
    }
    return "";
}

cv::Mat ReadSamplePhoto(const std::string& name, int flags)
{
    const char* samples = std::getenv("MIREL_SAMPLES");
    const std::string dir = samples ? samples : "samples";
    return cv::imread(dir + "/photos/" + name, flags);
}

bool SamplesAreRequired()
{
    const char* ci = std::getenv("CI");
    return std::getenv("MIREL_SAMPLES") != nullptr || (ci && std::string(ci) == "true");
}

cv::Mat MakeGrey(GreyKind kind, cv::Size size, std::mt19937& random)
{
    cv::Mat grey(size, CV_8UC1);
    switch (kind)
    {
    case GreyKind::Gradient:
    {
        const double ax = std::uniform_real_distribution<double>(-1.5, 1.5)(random);
        const double ay = std::uniform_real_distribution<double>(-1.5, 1.5)(random);
        const double cx = size.width * 0.3;
        const double cy = size.height * 0.6;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                const double radial = 0.4 * std::hypot(x - cx, y - cy);
                const double v = 128 + ax * (x - size.width / 2) + ay * (y - size.height / 2) +
                                 std::fmod(radial, 40.0);
                grey.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(v);
            }
        break;
    }
    case GreyKind::Noise:
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                grey.at<unsigned char>(y, x) = static_cast<unsigned char>(random() % 256);
        break;
    case GreyKind::HardEdges:
    {
        grey.setTo(std::uniform_int_distribution<int>(0, 255)(random));
        for (int i = 0; i < 14; ++i)
        {
            const cv::Point a(random() % size.width, random() % size.height);
            const cv::Point b(random() % size.width, random() % size.height);
            const int level = random() % 256;
            if (i % 2)
                cv::rectangle(grey, a, b, level, cv::FILLED);
            else
                cv::circle(grey, a, 5 + random() % 40, level, cv::FILLED);
        }
        cv::line(grey, {0, size.height / 2}, {size.width, size.height / 3}, 255, 1);
        break;
    }
    case GreyKind::Photo:
    {
        const cv::Mat photo = ReadSamplePhoto("astronaut.png", cv::IMREAD_GRAYSCALE);
        if (photo.empty() || photo.cols < size.width || photo.rows < size.height)
            return {};
        const int x = random() % (photo.cols - size.width + 1);
        const int y = random() % (photo.rows - size.height + 1);
        photo(cv::Rect(x, y, size.width, size.height)).copyTo(grey);
        break;
    }
    }
    return grey;
}

cv::Scalar RandomColour(std::mt19937& random)
{
    // Now and then a colour at the edge of being no scribble at all.
    const cv::Scalar nearBlack[] = {{8, 0, 0}, {1, 1, 1}, {9, 0, 0}, {0, 0, 4}, {0, 2, 0}};
    if (random() % 8 == 0)
        return nearBlack[random() % 5];
    return cv::Scalar(random() % 256, random() % 256, random() % 256);
}

// Short strokes of the given number of colours, a few crossing the image edges.
void AddStrokes(cv::Mat& mask, int colours, int strokes, std::mt19937& random)
{
    std::vector<cv::Scalar> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(RandomColour(random));
    for (int s = 0; s < strokes; ++s)
    {
        const cv::Point a(static_cast<int>(random() % (mask.cols + 10)) - 5,
                          static_cast<int>(random() % (mask.rows + 10)) - 5);
        const cv::Point b(a.x + static_cast<int>(random() % 31) - 15,
                          a.y + static_cast<int>(random() % 31) - 15);
        cv::line(mask, a, b, palette[s % colours], 1 + random() % 4);
    }
}
} // namespace enginetest

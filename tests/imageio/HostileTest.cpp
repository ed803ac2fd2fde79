// Hostile headers in every format read: each file is refused with a reason, the caller's image
// stays as it was, and the codecs print nothing.

#include <cstdio>
#include <string>
#include <unistd.h>

#include "imageio/ImageFiles.h"
#include "tests/imageio/HostileFiles.h"
#include "tests/imageio/ImageIoFixture.h"

namespace
{

// What the code under test prints on the process's standard error while it runs.
class CStderrFile
{
public:
    CStderrFile() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CStderrFile()
    {
        Stop();
        std::fclose(m_file);
    }
    CStderrFile(const CStderrFile&) = delete;
    CStderrFile& operator=(const CStderrFile&) = delete;

    std::string Stop()
    {
        if (m_saved >= 0)
        {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* m_file;
    int m_saved = -1;
};

class ImageIo_Hostile : public ImageIoTest, public testing::WithParamInterface<hostile::HostileFile>
{
};

TEST_P(ImageIo_Hostile, IsRefusedWithAReasonAndNothingOnStderr)
{
    const hostile::HostileFile& file = GetParam();
    const std::string path = PathOf(file.name + file.extension);
    WriteBytes(path, file.bytes);

    cv::Mat image = MakePicture();
    std::string reason;
    CStderrFile capture;
    const bool read = ReadColourImage(path, &image, &reason);
    const std::string printed = capture.Stop();

    EXPECT_FALSE(read) << "read as " << image.cols << " x " << image.rows;
    EXPECT_TRUE(reason.rfind("the file is ", 0) == 0 ||
                reason.rfind("the image is too large", 0) == 0)
        << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_EQ(reason.find(path), std::string::npos) << "the reason repeats the path: " << reason;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(cv::norm(image, MakePicture(), cv::NORM_INF), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageIo_Hostile, testing::ValuesIn(hostile::HostileFiles()),
                         [](const testing::TestParamInfo<hostile::HostileFile>& paramInfo)
                         { return paramInfo.param.name; });

} // namespace

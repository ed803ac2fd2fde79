#pragma once
// A fresh folder per test under MIREL_TEST_OUTPUT/imageio, and the small pictures the tests write.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "tests/support/TestOutput.h"

class ImageIoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Absolute, so that links the tests make point where they mean wherever the test runs.
        m_dir = CurrentTestOutputDir("imageio");
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::set<std::string> FilesIn(const std::filesystem::path& folder) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::filesystem::path m_dir;
};

// Six pixels, all different, so that a swapped channel or a shifted row shows.
inline cv::Mat MakePicture()
{
    cv::Mat picture(2, 3, CV_8UC3);
    for (int i = 0; i < 6; ++i)
        picture.at<cv::Vec3b>(i / 3, i % 3) =
            cv::Vec3b(static_cast<uchar>(10 + i), static_cast<uchar>(100 + 20 * i),
                      static_cast<uchar>(250 - 30 * i));
    return picture;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The pictures as the panes get them: every pixel as it is in the view's image.

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "view/PictureImage.h"

namespace
{
// A picture whose every pixel differs from its neighbours in every channel.
cv::Mat Pattern(int width, int height, int type)
{
    cv::Mat picture(height, width, type);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < picture.channels(); ++c)
                picture.ptr<uchar>(y)[x * picture.channels() + c] =
                    static_cast<uchar>(x * 7 + y * 13 + c * 71);
    return picture;
}

struct PictureCase
{
    const char* name;
    int type;
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_PictureImage : public testing::TestWithParam<PictureCase>
{
};

// An odd width makes the rows of a 3-channel picture end off the 32-bit alignment of QImage rows.
TEST_P(View_PictureImage, KeepsEveryPixelOfTheView)
{
    const cv::Mat picture = Pattern(37, 23, GetParam().type);
    const QImage image = ToQImage(picture);
    ASSERT_EQ(image.size(), QSize(37, 23));
    int wrong = 0;
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
        {
            const uchar* p =
                picture.ptr<uchar>(y) + static_cast<std::ptrdiff_t>(x) * picture.channels();
            const QRgb expected =
                picture.channels() == 1 ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]);
            if (image.pixel(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << image.pixel(x, y) << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, View_PictureImage,
                         testing::Values(PictureCase{"Bgr", CV_8UC3}, PictureCase{"Grey", CV_8UC1},
                                         PictureCase{"BgraShownOpaque", CV_8UC4}),
                         [](const testing::TestParamInfo<PictureCase>& test)
                         { return std::string(test.param.name); });

TEST(View_PictureImageRefused, AnEmptyOrDeepPictureGivesANullImage)
{
    EXPECT_TRUE(ToQImage(cv::Mat()).isNull());
    EXPECT_TRUE(ToQImage(cv::Mat(4, 4, CV_16UC3, cv::Scalar::all(1000))).isNull());
    EXPECT_TRUE(ToQImage(cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(1))).isNull());
}

TEST(View_PictureImageCopy, IsACopyOfItsOwn)
{
    cv::Mat picture = Pattern(8, 8, CV_8UC3);
    const QImage image = ToQImage(picture);
    const QRgb before = image.pixel(3, 3);
    picture.setTo(cv::Scalar::all(0));
    EXPECT_EQ(image.pixel(3, 3), before);
}
} // namespace

// The plug-in's pixel work apart from GIMP: which pixels of a scribble layer are scribbles, and a
// selection solved at full size whatever the form.

#include "gimp/LayerColorizer.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

namespace
{

struct PixelCase
{
    const char* name;
    cv::Vec4b rgba;
    cv::Vec3b bgr; // what the engine's mask gets
};

class Gimp_ScribbleLayer : public testing::TestWithParam<PixelCase>
{
};

TEST_P(Gimp_ScribbleLayer, APixelIsAScribbleWhenAtLeastHalfOpaqueAndNotBlack)
{
    const PixelCase& c = GetParam();
    const cv::Mat layer(1, 1, CV_8UC4, cv::Scalar(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]));
    EXPECT_EQ(MaskOfScribbleLayer(layer).at<cv::Vec3b>(0, 0), c.bgr);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Gimp_ScribbleLayer,
                         testing::Values(PixelCase{"Opaque", {200, 30, 10, 255}, {10, 30, 200}},
                                         PixelCase{"HalfOpaque", {200, 30, 10, 128}, {10, 30, 200}},
                                         PixelCase{"LessThanHalf", {200, 30, 10, 127}, {0, 0, 0}},
                                         PixelCase{"Transparent", {200, 30, 10, 0}, {0, 0, 0}},
                                         PixelCase{"OpaqueBlack", {0, 0, 0, 255}, {0, 0, 0}}),
                         [](const testing::TestParamInfo<PixelCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });

TEST(Gimp_LayerColorizer, ASelectionIsSolvedAtFullSizeInTheFastFormToo)
{
    cv::Mat photo(40, 48, CV_8UC3);
    cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat scribbles = cv::Mat::zeros(40, 48, CV_8UC4);
    cv::line(scribbles, {8, 10}, {20, 30}, cv::Scalar(220, 40, 30, 255), 2);
    cv::line(scribbles, {30, 8}, {40, 32}, cv::Scalar(30, 60, 200, 255), 2);
    LayerRun run;
    run.rectangle = cv::Rect(5, 6, 33, 27);
    run.form = ColorizeForm::Full;
    const LayerResult full = ColorizeLayers(photo, scribbles, run);
    run.form = ColorizeForm::Fast;
    const LayerResult fast = ColorizeLayers(photo, scribbles, run);
    ASSERT_TRUE(full.solved) << full.error;
    ASSERT_TRUE(fast.solved) << fast.error;
    EXPECT_EQ(fast.placedAt, run.rectangle);
    EXPECT_EQ(cv::norm(fast.pixels, full.pixels, cv::NORM_INF), 0.0);
}

} // namespace

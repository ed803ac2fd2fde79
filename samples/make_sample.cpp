// Writes the bundled sample: coffee-grey.png (the photo through the BGR-to-grey conversion) and
// coffee-mask.png (a handful of colour strokes on black, one colour per region of the photo).
//   mirel-make-sample OUTPUT_FOLDER

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

struct Stroke
{
    cv::Scalar colour; // blue, green, red
    std::vector<cv::Point> points;
};

const cv::Scalar kWood(40, 95, 165);
const cv::Scalar kGlaze(35, 40, 160);
const cv::Scalar kCrema(95, 150, 205);
const cv::Scalar kPorcelain(255, 255, 255);
const cv::Scalar kSteel(190, 190, 190);
const cv::Scalar kShadow(60, 60, 60);

const std::vector<Stroke> kStrokes = {
    {kWood, {{470, 40}, {540, 70}, {575, 130}}},
    {kWood, {{20, 200}, {40, 280}, {30, 360}}},
    {kWood, {{420, 375}, {500, 385}, {580, 360}}},
    {kWood, {{110, 55}, {165, 20}}},
    {kWood, {{290, 7}, {380, 5}}},
    {kWood, {{15, 150}, {60, 115}}},
    {kWood, {{60, 320}, {85, 395}}},
    {kWood, {{530, 180}, {545, 300}}},
    {kWood, {{440, 75}, {465, 100}}},
    {kWood, {{25, 100}, {95, 65}}},
    {kWood, {{62, 170}, {66, 240}}},
    {kWood, {{492, 180}, {488, 280}}},
    {kWood, {{420, 30}, {450, 50}}},
    {kShadow, {{10, 10}, {50, 25}}},
    {kGlaze, {{100, 230}, {110, 300}}},
    {kGlaze, {{455, 200}, {465, 260}}},
    {kGlaze, {{230, 355}, {330, 362}}},
    {kGlaze, {{190, 180}, {210, 230}}},
    {kCrema, {{250, 140}, {330, 150}}},
    {kPorcelain, {{200, 60}, {240, 35}}},
    {kPorcelain, {{380, 85}, {388, 130}}},
    {kSteel, {{350, 270}, {375, 300}}},
    {kSteel, {{412, 75}, {406, 105}}},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mirel-make-sample OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string photoPath = std::string(MIREL_PHOTOS) + "/coffee.png";
    const cv::Mat photo = cv::imread(photoPath, cv::IMREAD_COLOR);
    if (photo.empty())
    {
        std::fprintf(stderr, "mirel-make-sample: cannot read '%s'\n", photoPath.c_str());
        return 1;
    }
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);

    cv::Mat mask = cv::Mat::zeros(photo.size(), CV_8UC3);
    for (const Stroke& stroke : kStrokes)
        for (std::size_t i = 1; i < stroke.points.size(); ++i)
            cv::line(mask, stroke.points[i - 1], stroke.points[i], stroke.colour, 4, cv::LINE_8);

    const std::string folder = argv[1];
    for (const auto& [name, image] :
         {std::pair<const char*, const cv::Mat&>{"coffee-grey.png", grey},
          {"coffee-mask.png", mask}})
    {
        const std::string path = folder + "/" + name;
        if (!cv::imwrite(path, image))
        {
            std::fprintf(stderr, "mirel-make-sample: cannot write '%s'\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

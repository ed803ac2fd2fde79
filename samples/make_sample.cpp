// Writes the bundled sample: coffee-grey.png (the photo through the BGR-to-grey conversion) and
// coffee-mask.png (short colour strokes on black, one colour per region of the photo).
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

// One colour per region, each picked from the photograph: its chrominance is what the solver
// spreads, so a colour of the right hue and strength matters more than its brightness.
const cv::Scalar kWood(50, 105, 195);
const cv::Scalar kGlaze(18, 50, 172); // the bright parts of the red cup and saucer
const cv::Scalar kCrema(54, 144, 230);
const cv::Scalar kCoffee(15, 55, 150); // the dark ring of coffee at the cup's inner wall
const cv::Scalar kPorcelain(182, 210, 237);
const cv::Scalar kSteel(127, 152, 182);
const cv::Scalar kShadow(2, 17, 49); // the dark floor beyond the table, the saucer's shadow

// Where two regions meet with little change of grey (the saucer's rim on the wood, the table's
// edge on the dark floor, the cup's rim on the wood), each side gets its own stroke close to the
// edge; otherwise the nearer region's colour runs across it.
const std::vector<Stroke> kStrokes = {
    // The table, with strokes along the table's edge, around the cup's rim and the saucer's.
    {kWood, {{470, 40}, {540, 70}, {575, 130}}},
    {kWood, {{20, 200}, {40, 280}, {30, 360}}},
    {kWood, {{420, 375}, {500, 385}, {580, 360}}},
    {kWood, {{2, 112}, {40, 86}, {70, 64}, {100, 44}, {130, 21}, {152, 6}}},
    {kWood, {{180, 50}, {210, 28}, {245, 14}}},
    {kWood, {{290, 7}, {380, 5}}},
    {kWood, {{15, 150}, {60, 115}}},
    {kWood, {{60, 320}, {85, 395}}},
    {kWood, {{70, 300}, {88, 340}, {120, 380}, {132, 398}}},
    {kWood, {{530, 180}, {545, 300}}},
    {kWood, {{440, 75}, {465, 100}}},
    {kWood, {{108, 95}, {135, 80}, {160, 69}}},
    {kWood, {{100, 100}, {80, 140}, {66, 190}, {64, 240}, {66, 280}}},
    {kWood, {{492, 180}, {488, 280}}},
    {kWood, {{420, 30}, {450, 50}}},
    // The floor beyond the table's edge, and the saucer's shadow on the table.
    {kShadow, {{10, 10}, {50, 25}}},
    {kShadow, {{92, 300}, {105, 320}, {120, 340}, {135, 355}, {175, 380}, {230, 395}}},
    // The saucer, along the inside of its rim, and the cup.
    {kGlaze, {{150, 100}, {118, 130}, {98, 170}, {90, 210}, {92, 250}, {110, 295}}},
    {kGlaze, {{112, 290}, {140, 330}, {190, 360}, {240, 375}}},
    {kGlaze, {{455, 200}, {465, 260}}},
    {kGlaze, {{230, 355}, {330, 362}}},
    {kGlaze, {{190, 180}, {210, 230}}},
    {kCrema, {{250, 140}, {330, 150}}},
    {kCoffee, {{245, 108}, {280, 106}, {320, 108}}},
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

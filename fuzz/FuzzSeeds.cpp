// Writes the fuzz targets' starting corpora: a good small file of every format read and the
// hostile files of the tests (image reader), and a few lists (list parser).

#include "tests/imageio/HostileFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mirel-fuzz-seeds IMAGE_FOLDER LIST_FOLDER\n");
        return 2;
    }
    const fs::path images = argv[1];
    const fs::path lists = argv[2];
    fs::create_directories(images);
    fs::create_directories(lists);
    const auto write = [](const fs::path& path, const std::string& bytes)
    { std::ofstream(path, std::ios::binary) << bytes; };
    for (const char* extension : {".png", ".jpg", ".bmp", ".ppm", ".tif", ".webp", ".ras", ".hdr"})
        write(images / (std::string("good") + extension),
              hostile::Encoded(extension, hostile::SmallPicture()));
    write(images / "good.pfm", hostile::Encoded(".pfm", hostile::SmallPicture(CV_32FC3)));
    write(images / "good.pgm", hostile::Encoded(".pgm", hostile::SmallPicture(CV_8UC1)));
    for (const hostile::HostileFile& file : hostile::HostileFiles())
        write(images / (file.name + file.extension), file.bytes);
    write(lists / "plain.txt", "a.png\tmask.png\tout.png\n# comment\n\nb.png\tm.png\to.png\r\n");
    write(lists / "bom.txt", "\xEF\xBB\xBF"
                             "a.png\tm.png\to.png\n");
    static const char kBadLines[] = "a\tb\tc\0d\n\t\t\na\tb\n";
    write(lists / "bad.txt", std::string(kBadLines, sizeof kBadLines - 1));
    return 0;
}

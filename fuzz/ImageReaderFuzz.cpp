// libFuzzer target: any bytes as an image file given to the reader. It must refuse or read them
// as 8-bit BGR, and never crash, hang, leak or touch memory it does not own.

#include "imageio/ImageFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One file per process, rewritten each run: the reader takes a path.
    static const std::string s_path = "/tmp/mirel-fuzz-image-" + std::to_string(getpid());
    std::FILE* file = std::fopen(s_path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    cv::Mat image;
    std::string reason;
    if (ReadColourImage(s_path, &image, &reason) && image.type() != CV_8UC3)
        __builtin_trap();
    return 0;
}

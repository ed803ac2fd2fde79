#include "imageio/ImageFormats.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "imageio/CodecMessages.h"
#include "imageio/LibraryCodecs.h"

namespace
{
struct Candidate
{
    const char* name;
    std::vector<std::string> extensions; // read; also tried for writing
};

// What the library's codecs on this platform read (Debian 12's OpenCV 4.6).
const Candidate kCandidates[] = {
    {"PNG", {"png"}},
    {"BMP", {"bmp", "dib"}},
    {"JPEG", {"jpg", "jpeg", "jpe"}},
    {"TIFF", {"tif", "tiff"}},
    {"WebP", {"webp"}},
    {"JPEG 2000", {"jp2"}},
    {"Portable Anymap", {"ppm", "pnm", "pgm", "pbm"}},
    {"Portable Float Map", {"pfm"}},
    {"Sun Raster", {"sr", "ras"}},
    {"OpenEXR", {"exr"}},
    {"Radiance HDR", {"hdr", "pic"}},
};

// A small picture with every kind of neighbour, so that a lossy codec shows itself.
cv::Mat TrialPicture()
{
    cv::Mat picture(64, 64, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(256));
    return picture;
}

// Encodes the picture as `extension`; empty when the format cannot hold it.
std::vector<uchar> Encode(const std::string& extension, const cv::Mat& picture)
{
    std::vector<uchar> bytes;
    try
    {
        if (!LibraryHasWriter("x." + extension) || !LibraryEncode("." + extension, picture, &bytes))
            bytes.clear();
    }
    catch (const cv::Exception&)
    {
        bytes.clear();
    }
    return bytes;
}

bool ReadsBackUnchanged(const std::vector<uchar>& bytes, const cv::Mat& picture)
{
    try
    {
        const cv::Mat decoded = LibraryDecode(bytes, cv::IMREAD_COLOR);
        return decoded.size() == picture.size() && decoded.type() == picture.type() &&
               cv::norm(decoded, picture, cv::NORM_INF) == 0;
    }
    catch (const cv::Exception&)
    {
        return false;
    }
}

std::vector<ImageFormat> FindFormats()
{
    // The trial goes through the codecs; their own messages must not reach the terminal.
    CCodecMessages quiet;
    const cv::Mat picture = TrialPicture();
    std::vector<ImageFormat> formats;
    // The library's answers, for the formats written here too: they are the same.
    std::string unloaded;
    const bool loaded = LoadLibraryCodecs(&unloaded);
    for (const Candidate& candidate : kCandidates)
    {
        ImageFormat format;
        format.name = candidate.name;
        format.readExtensions = candidate.extensions;
        format.lossless = true;
        for (const std::string& extension : candidate.extensions)
        {
            const std::vector<uchar> bytes =
                loaded ? Encode(extension, picture) : std::vector<uchar>();
            if (bytes.empty())
                continue;
            format.writeExtensions.push_back(extension);
            format.lossless = format.lossless && ReadsBackUnchanged(bytes, picture);
        }
        format.lossless = format.lossless && !format.writeExtensions.empty();
        formats.push_back(format);
    }
    return formats;
}
} // namespace

const std::vector<ImageFormat>& ImageFormats()
{
    static const std::vector<ImageFormat> formats = FindFormats();
    return formats;
}

// The PNG writer's deflate encoder: strips deflated one by one and laid end to end are one raw
// deflate stream that zlib inflates to the bytes given, for the inputs that take each of its
// paths (stored, fixed and dynamic blocks, long and short runs, codes cut to 15 bits).

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "imageio/StripDeflate.h"

namespace
{
struct DeflateCase
{
    const char* name;
    std::vector<unsigned char> (*make)();
    // The most bytes a byte of input may take, beyond a few for the blocks' heads.
    double mostBytesPerByte;
};

void PrintTo(const DeflateCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<unsigned char> Noise()
{
    std::mt19937 random(3);
    std::vector<unsigned char> data(300000);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(random());
    return data;
}

// Runs of every length from 1 to 700 (longer than a match), each of a byte other than the last.
std::vector<unsigned char> Runs()
{
    std::vector<unsigned char> data;
    for (int length = 1; length <= 700; ++length)
        data.insert(data.end(), static_cast<std::size_t>(length),
                    static_cast<unsigned char>(length % 2 ? 0 : length));
    return data;
}

// Pairs of bytes: each repeats the one before, yet too short for a match.
std::vector<unsigned char> Pairs()
{
    std::vector<unsigned char> data;
    for (int i = 0; i < 100000; ++i)
        data.insert(data.end(), 2, static_cast<unsigned char>(i * 7));
    return data;
}

// Byte counts in Fibonacci's series from 2, which with the block's end (counted once) make a
// Huffman code 18 bits deep, deeper than deflate's 15; no byte next to its like (which would
// make matches of them).
std::vector<unsigned char> Skewed()
{
    std::vector<std::size_t> left{1, 2};
    while (left.size() < 18)
        left.push_back(left[left.size() - 1] + left[left.size() - 2]);
    std::vector<unsigned char> data;
    std::size_t last = left.size();
    for (;;)
    {
        std::size_t most = left.size();
        for (std::size_t s = 0; s < left.size(); ++s)
            if (s != last && left[s] > 0 && (most == left.size() || left[s] > left[most]))
                most = s;
        if (most == left.size())
            return data;
        --left[most];
        data.push_back(static_cast<unsigned char>(most * 11));
        last = most;
    }
}

// Filtered rows as photos give them: small differences, mostly near zero.
std::vector<unsigned char> SmallDifferences()
{
    std::mt19937 random(9);
    std::binomial_distribution<int> spread(16, 0.5);
    std::vector<unsigned char> data(500000);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(spread(random) - 8);
    return data;
}

std::vector<unsigned char> OneByte()
{
    return {42};
}

std::vector<unsigned char> AllTheSame()
{
    return std::vector<unsigned char>(100000, 0);
}

class ImageIo_StripDeflate : public testing::TestWithParam<DeflateCase>
{
};

std::string Inflate(const std::vector<unsigned char>& stream, std::size_t expectedSize,
                    std::vector<unsigned char>* out)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return "inflateInit2 failed";
    out->assign(expectedSize + 1, 0);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    const int result = inflate(&z, Z_FINISH);
    out->resize(out->size() - z.avail_out);
    const std::size_t left = z.avail_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        return "inflate answered " + std::to_string(result);
    if (left != 0)
        return std::to_string(left) + " bytes after the stream's end";
    return "";
}

TEST_P(ImageIo_StripDeflate, StripsInflateAsOneStreamToTheirBytes)
{
    const std::vector<unsigned char> data = GetParam().make();
    // One strip, and strips of uneven sizes as the rows of a file cut them.
    for (const std::size_t stripSize : {data.size(), std::size_t(70001), std::size_t(4099)})
    {
        std::vector<unsigned char> stream;
        for (std::size_t at = 0; at < data.size(); at += stripSize)
        {
            const std::size_t size = std::min(stripSize, data.size() - at);
            const bool last = at + size == data.size();
            std::vector<unsigned char> strip(DeflateStripBound(size));
            const std::size_t written = DeflateStrip(data.data() + at, size, last, strip.data());
            ASSERT_LE(written, strip.size());
            stream.insert(stream.end(), strip.begin(),
                          strip.begin() + static_cast<std::ptrdiff_t>(written));
        }
        std::vector<unsigned char> inflated;
        const std::string error = Inflate(stream, data.size(), &inflated);
        ASSERT_EQ(error, "") << "strips of " << stripSize;
        EXPECT_TRUE(inflated == data) << "strips of " << stripSize;
        EXPECT_LE(stream.size(), GetParam().mostBytesPerByte * data.size() + 64)
            << "strips of " << stripSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImageIo_StripDeflate,
    // Stored blocks cost a few bytes a strip; a photo's differences take about 3 bits a byte.
    testing::Values(DeflateCase{"Noise", &Noise, 1.003}, DeflateCase{"Runs", &Runs, 0.02},
                    DeflateCase{"Pairs", &Pairs, 1.003}, DeflateCase{"Skewed", &Skewed, 0.35},
                    DeflateCase{"SmallDifferences", &SmallDifferences, 0.41},
                    DeflateCase{"OneByte", &OneByte, 1.0},
                    DeflateCase{"AllTheSame", &AllTheSame, 0.007}),
    [](const testing::TestParamInfo<DeflateCase>& paramInfo)
    { return std::string(paramInfo.param.name); });
} // namespace

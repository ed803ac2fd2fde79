#pragma once
// The colour model every solver shares: how a mask colour (B, G, R) becomes luminance Y and
// chroma (Cb, Cr), and how a grey level and chroma compose a colour again. The arithmetic is
// written as the solvers compute it, the order of the products and sums and the truncations
// included, because results are compared bit for bit: a term in another order rounds otherwise.
// Inline, so that the row loops that convert every pixel keep their speed; the engine builds it
// with -ffp-contract=off, and callers outside the engine use the functions of ColourModel.cpp.

namespace colour_model
{
// Y = 0.587 G + 0.299 R + 0.114 B, summed in that order.
constexpr double kGreenWeight = 0.587;
constexpr double kRedWeight = 0.299;
constexpr double kBlueWeight = 0.114;
// Cb = (B - Y) 0.564 + 128, Cr = (R - Y) 0.713 + 128.
constexpr double kCbPerBlue = 0.564;
constexpr double kCrPerRed = 0.713;
// The composition: B = Y + (Cb - 128) 1.773, R = Y + (Cr - 128) 1.403,
// G = Y - (Cr - 128) 0.714 - (Cb - 128) 0.344.
constexpr double kBlueFromCb = 1.773;
constexpr double kRedFromCr = 1.403;
constexpr double kGreenFromCr = 0.714;
constexpr double kGreenFromCb = 0.344;

// The luminance of a mask colour, before truncation.
inline double Luminance(int b, int g, int r)
{
    double lum = kGreenWeight * g + kRedWeight * r;
    lum = lum + kBlueWeight * b;
    return lum;
}

// The chroma of a mask colour of luminance `lum` (Luminance), truncated to whole levels.
inline int CbOf(int b, double lum)
{
    return static_cast<int>((b - lum) * kCbPerBlue + 128);
}
inline int CrOf(int r, double lum)
{
    return static_cast<int>((r - lum) * kCrPerRed + 128);
}

// Whether the solvers take a mask colour as a seed: not black, and a luminance of at least 1
// once truncated. (1, 1, 1) comes to 0.99999... and is none.
inline bool IsSeedColour(int b, int g, int r)
{
    return (b | g | r) != 0 && static_cast<int>(Luminance(b, g, r)) != 0;
}

// The chroma a seed of this mask colour (B, G, R bytes) keeps, as the propagation starts from it;
// false for a colour that is no seed.
inline bool SeedChroma(const unsigned char* bgr, int* cb, int* cr)
{
    const int b = bgr[0];
    const int g = bgr[1];
    const int r = bgr[2];
    if ((b | g | r) == 0)
        return false;
    const double lum = Luminance(b, g, r);
    if (static_cast<int>(lum) == 0)
        return false;
    *cr = CrOf(r, lum);
    *cb = CbOf(b, lum);
    return true;
}

// The chroma that composed a colour's channel with grey level `grey`, estimated from the channel
// (blue for Cb, red for Cr) and rounded, as the seamless rectangle reads a result: exact where
// the composition clipped nothing. Not clamped: the caller saturates.
inline double CbOfComposed(int blue, int grey)
{
    return (blue - grey) * kCbPerBlue + 128.5;
}
inline double CrOfComposed(int red, int grey)
{
    return (red - grey) * kCrPerRed + 128.5;
}

// The same seed test for callers outside the engine, compiled with the engine's arithmetic.
bool IsScribbleColour(int b, int g, int r);
} // namespace colour_model

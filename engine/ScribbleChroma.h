#pragma once

// The chrominance that the blend solver gives a mask colour, in its very arithmetic (the order of
// the products and sums, truncation to whole levels), so that a seed re-imposed after the quality
// form's filtering is exactly the one the propagation started from. False for a colour that is no
// scribble: black, or a luminance below 1.
inline bool ScribbleChroma(const unsigned char* bgr, int* cb, int* cr)
{
    const int b = bgr[0];
    const int g = bgr[1];
    const int r = bgr[2];
    if ((b | g | r) == 0)
        return false;
    double lum = 0.587 * g + 0.299 * r;
    lum = lum + 0.114 * b;
    if (static_cast<int>(lum) == 0)
        return false;
    *cr = static_cast<int>((r - lum) * 0.713 + 128);
    *cb = static_cast<int>((b - lum) * 0.564 + 128);
    return true;
}

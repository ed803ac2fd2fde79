#pragma once
// The image formats the programs offer: which extensions are read, which are written as 8-bit
// colour, and which of those give back every pixel as it was. The file dialogs list them.

#include <string>
#include <vector>

struct ImageFormat
{
    std::string name;                         // "PNG", "JPEG"
    std::vector<std::string> readExtensions;  // without the dot, the usual one first
    std::vector<std::string> writeExtensions; // those written as 8-bit colour; may be empty
    bool lossless = false;                    // what is written reads back pixel for pixel
};

// Every format the image library reads, in the order a dialog lists them (PNG first). What is
// written, and losslessly, is found out from the library once, on the first call.
const std::vector<ImageFormat>& ImageFormats();

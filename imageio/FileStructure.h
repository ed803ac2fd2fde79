#pragma once
// A look at an image file's own structure before a codec decodes it. The codecs take a file that
// ends early for a whole one (a JPEG cut in half decodes with a grey lower half) and print their
// complaints on the process's standard error, where the caller cannot catch them; a file that is
// refused here never reaches them. No Qt, no codec.

#include <cstdint>
#include <string>

// What a file's header claims, where the check reads it.
struct ClaimedPicture
{
    std::uint64_t width = 0; // 0: not known
    std::uint64_t height = 0;
    // PFM and OpenEXR: the samples are floating point, 0 to 1 for black to white, and the decoder
    // gives this many channels of them (1 for grey, 3 for colour); 0 for 8- and 16-bit samples.
    int floatChannels = 0;
    // The least memory the decoder takes for a whole-picture copy of its own beside the picture
    // it gives (Radiance HDR: floats; JPEG 2000: 32-bit integers a sample; PFM: its floats).
    std::uint64_t decoderCopyBytes = 0;
};

// The most memory that reading a picture of this claim to 8-bit colour takes at once: the
// decoder's picture and its own copy; for floating-point samples, the floats beside the copy
// whose NaNs are made 0 and the 8-bit picture made from it (9 bytes a float channel).
std::uint64_t DecodingBytes(const ClaimedPicture& claimed);

// Checks that the PNG, JPEG, JPEG 2000, BMP, PNM, PFM, TIFF, WebP, Sun raster or Radiance HDR
// file at path is whole and its header sound: a PNG's chunks up to its end chunk with their
// checksums; a JPEG's segments and coded data up to its end marker, enough coded data for the
// pixels its frame claims; a JPEG 2000 code stream up to its end marker; the pixel rows that a
// BMP's, binary PNM's, PFM's or uncompressed Sun raster's header promises, a PNM's largest sample
// and a PFM's scale; a TIFF's first directory and the strips or tiles it names; a WebP's chunks
// within its RIFF size; enough pixel data for the scanlines a Radiance HDR header claims. Every
// one of these headers, and an OpenEXR header, gives the size it claims: a size over the image
// library's pixel limit (OPENCV_IO_MAX_IMAGE_PIXELS, 2^30 by default) is refused. Other files,
// and what those formats leave unchecked, pass. Returns false with *reason ("the file is
// incomplete: ...", "the file is damaged: ...", "the image is too large: ...") otherwise; fills
// *claimed (when not null) with what the header claims.
bool CheckImageFileWhole(const std::string& path, std::string* reason,
                         ClaimedPicture* claimed = nullptr);

#pragma once
// A look at an image file's own structure before a codec decodes it. The codecs take a file that
// ends early for a whole one (a JPEG cut in half decodes with a grey lower half) and print their
// complaints on the process's standard error, where the caller cannot catch them; a file that is
// refused here never reaches them. No Qt, no codec.

#include <string>

// Checks that the PNG, JPEG, JPEG 2000, BMP, binary PNM or PFM file at path is whole: a PNG's
// chunks up to its end chunk with their checksums, a JPEG's segments and coded data up to its end
// marker, a JPEG 2000 code stream up to its end marker, the pixel rows that a BMP's, PNM's or
// PFM's header promises. Other files, and what those formats leave
// unchecked, pass. Returns false with *reason ("the file is incomplete: ...", "the file is
// damaged: ...") otherwise.
bool CheckImageFileWhole(const std::string& path, std::string* reason);

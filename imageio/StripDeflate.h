#pragma once
// A deflate encoder for the PNG writer's strips: run-length matching only (every match at
// distance 1, as zlib's Z_RLE finds them, which is what rows filtered by their left neighbour
// need) and a Huffman code made for every block: about twice as fast as zlib's at that setting,
// for streams of the same size.

#include <cstddef>

// The most bytes DeflateStrip writes for size input bytes.
std::size_t DeflateStripBound(std::size_t size);

// Deflates data[0 .. size) into out (at least DeflateStripBound(size) bytes) as raw deflate
// blocks that refer to nothing before data, and returns the bytes written. A strip that is not
// the last ends on a byte boundary after an empty stored block, its blocks open, so that the next
// strip's blocks may follow it in one stream; the last one ends the stream with a final block.
std::size_t DeflateStrip(const unsigned char* data, std::size_t size, bool last,
                         unsigned char* out);

#pragma once

// What a reader of one format made of a file.
enum class DecodeResult
{
    Decoded,
    Refused,   // the reason says why
    NotHandled // a kind of file of the format that the image library's codec reads instead
};

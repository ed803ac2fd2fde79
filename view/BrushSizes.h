#pragma once
// The sizes of the line and the eraser that `]` and `[` step through: one pixel at a time among
// the small sizes, where one pixel shows, and ever larger steps up to the largest size.

// Line widths and eraser sides, in image pixels.
constexpr int kSmallestBrush = 1;
constexpr int kLargestBrush = 200;

// The next size up from `side` (1, 2, ... 10, 12, ... 20, 25, ... 50, 60, ... 100, 120, ... 200),
// at most kLargestBrush; a size between two steps goes to the next one.
int LargerBrush(int side);
// The next size down, the same steps back, at least kSmallestBrush.
int SmallerBrush(int side);

#pragma once

// Where an image column or row falls on a coarse grid of square cells, for the bilinear spread
// of cell values back to pixels shared by the quality form's steps.

// Between cells first and second (equal at the grid's ends), weight of second.
struct GridPlace
{
    int first;
    int second;
    float weight;
};

// Cell centres sit at cell * cellSize + (cellSize - 1) / 2; outside the first and last centres
// the nearest cell holds.
inline GridPlace PlaceOnGrid(int pixel, int cellSize, int cells)
{
    const double g = (pixel + 0.5) / cellSize - 0.5;
    if (g <= 0.0)
        return {0, 0, 0.0f};
    const int first = static_cast<int>(g);
    if (first >= cells - 1)
        return {cells - 1, cells - 1, 0.0f};
    return {first, first + 1, static_cast<float>(g - first)};
}

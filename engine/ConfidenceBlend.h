#pragma once

#include "engine/BlendCell.h"

#include <cstdint>
#include <vector>

// The quality form's blend of the propagation's candidates, and how sure each pixel's chroma is.
//
// The exact blend weighs the three nearest scribble chrominances by the fourth power of their
// path distances, so a pixel commits to its nearest scribble almost at once. Here a candidate
// weighs 1 / (d + kDistanceOffset)^kPower, a softer choice where the runners-up come near.
//
// The confidence (0 .. 1) falls with the winner's path distance d, the sum of the grey-level
// steps it crossed, as 1 / (1 + d / kConfidentDistance), and with a runner-up of another colour
// that comes about as near: by its share (d1 + 1) / (dk + 1) of the way, counted in full once its
// chroma differs by kContrast levels or more (the candidates of one painted stroke differ by a
// level or two and do not count). A seed is sure of itself: 1. The global step
// (CAffinitySolver) lets the surroundings decide where the confidence is low.
class CConfidenceBlend
{
public:
    static constexpr double kPower = 2.0;
    static constexpr double kDistanceOffset = 4.0;
    static constexpr double kConfidentDistance = 16.0;
    static constexpr double kContrast = 16.0;

    CConfidenceBlend();

    // Writes the blended chrominance of width pixels from their candidates, and each pixel's
    // confidence; a pixel whose seed is non-zero keeps the chrominance already in cb and cr (its
    // own scribble's). A pixel that no candidate reached is left neutral (128), confidence 0.
    void BlendRow(const BlendCell* cells, const std::uint8_t* seed, int width, std::uint8_t* cb,
                  std::uint8_t* cr, float* confidence) const;

private:
    // Per distance a cell can hold: a candidate's weight, and the confidence the winner's path
    // leaves (0 for an empty slot).
    std::vector<float> m_weights;
    std::vector<float> m_nearness;
};

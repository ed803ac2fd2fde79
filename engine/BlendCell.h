#pragma once

#include <cstdint>

// Candidate chrominances of one working pixel: up to three distinct chroma keys (Cr in bits 8-15,
// Cb in bits 0-7) with their path distances, nearest first. Every stored distance is a whole
// number below kEmptyDistance, so 16 bits hold it exactly; an empty slot has kEmptyDistance and
// key 0 and sorts last. A seed's cell holds its own key at distance 0 in all three slots: no
// offer gets past such slots, so seeds never change, and as a source the second and third copy
// stop where the first arrived, just as empty slots offer nothing.
struct BlendCell
{
    static constexpr std::uint16_t kEmptyDistance = 65535;

    std::uint16_t key[3];
    std::uint16_t dist[3];
};

inline constexpr BlendCell kNewCell = {
    {0, 0, 0}, {BlendCell::kEmptyDistance, BlendCell::kEmptyDistance, BlendCell::kEmptyDistance}};

// Offers the source's candidates, each lengthened by step (the grey-level difference between
// the two pixels), to the target. Keeps the target's slots sorted and their keys distinct; a
// candidate never displaces an equal distance. Stops at the first candidate that the target
// already holds at no greater distance, or that is no nearer than all three of its slots.
// Returns true when the target changed.
inline bool Relax(BlendCell& target, const BlendCell& source, unsigned step)
{
    bool changed = false;
    for (int k = 0; k < 3; ++k)
    {
        const unsigned cand = source.dist[k] + step;
        // A candidate no nearer than the target's farthest slot ends the scan below at once,
        // whether it meets its key or not; an empty slot's too, and the source's later slots
        // are farther still. Most offers end here, at k = 0.
        if (cand >= target.dist[2])
            return changed;
        const std::uint16_t key = source.key[k];
        int j = 0;
        for (; j < 2; ++j)
        {
            if (cand < target.dist[j])
                break;
            if (target.key[j] == key)
                return changed;
        }
        if (target.key[j] != key && j < 2)
        {
            for (int p = 1; p >= j; --p)
            {
                if (target.key[p] != key)
                {
                    target.key[p + 1] = target.key[p];
                    target.dist[p + 1] = target.dist[p];
                }
            }
        }
        target.key[j] = key;
        target.dist[j] = static_cast<std::uint16_t>(cand);
        changed = true;
    }
    return changed;
}

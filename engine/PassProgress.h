#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Estimates how much of a propagation is done from the visits of its finished passes. The
// passes shrink roughly geometrically after the first few, so the visits still to come are
// taken as the last pass's times r / (1 - r), r being the mean ratio between successive passes
// over the last kWindow passes. Only an estimate for a progress bar: it never falls, and it
// reaches 1 only when a pass visits nothing.
class CPassProgress
{
public:
    void Start()
    {
        m_passes = 0;
        m_visits = 0;
        m_fraction = 0.0;
    }

    // Takes the visit count of the next finished pass; returns the fraction done, 0 .. 1.
    double AfterPass(std::uint64_t visits)
    {
        if (visits == 0)
            return m_fraction = 1.0;
        m_visits += visits;
        const std::uint64_t oldest = m_recent[m_passes % kWindow];
        m_recent[m_passes % kWindow] = visits;
        ++m_passes;
        if (m_passes <= kWindow || oldest == 0)
            return m_fraction;
        const double ratio = std::min(
            kMaxRatio, std::pow(static_cast<double>(visits) / static_cast<double>(oldest),
                                1.0 / kWindow));
        const double remaining = static_cast<double>(visits) * ratio / (1.0 - ratio);
        const double done = static_cast<double>(m_visits);
        m_fraction = std::max(m_fraction, done / (done + remaining));
        return m_fraction;
    }

    double Fraction() const { return m_fraction; }

private:
    static constexpr int kWindow = 8;
    static constexpr double kMaxRatio = 0.995;

    std::uint64_t m_recent[kWindow] = {};
    std::uint64_t m_passes = 0;
    std::uint64_t m_visits = 0;
    double m_fraction = 0.0;
};

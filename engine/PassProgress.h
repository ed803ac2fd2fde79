#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Estimates how much of a propagation is done from the visits of its finished passes. After the
// first pass (much the largest) the passes shrink roughly geometrically, ever more slowly, so
// the visits still to come are taken as twice the geometric tail of the last pass, with the mean
// ratio between successive passes over the last kWindow passes. On recorded solves of
// photographs this stays within about a tenth of the fraction of visits done, where a plain
// geometric tail ran up to two thirds ahead. Only an estimate for a progress bar: it never
// falls, and it reaches 1 only when a pass visits nothing.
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
        m_recent[m_passes % kKept] = visits;
        ++m_passes;
        if (m_passes < 3)
            return m_fraction;
        // Ratios between passes 1 .. m_passes - 1, at most kWindow of them.
        const std::uint64_t span = std::min<std::uint64_t>(kWindow, m_passes - 2);
        const std::uint64_t oldest = m_recent[(m_passes - 1 - span) % kKept];
        const double ratio =
            std::min(kMaxRatio, std::pow(static_cast<double>(visits) / static_cast<double>(oldest),
                                         1.0 / static_cast<double>(span)));
        m_remaining = kTailFactor * static_cast<double>(visits) * ratio / (1.0 - ratio);
        const double done = static_cast<double>(m_visits);
        m_fraction = std::max(m_fraction, done / (done + m_remaining));
        return m_fraction;
    }

    double Fraction() const { return m_fraction; }

    // The fraction done once `made` visits are made in all, some of them in passes not yet
    // taken: passes finish long after most of their visits were made, so this counts every
    // visit made against those expected in all: the visits still expected after the passes
    // taken, less those of later passes already made, and never fewer than kPriorVisitsPerCell
    // a cell of the working region.
    double FractionWithVisitsMade(std::uint64_t made, double cells) const
    {
        return FractionWithVisitsMade(made, m_visits, RemainingVisits(), cells);
    }
    // The same from a copy of Visits() and RemainingVisits(), published by another thread.
    static double FractionWithVisitsMade(std::uint64_t made, std::uint64_t takenVisits,
                                         double remainingAfterTaken, double cells)
    {
        constexpr double kPriorVisitsPerCell = 8.0;
        const double madeVisits = static_cast<double>(made);
        double remaining = kPriorVisitsPerCell * cells - madeVisits;
        if (remainingAfterTaken >= 0.0)
            remaining = std::max(remaining, remainingAfterTaken -
                                                (madeVisits - static_cast<double>(takenVisits)));
        remaining = std::max(remaining, 0.0);
        return madeVisits + remaining > 0.0 ? madeVisits / (madeVisits + remaining) : 0.0;
    }
    // The visits still to come after the passes taken so far; negative while unknown.
    double RemainingVisits() const { return m_passes < 3 ? -1.0 : m_remaining; }
    // The visits of the passes taken so far.
    std::uint64_t Visits() const { return m_visits; }

private:
    static constexpr std::uint64_t kWindow = 16;
    static constexpr std::uint64_t kKept = kWindow + 1;
    static constexpr double kMaxRatio = 0.995;
    static constexpr double kTailFactor = 2.0;

    std::uint64_t m_recent[kKept] = {};
    std::uint64_t m_passes = 0;
    std::uint64_t m_visits = 0;
    double m_fraction = 0.0;
    double m_remaining = 0.0;
};

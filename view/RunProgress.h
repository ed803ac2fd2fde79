#pragma once
// What the progress bar shows of a run. The solver's own fraction counts the propagation's
// visits, and a large photo makes most of them in its first passes: on 12 MP it reports 96 % after
// a fifth of the run and nothing more until the end, so the bar would wait there. The bar follows
// the clock instead: against the time the last run of the same kind on the same image took, where
// there was one; otherwise the solver's fraction fills the first part of the bar, up to where it
// is trusted, and the clock the rest, ever more slowly, so that the bar moves through the whole
// run and never goes back.

#include <cstdint>
#include <optional>

class CRunProgress
{
public:
    // The share of the bar the solver's fraction fills up to kTrusted before the clock takes over.
    static constexpr double kTrusted = 0.9;
    static constexpr double kTrustedShare = 0.6;
    // Never quite full before the run has ended.
    static constexpr double kMost = 0.99;

    // A run begins at `now` (milliseconds); `expected` is the duration of the last such run.
    void Start(std::uint32_t now, std::optional<std::uint32_t> expected);
    // The solver's fraction done, reported at `now`.
    void Report(double fraction, std::uint32_t now);
    // The fraction to show at `now`: from 0 to kMost, never lower than shown before.
    double Shown(std::uint32_t now);

private:
    std::uint32_t m_start = 0;
    std::optional<std::uint32_t> m_expected;
    double m_fraction = 0.0;
    std::optional<std::uint32_t> m_trustedAt; // when the solver's fraction reached kTrusted
    double m_shown = 0.0;
};

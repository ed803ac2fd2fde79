#include "view/RunProgress.h"

#include <algorithm>
#include <cmath>

void CRunProgress::Start(std::uint32_t now, std::optional<std::uint32_t> expected)
{
    m_start = now;
    m_expected = expected && *expected > 0 ? expected : std::nullopt;
    m_fraction = 0.0;
    m_trustedAt.reset();
    m_shown = 0.0;
}

void CRunProgress::Report(double fraction, std::uint32_t now)
{
    m_fraction = std::clamp(fraction, m_fraction, 1.0);
    if (!m_trustedAt && m_fraction >= kTrusted)
        m_trustedAt = now;
}

double CRunProgress::Shown(std::uint32_t now)
{
    const double elapsed = static_cast<double>(now - m_start);
    double shown = 0.0;
    if (m_expected)
        shown = elapsed / *m_expected;
    else if (!m_trustedAt)
        shown = kTrustedShare * m_fraction / kTrusted;
    else
    {
        // The rest of the bar by the clock alone (the solver's later fractions run ahead as its
        // earlier ones did): two fifths of it when twice as long again as the trusted part
        // took has passed, and less for every later while.
        const double trusted = std::max(1.0, static_cast<double>(*m_trustedAt - m_start));
        const double tail = (elapsed - trusted) / (2.0 * trusted);
        shown = kTrustedShare + (1.0 - kTrustedShare) * (1.0 - std::exp(-std::max(0.0, tail)));
    }
    m_shown = std::max(m_shown, std::min(shown, kMost));
    return m_shown;
}

#include "engine/ConfidenceBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CConfidenceBlend::CConfidenceBlend()
    : m_weights(BlendCell::kEmptyDistance + 1), m_nearness(BlendCell::kEmptyDistance + 1)
{
    for (std::size_t d = 0; d < BlendCell::kEmptyDistance; ++d)
    {
        const double distance = static_cast<double>(d);
        m_weights[d] = static_cast<float>(std::pow(distance + kDistanceOffset, -kPower));
        m_nearness[d] = static_cast<float>(1.0 / (1.0 + distance / kConfidentDistance));
    }
    // An empty slot offers nothing.
    m_weights[BlendCell::kEmptyDistance] = 0.0f;
    m_nearness[BlendCell::kEmptyDistance] = 0.0f;
}

void CConfidenceBlend::BlendRow(const BlendCell* cells, const std::uint8_t* seed, int width,
                                std::uint8_t* cb, std::uint8_t* cr, float* confidence) const
{
    const float* weightOf = m_weights.data();
    const float perLevel = static_cast<float>(1.0 / kContrast);
    for (int x = 0; x < width; ++x)
    {
        if (seed[x])
        {
            confidence[x] = 1.0f;
            continue;
        }
        const BlendCell& c = cells[x];
        float total = 0.0f;
        float sumCb = 0.0f;
        float sumCr = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float w = weightOf[c.dist[k]];
            total += w;
            sumCb += w * static_cast<float>(c.key[k] & 0xFF);
            sumCr += w * static_cast<float>(c.key[k] >> 8);
        }
        if (total == 0.0f)
        {
            cb[x] = 128;
            cr[x] = 128;
            confidence[x] = 0.0f;
            continue;
        }
        cb[x] = static_cast<std::uint8_t>(static_cast<int>(sumCb / total + 0.5f));
        cr[x] = static_cast<std::uint8_t>(static_cast<int>(sumCr / total + 0.5f));
        const float d1 = static_cast<float>(c.dist[0]);
        float unsure = 0.0f;
        for (int k = 1; k < 3 && c.dist[k] != BlendCell::kEmptyDistance; ++k)
        {
            const int dCb = (c.key[k] & 0xFF) - (c.key[0] & 0xFF);
            const int dCr = (c.key[k] >> 8) - (c.key[0] >> 8);
            const float contrast =
                std::min(1.0f, static_cast<float>(std::abs(dCb) + std::abs(dCr)) * perLevel);
            const float closeness = (d1 + 1.0f) / (static_cast<float>(c.dist[k]) + 1.0f);
            unsure = std::max(unsure, contrast * closeness);
        }
        confidence[x] = m_nearness[c.dist[0]] * (1.0f - unsure);
    }
}

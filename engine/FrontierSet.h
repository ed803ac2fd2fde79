#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Ordered set of cell indices 0 .. capacity-1 without duplicates. A bit per cell, plus a summary
// bit per 64-bit word so that finding the next member skips empty stretches of the bit array.
// A summary bit is set whenever its word has members; it may stay set for a word that has
// emptied, until a search passes over it and clears it, which keeps Erase to one store.
class CFrontierSet
{
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Makes an empty set for indices below capacity.
    void Reset(std::size_t capacity)
    {
        m_capacity = capacity;
        m_words.assign((capacity + 63) / 64, 0);
        m_summary.assign((m_words.size() + 63) / 64, 0);
    }

    // Releases the memory; the set then holds no index.
    void Release()
    {
        std::vector<std::uint64_t>().swap(m_words);
        std::vector<std::uint64_t>().swap(m_summary);
        m_capacity = 0;
    }

    void Clear()
    {
        for (std::size_t s = 0; s < m_summary.size(); ++s)
        {
            std::uint64_t bits = m_summary[s];
            while (bits)
            {
                m_words[s * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))] = 0;
                bits &= bits - 1;
            }
            m_summary[s] = 0;
        }
    }

    bool IsEmpty() { return First() == kNone; }
    std::size_t Capacity() const { return m_capacity; }

    void Insert(std::size_t index)
    {
        const std::size_t w = index >> 6;
        m_words[w] |= std::uint64_t(1) << (index & 63);
        m_summary[w >> 6] |= std::uint64_t(1) << (w & 63);
    }

    void Erase(std::size_t index) { m_words[index >> 6] &= ~(std::uint64_t(1) << (index & 63)); }

    bool Contains(std::size_t index) const { return (m_words[index >> 6] >> (index & 63)) & 1; }

    // Lowest member, or kNone.
    std::size_t First() { return FromWord(0); }

    // Lowest member above index, or kNone.
    std::size_t NextAfter(std::size_t index)
    {
        const std::size_t bitPos = (index & 63) + 1;
        const std::size_t w = index >> 6;
        if (bitPos < 64)
        {
            const std::uint64_t rest = m_words[w] >> bitPos;
            if (rest)
                return index + 1 + static_cast<std::size_t>(__builtin_ctzll(rest));
        }
        return FromWord(w + 1);
    }

    std::size_t MemoryBytes() const
    {
        return (m_words.capacity() + m_summary.capacity()) * sizeof(std::uint64_t);
    }

private:
    // Lowest member in words w and above, or kNone; clears the summary bits of emptied words
    // that it passes.
    std::size_t FromWord(std::size_t w)
    {
        std::size_t s = w >> 6;
        if (s >= m_summary.size())
            return kNone;
        std::uint64_t bits = m_summary[s] & (~std::uint64_t(0) << (w & 63));
        for (;;)
        {
            while (bits)
            {
                const std::size_t word = s * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                if (m_words[word])
                    return word * 64 + static_cast<std::size_t>(__builtin_ctzll(m_words[word]));
                m_summary[s] &= ~(std::uint64_t(1) << (word & 63));
                bits &= bits - 1;
            }
            if (++s >= m_summary.size())
                return kNone;
            bits = m_summary[s];
        }
    }

    std::size_t m_capacity = 0;
    std::vector<std::uint64_t> m_words;
    std::vector<std::uint64_t> m_summary;
};

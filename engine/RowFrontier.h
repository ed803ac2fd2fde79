#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The cells waiting to pass their candidates on, as the propagation on several threads keeps
// them: a bit per cell, every row starting on a whole 64-bit word, so that each word belongs to
// one row and one stretch of 64 columns. The pass pipeline lets several threads write the words
// of one row, never the same word at once; the words are read and written through relaxed
// atomic operations (plain moves on x86) so that the one place that peeks at words another
// thread may be writing (the pipeline's test for an empty band) stays well defined.
class CRowFrontier
{
public:
    // An empty set for a width x height working region.
    void Reset(std::size_t width, std::size_t height)
    {
        m_wordsPerRow = (width + 63) / 64;
        m_words.assign(m_wordsPerRow * height, 0);
    }

    void Release()
    {
        std::vector<std::uint64_t>().swap(m_words);
        m_wordsPerRow = 0;
    }

    void Clear()
    {
        for (std::uint64_t& word : m_words)
            Store(&word, 0);
    }

    bool IsAllocated() const { return !m_words.empty(); }
    std::size_t WordsPerRow() const { return m_wordsPerRow; }
    std::size_t MemoryBytes() const { return m_words.capacity() * sizeof(std::uint64_t); }

    std::uint64_t* Row(std::size_t y) { return m_words.data() + y * m_wordsPerRow; }

    // Sets bit x of the row; returns 1 when the bit was clear (the cell joined the set), else 0.
    static int Insert(std::uint64_t* row, std::size_t x)
    {
        std::uint64_t* word = row + (x >> 6);
        const std::uint64_t bit = std::uint64_t(1) << (x & 63);
        const std::uint64_t old = Load(word);
        if (old & bit)
            return 0;
        Store(word, old | bit);
        return 1;
    }

    static void Erase(std::uint64_t* row, std::size_t x)
    {
        std::uint64_t* word = row + (x >> 6);
        Store(word, Load(word) & ~(std::uint64_t(1) << (x & 63)));
    }

    // The lowest member of the row at from or above and below end, or end when there is none.
    static std::size_t NextInRange(const std::uint64_t* row, std::size_t from, std::size_t end)
    {
        if (from >= end)
            return end;
        std::size_t w = from >> 6;
        std::uint64_t bits = Load(row + w) & (~std::uint64_t(0) << (from & 63));
        const std::size_t lastWord = (end - 1) >> 6;
        for (;;)
        {
            if (bits)
            {
                const std::size_t x = (w << 6) + static_cast<std::size_t>(__builtin_ctzll(bits));
                return x < end ? x : end;
            }
            if (++w > lastWord)
                return end;
            bits = Load(row + w);
        }
    }

    static std::uint64_t Load(const std::uint64_t* word)
    {
        return __atomic_load_n(word, __ATOMIC_RELAXED);
    }
    static void Store(std::uint64_t* word, std::uint64_t value)
    {
        __atomic_store_n(word, value, __ATOMIC_RELAXED);
    }

private:
    std::size_t m_wordsPerRow = 0;
    std::vector<std::uint64_t> m_words;
};

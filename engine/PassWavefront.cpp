#include "engine/PassWavefront.h"

#include "engine/PassProgress.h"

namespace
{
inline unsigned AbsDiff(unsigned a, unsigned b)
{
    return a > b ? a - b : b - a;
}

// Sets bit x of the row; returns 1 when the bit was clear. Only this thread touches the words.
inline std::uint32_t Insert(std::uint64_t* row, std::size_t x)
{
    std::uint64_t& word = row[x >> 6];
    const std::uint64_t bit = std::uint64_t(1) << (x & 63);
    const std::uint32_t added = (word & bit) == 0;
    word |= bit;
    return added;
}
} // namespace

void CPassWavefront::Reset(int width, int height)
{
    m_width = width;
    m_height = height;
    m_frontier.Reset(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    m_rowMembers.assign(static_cast<std::size_t>(height), 0);
}

void CPassWavefront::Release()
{
    m_frontier.Release();
    std::vector<std::uint32_t>().swap(m_rowMembers);
    m_width = m_height = 0;
}

bool CPassWavefront::IsSizedFor(int width, int height) const
{
    return m_frontier.IsAllocated() && width == m_width && height == m_height;
}

std::size_t CPassWavefront::MemoryBytes() const
{
    return m_frontier.MemoryBytes() + m_rowMembers.capacity() * sizeof(std::uint32_t);
}

bool CPassWavefront::Run(BlendCell* cells, const unsigned char* grey, std::size_t greyStep,
                         const std::atomic<bool>* cancel, const std::function<void(double)>& report)
{
    m_cells = cells;
    m_grey = grey;
    m_greyStep = greyStep;
    m_passes = 0;
    m_visits = 0;
    m_waiting = 0;
    const std::size_t height = static_cast<std::size_t>(m_height);
    for (std::size_t y = 0; y < height; ++y)
    {
        const std::uint64_t* row = m_frontier.Row(y);
        std::uint32_t members = 0;
        for (std::size_t w = 0; w < m_frontier.WordsPerRow(); ++w)
            members += static_cast<std::uint32_t>(__builtin_popcountll(row[w]));
        m_rowMembers[y] = members;
        m_waiting += members;
    }

    CPassProgress estimate;
    estimate.Start();
    const double regionCells = static_cast<double>(m_width) * m_height;
    // Visits between two reports within a block of passes: the first block holds most of the
    // work, and a progress bar should move meanwhile.
    constexpr std::uint64_t kVisitsPerReport = std::uint64_t(1) << 16;
    std::uint64_t nextReport = kVisitsPerReport;
    constexpr int kPasses = kPassesInFlight;
    std::uint64_t passVisits[kPasses];
    const std::size_t lastZ = height + std::size_t{2} * (kPasses - 1);
    while (m_waiting != 0)
    {
        for (std::uint64_t& visits : passVisits)
            visits = 0;
        for (std::size_t z = 0; z < lastZ; ++z)
        {
            bool visited = false;
            // The block's pass j works on row z - 2 j; for one z the passes go in order.
            for (std::size_t j = 0; j < kPasses && 2 * j <= z; ++j)
            {
                const std::size_t y = z - 2 * j;
                if (y >= height || m_rowMembers[y] == 0)
                    continue;
                const std::uint64_t visits = VisitRow(y);
                passVisits[j] += visits;
                m_visits += visits;
                visited = true;
            }
            if (!visited)
                continue;
            if (cancel && cancel->load(std::memory_order_relaxed))
                return false;
            if (report && m_visits >= nextReport)
            {
                nextReport = m_visits + kVisitsPerReport;
                report(estimate.FractionWithVisitsMade(m_visits, regionCells));
            }
        }
        for (std::uint64_t visits : passVisits)
        {
            if (visits == 0)
                break;
            ++m_passes;
            estimate.AfterPass(visits);
        }
        if (report)
            report(estimate.FractionWithVisitsMade(m_visits, regionCells));
    }
    m_cells = nullptr;
    m_grey = nullptr;
    return true;
}

std::uint64_t CPassWavefront::VisitRow(std::size_t y)
{
    const std::size_t w = static_cast<std::size_t>(m_width);
    std::uint64_t* row = m_frontier.Row(y);
    std::uint64_t* above = y > 0 ? m_frontier.Row(y - 1) : nullptr;
    std::uint64_t* below =
        y + 1 < static_cast<std::size_t>(m_height) ? m_frontier.Row(y + 1) : nullptr;
    std::uint32_t* members = m_rowMembers.data() + y;
    BlendCell* rowCells = m_cells + y * w;
    const unsigned char* greyRow = m_grey + y * m_greyStep;
    const unsigned char* greyAbove = greyRow - m_greyStep;
    const unsigned char* greyBelow = greyRow + m_greyStep;

    std::uint64_t visits = 0;
    std::uint32_t addedAbove = 0;
    std::uint32_t addedHere = 0;
    std::uint32_t addedBelow = 0;
    const std::size_t words = m_frontier.WordsPerRow();
    for (std::size_t word = 0; word < words; ++word)
    {
        // Reread after every visit: a visit may add the cell to its right, which this pass
        // still visits; the one to its left waits for the next pass, as in the pass loop.
        for (std::uint64_t bits = row[word]; bits != 0;)
        {
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(bits));
            const std::size_t x = (word << 6) + bit;
            row[word] &= ~(std::uint64_t(1) << bit);
            ++visits;
            // A copy: the compiler then knows that no neighbour's update changes it.
            const BlendCell source = rowCells[x];
            const unsigned level = greyRow[x];
            if (above && Relax(rowCells[x - w], source, AbsDiff(level, greyAbove[x])))
                addedAbove += Insert(above, x);
            if (x > 0 && Relax(rowCells[x - 1], source, AbsDiff(level, greyRow[x - 1])))
                addedHere += Insert(row, x - 1);
            if (x + 1 < w && Relax(rowCells[x + 1], source, AbsDiff(level, greyRow[x + 1])))
                addedHere += Insert(row, x + 1);
            if (below && Relax(rowCells[x + w], source, AbsDiff(level, greyBelow[x])))
                addedBelow += Insert(below, x);
            // The bits above this one; a shift by 64 would be undefined, so the mask is made
            // from two shifts.
            bits = row[word] & ((~std::uint64_t(0) << bit) << 1);
        }
    }
    members[0] += addedHere - static_cast<std::uint32_t>(visits);
    if (above)
        members[-1] += addedAbove;
    if (below)
        members[1] += addedBelow;
    m_waiting += std::uint64_t(addedAbove) + addedHere + addedBelow;
    m_waiting -= visits;
    return visits;
}

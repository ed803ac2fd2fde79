#pragma once

#include "engine/BlendCell.h"
#include "engine/RowFrontier.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The propagation on the calling thread, with the result of the serial pass loop bit for bit.
//
// The pass loop visits the waiting cells pass after pass in cell order, and every pass sweeps
// the whole image; from a few megapixels on the cells no longer fit in the caches, and each pass
// reads them from memory again. This loop keeps the loop's order wherever two visits could meet
// (see CPassPipeline: row y may make pass p once row y - 1 has made it and rows y + 1 and y + 2
// have made pass p - 1) and runs kPassesInFlight passes at once, each two rows behind the one
// before it, down the image: a row's cells are visited by all of those passes while they are
// still in the cache. In coordinates z = y + 2 p every such dependency points to a smaller or
// equal z and a smaller or equal p, so taking z in order and, for one z, the passes in order
// keeps all of them.
class CPassWavefront
{
public:
    // Passes that follow each other down the image at once: the rows they work on, two a pass,
    // are a few megabytes of cells at 4000 columns, which the last-level cache holds.
    static constexpr int kPassesInFlight = 16;

    // An empty frontier for a width x height working region.
    void Reset(int width, int height);
    void Release();
    bool IsSizedFor(int width, int height) const;
    std::size_t MemoryBytes() const;

    CRowFrontier& Frontier() { return m_frontier; }

    // Propagates from the frontier's members until no cell waits; cells holds width x height
    // cells row by row, grey points at the working region's first grey byte, greyStep bytes a
    // row. Calls report now and then with the estimated fraction done. Returns false as soon as
    // *cancel (when given) is seen true, the cells then half propagated and the frontier not
    // empty.
    bool Run(BlendCell* cells, const unsigned char* grey, std::size_t greyStep,
             const std::atomic<bool>* cancel, const std::function<void(double)>& report);

    // Passes and visits of the last Run.
    std::uint64_t Passes() const { return m_passes; }
    std::uint64_t Visits() const { return m_visits; }

private:
    // Visits the row's waiting cells in column order, also those that its visits put ahead of
    // the current one; returns the visits.
    std::uint64_t VisitRow(std::size_t y);

    int m_width = 0;
    int m_height = 0;
    CRowFrontier m_frontier;
    // Waiting cells per row, so that a row without any costs one look.
    std::vector<std::uint32_t> m_rowMembers;

    // State of one run.
    BlendCell* m_cells = nullptr;
    const unsigned char* m_grey = nullptr;
    std::size_t m_greyStep = 0;
    std::uint64_t m_waiting = 0;
    std::uint64_t m_passes = 0;
    std::uint64_t m_visits = 0;
};

#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

class CBandRunner;

// The quality form's global edge-aware step. The propagation gives every pixel the chroma of
// its nearest scribbles along paths of small grey-level change, and a confidence in it
// (CConfidenceBlend); it knows nothing of the space between, so an object without a scribble of
// its own takes a neighbour's colour at full strength however unsure the choice was. This step
// solves, on a grid of cells, for the chroma x that minimises
//
//     sum_i c_i (x_i - p_i)^2  +  kSmoothness * sum_{i~j} w_ij (x_i - x_j)^2
//
// with w_ij = exp(-(g_i - g_j)^2 / (2 kGreySigma^2)) the affinity of neighbouring cells of mean
// grey levels g_i, g_j, and c_i the cell's data weight: its pixels' mean confidence, halved at
// kSeedReach cells from the nearest seed and falling with the square of that distance beyond.
// The prior p_i is the cell's blended chroma (its pixels' weighed by confidence) faded towards
// the seeds' mean chroma as the weight falls: kept at full strength for a sure cell, at
// kLeastKept for one with no weight, half way between at kHalfKeptWeight. So where the
// propagation was sure its colour holds; where it was not, the chroma is the smooth
// interpolation of the surroundings over paths without grey-level edges, and far from every
// scribble it commits to no colour at full strength.
//
// The system is sparse, symmetric and positive definite; conjugate gradients with its diagonal
// as preconditioner solve it in time and memory linear in the cells, the row loops on the
// runner's threads, every sum taken row by row in one order so that every thread count gives the
// same result. The change it makes to each cell is spread to the working pixels between the
// cells' centres, so the propagation's edges stay as they were.
//
// The grid has about kTargetCells cells whatever the photograph's size (fewer below 1 MP, where
// cells of kLeastCellSide pixels cover it): the step reaches as far over a 12 MP photograph as
// over a 1 MP one, at the same cost.
class CAffinitySolver
{
public:
    static constexpr double kSmoothness = 3.0;
    static constexpr double kGreySigma = 6.0;
    static constexpr int kTargetCells = 128 * 128;
    // Working pixels a cell's side holds at the least: a finer grid of a small photograph gains
    // nothing measurable and would hold more memory per pixel than the propagation itself.
    static constexpr int kLeastCellSide = 4;
    static constexpr double kSeedReach = 2.0;
    static constexpr double kLeastKept = 0.5;
    static constexpr double kHalfKeptWeight = 0.002;
    // Conjugate-gradient iterations at most, and the relative residual that ends them sooner.
    static constexpr int kMaxIterations = 200;
    static constexpr double kTolerance = 1e-3;

    CAffinitySolver() = default;
    CAffinitySolver(const CAffinitySolver&) = delete;
    CAffinitySolver& operator=(const CAffinitySolver&) = delete;

    // Cell side, in working pixels, for working planes of this size.
    static int CellSideFor(cv::Size working);

    // Starts a solve over a grid of cells of cellSide working pixels covering a plane of the
    // given size: every accumulator is cleared.
    void Start(cv::Size working, int cellSide);
    // Adds working row y's chroma and confidences (0 .. 1) to its cells. Rows of different grid
    // rows may be added on different threads; the rows of one grid row on one thread, in order.
    void AddRow(int y, const std::uint8_t* cb, const std::uint8_t* cr, const float* confidence,
                const std::uint8_t* seed);
    // The grey level of each cell: the mean of guide (CV_8UC1) over the cell's pixels, guide
    // being guideScale times the working planes' size (a working pixel stands for guideScale x
    // guideScale image pixels, of which the first is read).
    void SetGuide(const cv::Mat& guide, int guideScale, CBandRunner& loops);

    // Solves for the cells' chroma and adds the change it made, interpolated between the cells'
    // centres, to every pixel of the working planes cb and cr (CV_8UC1, the started size). The
    // loops over the working pixels run on loops, the solver's hundreds of small loops over the
    // grid on gridLoops (on the calling thread alone for a small grid, where waking the threads
    // would cost more than they save). Returns false, the planes unfinished, when either runner
    // was cancelled.
    bool Solve(cv::Mat& cb, cv::Mat& cr, CBandRunner& loops, CBandRunner& gridLoops);

    // Conjugate-gradient iterations of the last solve, of both channels.
    int GetLastIterations() const { return m_nIterations; }
    void Release();
    std::size_t GetMemoryBytes() const;

private:
    static constexpr int kSums = 8;
    void MeasureSeedDistances();
    bool SolveChannel(int channel, CBandRunner& loops);

    cv::Size m_working;
    cv::Size m_grid;
    int m_nCellSide = 1;
    int m_nIterations = 0;
    // Per cell (kSums floats a cell): sums of the confidence, of the confidence times cb and cr,
    // of cb and cr, and the count of seeds and the sums of their cb and cr.
    cv::Mat m_pSums;
    // Per cell planes (CV_32FC1, grid size): mean grey, data weight, blended chroma (target)
    // and its faded prior, the solution, the affinities to the right and lower neighbours, the
    // conjugate-gradient vectors and the system's diagonal.
    cv::Mat m_pGrey;
    cv::Mat m_pWeight;
    cv::Mat m_pTarget[2];
    cv::Mat m_pSolution[2];
    cv::Mat m_pRight;
    cv::Mat m_pDown;
    cv::Mat m_pResidual;
    cv::Mat m_pDirection;
    cv::Mat m_pProduct;
    cv::Mat m_pDiagonal;
    cv::Mat m_pPrior[2];
    // Distance of every cell to the nearest cell with a seed, in cells.
    cv::Mat m_pSeedDistance;
};

#pragma once

#include "engine/ChromaSolver.h"

#include <cstdint>
#include <set>
#include <vector>

// Reference solver for the tests and the benchmark: the blend solver written the plain way, with
// full-width cells, float distances and a node-based ordered set for the frontier. The fast
// CBlendSolver must agree with it at every bit of every result.
class CLiteralBlendSolver : public CChromaSolver
{
public:
    SolveOutcome Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                     SolveRegion region) override;
    void ReleaseBuffers() override;
    ~CLiteralBlendSolver() override;

private:
    struct Cell
    {
        int x;
        int y;
        std::uint32_t key[3];
        float dist[3];
    };

    void AllocateBuffers();
    void ConvertToPlanes();
    bool IsInteriorSeed(int x, int y) const;
    void PlantSeeds();
    void Propagate();
    bool Relax(Cell& target, const Cell& source);
    void BlendChroma();
    void ComposeResult(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& cb,
                       const cv::Mat& cr) const;
    int Grey(const Cell& c) const;

    int m_bBuffersReady = 0;
    int m_nScale = 1;
    int m_nSeedCount = 0;
    std::set<int> m_frontier;
    std::vector<Cell> m_pCells;
    cv::Mat m_pReducedGrey;
    cv::Mat m_pReducedScribble;
};

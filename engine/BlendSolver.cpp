#include "engine/BlendSolver.h"

int CBlendSolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                      SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return 0;
    m_region = region;
    m_nScale = scale;
    return 1;
}

void CBlendSolver::ReleaseBuffers()
{
    CChromaSolver::ReleaseBuffers();
    m_pCells.reset();
    m_frontier.Release();
    m_bBuffersReady = 0;
}

CBlendSolver::~CBlendSolver()
{
    CBlendSolver::ReleaseBuffers();
}

std::size_t CBlendSolver::GetWorkingMemoryBytes() const
{
    if (!m_bBuffersReady)
        return 0;
    const std::size_t cells = m_frontier.Capacity();
    return 3 * cells + cells * sizeof(BlendCell) + m_frontier.MemoryBytes();
}

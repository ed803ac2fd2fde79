#pragma once

#include "engine/BlendCell.h"
#include "engine/ChromaSolver.h"
#include "engine/FrontierSet.h"

#include <cstddef>
#include <memory>

// The workbench's solver. Every scribbled pixel of the working region is a seed keeping its own
// chrominance; every other pixel blends the three nearest distinct scribble chrominances, the
// distance being the least sum of grey-level steps along a 4-connected path, with weights falling
// with the fourth power of the distance. The luminance stays the grey image's.
//
// Run(result, grey, scribble, scale, region): region {0, 0, 0, 0} is the whole image (a width or
// height of 0 is the image's, counted from x or y), clipped to the image; scale s > 1 solves on
// nearest-neighbour reductions by s and writes the region rounded down to multiples of s. Only the
// written region of result changes. One status line goes to m_pfnProgress after seeding.
//
// The planes and cells are kept from one run to the next while the working size stays the same;
// every run starts from new cells.
class CBlendSolver : public CChromaSolver
{
public:
    CBlendSolver() = default;

    int Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
            SolveRegion region) override;
    void ReleaseBuffers() override;
    ~CBlendSolver() override;

    // The chrominance half of Run: converts, seeds (with the status line), propagates and blends,
    // but composes no result. Afterwards GetPlaneCb() / GetPlaneCr() hold the blended chroma of
    // the working region GetWorkingRegion(), which at a scale s > 1 is in the coordinates of the
    // images reduced by GetScale() (after a whole Run it is the written region, at full size);
    // an empty working region means there was nothing to solve. Returns 0, solving nothing, when
    // grey or scribble is unusable or the scale is below 1.
    int SolveChroma(const cv::Mat& grey, const cv::Mat& scribble, int scale, SolveRegion region);
    const cv::Mat& GetPlaneCb() const { return m_pPlaneCb; }
    const cv::Mat& GetPlaneCr() const { return m_pPlaneCr; }
    SolveRegion GetWorkingRegion() const { return m_region; }
    int GetScale() const { return m_nScale; }

    // Bytes of working memory held between runs (planes, cells, frontier); 0 when released.
    std::size_t GetWorkingMemoryBytes() const;

private:
    void AllocateBuffers();
    void ConvertToPlanes();
    void PlantSeeds();
    bool IsInteriorSeed(int x, int y) const;
    void Propagate();
    void BlendChroma();
    void ComposeResult(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& cb,
                       const cv::Mat& cr) const;
    void ReduceInputs(const cv::Mat& grey, const cv::Mat& scribble);
    void ExpandResult(cv::Mat& result, const cv::Mat& grey);
    void ReportStatus() const;

    int m_bBuffersReady = 0;
    int m_nScale = 1;
    int m_nSeedCount = 0;
    CFrontierSet m_frontier;
    std::unique_ptr<BlendCell[]> m_pCells;

    // Reduced copies of the grey image and the colour mask, alive only during a reduced run.
    cv::Mat m_pReducedGrey;
    cv::Mat m_pReducedScribble;
};

#pragma once

#include "engine/AffinitySolver.h"
#include "engine/BlendSolver.h"
#include "engine/ChromaRefiner.h"
#include "engine/ConfidenceBlend.h"
#include "engine/QualityFilters.h"

#include <cstddef>

// The quality form of the blend solver's full, fast and region runs: closer to the true colours
// at every stroke density and grain, the painted colours kept, at about the exact run's speed.
// These steps differ from the exact run (CBlendSolver::Run, which stays as it is):
//   1. the propagation sums the grey-level steps of a smoothed copy of the grey image
//      (quality::SmoothGrey), so grain and fine texture no longer stop colour nor let it leak
//      across weak edges;
//   2. the propagation's candidates are blended again with a confidence for every pixel
//      (CConfidenceBlend), and a global edge-aware step (CAffinitySolver) lets the surroundings
//      decide where the propagation was unsure, fading towards the scribbles' mean colour far
//      from all of them instead of committing to the nearest at full strength;
//   3. the blended chroma is refined by a guided filter with the smoothed grey as its guide
//      (CChromaRefiner), its windows growing with the photograph, which also brings the chroma
//      of a fast run back to full size along the grey image's edges instead of in s x s blocks;
//   4. every scribbled pixel takes its painted chroma again, and the result is composed on the
//      real grey image: its luminance is the grey image's within the rounding of the channels,
//      except that a colour which would leave the RGB cube may shift its luminance by up to half
//      the grain estimated from the image (a shift the grain itself hides) before its chroma is
//      reduced to fit. The exact run clips such colours.
//
// Run takes the arguments of CBlendSolver::Run with the same meaning, refuses the same inputs
// (returning Refused, writing nothing) and writes the same pixels of result: the solve region at
// scale 1, the region rounded down to multiples of s at scale s > 1. The status line is the exact
// run's, reported at the same point (after seeding). A region is solved with a margin of the
// filter's reach around it (CChromaRefiner::Reach), moved out to the filter's grid as a run over
// the whole image lays it and kept within the image, so that its edges are filtered as in that
// run and show no seam; scribbles in that margin therefore take part.
//
// The run controls are the blend solver's: the steps run on its threads (SetThreadCount) with the
// same result for every count; the cancel flag is polled throughout them, and a cancelled run
// writes nothing and returns Cancelled. A cancel is taken until the composition starts, which
// then writes the whole result. The progress fraction covers the whole run, the quality steps
// with the solve, and ends with 1.
//
// A kept solver keeps the smoothed grey image and the grain estimate of its last run for the
// next, which takes them up when its grey image has the same size and the same pixels where the
// smoothing reads them (known by a fingerprint of those pixels) and it smooths the same
// rectangle: so repeated runs on one photograph (a live preview after every stroke) smooth it
// once. The result is the same as a new solver's.
class CQualitySolver : public CBlendSolver
{
public:
    // Moved luminance per grey level of estimated grain (standard deviation).
    static constexpr double kLumShiftPerGrain = 0.5;

    CQualitySolver() = default;

    SolveOutcome Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                     SolveRegion region) override;
    void ReleaseBuffers() override;

    // Grain of the last run's grey image over the solved rectangle, standard deviation in grey
    // levels (quality::EstimateGrain); 0 when the run solved nothing or was cancelled.
    double GetGrainEstimate() const { return m_dGrain; }

    // Bytes held between runs beside the blend solver's own (GetWorkingMemoryBytes): the
    // smoothed grey image (1 per pixel of the solved rectangle, of the whole image in a reduced
    // run) and the filter's grid planes (44 per cell of at least 8 x 8 pixels of the solved
    // rectangle). 0 when released.
    std::size_t GetRefineMemoryBytes() const;

private:
    // The grey pixels that the smoothing of a rectangle reads, known again by their place and
    // their fingerprint (quality::Fingerprint).
    struct GreyPrint
    {
        cv::Size image;
        cv::Rect read;
        quality::Print lanes = {0, 0};
        bool operator==(const GreyPrint& other) const;
    };
    void ForgetKept();
    // Blends the solved planes again from the propagation's candidates by their confidence
    // (CConfidenceBlend) and solves the global edge-aware step over them (CAffinitySolver), guide
    // being the smoothed grey image at scale times the planes' size. False when cancelled.
    bool BlendByConfidence(const cv::Mat& guide, int scale, CBandRunner& loops);

    double m_dGrain = 0.0;
    // The smoothing of m_smoothedRect (none when empty) and the grain estimate m_dKeptGrain over
    // m_grainRect (none when negative), both of the grey pixels m_keptPrint describes.
    cv::Mat m_pSmoothGrey;
    cv::Rect m_smoothedRect;
    double m_dKeptGrain = -1.0;
    cv::Rect m_grainRect;
    GreyPrint m_keptPrint;
    CChromaRefiner m_refiner;
    CConfidenceBlend m_blend;
    CAffinitySolver m_affinity;
};

#include "engine/clip/ClipColorizer.h"

#include "engine/BlendSolver.h"
#include "engine/ColourModel.h"
#include "engine/QualitySolver.h"
#include "engine/WorkerPool.h"
#include "engine/clip/CarriedScribbles.h"
#include "engine/clip/ChromaAlongFlow.h"
#include "engine/clip/ClipTasks.h"
#include "engine/clip/FrameFlow.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <numeric>

namespace
{
// One frame of the window and what has been worked out about it.
struct FrameSlot
{
    cv::Mat grey;
    cv::Mat reduced;
    FramePairFlow toNext; // the pair (this frame, the next), once flowReady
    bool flowSubmitted = false;
    bool flowReady = false;
    // The previous keyframe's points on this frame (set once forwardDone).
    int previousKey = -1;
    CCarriedScribbles fromPrevious;
    // The next keyframe's points (set once the next keyframe is resolved).
    int nextKey = -1;
    CCarriedScribbles fromNext;
    // The solved colours (stage 0) and each pass of the filter after it; stages are submitted
    // in order and ready once the tasks of a round have ended.
    int stagesSubmitted = 0;
    int stagesReady = 0;
    bool reached = false;
    std::vector<cv::Mat> stages;

    bool CutAfter() const { return toNext.residual >= CClipColorizer::kCutResidual; }

    std::size_t Bytes() const
    {
        auto bytes = [](const cv::Mat& m) { return m.total() * m.elemSize(); };
        return bytes(grey) + bytes(reduced) + bytes(toNext.forward) + bytes(toNext.backward) +
               (fromPrevious.Points().size() + fromNext.Points().size()) * sizeof(ScribblePoint) +
               std::accumulate(stages.begin(), stages.end(), std::size_t(0),
                               [&](std::size_t sum, const cv::Mat& m) { return sum + bytes(m); });
    }
};

// What each worker keeps for itself.
struct WorkerTools
{
    std::unique_ptr<CFlowEstimator> flow;
    std::unique_ptr<CBlendSolver> solver;
};

// The seeds of a keyframe's mask that its filtered frame keeps.
cv::Mat SeedMask(const cv::Mat& mask)
{
    cv::Mat seeds(mask.size(), CV_8UC1);
    for (int y = 0; y < mask.rows; ++y)
    {
        const cv::Vec3b* row = mask.ptr<cv::Vec3b>(y);
        unsigned char* out = seeds.ptr<unsigned char>(y);
        for (int x = 0; x < mask.cols; ++x)
        {
            out[x] = colour_model::IsSeedColour(row[x][0], row[x][1], row[x][2]);
        }
    }
    return seeds;
}

// Lets every task end after a failure, whose report wins over any later one.
void WaitQuietly(CClipTasks& tasks)
{
    try
    {
        tasks.Wait();
    }
    catch (...)
    {
    }
}
} // namespace

void CClipColorizer::SharesAt(int frame, int previous, int next, double& previousShare,
                              double& nextShare)
{
    previousShare = previous >= 0 ? 1.0 : 0.0;
    nextShare = next >= 0 ? 1.0 : 0.0;
    if (previous < 0 || next < 0 || next <= previous)
        return;
    // The next keyframe's weight rises from 0 where its reach begins to 1 on it; each takes all
    // its points while its weight is at least a half, and fewer as it falls to 0.
    const int reachStart = std::max(previous, next - kReach);
    const double nextWeight =
        std::clamp(static_cast<double>(frame - reachStart) / (next - reachStart), 0.0, 1.0);
    previousShare = std::min(1.0, 2.0 * (1.0 - nextWeight));
    nextShare = std::min(1.0, 2.0 * nextWeight);
}

int CClipColorizer::Run(CClipSource& source, const std::vector<ClipKeyframe>& keyframes, int first,
                        int last, const Sink& sink)
{
    m_report = ClipRunReport{};
    const int count = source.FrameCount();
    const cv::Size size = source.FrameSize();
    if (count <= 0 || first < 0 || last < first || last >= count || size.empty())
    {
        m_report.error = "no frames to colourise";
        return kFailed;
    }
    std::map<int, const cv::Mat*> keyMasks;
    for (const ClipKeyframe& key : keyframes)
    {
        if (key.index < 0 || key.index >= count || key.mask.type() != CV_8UC3 ||
            key.mask.size() != size || !keyMasks.emplace(key.index, &key.mask).second)
        {
            m_report.error = "a keyframe lies outside the clip, repeats, or does not fit its frame";
            return kFailed;
        }
    }
    cv::setNumThreads(1);

    // The frames solved: those written and, for each pass of the filter, a frame more on each
    // side, which the pass reads.
    constexpr int passes = kFilterPasses;
    const int solveFirst = std::max(0, first - passes);
    const int solveLast = std::min(count - 1, last + passes);
    // Reading starts at the keyframe whose points reach the first frame solved, and ends at the
    // keyframe whose points reach back to the last (or at the last frame solved).
    int readStart = solveFirst;
    auto before = keyMasks.upper_bound(solveFirst);
    if (before != keyMasks.begin())
        readStart = std::prev(before)->first;
    int readEnd = solveLast;
    const auto after = keyMasks.lower_bound(solveLast);
    if (after != keyMasks.end() && after->first - solveLast <= kReach)
        readEnd = after->first;

    const int threads = m_nThreads > 0 ? m_nThreads : CWorkerPool::CoreCount();
    const int inFlight = 2 * threads;
    // Room for every frame between the oldest one still needed and the farthest frame whose
    // flow tells whether a keyframe reaches back to it, with the frames in flight on both sides.
    const int window = kReach + 2 * inFlight + 2 * passes + 8;
    const int step = FlowStepFor(size);
    std::vector<WorkerTools> tools(static_cast<std::size_t>(threads));
    std::map<int, FrameSlot> slots;
    // Declared after what its tasks use: its end runs what is queued and joins the helpers.
    CClipTasks tasks(threads);

    int readHead = readStart;
    int forwardNext = readStart;
    CCarriedScribbles chain;
    int chainKey = -1;
    int resolvedNext = solveFirst;
    int solveNext = solveFirst;
    // The next frame of each filter pass (pass p covers passes - p frames more on either side
    // than the frames written).
    std::vector<int> passNext(static_cast<std::size_t>(passes) + 1);
    std::vector<int> passLast(static_cast<std::size_t>(passes) + 1);
    for (int p = 1; p <= passes; ++p)
    {
        passNext[static_cast<std::size_t>(p)] = std::max(0, first - (passes - p));
        passLast[static_cast<std::size_t>(p)] = std::min(count - 1, last + (passes - p));
    }
    int outputNext = first;
    bool cancelled = false;
    const int total = last - first + 1;

    auto isCancelled = [this] { return m_pCancel && m_pCancel->load(std::memory_order_relaxed); };
    auto lowestNeeded = [&]
    {
        int lowest = std::min({forwardNext - 1, resolvedNext, solveNext, outputNext - 1});
        for (int p = 1; p <= passes; ++p)
            lowest = std::min(lowest, passNext[static_cast<std::size_t>(p)] - 1);
        return lowest;
    };
    auto noteUnreached = [&](int index)
    {
        if (!m_report.unreached.empty() && m_report.unreached.back().end == index)
            ++m_report.unreached.back().end;
        else
            m_report.unreached.emplace_back(index, index + 1);
    };

    auto solveTask = [&, step](FrameSlot* slot, int index)
    {
        return [&, slot, index](int worker)
        {
            WorkerTools& own = tools[static_cast<std::size_t>(worker)];
            cv::Mat scribbles(size, CV_8UC3, cv::Scalar::all(0));
            const auto key = keyMasks.find(index);
            if (key != keyMasks.end())
            {
                key->second->copyTo(scribbles);
                slot->reached = true;
            }
            else
            {
                double previousShare = 0.0;
                double nextShare = 0.0;
                SharesAt(index, slot->previousKey, slot->nextKey, previousShare, nextShare);
                // The larger share is painted last, so its points win the pixels both reach.
                const bool previousWins = previousShare >= nextShare;
                const CCarriedScribbles& under = previousWins ? slot->fromNext : slot->fromPrevious;
                const CCarriedScribbles& over = previousWins ? slot->fromPrevious : slot->fromNext;
                const double underShare = previousWins ? nextShare : previousShare;
                const double overShare = previousWins ? previousShare : nextShare;
                under.PaintStill(scribbles, slot->grey, underShare);
                under.Paint(scribbles, underShare);
                over.PaintStill(scribbles, slot->grey, overShare);
                over.Paint(scribbles, overShare);
                slot->reached = slot->previousKey >= 0 || slot->nextKey >= 0;
            }
            cv::Mat& result = slot->stages[0];
            result.create(size, CV_8UC3);
            if (!slot->reached)
            {
                cv::cvtColor(slot->grey, result, cv::COLOR_GRAY2BGR);
                return;
            }
            if (!own.solver)
            {
                if (m_bQuality)
                    own.solver = std::make_unique<CQualitySolver>();
                else
                    own.solver = std::make_unique<CBlendSolver>();
                own.solver->SetThreadCount(1);
                own.solver->SetCancelFlag(m_pCancel);
            }
            result.setTo(cv::Scalar::all(0));
            own.solver->Run(result, slot->grey, scribbles, 1, {0, 0, 0, 0});
        };
    };

    try
    {
        while (outputNext <= last)
        {
            if (isCancelled())
            {
                cancelled = true;
                break;
            }
            const int progressBefore = readHead + forwardNext + resolvedNext + solveNext +
                                       outputNext +
                                       std::accumulate(passNext.begin(), passNext.end(), 0);
            // Flows of pairs read, solves of frames resolved, filters of frames whose
            // neighbours are solved: all side by side on the workers.
            for (auto it = slots.begin(); it != slots.end(); ++it)
            {
                FrameSlot& slot = it->second;
                const auto next = slots.find(it->first + 1);
                if (slot.flowSubmitted || next == slots.end())
                    continue;
                slot.flowSubmitted = true;
                FrameSlot* from = &slot;
                FrameSlot* to = &next->second;
                tasks.Submit(
                    [&tools, from, to, step](int worker)
                    {
                        WorkerTools& own = tools[static_cast<std::size_t>(worker)];
                        if (!own.flow)
                            own.flow = std::make_unique<CFlowEstimator>();
                        from->toNext = own.flow->Estimate(from->reduced, to->reduced, step);
                    });
            }
            int solving = 0;
            int filtering = 0;
            for (const auto& [index, slot] : slots)
            {
                solving += slot.stagesSubmitted == 1 && slot.stagesReady == 0;
                filtering += slot.stagesSubmitted > std::max(1, slot.stagesReady);
            }
            // Solves run ahead of the frames handed over by no more than the filter needs, so
            // that finished results do not pile up.
            while (solveNext <= solveLast && solveNext < resolvedNext && solveNext < forwardNext &&
                   solving < inFlight && solveNext < outputNext + inFlight + passes)
            {
                FrameSlot& slot = slots.at(solveNext);
                slot.stages.resize(static_cast<std::size_t>(passes) + 1);
                slot.stagesSubmitted = 1;
                tasks.Submit(solveTask(&slot, solveNext));
                ++solveNext;
                ++solving;
            }
            for (int p = 1; p <= passes; ++p)
            {
                int& next = passNext[static_cast<std::size_t>(p)];
                while (next <= passLast[static_cast<std::size_t>(p)] && filtering < inFlight)
                {
                    // Pass p reads stage p - 1 of the frame and of its neighbours in its shot.
                    const auto ready = [&](int index)
                    {
                        const auto found = slots.find(index);
                        return found != slots.end() && found->second.stagesReady >= p;
                    };
                    if (!ready(next))
                        break;
                    FrameSlot& slot = slots.at(next);
                    const std::size_t from = static_cast<std::size_t>(p) - 1;
                    std::vector<ChromaNeighbour> neighbours;
                    bool waiting = false;
                    if (next > 0)
                    {
                        FrameSlot& previous = slots.at(next - 1);
                        if (!previous.flowReady || !ready(next - 1))
                            waiting = true;
                        else if (!previous.CutAfter())
                            neighbours.push_back({&previous.stages[from], &previous.grey,
                                                  &previous.toNext.backward,
                                                  &previous.toNext.forward});
                    }
                    if (next + 1 < count)
                    {
                        if (!slot.flowReady || !ready(next + 1))
                            waiting = true;
                        else if (!slot.CutAfter())
                        {
                            FrameSlot& following = slots.at(next + 1);
                            neighbours.push_back({&following.stages[from], &following.grey,
                                                  &slot.toNext.forward, &slot.toNext.backward});
                        }
                    }
                    if (waiting)
                        break;
                    slot.stagesSubmitted = p + 1;
                    const auto key = keyMasks.find(next);
                    const cv::Mat* keyMask = key != keyMasks.end() ? key->second : nullptr;
                    FrameSlot* target = &slot;
                    tasks.Submit(
                        [target, neighbours, keyMask, step, from](int)
                        {
                            const cv::Mat keep = keyMask ? SeedMask(*keyMask) : cv::Mat();
                            FilterChromaAlongFlow(target->stages[from], target->grey, neighbours,
                                                  step, keep, target->stages[from + 1]);
                        });
                    ++next;
                    ++filtering;
                }
            }

            // Meanwhile the next frames are read, as far as the window reaches.
            int reads = 0;
            while (readHead <= readEnd && readHead - lowestNeeded() < window && reads < inFlight)
            {
                FrameSlot slot;
                std::string reason;
                if (!source.ReadGrey(readHead, slot.grey, reason))
                {
                    tasks.Wait();
                    m_report.error = reason;
                    return kFailed;
                }
                if (slot.grey.type() != CV_8UC1 || slot.grey.size() != size)
                {
                    tasks.Wait();
                    m_report.error = "a frame of the source is not of the clip's size";
                    return kFailed;
                }
                slot.reduced = ReduceForFlow(slot.grey, step);
                slots.emplace(readHead, std::move(slot));
                ++readHead;
                ++reads;
            }
            tasks.Wait();

            int ended = 0;
            for (auto& [index, slot] : slots)
            {
                if (slot.flowSubmitted && !slot.flowReady)
                {
                    slot.flowReady = true;
                    ++ended;
                    if (slot.CutAfter())
                        m_report.cuts.push_back(index);
                }
                ended += slot.stagesSubmitted - slot.stagesReady;
                slot.stagesReady = slot.stagesSubmitted;
            }
            if (isCancelled())
            {
                cancelled = true;
                break;
            }

            // The previous keyframe's points, carried forwards.
            while (forwardNext < readHead)
            {
                FrameSlot& slot = slots.at(forwardNext);
                if (forwardNext > readStart)
                {
                    FrameSlot& previous = slots.at(forwardNext - 1);
                    if (!previous.flowReady)
                        break;
                    if (previous.CutAfter())
                    {
                        chain = CCarriedScribbles();
                        chainKey = -1;
                    }
                    else if (chainKey >= 0)
                    {
                        chain.Step(previous.toNext.forward, previous.toNext.backward, step,
                                   slot.grey);
                    }
                }
                const auto key = keyMasks.find(forwardNext);
                if (key != keyMasks.end())
                {
                    chain = CCarriedScribbles::FromMask(*key->second, slot.grey, forwardNext);
                    chainKey = forwardNext;
                }
                slot.previousKey = chainKey;
                slot.fromPrevious = chain;
                ++forwardNext;
            }

            // The next keyframe of each frame, and its points carried backwards.
            while (resolvedNext <= solveLast)
            {
                // Looks ahead from resolvedNext for a keyframe before any cut, within reach.
                int found = -1;
                int end = -1; // the frames up to end (inclusive) have no next keyframe
                bool known = true;
                for (int j = resolvedNext; j <= std::min(readEnd, resolvedNext + kReach); ++j)
                {
                    if (keyMasks.count(j))
                    {
                        found = j;
                        break;
                    }
                    if (j == readEnd)
                    {
                        end = j;
                        break;
                    }
                    const auto slot = slots.find(j);
                    if (slot == slots.end() || !slot->second.flowReady)
                    {
                        known = false;
                        break;
                    }
                    if (slot->second.CutAfter())
                    {
                        end = j;
                        break;
                    }
                }
                if (!known)
                    break;
                if (found < 0 && end < 0)
                    end = resolvedNext; // no keyframe within reach of this frame
                if (found >= 0)
                {
                    const int reachStart = std::max(resolvedNext, found - kReach);
                    FrameSlot& key = slots.at(found);
                    CCarriedScribbles carried =
                        CCarriedScribbles::FromMask(*keyMasks.at(found), key.grey, found);
                    key.nextKey = found;
                    for (int j = found - 1; j >= reachStart; --j)
                    {
                        FrameSlot& slot = slots.at(j);
                        carried.Step(slot.toNext.backward, slot.toNext.forward, step, slot.grey);
                        slot.nextKey = found;
                        slot.fromNext = carried;
                    }
                    resolvedNext = found + 1;
                }
                else
                {
                    resolvedNext = end + 1;
                }
            }

            // Finished frames go out in order; what no frame needs any more goes.
            while (outputNext <= last && !isCancelled())
            {
                const auto slot = slots.find(outputNext);
                if (slot == slots.end() || slot->second.stagesReady != passes + 1)
                    break;
                const ClipFrame frame{outputNext, &slot->second.stages.back(),
                                      slot->second.reached};
                std::string reason;
                if (!sink(frame, reason))
                {
                    m_report.error = reason;
                    return kFailed;
                }
                if (!frame.reached)
                    noteUnreached(outputNext);
                ++m_report.framesDone;
                ++outputNext;
                if (m_onProgress)
                    m_onProgress(m_report.framesDone, total);
            }
            std::size_t held = 0;
            for (auto it = slots.begin(); it != slots.end();)
            {
                if (it->first < lowestNeeded())
                {
                    it = slots.erase(it);
                    continue;
                }
                // Stage p - 1 of a frame is read by pass p of the frame and its neighbours.
                for (int p = 1; p <= passes; ++p)
                    if (passNext[static_cast<std::size_t>(p)] > it->first + 1 &&
                        static_cast<int>(it->second.stages.size()) > p)
                        it->second.stages[static_cast<std::size_t>(p) - 1].release();
                held += it->second.Bytes();
                ++it;
            }
            m_report.peakFrames = std::max(m_report.peakFrames, static_cast<int>(slots.size()));
            m_report.peakBytes = std::max(m_report.peakBytes, held);
            const int progressAfter = readHead + forwardNext + resolvedNext + solveNext +
                                      outputNext +
                                      std::accumulate(passNext.begin(), passNext.end(), 0);
            if (ended == 0 && progressBefore == progressAfter)
            {
                // Every step waits on another: a fault of this loop, said rather than hung on.
                m_report.error = "the clip run stopped making progress at frame " +
                                 std::to_string(outputNext + 1);
                return kFailed;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        WaitQuietly(tasks);
        m_report.error = "not enough memory for the clip's frames";
        return kFailed;
    }
    catch (const cv::Exception& e)
    {
        WaitQuietly(tasks);
        m_report.error = "cannot colourise the clip: " + e.err;
        return kFailed;
    }
    if (cancelled)
    {
        tasks.Wait();
        return kCancelled;
    }
    return kDone;
}

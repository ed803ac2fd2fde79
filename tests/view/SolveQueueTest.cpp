// The solve queue's order: who waits, who is dropped and who is cancelled. The jobs are never
// started: the queue only keeps them.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "view/SolveQueue.h"

namespace
{
std::unique_ptr<CSolveJob> JobFor(SolveKind kind)
{
    SolveOrder order;
    order.request.kind = kind;
    return std::make_unique<CSolveJob>(std::move(order));
}

// A queue running `running` (if any) when `submitted` comes.
struct GiveWayCase
{
    const char* name;
    std::optional<SolveKind> running;
    std::optional<SolveKind> waiting;
    SolveKind submitted;
    bool startsNow;                      // Submit's answer
    std::optional<SolveKind> waitsAfter; // what waits then
    bool runningCancelled;
};

void PrintTo(const GiveWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class View_SolveQueueGiveWay : public testing::TestWithParam<GiveWayCase>
{
};
} // namespace

TEST_P(View_SolveQueueGiveWay, SubmitKeepsTheOrder)
{
    const GiveWayCase& c = GetParam();
    CSolveQueue queue;
    if (c.running)
        queue.Start(JobFor(*c.running));
    if (c.waiting)
        queue.Submit({*c.waiting, {}});
    EXPECT_EQ(queue.Submit({c.submitted, {}}), c.startsNow);
    ASSERT_EQ(queue.Waiting().has_value(), c.waitsAfter.has_value());
    if (c.waitsAfter)
    {
        EXPECT_EQ(queue.Waiting()->kind, *c.waitsAfter);
    }
    if (c.running)
    {
        EXPECT_EQ(queue.Running()->IsCancelled(), c.runningCancelled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, View_SolveQueueGiveWay,
    testing::Values(GiveWayCase{"IdleStartsAny", std::nullopt, std::nullopt, SolveKind::Preview,
                                true, SolveKind::Preview, false},
                    GiveWayCase{"RunningPreviewGivesWayToARun", SolveKind::Preview, std::nullopt,
                                SolveKind::Full, false, SolveKind::Full, true},
                    GiveWayCase{"RunningPreviewGivesWayToANewerPreview", SolveKind::Preview,
                                std::nullopt, SolveKind::Preview, false, SolveKind::Preview, true},
                    GiveWayCase{"RunningRunIsNotCancelled", SolveKind::Fast, std::nullopt,
                                SolveKind::Rectangle, false, SolveKind::Rectangle, false},
                    GiveWayCase{"PreviewWaitsBehindARun", SolveKind::Full, std::nullopt,
                                SolveKind::Preview, false, SolveKind::Preview, false},
                    GiveWayCase{"WaitingRunIsNotDroppedForAPreview", SolveKind::Preview,
                                SolveKind::Fast, SolveKind::Preview, false, SolveKind::Fast, true},
                    GiveWayCase{"WaitingPreviewIsReplaced", SolveKind::Full, SolveKind::Preview,
                                SolveKind::Fast, false, SolveKind::Fast, false},
                    GiveWayCase{"NewerRunReplacesAWaitingOne", SolveKind::Full, SolveKind::Fast,
                                SolveKind::Rectangle, false, SolveKind::Rectangle, false}),
    [](const testing::TestParamInfo<GiveWayCase>& info) { return std::string(info.param.name); });

TEST(View_SolveQueue, TheWaitingRequestStartsOnceTheRunningJobIsTaken)
{
    CSolveQueue queue;
    queue.Start(JobFor(SolveKind::Full));
    queue.Submit({SolveKind::Rectangle, cv::Rect(8, 8, 16, 16)});
    EXPECT_FALSE(queue.TakeNext().has_value()) << "a job runs";
    ASSERT_NE(queue.TakeFinished(), nullptr);
    const std::optional<SolveRequest> next = queue.TakeNext();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->region, cv::Rect(8, 8, 16, 16));
    EXPECT_FALSE(queue.IsBusy());
}

TEST(View_SolveQueue, UserRunsAndWhatShows)
{
    CSolveQueue queue;
    EXPECT_FALSE(queue.IsUserRunActive());
    EXPECT_FALSE(queue.IsShown());
    queue.Start(JobFor(SolveKind::Preview));
    EXPECT_FALSE(queue.IsUserRunActive()) << "a preview is no run the user asked for";
    EXPECT_TRUE(queue.IsShown());
    queue.Submit({SolveKind::Fast, {}});
    EXPECT_TRUE(queue.IsUserRunActive()) << "one waits";

    queue.Cancel();
    EXPECT_FALSE(queue.Waiting().has_value());
    EXPECT_TRUE(queue.Running()->IsCancelled());
    EXPECT_FALSE(queue.IsShown()) << "a cancelled run no longer shows";
    EXPECT_TRUE(queue.IsBusy()) << "until its thread has ended";
}

TEST(View_SolveQueue, EndSaysWhetherARunTheUserAskedForEnded)
{
    struct Case
    {
        std::optional<SolveKind> running;
        bool userRun;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{SolveKind::Preview, false},
                          Case{SolveKind::Full, true}, Case{SolveKind::Rectangle, true}})
    {
        CSolveQueue queue;
        if (c.running)
            queue.Start(JobFor(*c.running));
        queue.Submit({SolveKind::Fast, {}});
        EXPECT_EQ(queue.End(), c.userRun);
        EXPECT_FALSE(queue.IsBusy());
    }
}

TEST(View_SolveRequest, PropertiesOfEachKind)
{
    struct Case
    {
        SolveKind kind;
        bool givesWay, whole;
        int scale;
    };
    for (const Case& c :
         {Case{SolveKind::Full, false, true, 1}, Case{SolveKind::Fast, false, true, 4},
          Case{SolveKind::Rectangle, false, false, 1}, Case{SolveKind::Preview, true, true, 4}})
    {
        const SolveRequest request{c.kind, {}};
        EXPECT_EQ(request.GivesWay(), c.givesWay) << static_cast<int>(c.kind);
        EXPECT_EQ(request.IsUserRun(), !c.givesWay) << static_cast<int>(c.kind);
        EXPECT_EQ(request.IsWholeImage(), c.whole) << static_cast<int>(c.kind);
        EXPECT_EQ(request.Scale(), c.scale) << static_cast<int>(c.kind);
    }
}

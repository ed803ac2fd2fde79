#include "engine/FrontierSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{
// Walks the set the way propagation does and checks every member against an ordinary set.
void ExpectSameMembers(CFrontierSet& fast, const std::set<std::size_t>& reference)
{
    ASSERT_EQ(fast.IsEmpty(), reference.empty());
    std::size_t index = fast.First();
    for (std::size_t expected : reference)
    {
        ASSERT_EQ(index, expected);
        index = fast.NextAfter(index);
    }
    EXPECT_EQ(index, CFrontierSet::kNone);
}

TEST(Engine_FrontierSet, AgreesWithAnOrderedSetUnderRandomEdits)
{
    // Sizes around word and summary boundaries; sparse and dense fillings.
    for (std::size_t capacity : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300000u})
    {
        SCOPED_TRACE(capacity);
        std::mt19937 random(static_cast<unsigned>(capacity));
        CFrontierSet fast;
        fast.Reset(capacity);
        std::set<std::size_t> reference;
        ExpectSameMembers(fast, reference);
        for (int round = 0; round < 6; ++round)
        {
            const std::size_t edits = round % 2 ? capacity / 2 + 1 : 40;
            std::uniform_int_distribution<std::size_t> pick(0, capacity - 1);
            for (std::size_t e = 0; e < edits; ++e)
            {
                const std::size_t i = pick(random);
                if (random() % 3)
                {
                    fast.Insert(i);
                    reference.insert(i);
                }
                else
                {
                    fast.Erase(i);
                    reference.erase(i);
                }
            }
            ExpectSameMembers(fast, reference);
            // Next member after arbitrary points, members or not.
            for (int probe = 0; probe < 50; ++probe)
            {
                const std::size_t i = pick(random);
                const auto it = reference.upper_bound(i);
                EXPECT_EQ(fast.NextAfter(i), it == reference.end() ? CFrontierSet::kNone : *it);
                EXPECT_EQ(fast.Contains(i), reference.count(i) == 1);
            }
        }
        fast.Clear();
        ExpectSameMembers(fast, {});
        fast.Insert(capacity - 1);
        fast.Insert(capacity - 1);
        ExpectSameMembers(fast, {capacity - 1});
    }
}

TEST(Engine_FrontierSet, MembersInsertedAheadDuringAWalkAreVisited)
{
    CFrontierSet set;
    set.Reset(1000);
    set.Insert(10);
    std::vector<std::size_t> visited;
    for (std::size_t i = set.First(); i != CFrontierSet::kNone; i = set.NextAfter(i))
    {
        set.Erase(i);
        visited.push_back(i);
        if (i < 900)
        {
            set.Insert(i + 130); // ahead: visited in this walk
            set.Insert(i - 1);   // behind: left for the next walk
        }
    }
    EXPECT_EQ(visited, (std::vector<std::size_t>{10, 140, 270, 400, 530, 660, 790, 920}));
    ExpectSameMembers(set, {9, 139, 269, 399, 529, 659, 789});
}
} // namespace

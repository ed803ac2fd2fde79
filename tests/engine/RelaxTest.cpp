#include "engine/BlendCell.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
constexpr std::uint16_t A = 0x6f91;
constexpr std::uint16_t B = 0x5a22;
constexpr std::uint16_t C = 0x8040;
constexpr std::uint16_t D = 0x33c7;
constexpr std::uint16_t E = BlendCell::kEmptyDistance;

struct Slot
{
    std::uint16_t key;
    std::uint16_t dist;
};

BlendCell Cell(Slot a = {0, E}, Slot b = {0, E}, Slot c = {0, E})
{
    return BlendCell{{a.key, b.key, c.key}, {a.dist, b.dist, c.dist}};
}

std::string Describe(const BlendCell& c)
{
    std::string s;
    for (int k = 0; k < 3; ++k)
    {
        s += k ? ", " : "";
        s += c.dist[k] == E
                 ? std::string("empty")
                 : "(" + std::to_string(c.key[k]) + "," + std::to_string(c.dist[k]) + ")";
    }
    return s;
}

bool SameSlots(const BlendCell& a, const BlendCell& b)
{
    for (int k = 0; k < 3; ++k)
    {
        if (a.dist[k] != b.dist[k] || (a.dist[k] != E && a.key[k] != b.key[k]))
            return false;
    }
    return true;
}

struct RelaxCase
{
    const char* name;
    BlendCell target;
    BlendCell source;
    unsigned step;
    BlendCell expected;
    bool changed;
};

void PrintTo(const RelaxCase& c, std::ostream* os)
{
    *os << c.name;
}

class Engine_Relax : public ::testing::TestWithParam<RelaxCase>
{
};

TEST_P(Engine_Relax, OffersTheSourceCandidatesToTheTarget)
{
    const RelaxCase& c = GetParam();
    BlendCell target = c.target;
    EXPECT_EQ(Relax(target, c.source, c.step), c.changed);
    EXPECT_TRUE(SameSlots(target, c.expected))
        << "got " << Describe(target) << ", want " << Describe(c.expected);
}

// The first eight rows offer one candidate (K, cand) as a source slot at distance cand - step;
// in "HeldNearerStops" a second source slot would enter if it were tried.
const RelaxCase kCases[] = {
    {"IntoEmptyCell", Cell(), Cell({A, 4}), 3, Cell({A, 7}), true},
    {"BetweenTwo", Cell({A, 5}, {B, 9}), Cell({C, 6}), 0, Cell({A, 5}, {C, 6}, {B, 9}), true},
    {"ShorterForHeldKey", Cell({A, 5}, {B, 9}), Cell({B, 2}), 5, Cell({A, 5}, {B, 7}), true},
    {"HeldKeyMovesUp", Cell({A, 5}, {B, 9}, {C, 12}), Cell({B, 4}), 0,
     Cell({B, 4}, {A, 5}, {C, 12}), true},
    {"LastKeyMovesToFront", Cell({A, 5}, {B, 9}, {C, 12}), Cell({C, 1}), 2,
     Cell({C, 3}, {A, 5}, {B, 9}), true},
    {"FarthestFallsOut", Cell({A, 5}, {B, 9}, {C, 12}), Cell({D, 10}), 0,
     Cell({A, 5}, {B, 9}, {D, 10}), true},
    {"HeldNearerStops", Cell({A, 5}, {B, 9}, {C, 12}), Cell({A, 6}, {D, 7}), 0,
     Cell({A, 5}, {B, 9}, {C, 12}), false},
    {"EqualToFarthestStops", Cell({A, 5}, {B, 9}, {C, 12}), Cell({D, 12}), 0,
     Cell({A, 5}, {B, 9}, {C, 12}), false},
    // Several source slots, each lengthened by the same step.
    {"AllSlotsArrive", Cell(), Cell({A, 0}, {B, 3}, {C, 8}), 2, Cell({A, 2}, {B, 5}, {C, 10}),
     true},
    {"StopAfterAnEarlierChangeStillReportsIt", Cell({B, 1}, {C, 20}), Cell({A, 0}, {B, 2}, {D, 3}),
     1, Cell({B, 1}, {A, 1}, {C, 20}), true},
    {"EqualDistanceDoesNotDisplace", Cell({A, 5}), Cell({B, 5}), 0, Cell({A, 5}, {B, 5}), true},
    {"EmptySourceSlotsOfferNothing", Cell({A, 5}), Cell(), 0, Cell({A, 5}), false},
    // A seed holds its own key in all three slots: it takes nothing and passes on one candidate.
    {"SeedTakesNothing", Cell({C, 0}, {C, 0}, {C, 0}), Cell({A, 0}), 0,
     Cell({C, 0}, {C, 0}, {C, 0}), false},
    {"SeedOffersItsKeyOnce", Cell({B, 2}), Cell({A, 0}, {A, 0}, {A, 0}), 4, Cell({B, 2}, {A, 4}),
     true},
    // Distances stop short of the empty marker.
    {"LongestStoredDistance", Cell(), Cell({A, 65279}), 255, Cell({A, 65534}), true},
    {"ReachingTheMarkerIsNotStored", Cell(), Cell({A, 65280}), 255, Cell(), false},
    {"BeyondTheMarkerIsNotStored", Cell({B, 3}), Cell({A, 65534}), 200, Cell({B, 3}), false},
};

INSTANTIATE_TEST_SUITE_P(, Engine_Relax, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RelaxCase>& paramInfo)
                         { return std::string(paramInfo.param.name); });
} // namespace

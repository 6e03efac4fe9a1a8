// The per-ped records: one per handle, found by a linear scan, created with both stages at 1.
#include <gtest/gtest.h>

#include <vector>

#include "behaviour/ped_info.h"
#include "plugin/load_state.h"
#include "tests/social_fixture.h"

namespace {

using social::Lines;

bool SameRecord(const PedInfo& a, const PedInfo& b) {
    return a.ped == b.ped && a.flag == b.flag && a.greetNum == b.greetNum &&
           a.antagonizeNum == b.antagonizeNum;
}

TEST(PedInfoTest, LookupsFindTheRecordOfTheirHandleOrAppendAFreshOne) {
    ResetLoadState();
    struct Lookup {
        int32_t ped;
        int32_t index;
        size_t sizeAfter;
    };
    // Handle 0 and negative handles are keys like any other; -41 is not 41.
    const std::vector<Lookup> lookups = {
        {41, 0, 1}, {42, 1, 2}, {41, 0, 2}, {0, 2, 3},   {-41, 3, 4},
        {42, 1, 4}, {0, 2, 4},  {43, 4, 5}, {-41, 3, 5},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE("ped " + std::to_string(lookup.ped));
        EXPECT_EQ(FindOrAddPedInfo(lookup.ped), lookup.index);
        EXPECT_EQ(pedInfos.size(), lookup.sizeAfter);
    }
    const std::vector<int32_t> keys = {41, 42, 0, -41, 43};
    for (size_t index = 0; index < keys.size(); ++index) {
        EXPECT_TRUE(SameRecord(pedInfos[index], PedInfo{keys[index], false, 1, 1})) << index;
    }
    ResetLoadState();
}

TEST(PedInfoTest, AFoundRecordKeepsItsCounters) {
    ResetLoadState();
    FindOrAddPedInfo(7);
    FindOrAddPedInfo(8);
    pedInfos[1].greetNum = 6;
    pedInfos[1].antagonizeNum = 3;
    EXPECT_EQ(FindOrAddPedInfo(8), 1);
    EXPECT_TRUE(SameRecord(pedInfos[1], PedInfo{8, false, 6, 3}));
    EXPECT_TRUE(SameRecord(pedInfos[0], PedInfo{7, false, 1, 1}));
    ResetLoadState();
}

class PedInfoInGameTest : public social::SocialGame {};

// The game reuses handles: whoever it reports under a known handle inherits that record.
TEST_F(PedInfoInGameTest, AHandleReusedByAnotherPedKeepsTheEarlierPedsStage) {
    AddPed(9, "A_M_M_valfarmer_01");
    Near({9});
    Report(9, {PedGreetedPlayer});
    Frame();
    Report(9, {PedGreetedPlayer});
    Frame();
    ASSERT_EQ(pedInfos.size(), 1U);
    EXPECT_EQ(pedInfos[0].greetNum, 3);

    // Dutch now stands under handle 9: his first greeting gets the stage-3 farewell, not his own
    // camp greeting.
    AddPed(9, "CS_dutch");
    Report(9, {PlayerGreetedPed});
    const social::LinePick goodbye = Expect("goodbyeLines");
    const int frame = Frame();
    EXPECT_EQ(Trace(frame), social::Join({{"player greeted ped"},
                                          goodbye.Trace(),
                                          {"Greet Num that Ran: 3", "PedInfo Size: 1"}}));
    EXPECT_EQ(pedInfos.size(), 1U);
}

}  // namespace

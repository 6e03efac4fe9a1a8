// The catalogue as the player hears it: which lines each reaction can pick from, in which voice,
// with which variation numbers, and in which positions (a position is what a random draw selects).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "sim/simulator.h"

namespace {

// What a list must hold after the build: its size, how many variation numbers its entries allow
// between them and their sum (a changed, lost or extra number shows in these), and its first and
// last entries.
struct ExpectedList {
    const char* name;
    CategoryList* lines;
    size_t entries;
    int variationCount;
    int variationSum;
    VoiceLineEntry first;
    VoiceLineEntry last;
};

const std::vector<ExpectedList>& ExpectedLists() {
    static const std::vector<ExpectedList> lists = {
        {"greetLines",
         &greetLines,
         9,
         25,
         65,
         {"GREET_ARTHUR_SITDOWN", "SADIE_ADLER", {1, 2, 3, 4, 5}},
         {"MINIGAME_COMPANION_GENERIC_GREET", "SADIE_ADLER", {1, 5}}},
        {"howsItGoingLines",
         &howsItGoingLines,
         4,
         8,
         15,
         {"HOWS_IT_GOING", "SADIE_ADLER", {1, 2, 3}},
         {"SCOUT_GREET_NEUTRAL", "SADIE_ADLER", {2}}},
        {"goodbyeLines",
         &goodbyeLines,
         10,
         24,
         57,
         {"CAMP_GOODBYE", "SADIE_ADLER", {3, 4}},
         {"SCOUT_GOODBYE", "SADIE_ADLER", {1, 2, 3, 4}}},
        {"irritatedLines",
         &irritatedLines,
         18,
         44,
         103,
         {"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {6}},
         {"PLAYER_THROWN", "SADIE_ADLER", {2, 3}}},
        {"takingTooLongLines",
         &takingTooLongLines,
         1,
         1,
         1,
         {"FFF_COMPANION_TAKING_TOO_LONG", "SADIE_ADLER", {1}},
         {"FFF_COMPANION_TAKING_TOO_LONG", "SADIE_ADLER", {1}}},
        {"dismissiveLines",
         &dismissiveLines,
         19,
         48,
         143,
         {"DISMISSIVE_REACT", "SADIE_ADLER", {1, 2, 3, 4, 5}},
         {"INSULT_RESPONSE_BEAVER", "SADIE_ADLER", {3}}},
        {"angryLines",
         &angryLines,
         37,
         91,
         213,
         {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2}},
         {"WON_DISPUTE", "SADIE_ADLER", {1, 2, 3, 4}}},
        {"thrownLines",
         &thrownLines,
         3,
         4,
         5,
         {"PLAYER_THROWN_SAD2_RIDE1", "SADIE_ADLER", {1}},
         {"PLAYER_THROWN_SAD4_RIDE1", "SADIE_ADLER", {1}}},
        {"excuseLines",
         &excuseLines,
         14,
         18,
         36,
         {"DEFUSE_RESPONSE_BEAVER", "SADIE_ADLER", {3}},
         {"PLAYER_WALKS_AWAY", "SADIE_ADLER", {1, 2}}},
        {"threatenLines",
         &threatenLines,
         11,
         18,
         47,
         {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2, 4}},
         {"FFF_COMPANION_TAKING_TOO_LONG", "SADIE_ADLER", {5}}},
        {"playerFleeingLines",
         &playerFleeingLines,
         2,
         3,
         6,
         {"REACT_PLAYER_FLEEING", "SADIE_ADLER", {1, 3}},
         {"REACT_PLAYER_FLEEING", "SADIE_ADLER_ES", {2}}},
        {"postKnockoutLines",
         &postKnockoutLines,
         1,
         2,
         5,
         {"POST_KNOCKOUT_COMMENT", "SADIE_ADLER", {2, 3}},
         {"POST_KNOCKOUT_COMMENT", "SADIE_ADLER", {2, 3}}},
        {"defuseLines",
         &defuseLines,
         3,
         7,
         18,
         {"DEFUSE_RESPONSE_ANNOYED", "SADIE_ADLER", {2}},
         {"GET_AWAY_FROM_ME", "SADIE_ADLER_ES", {1}}},
        {"slowDownLines",
         &slowDownLines,
         9,
         22,
         48,
         {"DRIVEN_FAST", "SADIE_ADLER", {1}},
         {"SLOW_DOWN", "SADIE_ADLER_ES", {1, 2, 3}}},
        {"morningGreetLines",
         &morningGreetLines,
         4,
         11,
         25,
         {"GREET_MORNING", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_PLAYER_MORNING_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"eveningGreetLines",
         &eveningGreetLines,
         5,
         10,
         23,
         {"GREET_EVENING", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_PLAYER_EVENING_DOWN", "SADIE_ADLER", {3}}},
        {"lootBodyLines",
         &lootBodyLines,
         1,
         3,
         10,
         {"COMPANION_LOOTS_BODY", "SADIE_ADLER_ES", {2, 3, 5}},
         {"COMPANION_LOOTS_BODY", "SADIE_ADLER_ES", {2, 3, 5}}},
        {"bedtimeLines",
         &bedtimeLines,
         2,
         6,
         12,
         {"TIME_FOR_BED", "SADIE_ADLER", {1, 2, 3}},
         {"TIME_FOR_BED_ANNOYED", "SADIE_ADLER", {1, 2, 3}}},
        {"angeredInCoverLines",
         &angeredInCoverLines,
         2,
         8,
         21,
         {"ALLY_ANGERED_IN_COVER", "SADIE_ADLER", {1, 2, 3}},
         {"ALLY_ANGERED_IN_COVER", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}}},
        {"tauntEnemyLines",
         &tauntEnemyLines,
         2,
         8,
         24,
         {"ALLY_TAUNT_ENEMY", "SADIE_ADLER", {1, 2, 3, 4, 5}},
         {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 6}}},
        {"greetDutchLines",
         &greetDutchLines,
         2,
         5,
         9,
         {"GREET_DUTCH", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_DUTCH_BEAVER", "SADIE_ADLER", {1, 2}}},
        {"greetHoseaLines",
         &greetHoseaLines,
         1,
         3,
         6,
         {"GREET_HOSEA", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_HOSEA", "SADIE_ADLER", {1, 2, 3}}},
        {"greetJohnLines",
         &greetJohnLines,
         2,
         6,
         12,
         {"GREET_JOHN", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_JOHN_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetJavierLines",
         &greetJavierLines,
         2,
         6,
         12,
         {"GREET_JAVIER", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_JAVIER_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetBillLines",
         &greetBillLines,
         2,
         4,
         7,
         {"GREET_BILL_ANNOYED", "SADIE_ADLER", {1}},
         {"GREET_BILL_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetMicahLines",
         &greetMicahLines,
         1,
         3,
         6,
         {"GREET_MICAH_BEAVER", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_MICAH_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetCharlesLines",
         &greetCharlesLines,
         3,
         9,
         18,
         {"GREET_CHARLES", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_CHARLES_ANNOYED", "SADIE_ADLER", {1, 2, 3}}},
        {"greetSeanLines",
         &greetSeanLines,
         1,
         3,
         6,
         {"GREET_SEAN", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_SEAN", "SADIE_ADLER", {1, 2, 3}}},
        {"greetLennyLines",
         &greetLennyLines,
         1,
         3,
         6,
         {"GREET_LENNY", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_LENNY", "SADIE_ADLER", {1, 2, 3}}},
        {"greetKarenLines",
         &greetKarenLines,
         2,
         4,
         7,
         {"GREET_KAREN", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_KAREN_BEAVER", "SADIE_ADLER", {1}}},
        {"greetTillyLines",
         &greetTillyLines,
         2,
         6,
         12,
         {"GREET_TILLY", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_TILLY_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetMaryBethLines",
         &greetMaryBethLines,
         2,
         6,
         12,
         {"GREET_MARYBETH", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_MARYBETH_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetUncleLines",
         &greetUncleLines,
         2,
         6,
         12,
         {"GREET_UNCLE", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_UNCLE_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetAbigailLines",
         &greetAbigailLines,
         2,
         6,
         12,
         {"GREET_ABIGAIL", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_ABIGAIL_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetGrimshawLines",
         &greetGrimshawLines,
         2,
         6,
         12,
         {"GREET_GRIMSHAW", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_GRIMSHAW_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetPearsonLines",
         &greetPearsonLines,
         2,
         6,
         12,
         {"GREET_PEARSON", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_PEARSON_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetStraussLines",
         &greetStraussLines,
         2,
         6,
         12,
         {"GREET_STRAUSS", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_STRAUSS_BEAVER", "SADIE_ADLER", {1, 2, 3}}},
        {"greetSwansonLines",
         &greetSwansonLines,
         2,
         5,
         9,
         {"GREET_SWANSON", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_SWANSON_BEAVER", "SADIE_ADLER", {1, 2}}},
        {"greetKieranLines",
         &greetKieranLines,
         1,
         3,
         6,
         {"GREET_KIERAN", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_KIERAN", "SADIE_ADLER", {1, 2, 3}}},
        {"greetMollyLines",
         &greetMollyLines,
         1,
         3,
         6,
         {"GREET_MOLLY", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_MOLLY", "SADIE_ADLER", {1, 2, 3}}},
        {"greetJackLines",
         &greetJackLines,
         2,
         5,
         10,
         {"GREET_JACK", "SADIE_ADLER", {1, 2, 3}},
         {"GREET_JACK", "SADIE_ADLER", {1, 3}}},
        {"giddyUpLines",
         &giddyUpLines,
         4,
         85,
         1034,
         {"GIDDY_UP", "SADIE_ADLER", {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                      14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
         {"GIDDY_UP_ESCALATED", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}},
        {"nearMissLines",
         &nearMissLines,
         2,
         9,
         29,
         {"ALLY_NEAR_MISS", "SADIE_ADLER_ES", {2, 3, 4, 5}},
         {"ALLY_MISS", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}}},
        {"allyTauntLines",
         &allyTauntLines,
         2,
         11,
         36,
         {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6}},
         {"ALLY_TAUNT_ENEMY", "SADIE_ADLER", {1, 2, 3, 4, 5}}},
        {"meleeKoLines",
         &meleeKoLines,
         1,
         5,
         15,
         {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
         {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}}},
        {"allyIsShotLines",
         &allyIsShotLines,
         2,
         8,
         21,
         {"ALLY_IS_SHOT", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}},
         {"ALLY_IS_SHOT", "SADIE_ADLER", {1, 2, 3}}},
        {"whoaLines",
         &whoaLines,
         2,
         35,
         330,
         {"WHOA", "SADIE_ADLER_ES", {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
         {"WHOA_ESCALATED", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}},
        {"bumpLines",
         &bumpLines,
         2,
         6,
         15,
         {"BUMP", "SADIE_ADLER_ES", {1, 2, 3}},
         {"BUMP_PLAYER", "SADIE_ADLER_ES", {2, 3, 4}}},
    };
    return lists;
}

std::string Show(const VoiceLineEntry& entry) {
    std::string text = entry.VoiceLine + " / " + entry.VoiceName + " /";
    for (int32_t variation : entry.Variations) {
        text += " " + std::to_string(variation);
    }
    return text;
}

// A fresh load of the library, then the start of the script's build.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimulateLibraryLoad();
        BuildCatalogue();
    }
    void TearDown() override { sim::SimulateLibraryLoad(); }
};

size_t TotalEntries() {
    size_t total = 0;
    for (const NamedCategoryList& list : categoryLists) {
        total += list.lines->size();
    }
    return total;
}

TEST_F(CatalogueTest, EveryListHoldsItsEntriesInBuildOrder) {
    const std::vector<ExpectedList>& expected = ExpectedLists();
    ASSERT_EQ(expected.size(), kCategoryListCount);
    for (size_t index = 0; index < expected.size(); ++index) {
        const ExpectedList& want = expected[index];
        SCOPED_TRACE(want.name);
        // The named table walks the same lists the reactions play, in build order.
        EXPECT_STREQ(categoryLists[index].name, want.name);
        EXPECT_EQ(categoryLists[index].lines, want.lines);

        const CategoryList& lines = *want.lines;
        ASSERT_EQ(lines.size(), want.entries);
        int count = 0;
        int sum = 0;
        for (const VoiceLineEntry& entry : lines) {
            count += static_cast<int>(entry.Variations.size());
            for (int32_t variation : entry.Variations) {
                sum += variation;
            }
        }
        EXPECT_EQ(count, want.variationCount);
        EXPECT_EQ(sum, want.variationSum);
        EXPECT_EQ(Show(lines.front()), Show(want.first));
        EXPECT_EQ(Show(lines.back()), Show(want.last));
    }
}

TEST_F(CatalogueTest, HoldsTwoHundredAndNineEntriesInTwoVoices) {
    EXPECT_EQ(TotalEntries(), 209U);
    std::map<std::string, int> byVoice;
    std::set<std::string> lineNames;
    std::map<std::pair<std::string, std::string>, std::set<std::string>> listsOfPair;
    for (const NamedCategoryList& list : categoryLists) {
        for (const VoiceLineEntry& entry : *list.lines) {
            ++byVoice[entry.VoiceName];
            lineNames.insert(entry.VoiceLine);
            listsOfPair[{entry.VoiceLine, entry.VoiceName}].insert(list.name);
        }
    }
    const std::map<std::string, int> expectedVoices = {{"SADIE_ADLER", 174},
                                                       {"SADIE_ADLER_ES", 35}};
    EXPECT_EQ(byVoice, expectedVoices);
    // A misspelt line name is a line the game does not have: it shows as an extra name here.
    EXPECT_EQ(lineNames.size(), 166U);
    EXPECT_EQ(listsOfPair.size(), 186U);
    const auto inSeveralLists =
        std::count_if(listsOfPair.begin(), listsOfPair.end(),
                      [](const auto& pair) { return pair.second.size() > 1; });
    EXPECT_EQ(inSeveralLists, 19);
}

TEST_F(CatalogueTest, EveryEntryNamesAGameLineWithUsableVariations) {
    for (const NamedCategoryList& list : categoryLists) {
        EXPECT_FALSE(list.lines->empty()) << list.name;
        for (size_t position = 0; position < list.lines->size(); ++position) {
            const VoiceLineEntry& entry = (*list.lines)[position];
            SCOPED_TRACE(std::string(list.name) + "[" + std::to_string(position) + "] " +
                         Show(entry));
            EXPECT_GE(entry.VoiceLine.size(), 4U);
            EXPECT_LE(entry.VoiceLine.size(), 40U);
            EXPECT_TRUE(std::all_of(entry.VoiceLine.begin(), entry.VoiceLine.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            }));
            EXPECT_TRUE(entry.VoiceName == "SADIE_ADLER" || entry.VoiceName == "SADIE_ADLER_ES");
            ASSERT_FALSE(entry.Variations.empty());
            EXPECT_LE(entry.Variations.size(), 27U);
            EXPECT_GE(entry.Variations.front(), 1);
            EXPECT_LE(entry.Variations.back(), 27);
            // Ascending without repeats.
            EXPECT_TRUE(std::adjacent_find(entry.Variations.begin(), entry.Variations.end(),
                                           [](int32_t a, int32_t b) { return a >= b; }) ==
                        entry.Variations.end());
        }
    }
}

TEST_F(CatalogueTest, GiddyUpEscalatedHasTheLongestVariationList) {
    const VoiceLineEntry* longest = nullptr;
    int longestCount = 0;
    for (const NamedCategoryList& list : categoryLists) {
        for (const VoiceLineEntry& entry : *list.lines) {
            if (longest == nullptr || entry.Variations.size() > longest->Variations.size()) {
                longest = &entry;
                longestCount = 1;
            } else if (entry.Variations.size() == longest->Variations.size()) {
                ++longestCount;
            }
        }
    }
    ASSERT_NE(longest, nullptr);
    std::vector<int32_t> oneToTwentySeven(27);
    for (int32_t number = 1; number <= 27; ++number) {
        oneToTwentySeven[static_cast<size_t>(number - 1)] = number;
    }
    EXPECT_EQ(Show(*longest), Show({"GIDDY_UP_ESCALATED", "SADIE_ADLER", oneToTwentySeven}));
    EXPECT_EQ(longestCount, 1);
    EXPECT_EQ(&giddyUpLines[1], longest);
    EXPECT_EQ(angryLines.size(), 37U);
    for (const NamedCategoryList& list : categoryLists) {
        EXPECT_LE(list.lines->size(), angryLines.size()) << list.name;
    }
}

// Rows the game's behaviour turns on: repeats that double a line's chance, lines that stand in
// several lists with numbers of their own, and gaps in the variation numbers.
TEST_F(CatalogueTest, KeepsRepeatsAndSharedLinesInPlaceWithTheirOwnNumbers) {
    struct Row {
        const CategoryList* lines;
        const char* name;
        size_t position;
        VoiceLineEntry entry;
    };
    const std::vector<Row> rows = {
        {&angryLines, "angryLines", 3, {"CHALLENGE_THREATEN_AGAIN", "SADIE_ADLER", {2, 3}}},
        {&angryLines, "angryLines", 15, {"CHALLENGE_THREATEN_AGAIN", "SADIE_ADLER", {1, 2, 3}}},
        {&angryLines, "angryLines", 16, {"WON_DISPUTE", "SADIE_ADLER", {5}}},
        {&angryLines, "angryLines", 36, {"WON_DISPUTE", "SADIE_ADLER", {1, 2, 3, 4}}},
        {&greetJackLines, "greetJackLines", 0, {"GREET_JACK", "SADIE_ADLER", {1, 2, 3}}},
        {&greetJackLines, "greetJackLines", 1, {"GREET_JACK", "SADIE_ADLER", {1, 3}}},
        {&angryLines, "angryLines", 20, {"FACE_SLAP", "SADIE_ADLER", {1, 2, 3, 4, 5}}},
        {&threatenLines, "threatenLines", 5, {"FACE_SLAP", "SADIE_ADLER", {2, 3, 4, 5}}},
        {&angryLines, "angryLines", 0, {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2}}},
        {&threatenLines, "threatenLines", 0, {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {2, 4}}},
        {&meleeKoLines,
         "meleeKoLines",
         0,
         {"ALLY_COMMENT_MELEE_KO", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}}},
        {&irritatedLines,
         "irritatedLines",
         1,
         {"GET_AWAY_FROM_ME", "SADIE_ADLER", {1, 2, 3, 4, 5}}},
        {&defuseLines, "defuseLines", 1, {"GET_AWAY_FROM_ME", "SADIE_ADLER", {1, 2, 3, 4, 5}}},
        {&tauntEnemyLines, "tauntEnemyLines", 1, {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 6}}},
        {&allyTauntLines,
         "allyTauntLines",
         0,
         {"ALLY_TAUNT_ENEMY", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6}}},
        {&dismissiveLines,
         "dismissiveLines",
         3,
         {"GENERIC_INTERRUPT", "SADIE_ADLER", {1, 5, 9, 10}}},
        {&irritatedLines, "irritatedLines", 0, {"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {6}}},
        {&angryLines, "angryLines", 11, {"ALLY_FRIENDLY_FIRE_REACT", "SADIE_ADLER_ES", {3}}},
        {&greetLines, "greetLines", 0, {"GREET_ARTHUR_SITDOWN", "SADIE_ADLER", {1, 2, 3, 4, 5}}},
        {&bumpLines, "bumpLines", 1, {"BUMP_PLAYER", "SADIE_ADLER_ES", {2, 3, 4}}},
        {&nearMissLines, "nearMissLines", 1, {"ALLY_MISS", "SADIE_ADLER_ES", {1, 2, 3, 4, 5}}},
        {&whoaLines,
         "whoaLines",
         1,
         {"WHOA_ESCALATED", "SADIE_ADLER_ES", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}},
        {&excuseLines, "excuseLines", 12, {"PLAYER_DRIVING_BADLY", "SADIE_ADLER_ES", {1}}},
        {&slowDownLines,
         "slowDownLines",
         5,
         {"PLAYER_TOO_FAR_AHEAD", "SADIE_ADLER_ES", {1, 3, 4, 5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "[" + std::to_string(row.position) + "]");
        ASSERT_LT(row.position, row.lines->size());
        EXPECT_EQ(Show((*row.lines)[row.position]), Show(row.entry));
    }
}

// The long riding lines run from 1 without a gap.
TEST_F(CatalogueTest, RidingLinesNumberTheirVariationsWithoutGaps) {
    const std::vector<std::pair<const VoiceLineEntry*, size_t>> riding = {
        {&giddyUpLines[0], 25}, {&giddyUpLines[1], 27}, {&giddyUpLines[2], 23},
        {&giddyUpLines[3], 10}, {&whoaLines[0], 20},    {&whoaLines[1], 15},
    };
    for (const auto& [entry, count] : riding) {
        SCOPED_TRACE(Show(*entry));
        ASSERT_EQ(entry->Variations.size(), count);
        for (size_t index = 0; index < count; ++index) {
            EXPECT_EQ(entry->Variations[index], static_cast<int32_t>(index + 1));
        }
    }
}

TEST_F(CatalogueTest, BuildingAgainKeepsTheSameEntries) {
    std::vector<CategoryList> before;
    for (const NamedCategoryList& list : categoryLists) {
        before.push_back(*list.lines);
    }
    BuildCatalogue();
    EXPECT_EQ(TotalEntries(), 209U);
    for (size_t index = 0; index < kCategoryListCount; ++index) {
        SCOPED_TRACE(categoryLists[index].name);
        ASSERT_EQ(categoryLists[index].lines->size(), before[index].size());
        for (size_t position = 0; position < before[index].size(); ++position) {
            EXPECT_EQ(Show((*categoryLists[index].lines)[position]), Show(before[index][position]));
        }
    }
}

TEST_F(CatalogueTest, AFreshLoadStartsEmptyAndBuildsInFull) {
    sim::SimulateLibraryLoad();
    EXPECT_EQ(TotalEntries(), 0U);
    BuildCatalogue();
    EXPECT_EQ(TotalEntries(), 209U);
}

}  // namespace

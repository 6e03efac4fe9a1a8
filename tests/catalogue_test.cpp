// The catalogue as the player hears it: which lines each reaction can pick from, in which voice,
// with which variation numbers, and in which positions (a position is what a random draw selects).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "plugin/load_state.h"
#include "sim/command/catalogue_listing.h"

namespace {

// The entries of all lists together.
constexpr size_t kEntries = 209;

// Puts an entry into one string, such as "WON_DISPUTE / SADIE_ADLER / 5", so that a single
// EXPECT_EQ compares line, voice and variations together and a failure prints both sides readably.
// The variations keep their stored order, so two entries with the same numbers in a different
// order do not compare equal.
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
    // The lists are shared by the whole process, so the reset comes before the build: each test
    // starts from the same state whatever ran before it.
    void SetUp() override {
        ResetLoadState();
        BuildCatalogue();
    }
    // Leaves no built lists behind for a later test in the same process.
    void TearDown() override { ResetLoadState(); }
};

// Returns the lines of the reviewed file. The open check is an EXPECT because a fatal gtest
// assertion cannot stand in a function that returns a value. If the file cannot be opened, the
// result is empty and the caller's size check ends the test.
std::vector<std::string> ReviewedListing() {
    std::ifstream file(BRIMMALOCH_TEST_DATA_DIR "/catalogue.txt");
    EXPECT_TRUE(file.is_open()) << "cannot read " << BRIMMALOCH_TEST_DATA_DIR "/catalogue.txt";
    std::vector<std::string> listing;
    for (std::string line; std::getline(file, line);) {
        listing.push_back(line);
    }
    return listing;
}

// Counts the entries as the lists stand at the moment of the call, repeats included. The tests
// call it before and after a reset or a build to see the effect.
size_t TotalEntries() {
    size_t total = 0;
    for (const NamedCategoryList& list : categoryLists) {
        total += list.lines->size();
    }
    return total;
}

// The listing in tests/data/catalogue.txt is the catalogue as `brimmaloch-sim catalogue` printed
// it when the lists were last checked against the game's lines, one entry a line: list, position,
// line, voice, variations. A lost, extra, moved or changed entry shows as a line that differs.
TEST_F(CatalogueTest, EveryListHoldsTheReviewedEntriesInBuildOrder) {
    const std::vector<std::string> reviewed = ReviewedListing();
    // Checks the file itself before it serves as the measure: a listing cut short would otherwise
    // shorten the loop below.
    ASSERT_EQ(reviewed.size(), kEntries);
    const std::vector<std::string> built = sim::CatalogueListing();
    // Runs to the end of the shorter listing, so that neither vector is read past its end.
    for (size_t index = 0; index < std::min(built.size(), reviewed.size()); ++index) {
        // Stops at the first difference, since one lost or added entry shifts every line after it
        // and the rest would only be noise.
        ASSERT_EQ(built[index], reviewed[index]) << "entry " << index << " of the listing";
    }
    // Catches entries missing or added at the very end, where all the lines in common agree.
    EXPECT_EQ(built.size(), reviewed.size());
}

// The listing's sums, which a listing written again from a wrong build would not keep.
TEST_F(CatalogueTest, HoldsTwoHundredAndNineEntriesInTwoVoices) {
    EXPECT_EQ(TotalEntries(), kEntries);
    std::map<std::string, int> byVoice;
    std::set<std::string> lineNames;
    // Maps a line and voice to the names of the lists that hold them. The set counts a list once,
    // so CHALLENGE_THREATEN_AGAIN, which stands twice in angryLines, adds one list name there and
    // not two.
    std::map<std::pair<std::string, std::string>, std::set<std::string>> listsOfPair;
    for (const NamedCategoryList& list : categoryLists) {
        for (const VoiceLineEntry& entry : *list.lines) {
            ++byVoice[entry.VoiceName];
            lineNames.insert(entry.VoiceLine);
            listsOfPair[{entry.VoiceLine, entry.VoiceName}].insert(list.name);
        }
    }
    // The two counts add up to 174 + 35 = 209, the total above. Comparing the whole map also fails
    // on a third, misspelt voice name, which would appear as a key of its own.
    const std::map<std::string, int> expectedVoices = {{"SADIE_ADLER", 174},
                                                       {"SADIE_ADLER_ES", 35}};
    EXPECT_EQ(byVoice, expectedVoices);
    // A misspelt line name is a line the game does not have: it shows as an extra name here.
    EXPECT_EQ(lineNames.size(), 166U);
    // With 166 names, 186 pairs mean that 20 lines are spoken in both voices. The other 209 - 186
    // = 23 entries repeat a pair, in the same list or in another.
    EXPECT_EQ(listsOfPair.size(), 186U);
    const auto inSeveralLists =
        std::count_if(listsOfPair.begin(), listsOfPair.end(),
                      [](const auto& pair) { return pair.second.size() > 1; });
    EXPECT_EQ(inSeveralLists, 19);
}

TEST_F(CatalogueTest, EveryEntryNamesAGameLineWithUsableVariations) {
    for (const NamedCategoryList& list : categoryLists) {
        // An empty list would slip through the loop below without a single check, so it is tested
        // here.
        EXPECT_FALSE(list.lines->empty()) << list.name;
        for (size_t position = 0; position < list.lines->size(); ++position) {
            const VoiceLineEntry& entry = (*list.lines)[position];
            // Adds the list, position and entry to every failure in this pass; the checks below
            // would otherwise not say which entry they were looking at.
            SCOPED_TRACE(std::string(list.name) + "[" + std::to_string(position) + "] " +
                         Show(entry));
            EXPECT_GE(entry.VoiceLine.size(), 4U);
            EXPECT_LE(entry.VoiceLine.size(), 40U);
            // Capitals, digits and underscores only: a small letter, a space or a hyphen in a name
            // fails.
            EXPECT_TRUE(std::all_of(entry.VoiceLine.begin(), entry.VoiceLine.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            }));
            EXPECT_TRUE(entry.VoiceName == "SADIE_ADLER" || entry.VoiceName == "SADIE_ADLER_ES");
            // Fatal, because front() and back() below must not be called on an empty vector.
            ASSERT_FALSE(entry.Variations.empty());
            EXPECT_LE(entry.Variations.size(), 27U);
            // Testing the first and last numbers is enough for the range only together with the
            // ascending check below, which makes them the smallest and the largest.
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
            // The null test comes first, so the first entry is taken without reading through a
            // null pointer. A longer entry starts the count at 1 again: the 25 numbers of
            // giddyUpLines[0] give way to the 27 of giddyUpLines[1].
            if (longest == nullptr || entry.Variations.size() > longest->Variations.size()) {
                longest = &entry;
                longestCount = 1;
            } else if (entry.Variations.size() == longest->Variations.size()) {
                ++longestCount;
            }
        }
    }
    // Null here would mean that no list held an entry; the lines below read through the pointer.
    ASSERT_NE(longest, nullptr);
    std::vector<int32_t> oneToTwentySeven(27);
    for (int32_t number = 1; number <= 27; ++number) {
        oneToTwentySeven[static_cast<size_t>(number - 1)] = number;
    }
    EXPECT_EQ(Show(*longest), Show({"GIDDY_UP_ESCALATED", "SADIE_ADLER", oneToTwentySeven}));
    EXPECT_EQ(longestCount, 1);
    // Compares addresses, not contents: the entry found must be the one stored at position 1 of
    // giddyUpLines, and an equal entry elsewhere would not do.
    EXPECT_EQ(&giddyUpLines[1], longest);
    // Pins the longest list at 37 entries; the loop then shows that no other list exceeds it.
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
    // In angryLines, CHALLENGE_THREATEN_AGAIN holds positions 3 and 15, two chances in 37, with
    // variations {2, 3} at one and {1, 2, 3} at the other. Merging such rows, or giving them the
    // same numbers, would change what the draws can select.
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
        // Fatal, since the next line indexes the list without a bounds check.
        ASSERT_LT(row.position, row.lines->size());
        EXPECT_EQ(Show((*row.lines)[row.position]), Show(row.entry));
    }
}

// The long riding lines run from 1 without a gap.
TEST_F(CatalogueTest, RidingLinesNumberTheirVariationsWithoutGaps) {
    // The addresses are taken inside the test because the entries exist only after SetUp has built
    // the lists.
    const std::vector<std::pair<const VoiceLineEntry*, size_t>> riding = {
        {&giddyUpLines[0], 25}, {&giddyUpLines[1], 27}, {&giddyUpLines[2], 23},
        {&giddyUpLines[3], 10}, {&whoaLines[0], 20},    {&whoaLines[1], 15},
    };
    for (const auto& [entry, count] : riding) {
        SCOPED_TRACE(Show(*entry));
        ASSERT_EQ(entry->Variations.size(), count);
        for (size_t index = 0; index < count; ++index) {
            // Position 0 must hold 1, position 1 must hold 2, and so on, so a line with 25
            // variations ends at 25.
            EXPECT_EQ(entry->Variations[index], static_cast<int32_t>(index + 1));
        }
    }
}

TEST_F(CatalogueTest, BuildingAgainKeepsTheSameEntries) {
    std::vector<CategoryList> before;
    for (const NamedCategoryList& list : categoryLists) {
        // Copies the list itself, not the pointer to it; through the pointer the second build
        // would be compared with itself.
        before.push_back(*list.lines);
    }
    BuildCatalogue();
    // A build that appended to lists already filled would give 418 here.
    EXPECT_EQ(TotalEntries(), kEntries);
    // The copies were pushed in the order of categoryLists, so one index serves both.
    for (size_t index = 0; index < kCategoryListCount; ++index) {
        SCOPED_TRACE(categoryLists[index].name);
        ASSERT_EQ(categoryLists[index].lines->size(), before[index].size());
        for (size_t position = 0; position < before[index].size(); ++position) {
            EXPECT_EQ(Show((*categoryLists[index].lines)[position]), Show(before[index][position]));
        }
    }
}

TEST_F(CatalogueTest, AFreshLoadStartsEmptyAndBuildsInFull) {
    // SetUp has already built the catalogue, so this reset has entries to remove and the zero
    // below shows that it does.
    ResetLoadState();
    EXPECT_EQ(TotalEntries(), 0U);
    BuildCatalogue();
    EXPECT_EQ(TotalEntries(), kEntries);
}

}  // namespace

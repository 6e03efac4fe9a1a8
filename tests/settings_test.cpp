// Reading Brimmaloch.ini: what each key takes, and what a player's slips and damaged files do. A
// bad entry keeps the value in force and is reported with its line; nothing is fatal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/key_names.h"
#include "plugin/settings.h"
#include "tests/sim_command.h"

namespace {

// The settings as the log shows them, one text for a whole comparison.
std::string Shown(const Settings& settings) {
    std::string shown;
    for (const std::string& line : DescribeSettings(settings)) {
        shown += line + "\n";
    }
    return shown;
}

std::vector<std::string> Problems(const SettingsRead& read) {
    std::vector<std::string> lines;
    for (const SettingsProblem& problem : read.problems) {
        lines.push_back(DescribeProblem(problem));
    }
    return lines;
}

TEST(SettingsTest, EachKeyTakesItsValuesInAnyCase) {
    struct Case {
        const char* text;
        void (*expect)(Settings& settings);
    };
    const std::vector<Case> cases = {
        {"[General]\nEnabled = false\n", [](Settings& s) { s.enabled = false; }},
        {"[general]\nenabled=NO\n", [](Settings& s) { s.enabled = false; }},
        {"[General]\nToggleKey = F9\n", [](Settings& s) { s.toggleKey = HotKey{0x78}; }},
        {"[General]\nReloadKey = ctrl+shift+r\n",
         [](Settings& s) {
             s.reloadKey = HotKey{'R', true, true, false};
         }},
        {"[General]\nToggleKey = Alt + NumPad5\n",
         [](Settings& s) {
             s.toggleKey = HotKey{0x65, false, false, true};
         }},
        {"[General]\nOffVoice = john_marston\n", [](Settings& s) { s.offVoice = "john_marston"; }},
        {"[Voice]\nRiding = off\n", [](Settings& s) { s.riding = false; }},
        {"[Voice]\nGreetings = 0\n", [](Settings& s) { s.greetings = false; }},
        {"[Voice]\nReactions = False\n", [](Settings& s) { s.reactions = false; }},
        {"[Voice]\nLockOnPrompts = false\n", [](Settings& s) { s.lockOnPrompts = false; }},
        {"[Voice]\nQuietGameVoice = false\n", [](Settings& s) { s.quietGameVoice = false; }},
        {"[Log]\nFile = false\n", [](Settings& s) { s.logFile = false; }},
        {"[Log]\nTrace = yes\n", [](Settings& s) { s.logTrace = true; }},
        // Empty, blank, comments only, Windows line ends and Notepad's byte order mark.
        {"", [](Settings&) {}},
        {"  \n\n", [](Settings&) {}},
        {"; nothing\n# at all\n[General]\n", [](Settings&) {}},
        {"\xEF\xBB\xBF[Voice]\r\nRiding = false\r\n", [](Settings& s) { s.riding = false; }},
        {"[General]\nToggleKey =\n", [](Settings&) {}},
        {"[Record]\nEnabled = true\nRecordKey = Ctrl+F8\nMaxMegabytes = 1024\n",
         [](Settings& s) {
             s.recordEnabled = true;
             s.recordKey = HotKey{0x77, true};
             s.recordMaxMegabytes = 1024;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        Settings expected;
        test.expect(expected);
        const SettingsRead read = ParseSettings(test.text, Settings{});
        EXPECT_EQ(Shown(read.settings), Shown(expected));
        EXPECT_EQ(Problems(read), std::vector<std::string>{});
    }
}

// Each problem keeps the value in force (here a base that differs from the defaults, as after an
// earlier read) and names the line, the key, the value and what is wrong.
TEST(SettingsTest, BadEntriesKeepTheValueInForceAndSayWhereAndWhy) {
    Settings base;
    base.riding = false;
    base.toggleKey = HotKey{0x78};
    base.offVoice = "john";
    // Binary data, with a NUL in it, where the third line would be.
    constexpr char kBinary[] = "[Voice]\nRiding = true\n\x01\x02\x7F\0garbage";
    struct Case {
        std::string text;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"[Voice]\nRiding = maybe\n",
         {"settings problem: line 2: [Voice] Riding = \"maybe\": not true or false; the value in "
          "force stays"}},
        {"[Voice]\nRiding = true ; inline comment\n",
         {"settings problem: line 2: [Voice] Riding = \"true ; inline comment\": not true or "
          "false; the value in force stays"}},
        {"[Voice]\nRiding =\n",
         {"settings problem: line 2: [Voice] Riding = \"\": not true or false; the value in force "
          "stays"}},
        {"[General]\nToggleKey = F25\n",
         {"settings problem: line 2: [General] ToggleKey = \"F25\": \"F25\" names no key (F1 to "
          "F24, A to Z, 0 to 9, NumPad0 to NumPad9, Insert, Home, PageUp and the like); the value "
          "in force stays"}},
        {"\n[General]\nToggleKey = Ctrl+\n",
         {"settings problem: line 3: [General] ToggleKey = \"Ctrl+\": a key must follow the last "
          "+; the value in force stays"}},
        {"[General]\nToggleKey = Win+F9\n",
         {"settings problem: line 2: [General] ToggleKey = \"Win+F9\": \"Win\" is not Ctrl, "
          "Shift or Alt; the value in force stays"}},
        {"[General]\nToggleKey = Shift\n",
         {"settings problem: line 2: [General] ToggleKey = \"Shift\": Shift alone is no key: "
          "give it with one, as Ctrl+F9; the value in force stays"}},
        {"[General]\nOffVoice = Arthur Morgan\n",
         {"settings problem: line 2: [General] OffVoice = \"Arthur Morgan\": not a voice name "
          "(letters, digits and _, as arthur); the value in force stays"}},
        {"[Record]\nMaxMegabytes = 0\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"0\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"}},
        {"[Record]\nMaxMegabytes = 64MB\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"64MB\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"}},
        // Unknown keys, with the nearest known one, or the section they belong in.
        {"[Voice]\nRidng = true\n",
         {"settings problem: line 2: [Voice] Ridng = \"true\": unknown key (did you mean "
          "Riding?); ignored"}},
        {"[Voice]\nVolume = 3\n",
         {"settings problem: line 2: [Voice] Volume = \"3\": unknown key; ignored"}},
        {"[General]\nRiding = true\n",
         {"settings problem: line 2: [General] Riding = \"true\": belongs under [Voice]; "
          "ignored"}},
        {"Enabled = false\n",
         {"settings problem: line 1: Enabled = \"false\": belongs under [General]; ignored"}},
        {"[Voices]\nRiding = true\n",
         {"settings problem: line 1: \"[Voices]\": unknown section (did you mean [Voice]?); its "
          "keys are ignored"}},
        // The same key twice: neither is taken, as a player cannot tell which one counts.
        {"[Voice]\nRiding = true\nGreetings = true\nriding = true\n",
         {"settings problem: line 4: [Voice] Riding = \"true\": set more than once (first on "
          "line 2); none of them is used, the value in force stays"}},
        {"[Voice]\nRiding = true\n[Log]\nFile = true\n[voice]\nRiding = false\n",
         {"settings problem: line 6: [Voice] Riding = \"false\": set more than once (first on "
          "line 2); none of them is used, the value in force stays"}},
        // A line that is no setting, and a file that is no text at all.
        {"[General]\nToggleKey F9\n",
         {"settings problem: line 2: \"ToggleKey F9\": not a setting (key = value); ignored"}},
        {std::string(kBinary, sizeof kBinary - 1),
         {"settings problem: line 3: the file holds binary data, not text; none of it is used"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const SettingsRead read = ParseSettings(test.text, base);
        EXPECT_EQ(Shown(read.settings), Shown(base));
        EXPECT_EQ(Problems(read), test.problems);
    }
}

// Good entries are taken beside bad ones.
TEST(SettingsTest, AGoodKeyIsTakenBesideABadOne) {
    const SettingsRead read =
        ParseSettings("[Voice]\nRiding = false\nGreetings = perhaps\n[Log]\nTrace = true\n", {});
    Settings expected;
    expected.riding = false;
    expected.logTrace = true;
    EXPECT_EQ(Shown(read.settings), Shown(expected));
    ASSERT_EQ(read.problems.size(), 1U);
    EXPECT_EQ(read.problems[0].line, 3);
    EXPECT_EQ(read.problems[0].key, "[Voice] Greetings");
}

// The file shipped in the zip sets every key to its default: with it the plugin is what it is
// without one.
TEST(SettingsTest, TheShippedFileHoldsEveryDefaultAndNoProblem) {
    const std::string text =
        simcommand::ReadWhole(std::string(BRIMMALOCH_SCENARIO_DIR) + "/../docs/Brimmaloch.ini");
    ASSERT_FALSE(text.empty());
    Settings different;
    different.enabled = false;
    different.riding = false;
    different.logTrace = true;
    different.offVoice = "john";
    different.toggleKey = HotKey{0x78};
    const SettingsRead read = ParseSettings(text, different);
    EXPECT_EQ(Shown(read.settings), Shown(Settings{}));
    EXPECT_EQ(Problems(read), std::vector<std::string>{});
}

TEST(KeyNamesTest, NamesReadAsTheirKeysAndBack) {
    struct Case {
        const char* text;
        HotKey key;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"F1", {0x70}, "F1"},
        {"f24", {0x87}, "F24"},
        {"a", {'A'}, "A"},
        {"Z", {'Z'}, "Z"},
        {"0", {'0'}, "0"},
        {"9", {'9'}, "9"},
        {"NumPad0", {0x60}, "NumPad0"},
        {"numpad9", {0x69}, "NumPad9"},
        {"PageUp", {0x21}, "PageUp"},
        {"esc", {0x1B}, "Escape"},
        {"Insert", {0x2D}, "Insert"},
        {"Control+Delete", {0x2E, true}, "Ctrl+Delete"},
        {" Shift + Alt + End ", {0x23, false, true, true}, "Shift+Alt+End"},
        {"alt+ctrl+F12", {0x7B, true, false, true}, "Ctrl+Alt+F12"},
        {"", {}, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        std::string problem;
        const std::optional<HotKey> key = ParseHotKey(test.text, problem);
        ASSERT_TRUE(key.has_value()) << problem;
        EXPECT_TRUE(*key == test.key);
        EXPECT_EQ(HotKeyName(*key), test.name);
    }
    for (const char* bad : {"F0", "F25", "F01", "NumPad10", "AA", "Ctrl+Ctrl+A", "+", "Ctrl",
                            "Ctrl+F9+", "Hyper+A", "É"}) {
        SCOPED_TRACE(bad);
        std::string problem;
        EXPECT_FALSE(ParseHotKey(bad, problem).has_value());
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace

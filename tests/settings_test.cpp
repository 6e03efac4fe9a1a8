// Reading Brimmaloch.ini: what each key takes, and what a player's slips and damaged files do. A
// bad entry keeps the value in force and is reported with its line; nothing is fatal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plugin/key_names.h"
#include "plugin/settings.h"
#include "plugin/settings_text.h"
#include "tests/settings_read.h"
#include "tests/sim_command.h"

namespace {

std::string SourceFile(const char* path) {
    return std::string(BRIMMALOCH_SOURCE_DIR) + "/" + path;
}

// The settings as the log shows them, one text for a whole comparison.
std::string Shown(const Settings& settings) {
    std::string shown;
    for (const std::string& line : DescribeSettings(settings)) {
        shown += line + "\n";
    }
    return shown;
}

using settings_read::Problems;

TEST(SettingsTest, EachKeyTakesItsValuesInAnyCase) {
    struct Case {
        const char* text;
        void (*expect)(Settings& settings);
    };
    const std::vector<Case> cases = {
        {"[General]\nEnabled = false\nToggleKey = F9\n",
         [](Settings& s) {
             s.enabled = false;
             s.toggleKey = HotKey{0x78};
         }},
        {"[general]\nenabled=NO\ntogglekey=f9\n",
         [](Settings& s) {
             s.enabled = false;
             s.toggleKey = HotKey{0x78};
         }},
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
        {"[Voice]\nRiding = off\n", [](Settings& s) { s.voice[VoiceKind::Riding] = false; }},
        {"[Voice]\nGreetings = 0\n", [](Settings& s) { s.voice[VoiceKind::Greetings] = false; }},
        {"[Voice]\nReactions = False\n",
         [](Settings& s) { s.voice[VoiceKind::Reactions] = false; }},
        {"[Voice]\nLockOnPrompts = false\n",
         [](Settings& s) { s.voice[VoiceKind::LockOnPrompts] = false; }},
        {"[Voice]\nQuietGameVoice = false\n",
         [](Settings& s) { s.voice[VoiceKind::QuietGameVoice] = false; }},
        {"[Log]\nFile = false\n", [](Settings& s) { s.logFile = false; }},
        {"[Log]\nTrace = yes\n", [](Settings& s) { s.logTrace = true; }},
        // Empty, blank, comments only, Windows line ends and Notepad's byte order mark.
        {"", [](Settings&) {}},
        {"  \n\n", [](Settings&) {}},
        {"; nothing\n# at all\n[General]\n", [](Settings&) {}},
        {"\xEF\xBB\xBF[Voice]\r\nRiding = false\r\n",
         [](Settings& s) { s.voice[VoiceKind::Riding] = false; }},
        {"[General]\nToggleKey =\n", [](Settings&) {}},
        {"[Record]\nEnabled = true\nRecordKey = Ctrl+F8\nMaxMegabytes = 1024\n",
         [](Settings& s) {
             s.recordEnabled = true;
             s.recordKey = HotKey{0x77, true};
             s.recordMaxMegabytes = 1024;
         }},
        // A number padded with zeros reads as the number.
        {"[Record]\nMaxMegabytes = 01024\n", [](Settings& s) { s.recordMaxMegabytes = 1024; }},
        {"[Record]\nMaxMegabytes = 0064\n", [](Settings& s) { s.recordMaxMegabytes = 64; }},
        {"[Record]\nMaxMegabytes = 000000000001\n", [](Settings& s) { s.recordMaxMegabytes = 1; }},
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

// A read starts from the defaults; each bad entry keeps its own value in force (here a base that
// differs from the defaults, as after an earlier read) and names the line, the key, the value and
// what is wrong. A file that is no text keeps the whole base.
TEST(SettingsTest, BadEntriesKeepTheValueInForceAndSayWhereAndWhy) {
    Settings base;
    base.voice[VoiceKind::Riding] = false;
    base.toggleKey = HotKey{0x78};
    base.offVoice = "john";
    base.recordMaxMegabytes = 8;
    using Kept = void (*)(const Settings& base, Settings& expected);
    const Kept nothing = [](const Settings&, Settings&) {};
    const Kept riding = [](const Settings& b, Settings& s) {
        s.voice[VoiceKind::Riding] = b.voice[VoiceKind::Riding];
    };
    const Kept toggleKey = [](const Settings& b, Settings& s) { s.toggleKey = b.toggleKey; };
    const Kept megabytes = [](const Settings& b, Settings& s) {
        s.recordMaxMegabytes = b.recordMaxMegabytes;
    };
    const Kept everything = [](const Settings& b, Settings& s) { s = b; };
    // Binary data, with a NUL in it, where the third line would be.
    constexpr char kBinary[] = "[Voice]\nRiding = true\n\x01\x02\x7F\0garbage";
    struct Case {
        std::string text;
        std::vector<std::string> problems;
        Kept kept;
    };
    const std::vector<Case> cases = {
        {"[Voice]\nRiding = maybe\n",
         {"settings problem: line 2: [Voice] Riding = \"maybe\": not true or false; the value in "
          "force stays"},
         riding},
        {"[Voice]\nRiding = true ; inline comment\n",
         {"settings problem: line 2: [Voice] Riding = \"true ; inline comment\": not true or "
          "false; the value in force stays"},
         riding},
        {"[Voice]\nRiding =\n",
         {"settings problem: line 2: [Voice] Riding = \"\": not true or false; the value in force "
          "stays"},
         riding},
        {"[General]\nToggleKey = F25\n",
         {"settings problem: line 2: [General] ToggleKey = \"F25\": \"F25\" names no key (F1 to "
          "F24, A to Z, 0 to 9, NumPad0 to NumPad9, Insert, Home, PageUp and the like); the value "
          "in force stays"},
         toggleKey},
        {"\n[General]\nToggleKey = Ctrl+\n",
         {"settings problem: line 3: [General] ToggleKey = \"Ctrl+\": a key must follow the last "
          "+; the value in force stays"},
         toggleKey},
        {"[General]\nToggleKey = Win+F9\n",
         {"settings problem: line 2: [General] ToggleKey = \"Win+F9\": \"Win\" is not Ctrl, "
          "Shift or Alt; the value in force stays"},
         toggleKey},
        {"[General]\nToggleKey = Shift\n",
         {"settings problem: line 2: [General] ToggleKey = \"Shift\": Shift alone is no key: "
          "give it with one, as Ctrl+F9; the value in force stays"},
         toggleKey},
        {"[General]\nOffVoice = Arthur Morgan\n",
         {"settings problem: line 2: [General] OffVoice = \"Arthur Morgan\": not a voice name "
          "(letters, digits and _, as arthur); the value in force stays"},
         [](const Settings& b, Settings& s) { s.offVoice = b.offVoice; }},
        // Latin-1 as an "ANSI" editor saves it: the bytes are shown, never written raw.
        {"[General]\nOffVoice = \xE9t\xE9\n",
         {"settings problem: line 2: [General] OffVoice = \"\\xE9t\\xE9\": not valid text (save "
          "the file as UTF-8); the value in force stays"},
         [](const Settings& b, Settings& s) { s.offVoice = b.offVoice; }},
        {"[Record]\nMaxMegabytes = 0\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"0\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"},
         megabytes},
        {"[Record]\nMaxMegabytes = 0000\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"0000\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"},
         megabytes},
        {"[Record]\nMaxMegabytes = 001025\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"001025\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"},
         megabytes},
        {"[Record]\nMaxMegabytes = 64MB\n",
         {"settings problem: line 2: [Record] MaxMegabytes = \"64MB\": not a whole number of "
          "megabytes from 1 to 1024; the value in force stays"},
         megabytes},
        // Unknown keys, with the nearest known one, or the section they belong in.
        {"[Voice]\nRidng = true\n",
         {"settings problem: line 2: [Voice] Ridng = \"true\": unknown key (did you mean "
          "Riding?); ignored"},
         nothing},
        {"[Voice]\nVolume = 3\n",
         {"settings problem: line 2: [Voice] Volume = \"3\": unknown key; ignored"},
         nothing},
        {"[General]\nRiding = true\n",
         {"settings problem: line 2: [General] Riding = \"true\": belongs under [Voice]; "
          "ignored"},
         nothing},
        {"Enabled = false\n",
         {"settings problem: line 1: Enabled = \"false\": belongs under [General]; ignored"},
         nothing},
        {"[Voices]\nRiding = true\n",
         {"settings problem: line 1: \"[Voices]\": unknown section (did you mean [Voice]?); its "
          "keys are ignored"},
         nothing},
        // The same key twice: neither is taken, as a player cannot tell which one counts; each
        // repeat is named.
        {"[Voice]\nRiding = true\nGreetings = true\nriding = true\n",
         {"settings problem: line 4: [Voice] Riding = \"true\": set more than once (first on "
          "line 2); none of them is used, the value in force stays"},
         riding},
        {"[Voice]\nRiding = true\n[Log]\nFile = true\n[voice]\nRiding = false\nRiding = on\n",
         {"settings problem: line 6: [Voice] Riding = \"false\": set more than once (first on "
          "line 2); none of them is used, the value in force stays",
          "settings problem: line 7: [Voice] Riding = \"on\": set more than once (first on "
          "line 2); none of them is used, the value in force stays"},
         riding},
        // Lines that are no key, value or section.
        {"[General]\nToggleKey F9\n=====\n= false\n[[[\n[\n",
         {"settings problem: line 2: \"ToggleKey F9\": not a setting (key = value); ignored",
          "settings problem: line 3: \"=====\": not a setting: no key before the =; ignored",
          "settings problem: line 4: \"= false\": not a setting: no key before the =; ignored",
          "settings problem: line 5: \"[[[\": not a setting (key = value) or a section ([Name]); "
          "ignored",
          "settings problem: line 6: \"[\": not a setting (key = value) or a section ([Name]); "
          "ignored"},
         nothing},
        {"[Voice] Riding = false\n",
         {"settings problem: line 1: \"Riding = false\": text after the section's ] is ignored "
          "(a setting goes on a line of its own)"},
         nothing},
        // An unclosed section swallows its lines, each named, up to the next section.
        {"[General]\nToggleKey = F10\n[Voice\nRiding = true\n; a comment\n\nGreetings = off\n"
         "[Log]\nTrace = false\n",
         {"settings problem: line 3: \"[Voice\": the section is not closed with ]; it and its "
          "lines up to the next section are ignored",
          "settings problem: line 4: \"Riding = true\": under the unclosed section on line 3; "
          "ignored",
          "settings problem: line 7: \"Greetings = off\": under the unclosed section on line 3; "
          "ignored"},
         [](const Settings&, Settings& s) { s.toggleKey = HotKey{0x79}; }},
        // A file that is no text at all, and one saved as UTF-16 (Notepad's "Unicode", with its
        // byte order mark; other editors' without it, or big-endian).
        {std::string(kBinary, sizeof kBinary - 1),
         {"settings problem: line 3: the file holds binary data, not text; none of it is used, "
          "the settings in force stay"},
         everything},
        {std::string("\xFF\xFE[\0V\0o\0i\0c\0e\0]\0\r\0\n\0", 20),
         {"settings problem: the file is saved as UTF-16 (Notepad's \"Unicode\"): save it as "
          "UTF-8; none of it is used, the settings in force stay"},
         everything},
        {std::string("[\0V\0o\0i\0c\0e\0]\0", 14),
         {"settings problem: the file is saved as UTF-16 (Notepad's \"Unicode\"): save it as "
          "UTF-8; none of it is used, the settings in force stay"},
         everything},
        {std::string("\0[\0V\0o\0i\0c\0e\0]", 14),
         {"settings problem: the file is saved as UTF-16 (Notepad's \"Unicode\"): save it as "
          "UTF-8; none of it is used, the settings in force stay"},
         everything},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        Settings expected;
        test.kept(base, expected);
        const SettingsRead read = ParseSettings(test.text, base);
        EXPECT_EQ(Shown(read.settings), Shown(expected));
        EXPECT_EQ(Problems(read), test.problems);
        EXPECT_EQ(read.noneUsed, test.kept == everything)
            << "only a file that is no text is unused";
    }
}

// One key for two actions would do both at a press: the action given first in the file keeps it,
// whatever the order of the keys, and a key kept in force counts where its line stands.
TEST(SettingsTest, AKeyGivenToTwoActionsKeepsTheFirst) {
    struct Case {
        const char* text;
        HotKey toggle, reload, record;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"[Record]\nRecordKey = f9\n[General]\nToggleKey = F9\nReloadKey = F9\n",
         {},
         {},
         {0x78},
         {"settings problem: line 4: [General] ToggleKey = \"F9\": F9 is already the RecordKey "
          "(line 2); ignored, no ToggleKey",
          "settings problem: line 5: [General] ReloadKey = \"F9\": F9 is already the RecordKey "
          "(line 2); ignored, no ReloadKey"}},
        {"[General]\nToggleKey = F9\nReloadKey = Ctrl+F9\n[Record]\nRecordKey = Ctrl+F9\n",
         {0x78},
         {0x78, true},
         {},
         {"settings problem: line 5: [Record] RecordKey = \"Ctrl+F9\": Ctrl+F9 is already the "
          "ReloadKey (line 3); ignored, no RecordKey"}},
        // The bad toggle key keeps F9 from the earlier read.
        {"[General]\nToggleKey = F99\nReloadKey = F9\n",
         {0x78},
         {},
         {},
         {"settings problem: line 2: [General] ToggleKey = \"F99\": \"F99\" names no key (F1 to "
          "F24, A to Z, 0 to 9, NumPad0 to NumPad9, Insert, Home, PageUp and the like); the value "
          "in force stays",
          "settings problem: line 3: [General] ReloadKey = \"F9\": F9 is already the ToggleKey "
          "(line 2); ignored, no ReloadKey"}},
    };
    Settings inForce;
    inForce.toggleKey = HotKey{0x78};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const SettingsRead read = ParseSettings(test.text, inForce);
        EXPECT_TRUE(read.settings.toggleKey == test.toggle);
        EXPECT_TRUE(read.settings.reloadKey == test.reload);
        EXPECT_TRUE(read.settings.recordKey == test.record);
        EXPECT_EQ(Problems(read), test.problems);
    }
}

// Off from the start with no key to switch her on: the log says how to get her back.
TEST(SettingsTest, SadieOffWithoutAToggleKeySaysHowToSwitchHerOn) {
    struct Case {
        const char* text;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"[General]\n; off for now\nEnabled = false\n",
         {"settings problem: line 3: [General] Enabled = \"false\": Sadie stays off, and no "
          "[General] ToggleKey can switch her on: set Enabled = true or give a ToggleKey, then "
          "load a save (the file is read at every story load)"}},
        {"[General]\nReloadKey = Ctrl+R\nEnabled = no\n",
         {"settings problem: line 3: [General] Enabled = \"false\": Sadie stays off, and no "
          "[General] ToggleKey can switch her on: set Enabled = true or give a ToggleKey, then "
          "press the reload key (Ctrl+R)"}},
        {"[General]\nEnabled = false\nToggleKey = F9\n", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(Problems(ParseSettings(test.text, Settings{})), test.problems);
    }
}

// Whatever the file holds, each problem is one line of valid UTF-8 with the number of its own
// line: CR LF, a lone CR and LF all end a line, and the file's bytes are quoted, never copied.
TEST(SettingsTest, ProblemLinesAreOneLineOfTextWithTheirLineNumber) {
    const std::string text =
        "[General]\r\nToggleKey = \xFF\xFE\r\rRidng = \xC3\xA9t\xC3\xA9\n[Voice\rx = "
        "\xE0\x80\x80\n" +
        std::string(300, 'k') + " = 1\n";
    const SettingsRead read = ParseSettings(text, Settings{});
    const std::vector<std::string> problems = Problems(read);
    ASSERT_EQ(problems.size(), 5U);
    EXPECT_EQ(problems[0],
              "settings problem: line 2: [General] ToggleKey = \"\\xFF\\xFE\": not valid text "
              "(save the file as UTF-8); the value in force stays");
    EXPECT_EQ(problems[1],
              "settings problem: line 4: [General] Ridng = \"\xC3\xA9t\xC3\xA9\": unknown key; "
              "ignored");
    EXPECT_EQ(problems[2].rfind("settings problem: line 5: \"[Voice\"", 0), 0U) << problems[2];
    EXPECT_EQ(problems[3],
              "settings problem: line 6: \"x = \\xE0\\x80\\x80\": under the unclosed section on "
              "line 5; ignored");
    EXPECT_EQ(problems[4], "settings problem: line 7: \"" + std::string(60, 'k') +
                               "...\": under the unclosed section on line 5; ignored");
    for (const std::string& line : problems) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_TRUE(IsValidUtf8(line)) << line;
    }
}

// A file of thousands of bad lines names the first hundred, in order, and counts the rest.
TEST(SettingsTest, TheFirstHundredProblemsAreNamedAndTheRestCounted) {
    std::string text = "[Voice]\n";
    for (int index = 0; index < 250; ++index) {
        text += "Unknown" + std::to_string(index) + " = 1\n";
    }
    text += "Riding = false\n";
    const SettingsRead read = ParseSettings(text, Settings{});
    EXPECT_FALSE(read.settings.voice[VoiceKind::Riding])
        << "a good line after the bad ones is still taken";
    ASSERT_EQ(read.problems.size(), kNamedSettingsProblems);
    EXPECT_EQ(read.problems.front().line, 2);
    EXPECT_EQ(read.problems.back().line, 101);
    EXPECT_EQ(DescribeProblemsNotNamed(read),
              "settings problem: 150 more problems in the file are not listed; the first 100 are "
              "above");
    EXPECT_EQ(DescribeProblemsNotNamed(ParseSettings("[Voice]\nx = 1\n", Settings{})), "");
}

// Good entries are taken beside bad ones.
TEST(SettingsTest, AGoodKeyIsTakenBesideABadOne) {
    const SettingsRead read =
        ParseSettings("[Voice]\nRiding = false\nGreetings = perhaps\n[Log]\nTrace = true\n", {});
    Settings expected;
    expected.voice[VoiceKind::Riding] = false;
    expected.logTrace = true;
    EXPECT_EQ(Shown(read.settings), Shown(expected));
    ASSERT_EQ(read.problems.size(), 1U);
    EXPECT_EQ(read.problems[0].line, 3);
    EXPECT_EQ(read.problems[0].key, "[Voice] Greetings");
}

// The file shipped in the zip sets every key to its default: with it the plugin is what it is
// without one.
TEST(SettingsTest, TheShippedFileHoldsEveryDefaultAndNoProblem) {
    const std::string text = simcommand::ReadWhole(SourceFile("docs/Brimmaloch.ini"));
    ASSERT_FALSE(text.empty());
    Settings different;
    different.enabled = false;
    different.voice[VoiceKind::Riding] = false;
    different.logTrace = true;
    different.offVoice = "john";
    different.toggleKey = HotKey{0x78};
    std::string problem;
    different.toggleButtons = *ParseButtonCombination("DPadDown + RS", problem);
    different.reloadButtons = *ParseButtonCombination("LB", problem);
    different.recordButtons = *ParseButtonCombination("Start", problem);
    const SettingsRead read = ParseSettings(text, different);
    EXPECT_EQ(Shown(read.settings), Shown(Settings{}));
    EXPECT_EQ(Problems(read), std::vector<std::string>{});
}

// A read from the defaults hides a key the file lacks, so the file's own lines are compared with
// the settings: each key once, in the settings' order, with its default, and no other.
TEST(SettingsTest, TheShippedFileGivesEveryKeyOnceAndNoOther) {
    std::vector<std::string> given;
    std::string section;
    std::istringstream lines(simcommand::ReadWhole(SourceFile("docs/Brimmaloch.ini")));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            section = line;
            continue;
        }
        given.push_back(section + " " + line);
    }
    std::vector<std::string> expected;
    for (const SettingEntry& entry : DefaultSettingEntries()) {
        expected.push_back(std::string("[") + entry.section + "] " + entry.key +
                           (entry.value.empty() ? " =" : " = " + entry.value));
    }
    EXPECT_EQ(given, expected);
}

// The players' table of settings, in the README and in the guide the zip brings, names every key
// with its default, in the file's order; its words are the guide's own.
TEST(SettingsTest, ThePlayersTableNamesEveryKeyWithItsDefault) {
    std::vector<std::string> expected;
    for (const SettingEntry& entry : DefaultSettingEntries()) {
        expected.push_back(std::string("[") + entry.section + "] " + entry.key + " " +
                           (entry.value.empty() ? "(none)" : "(`" + entry.value + "`)"));
    }
    for (const char* document : {"README.md", "docs/player-guide.md"}) {
        SCOPED_TRACE(document);
        std::istringstream lines(simcommand::ReadWhole(SourceFile(document)));
        std::vector<std::string> rows;
        bool inSettings = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("#", 0) == 0) {
                inSettings = line.find(" Settings (Brimmaloch.ini)") != std::string::npos;
                continue;
            }
            // | `[General] Enabled` (`true`) | what it does |
            const size_t close = line.find("` (");
            if (inSettings && line.rfind("| `[", 0) == 0 && close != std::string::npos) {
                const size_t end = line.find(") |", close);
                rows.push_back(line.substr(3, close - 3) + " " +
                               line.substr(close + 2, end - close - 1));
            }
        }
        EXPECT_EQ(rows, expected);
    }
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

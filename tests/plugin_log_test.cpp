// Brimmaloch.log on the simulated game: made only when the settings want it, kept across the
// host's reloads of the library (CTRL+R), and stopped at its size bound. Where it goes when the
// game's folder cannot be written, or the log cannot be made or written there:
// player_controls_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/recording_file.h"
#include "game/social_events.h"
#include "sim/host/simulator.h"
#include "speech/plugin_log.h"
#include "tests/expected_calls.h"
#include "tests/expected_log.h"
#include "tests/sim_command.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kF10 = 0x79;

const Lines kDefaultLoad = expected::DefaultLoadLog("(simulated game folder)/Brimmaloch.asi");

Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Calls without the results the game answered (the title card's text handles go on counting).
Lines WithoutResults(const Lines& calls) {
    Lines stripped;
    for (const std::string& call : calls) {
        stripped.push_back(call.substr(0, call.find(" -> ")));
    }
    return stripped;
}

// A scratch folder that plays the game's folder: Brimmaloch.ini is written there.
class PluginLogTest : public simcommand::SimCommandTest {
protected:
    // No file for nullopt.
    void WriteSettings(const std::optional<std::string>& text) const {
        if (text) {
            std::ofstream(Path("Brimmaloch.ini"), std::ios::binary) << *text;
        } else {
            std::filesystem::remove(Path("Brimmaloch.ini"));
        }
    }
    sim::SimulatorOptions WithSettings() const {
        sim::SimulatorOptions options;
        options.settingsPath = Path("Brimmaloch.ini").string();
        return options;
    }
    // The reload key pressed and let go between two frames.
    static void PressReload(sim::Simulator& game) {
        game.SendKeyMessage(kF10, 0, 0, 0);
        game.SendKeyMessage(kF10, 0, 1, 1);
    }
    // A stranger greets the player in the next frame: one line spoken, with its trace.
    static void Greet(sim::Simulator& game) {
        game.world.state.peds[300].handle = 300;
        game.world.state.nearby = {300};
        game.world.state.events[300] = {PlayerGreetedPed};
    }
};

// [Log] File decides whether there is a file at all; the attach's lines wait for it. A reload of
// the settings switches the log on or off from there; a refusal at attach is always written.
TEST_F(PluginLogTest, TheSettingsSayWhetherThereIsALog) {
    struct Case {
        const char* name;
        std::string atStart;
        std::optional<std::string> atReload;  // the file the reload key reads, if pressed
        std::vector<std::string> missingHostFunctions;
        bool made;
        std::optional<std::string> firstLine;
        std::optional<std::string> lastLine;
    };
    const std::string reloadKey = "[General]\nReloadKey = F10\n";
    const std::vector<Case> cases = {
        {"the defaults",
         reloadKey,
         std::nullopt,
         {},
         true,
         "Brimmaloch " BRIMMALOCH_TEST_VERSION,
         "unloaded after 3 frames run, 1 lines spoken"},
        {"File = false", reloadKey + "[Log]\nFile = false\n", std::nullopt, {}, false, {}, {}},
        {"File = false, and again at a reload",
         reloadKey + "[Log]\nFile = false\nTrace = true\n",
         reloadKey + "[Log]\nFile = false\n",
         {},
         false,
         {},
         {}},
        // The log begins with what came after the reading that said no: the reload's own lines.
        {"File = false, then true at a reload",
         reloadKey + "[Log]\nFile = false\n",
         reloadKey + "[Log]\nFile = true\n",
         {},
         true,
         "reload key: reading the settings again",
         "unloaded after 3 frames run, 1 lines spoken"},
        {"File = true, then false at a reload",
         reloadKey,
         reloadKey + "[Log]\nFile = false\n",
         {},
         true,
         "Brimmaloch " BRIMMALOCH_TEST_VERSION,
         "[Log] File = false: nothing more is written here"},
        {"an outdated host, with File = false",
         reloadKey + "[Log]\nFile = false\n",
         std::nullopt,
         {"?nativeCall@@YAPEA_KXZ"},
         true,
         "Brimmaloch " BRIMMALOCH_TEST_VERSION,
         "unloaded after 0 frames run, 0 lines spoken"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteSettings(test.atStart);
        sim::SimulatorOptions options = WithSettings();
        options.missingHostFunctions = test.missingHostFunctions;
        sim::Simulator game(options);
        game.RunFrame();
        if (test.atReload) {
            WriteSettings(test.atReload);
            PressReload(game);
        }
        game.RunFrame();
        Greet(game);
        game.RunFrame();
        game.Detach();
        EXPECT_EQ(game.PluginLogMade(), test.made);
        if (!test.made) {
            EXPECT_TRUE(game.PluginLog().empty());
            continue;
        }
        ASSERT_FALSE(game.PluginLog().empty());
        EXPECT_EQ(game.PluginLog().front(), *test.firstLine);
        EXPECT_EQ(game.PluginLog().back(), *test.lastLine);
    }
}

// While there is no file, what waits for one stays within its fixed buffer: a reload that
// switches the log on finds the first of the lines since the last reading, and one line that
// counts the rest.
TEST_F(PluginLogTest, LinesWaitingForALogStayWithinTheirBufferAndTheRestAreCounted) {
    const std::string keys = "[General]\nToggleKey = F9\nReloadKey = F10\n";
    WriteSettings(keys + "[Log]\nFile = false\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();  // the script's start arms the keys
    constexpr int kToggles = 3000;
    for (int toggle = 0; toggle < kToggles; ++toggle) {
        game.SendKeyMessage(0x78, 0, 0, 0);
        game.SendKeyMessage(0x78, 0, 1, 1);
        game.RunFrame();
    }
    WriteSettings(keys + "[Log]\nFile = true\n");
    PressReload(game);
    game.RunFrame();
    ASSERT_TRUE(game.PluginLogMade());
    const Lines& log = game.PluginLog();
    size_t kept = 0;
    while (kept < log.size() && log[kept].rfind("toggle key: Sadie ", 0) == 0) {
        ++kept;
    }
    ASSERT_GT(kept, 0U);
    ASSERT_LT(kept, log.size());
    // The toggles, the reload key's line and the reading's first line waited; what did not fit
    // is counted, and the reading goes on in the file.
    const size_t left = kToggles + 2 - kept;
    EXPECT_EQ(log[kept], "(" + std::to_string(left) +
                             " more lines from while there was no log file are left out: they "
                             "did not fit in what is kept for it)");
    ASSERT_LT(kept + 1, log.size());
    EXPECT_EQ(log[kept + 1],
              "settings in force: [General] Enabled=true ToggleKey=F9 ReloadKey=F10 "
              "OffVoice=arthur");
}

// The host's CTRL+R unloads the library and loads it again in the same process: the second load
// starts afresh (its title card, its settings) and its lines follow the first load's in the same
// file, after a line that says the host reloaded it. A first load with File = false left no file:
// the second begins one.
TEST_F(PluginLogTest, TheHostsReloadGoesOnWithTheLog) {
    const Lines spoke = {"unloaded after 2 frames run, 1 lines spoken"};
    const Lines secondLoad = Concat(Concat({expected::HostReloadLog(2)}, kDefaultLoad),
                                    {"unloaded after 2 frames run, 0 lines spoken"});
    // A third load whose script never starts (the game quits at its menu) leaves its held lines
    // at its unload, unless the last settings read in the process switched the log off.
    const Lines neverRan = {expected::HostReloadLog(3), kDefaultLoad[0], kDefaultLoad[1],
                            "unloaded after 0 frames run, 0 lines spoken"};
    struct Case {
        const char* name;
        std::optional<std::string> firstLoadSettings;
        std::optional<std::string> secondLoadSettings;
        Lines log;
    };
    const std::vector<Case> cases = {
        {"all with the defaults", std::nullopt, std::nullopt,
         Concat(Concat(Concat(kDefaultLoad, spoke), secondLoad), neverRan)},
        {"the first with File = false", "[Log]\nFile = false\n", std::nullopt,
         Concat(secondLoad, neverRan)},
        {"the second with File = false", std::nullopt, "[Log]\nFile = false\n",
         Concat(kDefaultLoad, spoke)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteSettings(test.firstLoadSettings);
        sim::Simulator game(WithSettings());
        game.RunFrame();
        Greet(game);
        game.RunFrame();
        WriteSettings(test.secondLoadSettings);
        game.world.state.nearby = {};
        game.ReloadLibrary();
        game.RunFrames(2);
        EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(3)),
                  WithoutResults(Concat(expected::StartupCalls(), expected::IdleFrameCalls())))
            << "the second load starts as the first did";
        WriteSettings(std::nullopt);
        game.ReloadLibrary();
        game.Detach();
        EXPECT_EQ(game.PluginLog(), test.log);
    }
}

// With every trace line copied, a long session fills the log: it stops at 64 MB with a line that
// says so, and nothing after it, the unload's line included.
TEST_F(PluginLogTest, TheLogStopsAtItsBoundWithALineThatSaysSo) {
    WriteSettings("[Log]\nTrace = true\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    // The earlier loads left the file a few lines short of the bound.
    game.GrowPluginLog(kMaxLogBytes - game.PluginLogBytes() - 600);
    game.ReloadLibrary();
    game.RunFrame();
    Greet(game);
    game.RunFrame();
    const Lines full = game.PluginLog();
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.back(), expected::kFullLog);
    EXPECT_LE(game.PluginLogBytes(), kMaxLogBytes);
    EXPECT_GT(game.PluginLogBytes(), kMaxLogBytes - 600) << "it stopped before it was full";
    Greet(game);
    game.RunFrame();
    game.ReloadLibrary();
    game.RunFrame();
    game.Detach();
    EXPECT_EQ(game.PluginLog(), full);
}

}  // namespace

namespace {

// Texts longer than their buffer are cut at a character with "…", never blanked and never
// inside a character: a recording's status path, a log line built from parts, and a whole line.
TEST(TextFitTest, TooLongATextIsCutAtACharacterWithAnEllipsis) {
    struct Case {
        const char* name;
        std::string text;
        std::string status;  // in a status array of 8 bytes, with its '\0'
    };
    const std::string e = "\xE2\x80\xA6";
    const std::string snow = "\xE2\x98\x83";      // three bytes
    const std::string face = "\xF0\x9F\x98\x80";  // four bytes
    const std::vector<Case> cases = {
        {"fits", "1234567", "1234567"},
        {"fits with a character of three bytes", "123" + snow + "5", "123" + snow + "5"},
        {"ASCII", "12345678", "1234" + e},
        {"cut inside a 3-byte character", "123" + snow + "56", "123" + e},
        {"cut after a whole one", "1" + snow + "4567", "1" + snow + e},
        {"cut inside a 4-byte character", "12" + face + "90", "12" + e},
        {"cut at the start of one", face + face, face + e},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        char status[8];
        SetStatusText(status, test.text.c_str());
        EXPECT_EQ(std::string(status), test.status);
    }

    // Built from parts that reach past the line's capacity: the last whole character, then "…".
    LogLineText line;
    line.Add(std::string(LogLineText::kCapacity - 4, 'a')).Add(snow).Add(snow).Add("more");
    const std::string built(line.text, line.length);
    EXPECT_EQ(built, std::string(LogLineText::kCapacity - 4, 'a') + e);
    LogLineText exact;
    exact.Add(std::string(LogLineText::kCapacity - 3, 'a')).Add(snow);
    EXPECT_EQ(exact.length, LogLineText::kCapacity) << "a line that just fits is not cut";
    EXPECT_FALSE(exact.cut);
}

}  // namespace

// The player's control of the plugin in the game, on the simulated game: Brimmaloch.ini beside
// the .asi, the toggle and reload keys, the switches of each kind of line, Brimmaloch.log, a
// script restart, and the refusal of an outdated host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/record/recorder.h"
#include "game/social_events.h"
#include "plugin/player_controls.h"
#include "sim/host/simulator.h"
#include "tests/expected_calls.h"
#include "tests/expected_log.h"
#include "tests/sim_command.h"

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kF9 = 0x78;
constexpr uint32_t kF10 = 0x79;
constexpr uint32_t kControl = 0x11;

using expected::CardCalls;
using expected::Concat;
using expected::WithoutResults;

// A scratch folder that plays the game's folder: Brimmaloch.ini is written there.
class PlayerControlsTest : public simcommand::SimCommandTest {
protected:
    void WriteSettings(const std::string& text) const {
        std::ofstream(Path("Brimmaloch.ini"), std::ios::binary) << text;
    }
    sim::SimulatorOptions WithSettings() const {
        sim::SimulatorOptions options;
        options.settingsPath = Path("Brimmaloch.ini").string();
        return options;
    }
    // A key pressed and let go between two frames.
    static void Tap(sim::Simulator& game, uint32_t key) {
        game.SendKeyMessage(key, 0, 0, 0);
        game.SendKeyMessage(key, 0, 1, 1);
    }
    static Lines LogLinesStartingWith(const sim::Simulator& game, const std::string& start) {
        Lines found;
        for (const std::string& line : game.PluginLog()) {
            if (line.rfind(start, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST_F(PlayerControlsTest, TheToggleKeyTurnsSadieOffWithTheOwnVoiceBackAndOnAgain) {
    WriteSettings("[General]\nToggleKey = F9\n");
    sim::Simulator game(WithSettings());
    game.RunFrames(2);
    Tap(game, kF9);
    game.RunFrame();
    // A card at the start of the next frame, the player's own voice back once, then nothing.
    EXPECT_EQ(
        WithoutResults(game.world.CallsOfFrame(3)),
        Concat(CardCalls("Sadie off"), {"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"}));
    game.RunFrames(3);
    for (int frame = 4; frame <= 6; ++frame) {
        EXPECT_TRUE(game.world.CallsOfFrame(frame).empty()) << "frame " << frame;
    }
    EXPECT_TRUE(game.world.AllTrace().empty());

    Tap(game, kF9);
    game.RunFrames(2);
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(7)),
              Concat(CardCalls("Sadie on"), WithoutResults(expected::IdleFrameCalls())));
    EXPECT_EQ(game.world.CallsOfFrame(8), expected::IdleFrameCalls());
    EXPECT_EQ(LogLinesStartingWith(game, "toggle key"),
              (Lines{"toggle key: Sadie off", "toggle key: Sadie on"}));
}

// Only a press of the very key, with the very modifiers, counts; held Ctrl is followed from its
// own messages, and a key held down (its repeats) toggles once.
TEST_F(PlayerControlsTest, OnlyTheBoundKeyWithItsModifiersToggles) {
    WriteSettings("[General]\nToggleKey = Ctrl+F9\n");
    struct Case {
        const char* name;
        std::function<void(sim::Simulator&)> keys;
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"F9 alone", [](sim::Simulator& game) { Tap(game, kF9); }, false},
        {"Ctrl then F9",
         [](sim::Simulator& game) {
             game.SendKeyMessage(kControl, 0, 0, 0);
             Tap(game, kF9);
             game.SendKeyMessage(kControl, 0, 1, 1);
         },
         true},
        {"Ctrl released before F9",
         [](sim::Simulator& game) {
             Tap(game, kControl);
             Tap(game, kF9);
         },
         false},
        {"Ctrl+Alt+F9",
         [](sim::Simulator& game) {
             game.SendKeyMessage(kControl, 0, 0, 0);
             game.SendKeyMessage(kF9, 1, 0, 0);
             game.SendKeyMessage(kControl, 0, 1, 1);
         },
         false},
        {"Ctrl+F9 held, repeating",
         [](sim::Simulator& game) {
             game.SendKeyMessage(kControl, 0, 0, 0);
             game.SendKeyMessage(kF9, 0, 0, 0);
             game.SendKeyMessage(kF9, 0, 1, 0);
             game.SendKeyMessage(kF9, 0, 1, 0);
             game.SendKeyMessage(kF9, 0, 1, 1);
             game.SendKeyMessage(kControl, 0, 1, 1);
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        sim::Simulator game(WithSettings());
        game.RunFrame();
        test.keys(game);
        game.RunFrame();
        EXPECT_EQ(LogLinesStartingWith(game, "toggle key").size(), test.toggles ? 1U : 0U);
        EXPECT_EQ(game.world.CallsOfFrame(2) == expected::IdleFrameCalls(), !test.toggles);
    }
}

// The modifiers are what their own messages said, on whatever thread they come: a press the
// handler never heard does not count, and a release it never heard (alt-tab with Ctrl held) is
// taken as one once the modifier has sent nothing for two seconds, which a key still held would
// have filled with repeats. A modifier pressed after another stops that one's repeats and carries
// it while it is held itself.
TEST_F(PlayerControlsTest, TheModifiersAreWhatTheirOwnMessagesSaid) {
    constexpr uint32_t kShift = 0x10;
    constexpr uint32_t kLeftControl = 0xA2;
    constexpr int kTwoSecondsOn = 130;  // frames of 16.7 ms
    // A message before F9 is tapped: its key, up, a repeat, whether the plugin gets it; or, with
    // `frames`, that many frames played with no message.
    struct Step {
        uint32_t key;
        bool up;
        bool repeat;
        bool delivered;
        int frames;
    };
    const auto press = [](uint32_t key) { return Step{key, false, false, true, 0}; };
    const auto lost = [](uint32_t key, bool up) { return Step{key, up, up, false, 0}; };
    const auto wait = [](int frames) { return Step{0, false, false, true, frames}; };
    // A modifier held down for `frames`, repeating as the keyboard repeats it.
    const auto held = [](uint32_t key, int frames) {
        std::vector<Step> steps = {{key, false, false, true, 0}};
        for (int frame = 0; frame < frames; ++frame) {
            steps.push_back({0, false, false, true, 1});
            steps.push_back({key, false, true, true, 0});
        }
        return steps;
    };
    std::vector<Step> ctrlThenShift = held(kShift, 180);
    ctrlThenShift.insert(ctrlThenShift.begin(), press(kControl));
    struct Case {
        const char* name;
        const char* binding;
        std::vector<Step> before;
        bool toggles;
    };
    const std::vector<Case> cases = {
        {"F9 two seconds after a lost Ctrl release",
         "F9",
         {press(kControl), lost(kControl, true), wait(kTwoSecondsOn)},
         true},
        {"F9 right after a lost Ctrl release",
         "F9",
         {press(kControl), lost(kControl, true)},
         false},
        {"F9 two seconds after a lost left Ctrl release",
         "F9",
         {press(kLeftControl), lost(kLeftControl, true), wait(kTwoSecondsOn)},
         true},
        {"F9 two seconds after a lost Shift release",
         "F9",
         {press(kShift), lost(kShift, true), wait(kTwoSecondsOn)},
         true},
        {"F9 with Ctrl held, its press lost", "F9", {lost(kControl, false)}, true},
        {"Ctrl+F9 with Ctrl's press lost", "Ctrl+F9", {lost(kControl, false)}, false},
        {"Ctrl+F9 with left Ctrl held", "Ctrl+F9", {press(kLeftControl)}, true},
        {"Ctrl+F9 with Ctrl held three seconds, repeating", "Ctrl+F9", held(kControl, 180), true},
        {"Ctrl+F9 two seconds after a lost Ctrl release",
         "Ctrl+F9",
         {press(kControl), lost(kControl, true), wait(kTwoSecondsOn)},
         false},
        {"Shift+F9 with Shift and Ctrl held", "Shift+F9", {press(kShift), press(kControl)}, false},
        {"Ctrl+Shift+F9 with Ctrl, then Shift held three seconds", "Ctrl+Shift+F9", ctrlThenShift,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteSettings(std::string("[General]\nToggleKey = ") + test.binding + "\n");
        sim::Simulator game(WithSettings());
        game.RunFrame();
        for (const Step& step : test.before) {
            for (int frame = 0; frame < step.frames; ++frame) {
                game.RunFrame();
            }
            if (step.frames == 0) {
                game.SendKeyMessage(step.key, 0, step.up || step.repeat ? 1 : 0, step.up ? 1 : 0,
                                    step.delivered);
            }
        }
        Tap(game, kF9);
        game.RunFrame();
        EXPECT_EQ(LogLinesStartingWith(game, "toggle key").size(), test.toggles ? 1U : 0U);
    }
}

// The host may call the handler on more than one thread: Ctrl's press heard on one counts for F9
// pressed on another, and its release heard on a third lets F9 alone toggle.
TEST_F(PlayerControlsTest, AModifierHeardOnOneThreadCountsForAKeyOnAnother) {
    WriteSettings("[General]\nToggleKey = Ctrl+F9\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    const auto onThread = [&game](uint32_t key, int32_t wasDown, int32_t up) {
        std::thread([&game, key, wasDown, up] { game.SendKeyMessage(key, 0, wasDown, up); }).join();
    };
    onThread(kControl, 0, 0);
    onThread(kF9, 0, 0);
    onThread(kF9, 1, 1);
    game.RunFrame();
    onThread(kControl, 1, 1);
    onThread(kF9, 0, 0);
    game.RunFrame();
    EXPECT_EQ(LogLinesStartingWith(game, "toggle key"), Lines{"toggle key: Sadie off"});
}

// The host's keyboard thread presses the toggle key between frames, each press and release seen
// by the next frame and by no other. Under ThreadSanitizer (the tsan preset) this also shows that
// the handler and the frame loop share only the atomic hand-off.
TEST_F(PlayerControlsTest, PressesOnTheHostsThreadReachTheNextFrameOnce) {
    WriteSettings("[General]\nToggleKey = Ctrl+F9\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    constexpr int kPresses = 12;
    std::atomic<int> sent{0};
    std::atomic<int> framesDone{0};
    std::thread keyboard([&game, &sent, &framesDone] {
        for (int press = 0; press < kPresses; ++press) {
            game.SendKeyMessage(kControl, 0, 0, 0);
            Tap(game, kF9);
            game.SendKeyMessage(kControl, 0, 1, 1);
            sent.store(press + 1);
            while (framesDone.load() < press + 1) {
                std::this_thread::yield();
            }
        }
    });
    for (int frame = 0; frame < kPresses; ++frame) {
        while (sent.load() < frame + 1) {
            std::this_thread::yield();
        }
        game.RunFrame();
        framesDone.store(frame + 1);
    }
    keyboard.join();
    const Lines toggles = LogLinesStartingWith(game, "toggle key");
    ASSERT_EQ(toggles.size(), static_cast<size_t>(kPresses));
    for (size_t index = 0; index < toggles.size(); ++index) {
        EXPECT_EQ(toggles[index],
                  index % 2 == 0 ? "toggle key: Sadie off" : "toggle key: Sadie on");
    }
}

TEST_F(PlayerControlsTest, EnabledFalseShowsTheCardThenAsksNothingUntilTheToggle) {
    WriteSettings("[General]\nEnabled = false\nToggleKey = F9\n");
    sim::Simulator game(WithSettings());
    game.RunFrames(3);
    EXPECT_EQ(game.world.CallsOfFrame(1), expected::StartupCalls());
    EXPECT_TRUE(game.world.CallsOfFrame(2).empty());
    EXPECT_TRUE(game.world.CallsOfFrame(3).empty());
    Tap(game, kF9);
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(4)),
              Concat(CardCalls("Sadie on"), WithoutResults(expected::IdleFrameCalls())));
}

// The reload key reads the file again, as it now stands: a change takes effect, a bad value keeps
// the value in force, a line deleted since has its default, and a file gone gives every default.
TEST_F(PlayerControlsTest, TheReloadKeyReadsTheFileAsItNowStands) {
    WriteSettings("[General]\nReloadKey = F10\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    WriteSettings("[General]\nReloadKey = F10\nToggleKey = F9\n[Voice]\nRiding = false\n");
    Tap(game, kF10);
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(2)),
              Concat(CardCalls("settings reloaded"), WithoutResults(expected::IdleFrameCalls())));
    EXPECT_FALSE(settingsInForce.voice[VoiceKind::Riding]);
    EXPECT_EQ(settingsInForce.toggleKey.key, kF9);

    WriteSettings("[General]\nReloadKey = F10\nToggleKey = F99\n[Voice]\nRiding = off\n");
    Tap(game, kF10);
    game.RunFrame();
    EXPECT_FALSE(settingsInForce.voice[VoiceKind::Riding]);
    EXPECT_EQ(settingsInForce.toggleKey.key, kF9) << "a bad key name keeps the key in force";
    EXPECT_EQ(LogLinesStartingWith(game, "settings problem: line 3: [General] ToggleKey").size(),
              1U);

    // Riding = false deleted: riding has its default again.
    WriteSettings("[General]\nReloadKey = F10\nToggleKey = F9\n");
    Tap(game, kF10);
    game.RunFrame();
    EXPECT_TRUE(settingsInForce.voice[VoiceKind::Riding]) << "a deleted line has its default";
    EXPECT_EQ(settingsInForce.toggleKey.key, kF9);

    std::filesystem::remove(Path("Brimmaloch.ini"));
    Tap(game, kF10);
    game.RunFrame();
    EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(5)),
              Concat(CardCalls("settings reloaded"), WithoutResults(expected::IdleFrameCalls())))
        << "no file gives the defaults: the settings were read";
    EXPECT_EQ(settingsInForce.reloadKey.key, 0U) << "no file: no reload key either";
    EXPECT_EQ(settingsInForce.toggleKey.key, 0U);
    EXPECT_EQ(LogLinesStartingWith(game, "reload key").size(), 4U);
    EXPECT_EQ(LogLinesStartingWith(game, "settings: no Brimmaloch.ini").size(), 1U);
    const Lines inForce = LogLinesStartingWith(game, "settings in force: [General]");
    EXPECT_EQ(inForce.back(),
              "settings in force: [General] Enabled=true ToggleKey= ReloadKey= OffVoice=arthur");
}

// Windows hides known extensions: with no Brimmaloch.ini, a Brimmaloch.ini.txt or
// Brimmaloch.ini.ini beside the .asi is named as the likely settings, and not read. Beside a
// Brimmaloch.ini it is nothing to mention.
TEST_F(PlayerControlsTest, ASettingsFileSavedUnderAHiddenExtensionIsNamed) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        Lines hint;
    };
    const auto hint = [](const char* name) {
        return Lines{std::string("settings: ") + name +
                     " beside the .asi is not read; it is likely the settings saved with an "
                     "extension Windows hides: rename it Brimmaloch.ini"};
    };
    const std::vector<Case> cases = {
        {"Notepad's .txt", {"Brimmaloch.ini.txt"}, hint("Brimmaloch.ini.txt")},
        {"the extension typed again", {"Brimmaloch.ini.ini"}, hint("Brimmaloch.ini.ini")},
        {"beside the real file", {"Brimmaloch.ini", "Brimmaloch.ini.txt"}, {}},
        {"another name", {"Brimmaloch.default.ini", "Brimmaloch.txt"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const char* name : {"Brimmaloch.ini", "Brimmaloch.ini.txt", "Brimmaloch.ini.ini",
                                 "Brimmaloch.default.ini", "Brimmaloch.txt"}) {
            std::filesystem::remove(Path(name));
        }
        for (const char* name : test.files) {
            std::ofstream(Path(name), std::ios::binary) << "[Voice]\nRiding = false\n";
        }
        sim::Simulator game(WithSettings());
        game.RunFrame();
        EXPECT_EQ(LogLinesStartingWith(game, "settings: Brimmaloch.ini."), test.hint);
        EXPECT_EQ(settingsInForce.voice[VoiceKind::Riding],
                  test.files[0] != std::string("Brimmaloch.ini"));
    }
}

// A file that cannot be used at all, on a reload: the settings in force stay whole (riding off,
// the keys armed), the game goes on, the log says why.
TEST_F(PlayerControlsTest, AFileThatCannotBeUsedKeepsTheSettingsInForceAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& file)> make;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"huge",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary) << "[Voice]\nRiding = true\n"
                                                   << std::string(70 * 1024, ';');
         },
         "settings problem: Brimmaloch.ini is larger than 64 KiB and is not read; the settings "
         "in force stay"},
        {"a folder",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
         "settings problem: Brimmaloch.ini cannot be read (is another program holding it?); the "
         "settings in force stay"},
        {"binary",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary) << "[Voice]\nRiding = true\n"
                                                   << std::string(1, '\0') << "\x89PNG";
         },
         "settings problem: line 3: the file holds binary data, not text; none of it is used, the "
         "settings in force stay"},
        {"UTF-16",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary)
                 << std::string("\xFF\xFE[\0V\0o\0i\0c\0e\0]\0\r\0\n\0", 20);
         },
         "settings problem: the file is saved as UTF-16 (Notepad's \"Unicode\"): save it as "
         "UTF-8; none of it is used, the settings in force stay"},
    };
    for (const Case& test : cases) {
        for (const bool logFile : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (logFile ? "" : ", no log"));
            std::filesystem::remove_all(Path("Brimmaloch.ini"));
            WriteSettings(std::string("[General]\nReloadKey = F10\n[Voice]\nRiding = false\n") +
                          (logFile ? "" : "[Log]\nFile = false\n"));
            sim::Simulator game(WithSettings());
            game.RunFrame();
            std::filesystem::remove_all(Path("Brimmaloch.ini"));
            test.make(Path("Brimmaloch.ini"));
            Tap(game, kF10);
            game.RunFrames(2);
            EXPECT_FALSE(settingsInForce.voice[VoiceKind::Riding]);
            EXPECT_EQ(settingsInForce.reloadKey.key, kF10);
            EXPECT_EQ(
                WithoutResults(game.world.CallsOfFrame(2)),
                Concat(CardCalls(logFile ? "settings not reloaded, see Brimmaloch.log"
                                         : "settings not reloaded (no log: [Log] File = false)"),
                       WithoutResults(expected::IdleFrameCalls())));
            EXPECT_EQ(game.world.CallsOfFrame(3), expected::IdleFrameCalls());
            EXPECT_EQ(LogLinesStartingWith(game, "settings problem"),
                      logFile ? Lines{test.logged} : Lines{});
        }
    }
}

// A reload switches Sadie only when the file's Enabled changed, to what it now says, and its card
// says both; otherwise she stays as the toggle left her. With the toggle key in the same frame
// the reload comes first and the toggle switches her from there; one card tells both.
TEST_F(PlayerControlsTest, AReloadSwitchesSadieOnlyWhenTheFilesEnabledChanged) {
    const std::string keys = "[General]\nToggleKey = F9\nReloadKey = F10\n";
    const std::string utf16("[\0V\0o\0i\0c\0e\0]\0\r\0\n\0", 18);
    struct Case {
        const char* name;
        std::string before;
        bool toggledBefore;  // the toggle key in an earlier frame
        std::string after;   // the file the reload reads
        bool withToggle;     // the toggle key in the reload's frame
        std::string card;
        bool onAfter;
    };
    const std::vector<Case> cases = {
        {"Enabled switched off", keys, false, keys + "Enabled = false\n", false,
         "settings reloaded, Sadie off", false},
        {"Enabled switched on", keys + "Enabled = false\n", false, keys, false,
         "settings reloaded, Sadie on", true},
        {"Enabled as it was, Sadie toggled off", keys, true, keys + "Enabled = true\n", false,
         "settings reloaded", false},
        {"Enabled as it was, Sadie toggled on", keys + "Enabled = false\n", true,
         keys + "Enabled = false\n", false, "settings reloaded", true},
        {"Enabled switched on, Sadie toggled on", keys + "Enabled = false\n", true, keys, false,
         "settings reloaded, Sadie on", true},
        {"Enabled switched off, and the toggle", keys, false, keys + "Enabled = false\n", true,
         "settings reloaded, Sadie on", true},
        {"Enabled as it was, and the toggle", keys, false, keys, true,
         "settings reloaded, Sadie off", false},
        {"UTF-16, and the toggle", keys, false, utf16, true,
         "settings not reloaded, see Brimmaloch.log; Sadie off", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteSettings(test.before);
        sim::Simulator game(WithSettings());
        game.RunFrame();
        if (test.toggledBefore) {
            Tap(game, kF9);
            game.RunFrame();
        }
        const int reloadFrame = test.toggledBefore ? 3 : 2;
        const bool onBefore =
            (test.before.find("Enabled = false") == std::string::npos) != test.toggledBefore;
        WriteSettings(test.after);
        Tap(game, kF10);
        if (test.withToggle) {
            Tap(game, kF9);
        }
        game.RunFrames(2);
        // Switched off: the player's own voice back, once; on: the frame's work.
        const Lines after = test.onAfter ? WithoutResults(expected::IdleFrameCalls())
                            : onBefore
                                ? Lines{"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"}
                                : Lines{};
        EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(reloadFrame)),
                  Concat(CardCalls(test.card), after));
        EXPECT_EQ(game.world.CallsOfFrame(reloadFrame + 1).empty(), !test.onAfter);
    }
}

// The recorder stops itself (the disk full, [Record] MaxMegabytes reached) at a frame's end: the
// next frame logs it, naming the file it stopped, before any key is answered, and its card comes
// last, so that a key's card does not hide it. A record-key press made before that card was seen
// asked to stop the recording the player knew running: it starts nothing. The next press starts
// a new recording.
TEST_F(PlayerControlsTest, TheRecordersOwnStopIsToldBeforeTheKeysWithACard) {
    constexpr uint32_t kF8 = 0x77;
    const std::string firstFile = "(simulated game folder)/Brimmaloch-recordings/recording-1.bmrec";
    const std::string diskFull = "recording failed: writing " + firstFile +
                                 " failed (there is not enough space on the disk)";
    sim::RecordingDisk fillsUp;
    fillsUp.room = 20000;
    struct Case {
        const char* name;
        std::string settings;
        sim::RecordingDisk disk;
        uint32_t pressed;        // in the frame right after the stop, or 0
        std::string stopLogged;  // its start
        Lines keysCalls;         // the key's answer, before the stop's card
        Lines keysLog;
        bool onAfter;
    };
    const Lines absorbed = {
        "record key: the recording had stopped already (above); a new one starts at the next "
        "press"};
    const std::vector<Case> cases = {
        {"the disk full", "", fillsUp, 0, diskFull, {}, {}, true},
        {"the disk full, the record key right after",
         "",
         fillsUp,
         kF8,
         diskFull,
         {},
         absorbed,
         true},
        {"MaxMegabytes reached, the record key right after",
         "MaxMegabytes = 1\n",
         sim::RecordingDisk{},
         kF8,
         "recording stopped: it reached [Record] MaxMegabytes: " + firstFile + " keeps ",
         {},
         absorbed,
         true},
        {"the disk full, the toggle key right after",
         "",
         fillsUp,
         kF9,
         diskFull,
         Concat(CardCalls("Sadie off"), {"GetPlayerPed()", "SetAmbientVoiceName(1, \"arthur\")"}),
         {"toggle key: Sadie off"},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WriteSettings("[General]\nToggleKey = F9\n[Record]\nRecordKey = F8\n" + test.settings);
        sim::SimulatorOptions options = WithSettings();
        options.recordingDisk = test.disk;
        sim::Simulator game(options);
        game.world.recordCalls = false;
        game.RunFrame();
        Tap(game, kF8);
        game.RunFrame();
        ASSERT_TRUE(recorderActive);
        int frame = 2;
        while (recorderActive && frame < 200000) {
            game.RunFrame();
            ++frame;
        }
        ASSERT_FALSE(recorderActive);
        game.world.recordCalls = true;
        const size_t logBefore = game.PluginLog().size();
        if (test.pressed != 0) {
            Tap(game, test.pressed);
        }
        game.RunFrame();
        const Lines frameWork = test.onAfter ? WithoutResults(expected::IdleFrameCalls()) : Lines{};
        EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(frame + 1)),
                  Concat(Concat(test.keysCalls, CardCalls("recording stopped, see Brimmaloch.log")),
                         frameWork));
        const Lines log(game.PluginLog().begin() + static_cast<std::ptrdiff_t>(logBefore),
                        game.PluginLog().end());
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].rfind(test.stopLogged, 0), 0U) << log[0];
        EXPECT_EQ(Lines(log.begin() + 1, log.end()), test.keysLog);
        EXPECT_FALSE(recorderActive);
        EXPECT_EQ(game.Folder().recordings.size(), 1U);

        game.Folder().disk.room.reset();  // the player made room
        Tap(game, kF8);
        game.RunFrame();
        EXPECT_TRUE(recorderActive) << "the next press records again";
        EXPECT_EQ(WithoutResults(game.world.CallsOfFrame(frame + 2)),
                  Concat(CardCalls("recording"), frameWork));
        EXPECT_EQ(game.PluginLog().back(),
                  "recording the session into (simulated game "
                  "folder)/Brimmaloch-recordings/recording-2.bmrec");
    }
}

// A story load right after the recorder stopped itself, with [Record] Enabled on: the new start
// records into a new file, and the log names the stopped file before it.
TEST_F(PlayerControlsTest, AStoryLoadAfterTheRecordersOwnStopNamesTheStoppedFileFirst) {
    WriteSettings("[Record]\nEnabled = true\n");
    sim::SimulatorOptions options = WithSettings();
    options.recordingDisk.room = 20000;
    sim::Simulator game(options);
    game.world.recordCalls = false;
    for (int frame = 0; frame < 100000 && (frame == 0 || recorderActive); ++frame) {
        game.RunFrame();
    }
    ASSERT_FALSE(recorderActive);
    game.Folder().disk.room.reset();
    const size_t logBefore = game.PluginLog().size();
    game.Core().RestartScript();
    game.RunFrame();
    EXPECT_TRUE(recorderActive);
    Lines recordingLines;
    for (size_t index = logBefore; index < game.PluginLog().size(); ++index) {
        const std::string& line = game.PluginLog()[index];
        if (line.rfind("recording", 0) == 0) {
            recordingLines.push_back(line.substr(0, line.find("; it keeps")));
        }
    }
    EXPECT_EQ(recordingLines,
              (Lines{"recording failed: writing (simulated game "
                     "folder)/Brimmaloch-recordings/recording-1.bmrec failed (there is not "
                     "enough space on the disk)",
                     "recording the session into (simulated game "
                     "folder)/Brimmaloch-recordings/recording-2.bmrec"}));
}

// A frame of the simulated game set up to make Sadie speak one kind of line.
struct SpeakingFrame {
    const char* name;
    const char* settings;  // the switch off
    std::function<void(sim::WorldState&)> setUp;
};

void Stranger(sim::WorldState& state, int32_t handle) {
    state.peds[handle].handle = handle;
    state.nearby = {handle};
}

// The frame's log as calls and trace lines, in order.
Lines FrameLog(const sim::World& world, int frame) {
    Lines log;
    for (const sim::LogEntry& entry : world.Log()) {
        if (entry.frame == frame &&
            (entry.kind == sim::LogEntry::Kind::Call || entry.kind == sim::LogEntry::Kind::Trace)) {
            log.push_back((entry.kind == sim::LogEntry::Kind::Call ? "call " : "trace ") +
                          entry.text);
        }
    }
    return log;
}

// The log without each line's playback: from the player ped asked for the stop of the current
// speech to the speech request, both included.
Lines WithoutPlaybacks(const Lines& log, int& playbacks) {
    Lines kept;
    playbacks = 0;
    for (size_t index = 0; index < log.size(); ++index) {
        const bool opens = index + 1 < log.size() && log[index] == "call GetPlayerPed() -> 1" &&
                           log[index + 1] == "call StopScriptedSpeech(1, 0)";
        if (!opens) {
            kept.push_back(log[index]);
            continue;
        }
        while (index < log.size() && log[index].rfind("call PlayAmbientSpeech(", 0) != 0) {
            ++index;
        }
        ++playbacks;
    }
    return kept;
}

// With a kind switched off, the frame asks the game the same, decides the same and traces the
// same; only the playback of that kind is gone: no draw, no trace of it, no speech call. The
// frames after it go on as with the kind on.
TEST_F(PlayerControlsTest, ASwitchedOffKindIsNotPlayedAndEverythingElseRunsTheSame) {
    const std::vector<SpeakingFrame> frames = {
        {"riding", "[Voice]\nRiding = false\n",
         [](sim::WorldState& state) {
             state.playerOnMount = true;
             state.mount = 900;
             state.mountSpeed = 14.0F;
             state.controlsPressed.insert("INPUT_HORSE_SPRINT");
         }},
        {"greetings", "[Voice]\nGreetings = false\n",
         [](sim::WorldState& state) {
             Stranger(state, 300);
             state.hour = 8;  // a morning: the choice of greeting draws too
             state.events[300] = {PlayerGreetedPed};
         }},
        {"defusing", "[Voice]\nReactions = false\n",
         [](sim::WorldState& state) {
             Stranger(state, 301);
             state.events[301] = {DefusedByPlayer};
         }},
        {"insult", "[Voice]\nReactions = false\n",
         [](sim::WorldState& state) {
             Stranger(state, 302);
             state.peds[302].onMount = true;
             state.events[302] = {InsultedByPlayer};
         }},
        {"threaten", "[Voice]\nLockOnPrompts = false\n",
         [](sim::WorldState& state) {
             Stranger(state, 303);
             state.peds[303].testE33F98BD = 1;
             state.lockOn = sim::Target{303, true};
             state.controlsPressed.insert("INPUT_INTERACT_LOCKON_ROB");
         }},
        {"rob", "[Voice]\nLockOnPrompts = false\n",
         [](sim::WorldState& state) {
             Stranger(state, 304);
             state.freeAim = sim::Target{304, true};
             state.controlsPressed.insert("INPUT_INTERACT_LOCKON_ROB");
         }},
    };
    for (const SpeakingFrame& frame : frames) {
        SCOPED_TRACE(frame.name);
        std::vector<Lines> logs;
        std::vector<std::string> trace;
        for (const char* settings : {"", frame.settings}) {
            WriteSettings(settings);
            sim::Simulator game(WithSettings());
            game.RunFrame();
            frame.setUp(game.world.state);
            game.RunFrame();
            game.world.state = sim::WorldState{};
            game.RunFrames(3);
            for (int number = 2; number <= 5; ++number) {
                logs.push_back(FrameLog(game.world, number));
            }
        }
        int playbacksOn = 0;
        int playbacksOff = 0;
        EXPECT_EQ(WithoutPlaybacks(logs[0], playbacksOn), WithoutPlaybacks(logs[4], playbacksOff));
        EXPECT_EQ(playbacksOn, 1) << "the frame does not speak its kind";
        EXPECT_EQ(playbacksOff, 0);
        for (size_t after = 1; after < 4; ++after) {
            EXPECT_EQ(logs[after], logs[after + 4]) << "frame " << after + 2;
        }
    }
}

// QuietGameVoice = false: the game's own speech and voice are left to the game. The voice step
// asks only the combat test (which still ends the frame's work): no speech asked about, none
// stopped, no stop traced, no voice set, and switching Sadie off sets none either. Everything
// else is as under the default; the plugin's own lines still cut the player's speech short.
TEST_F(PlayerControlsTest, WithoutQuietGameVoiceTheGamesOwnSpeechIsLeftAlone) {
    const std::vector<SpeakingFrame> frames = {
        {"targeting", "",
         [](sim::WorldState& state) {
             Stranger(state, 305);
             state.lockOn = sim::Target{305, true};
             state.ambientSpeechPlaying = true;
         }},
        {"in combat", "",
         [](sim::WorldState& state) {
             state.playerInCombat = true;
             state.ambientSpeechPlaying = true;
             state.scriptedSpeechPlaying = true;
         }},
        {"after a positive prompt", "",
         [](sim::WorldState& state) {
             Stranger(state, 306);
             state.lockOn = sim::Target{306, true};
             state.peds[306].testE33F98BD = 1;
             state.ambientSpeechPlaying = true;
             state.controlsPressed.insert("INPUT_INTERACT_LOCKON_POS");
         }},
    };
    // What the voice step does for the game's speech, as against what a playback does.
    const auto quieting = [](const std::string& line) {
        for (const char* start :
             {"call SetAmbientVoiceName(", "call StopAmbientSpeech(", "call StopScriptedSpeech(",
              "call IsAmbientSpeechPlaying(", "call IsScriptedSpeechPlaying(", "trace stopped"}) {
            if (line.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    };
    for (const SpeakingFrame& frame : frames) {
        SCOPED_TRACE(frame.name);
        std::vector<Lines> logs;
        for (const char* quiet : {"true", "false"}) {
            WriteSettings(std::string("[General]\nToggleKey = F9\n[Voice]\nQuietGameVoice = ") +
                          quiet + "\n");
            sim::Simulator game(WithSettings());
            game.RunFrame();
            frame.setUp(game.world.state);
            game.RunFrame();
            // The next frame starts from the same game in both runs (the game's speech plays on
            // where it was not stopped), with no target, so that the speech is asked about once.
            sim::WorldState again;
            frame.setUp(again);
            game.world.state.ambientSpeechPlaying = again.ambientSpeechPlaying;
            game.world.state.scriptedSpeechPlaying = again.scriptedSpeechPlaying;
            game.world.state.lockOn = sim::Target{};
            game.RunFrame();
            Tap(game, kF9);
            game.RunFrame();
            Lines all;
            for (int number = 2; number <= 4; ++number) {
                const Lines log = FrameLog(game.world, number);
                all.insert(all.end(), log.begin(), log.end());
            }
            logs.push_back(all);
        }
        // Under the default, switching Sadie off ends the run with the player's voice handed back.
        const Lines handBack = {"call GetPlayerPed() -> 1",
                                "call SetAmbientVoiceName(1, \"arthur\")"};
        ASSERT_GT(logs[0].size(), handBack.size());
        EXPECT_EQ(Lines(logs[0].end() - 2, logs[0].end()), handBack);
        Lines expected;
        bool insidePlayback = false;
        for (const std::string& line : Lines(logs[0].begin(), logs[0].end() - 2)) {
            insidePlayback = insidePlayback || line == "call StopScriptedSpeech(1, 0)" &&
                                                   !expected.empty() &&
                                                   expected.back() == "call GetPlayerPed() -> 1";
            if (!quieting(line) || insidePlayback) {
                expected.push_back(line);
            }
            insidePlayback = insidePlayback && line.rfind("call PlayAmbientSpeech(", 0) != 0;
        }
        EXPECT_NE(std::find(logs[0].begin(), logs[0].end(), "trace stopped ambinet speech"),
                  logs[0].end())
            << "the frame does not quiet the game's speech";
        EXPECT_EQ(logs[1], expected);
    }
}

// A reload that switches QuietGameVoice off while Sadie is on hands the player's own voice back
// once, as switching her off would; from then on nothing sets it, switching her off included.
TEST_F(PlayerControlsTest, QuietGameVoiceSwitchedOffByAReloadHandsTheVoiceBackOnce) {
    WriteSettings("[General]\nToggleKey = F9\nReloadKey = F10\nOffVoice = john\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    WriteSettings(
        "[General]\nToggleKey = F9\nReloadKey = F10\nOffVoice = john\n[Voice]\n"
        "QuietGameVoice = false\n");
    Tap(game, kF10);
    game.RunFrame();
    Tap(game, kF9);
    game.RunFrame();
    Lines voices;
    for (const sim::LogEntry& entry : game.world.Log()) {
        if (entry.kind == sim::LogEntry::Kind::Call &&
            entry.text.rfind("SetAmbientVoiceName(", 0) == 0) {
            voices.push_back(std::to_string(entry.frame) + " " + entry.text);
        }
    }
    EXPECT_EQ(voices, (Lines{"1 SetAmbientVoiceName(1, \"sadie_adler\")",
                             "2 SetAmbientVoiceName(1, \"john\")"}));
    EXPECT_EQ(LogLinesStartingWith(game, "toggle key"), Lines{"toggle key: Sadie off"});
}

TEST_F(PlayerControlsTest, TheLogTellsTheVersionPathSettingsAndTheUnload) {
    sim::Simulator game;
    game.RunFrames(100);
    const Lines atStart = expected::DefaultLoadLog("(simulated game folder)/Brimmaloch.asi");
    EXPECT_EQ(game.PluginLog(), atStart) << "a frame wrote to the log";
    // A greeting answered: one line spoken.
    game.world.state.peds[300].handle = 300;
    game.world.state.nearby = {300};
    game.world.state.events[300] = {PlayerGreetedPed};
    game.RunFrame();
    game.Detach();
    EXPECT_EQ(game.PluginLog().back(), "unloaded after 101 frames run, 1 lines spoken");
    EXPECT_EQ(game.PluginLog().size(), atStart.size() + 1);
}

TEST_F(PlayerControlsTest, TraceCopiesEveryTraceLineAndFileFalseMakesNoLog) {
    WriteSettings("[Log]\nTrace = true\n");
    {
        sim::Simulator game(WithSettings());
        game.RunFrame();
        game.world.state.peds[300].handle = 300;
        game.world.state.nearby = {300};
        game.world.state.events[300] = {PlayerGreetedPed};
        game.RunFrame();
        Lines copied;
        for (const std::string& line : game.world.AllTrace()) {
            copied.push_back("trace: " + line);
        }
        ASSERT_FALSE(copied.empty());
        EXPECT_EQ(LogLinesStartingWith(game, "trace: "), copied);
    }
    // The attach's lines, the settings and the trace all wait for the settings, which say no.
    WriteSettings("[Log]\nFile = false\nTrace = true\n");
    sim::Simulator game(WithSettings());
    game.RunFrame();
    game.world.state.peds[300].handle = 300;
    game.world.state.nearby = {300};
    game.world.state.events[300] = {PlayerGreetedPed};
    game.RunFrame();
    ASSERT_FALSE(game.world.AllTrace().empty());
    game.Detach();
    EXPECT_FALSE(game.PluginLogMade());
    EXPECT_TRUE(game.PluginLog().empty());
}

// Where the log can or cannot go changes nothing the game sees: the plugin registers and runs as
// always. A log that cannot be made or written in the game's folder (a folder of that name in the
// way, a full disk), and a game folder that cannot be written at all, each leave the same log in
// the local app data folder, with a first line that says why it is there.
TEST_F(PlayerControlsTest, WhereTheLogCanOrCannotGoChangesNothingTheGameSees) {
    struct Case {
        const char* name;
        bool logUnopenable;
        bool logDiskFull;
        bool gameFolderReadOnly;
        std::string firstLine;
    };
    const std::vector<Case> cases = {
        {"a folder named Brimmaloch.log in the way", true, false, false,
         "Brimmaloch.log cannot be written in the game's folder (a folder named Brimmaloch.log is "
         "in the way, error 5): it is in (simulated local app data)/Brimmaloch"},
        {"a full disk under the game's folder", false, true, false,
         "Brimmaloch.log cannot be written in the game's folder (the disk is full, error 112): it "
         "is in (simulated local app data)/Brimmaloch"},
        {"a game folder that cannot be written", false, false, true,
         "the game's folder cannot be written: Brimmaloch.log and Brimmaloch-recordings are in "
         "(simulated local app data)/Brimmaloch"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        sim::SimulatorOptions options;
        options.logUnopenable = test.logUnopenable;
        options.logDiskFull = test.logDiskFull;
        options.gameFolderReadOnly = test.gameFolderReadOnly;
        sim::Simulator game(options);
        game.RunFrames(2);
        EXPECT_EQ(game.world.CallsOfFrame(1),
                  Concat(expected::StartupCalls(), expected::IdleFrameCalls()));
        EXPECT_EQ(game.world.CallsOfFrame(2), expected::IdleFrameCalls());
        game.Detach();
        EXPECT_EQ(game.PluginLog(),
                  Concat(Concat({test.firstLine},
                                expected::DefaultLoadLog("(simulated game folder)/Brimmaloch.asi")),
                         {"unloaded after 2 frames run, 0 lines spoken"}));
    }
}

// The card of a recording that cannot start sends the player to the log where it is, or says
// there is none.
TEST_F(PlayerControlsTest, TheRecordingFailedCardSaysWhereTheLogIs) {
    struct Case {
        const char* name;
        const char* logSettings;
        bool logDiskFull;
        bool gameFolderReadOnly;
        const char* card;
    };
    const Case cases[] = {
        {"beside the .asi", "", false, false, "recording failed, see Brimmaloch.log"},
        {"moved by a full disk", "", true, false,
         "recording failed, see Brimmaloch.log in %LOCALAPPDATA%\\Brimmaloch"},
        {"in a game folder that cannot be written", "", false, true,
         "recording failed, see Brimmaloch.log in %LOCALAPPDATA%\\Brimmaloch"},
        {"switched off", "[Log]\nFile = false\n", false, false,
         "recording failed, no log: [Log] File = false"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        sim::SimulatorOptions options;
        options.settingsText = std::string("[Record]\nEnabled = true\n") + test.logSettings;
        options.recordingDisk.refusesNewFiles = true;
        options.logDiskFull = test.logDiskFull;
        options.gameFolderReadOnly = test.gameFolderReadOnly;
        sim::Simulator game(options);
        game.RunFrames(1);
        ASSERT_EQ(game.world.Cards().size(), 2U);
        EXPECT_EQ(game.world.Cards()[1].text, test.card);
    }
}

// The host starts the script again from the top (a story load): the log goes on, and the settings
// are read again as the file stands: gone since, every setting has its default.
TEST_F(PlayerControlsTest, AScriptRestartKeepsTheLogAndReadsTheSettingsAgain) {
    WriteSettings("[General]\nToggleKey = F9\n[Voice]\nRiding = false\n");
    sim::Simulator game(WithSettings());
    game.RunFrames(2);
    EXPECT_FALSE(settingsInForce.voice[VoiceKind::Riding]);
    const size_t linesBefore = game.PluginLog().size();
    std::filesystem::remove(Path("Brimmaloch.ini"));

    game.Core().RestartScript();
    game.RunFrame();
    ASSERT_GT(game.PluginLog().size(), linesBefore);
    EXPECT_EQ(game.PluginLog()[linesBefore],
              "script started again (start 2): the game re-created its scripts");
    EXPECT_EQ(game.PluginLog()[0], "Brimmaloch " BRIMMALOCH_TEST_VERSION);
    EXPECT_TRUE(settingsInForce.voice[VoiceKind::Riding]);
    EXPECT_EQ(settingsInForce.toggleKey.key, 0U);
}

// A host without nativeCall (an outdated one, as Wine and Proton load it): nothing is registered,
// the game runs on without the plugin, and the unload withdraws nothing.
TEST_F(PlayerControlsTest, AHostLackingAFunctionGetsNoRegistrationAndNothingWithdrawn) {
    sim::SimulatorOptions options;
    options.missingHostFunctions = {"?nativeCall@@YAPEA_KXZ", "?scriptWait@@YAXK@Z"};
    sim::Simulator game(options);
    EXPECT_EQ(game.RegisteredScript(), nullptr);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), nullptr);
    game.RunFrames(3);
    game.Detach();
    Lines requests;
    for (const sim::LogEntry& entry : game.world.Log()) {
        if (entry.kind == sim::LogEntry::Kind::Host) {
            requests.push_back(entry.text);
        }
    }
    EXPECT_EQ(requests,
              (Lines{"DllMain(process attach)", "DllMain(process detach)", "FreeConsole"}));
    EXPECT_TRUE(game.world.Calls().empty());
    EXPECT_EQ(LogLinesStartingWith(game, "the script host"),
              Lines{"the script host ScriptHookRDR2.dll lacks ?nativeCall@@YAPEA_KXZ, "
                    "?scriptWait@@YAXK@Z: Brimmaloch registers nothing and stays inert; install "
                    "the host's latest version"});
}

}  // namespace

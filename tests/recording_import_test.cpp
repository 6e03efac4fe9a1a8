// A recording read back into a scenario as the plugin read the game's answers, and a scenario
// written out as a file that reads back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "behaviour/frame_state.h"
#include "behaviour/ped_info.h"
#include "behaviour/session_recording.h"
#include "game/native_list.h"
#include "game/record/recording_writer.h"
#include "game/social_events.h"
#include "plugin/load_state.h"
#include "sim/answers/scenario_answers.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_import.h"
#include "sim/run/scenario_run.h"
#include "sim/world/joaat.h"
#include "sim/world/slot_values.h"
#include "speech/listener.h"

namespace {

// Everything a scenario file can say that a recording brings: Brimmaloch.ini at the start and
// later, yes/no answers other than 0 and 1, NaN and infinite speeds, a clock past 23:59,
// extreme handles, targets that leave the slot alone, key presses by name and a restart.
constexpr const char* kEveryField = R"({
  "name": "every field", "description": "d", "seed": 7, "frameStep": 0.05,
  "nearbyLayout": "game64",
  "settings": "[General]\nToggleKey = F8\n",
  "objects": {"900": "the horse"},
  "peds": {"104": {"name": "Dutch", "model": "CS_dutch", "human": 2, "test57779B55": -1},
           "-2147483648": {}, "2147483647": {"fleeing": true}},
  "frames": [
    {"frame": 1, "time": 1000.5, "note": "n",
     "state": {"player": {"ped": 7, "id": -1}, "riding": 2, "mount": 900, "mountSpeed": "NaN",
               "inCombat": true, "ambientSpeech": 1, "scriptedSpeech": false,
               "clock": {"hours": 31, "minutes": -1}, "nearby": [104, 0, -2147483648],
               "lockOn": {"entity": 104, "writesSlot": false}, "freeAim": 2147483647,
               "held": ["INPUT_HORSE_STOP"]},
     "inputs": {"pressed": ["INPUT_HORSE_SPRINT"], "released": ["INPUT_INTERACT_LOCKON_POS"],
                "releasedAndHeld": ["INPUT_HORSE_STOP"],
                "playsOnAfterStop": {"ambientSpeech": "frame", "scriptedSpeech": "scenario"},
                "events": {"104": ["PlayerGreetedPed", "Bump"]},
                "keys": [{"key": 120, "alt": true, "wasDown": true, "up": true},
                         {"key": 17, "up": true, "lost": true}],
                "keyPresses": ["Ctrl+F8"], "draws": [{"bound": 4, "value": 3}]}},
    {"frame": 2, "restart": true,
     "state": {"settings": {"read": "tooLarge"}, "mountSpeed": "-Infinity", "clock": "07:05",
               "peds": {"Dutch": {"onMount": 3}}}},
    {"frame": 3, "state": {"mountSpeed": 3.4028234663852886e38, "settings": {"read": "missing"}}}
  ],
  "expect": [{"frame": 1, "trace": ["x"]}, {"frames": [2, 3], "spoken": ["LINE #2 VOICE to Dutch"]}],
  "lastFrame": 5
})";

TEST(ScenarioFileTest, WritesEveryFieldSoThatItReadsBackTheSame) {
    const sim::Scenario read = sim::ParseScenario(kEveryField, "every.json");
    const std::string written = sim::ScenarioJson(read);
    const sim::Scenario again = sim::ParseScenario(written, "written.json");
    EXPECT_EQ(sim::ScenarioJson(again), written);
    // What JSON has no plain number for came back as the game would answer it.
    ASSERT_EQ(again.frames.size(), 3U);
    const sim::ScenarioFrame& first = again.frames[0];
    EXPECT_TRUE(std::isnan(first.values.mountSpeed));
    EXPECT_EQ(again.frames[1].values.mountSpeed, -INFINITY);
    EXPECT_EQ(first.values.playerOnMount, 2);
    EXPECT_EQ(first.values.hour, 31);
    EXPECT_EQ(first.values.minute, -1);
    EXPECT_EQ(first.keyPresses, std::vector<std::string>{"Ctrl+F8"});
    EXPECT_EQ(first.releasedAndHeld, std::vector<std::string>{"INPUT_HORSE_STOP"});
    EXPECT_EQ(first.playsOnAfterStop, (std::map<std::string, sim::AfterStop>{
                                          {"ambientSpeech", sim::AfterStop::Frame},
                                          {"scriptedSpeech", sim::AfterStop::Scenario}}));
    ASSERT_EQ(first.keys.size(), 2U);
    EXPECT_TRUE(first.keys[1].lost);
    EXPECT_TRUE(again.frames[1].restart);
    EXPECT_EQ(again.frames[1].settings->read, SettingsFileRead::TooLarge);
    EXPECT_EQ(again.settings->text, "[General]\nToggleKey = F8\n");
    const auto dutch = std::find_if(again.peds.begin(), again.peds.end(),
                                    [](const sim::PedChange& ped) { return ped.handle == 104; });
    ASSERT_NE(dutch, again.peds.end());
    EXPECT_EQ(dutch->values.human, 2);
    EXPECT_EQ(again.lastFrame, 5);
    EXPECT_EQ(again.expectations.size(), 2U);
}

TEST(ScenarioFileTest, RefusesSpeedsClocksAndKeysItCannotPlay) {
    struct Case {
        const char* state;
        const char* message;
    };
    const Case cases[] = {
        {R"("state": {"mountSpeed": "fast"})",
         "frames[0].state.mountSpeed: a speed is a number, or \"NaN\", \"Infinity\" or "
         "\"-Infinity\""},
        {R"("state": {"mountSpeed": 1e39})",
         "frames[0].state.mountSpeed: a speed beyond the largest float"},
        {R"("state": {"clock": {"hours": 31}})",
         "frames[0].state.clock: the game's clock answers as an object need \"hours\" and "
         "\"minutes\""},
        {R"("state": {"settings": {"read": "gone"}})",
         "frames[0].state.settings.read: unknown read \"gone\""},
        {R"("inputs": {"keyPresses": ["Ctrl+"]})",
         "frames[0].inputs.keyPresses[0]: \"Ctrl+\" names no key"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"frames": [{"frame": 1, )") + c.state + "}]}";
        try {
            sim::ParseScenario(text, "bad.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A recording written as the plugin writes one, with each 32-bit result's high half as given.
class RecordingFixture {
public:
    explicit RecordingFixture(uint32_t highHalf, const recording::StartRecord& start = {})
        : highHalf_(highHalf) {
        EXPECT_TRUE(recording::StartRecording(writer_, start));
    }

    // A call with value arguments, answered `low` in the slot's low half.
    void Call(NativeId id, const std::vector<int32_t>& args, uint32_t low) {
        recording::BeginCall(writer_, NativeHash(id));
        for (const int32_t arg : args) {
            recording::AddValueArg(writer_, static_cast<uint32_t>(arg));
        }
        recording::EndCall(writer_, sim::WithStaleHighHalf(id, low, highHalf_));
    }

    // A target query: the report, and the slot the game wrote (or left alone).
    void Target(NativeId id, uint32_t report, bool writes, int64_t entity) {
        recording::BeginCall(writer_, NativeHash(id));
        recording::AddValueArg(writer_, 0);
        uint64_t slot = 0;
        recording::AddBlockArg(writer_, &slot, sizeof slot, true, 0);
        // The game's writes are read from the block when the call ends.
        if (writes) {
            std::memcpy(&slot, &entity, sizeof slot);
        }
        recording::EndCall(writer_, sim::WithStaleHighHalf(id, report, highHalf_));
    }

    recording::RecordingWriter& Writer() { return writer_; }

    sim::ImportedScenario Import() {
        recording::StopRecording(writer_, recording::EndReason::Unloaded);
        sim::RecordingReader reader(
            std::string(reinterpret_cast<const char*>(recording::PendingBytes(writer_)),
                        recording::PendingSize(writer_)),
            "fixture.bmrec");
        return sim::ImportRecording(reader);
    }

private:
    recording::RecordingWriter writer_;
    uint32_t highHalf_;
};

uint32_t FloatBits(float value) {
    return static_cast<uint32_t>(sim::FloatSlot(value));
}

// One frame of a game that answers what a scenario's game would not: a yes of 2, a NaN speed,
// a clock past midnight, a handle of -1, no target with junk in the slot's high half.
sim::ImportedScenario ImportOddFrame(uint32_t highHalf) {
    RecordingFixture recording(highHalf);
    recording.Call(NativeId::GetPlayerPed, {}, 7);
    recording.Call(NativeId::GetPlayerId, {}, static_cast<uint32_t>(-1));
    recording.Call(NativeId::IsPedOnMount, {7}, 2);
    recording.Call(NativeId::GetMountOf, {7}, 900);
    recording.Call(NativeId::GetEntitySpeed, {900}, FloatBits(NAN));
    recording.Call(NativeId::GetClockHours, {}, 31);
    recording.Call(NativeId::GetClockMinutes, {}, static_cast<uint32_t>(-1));
    recording.Target(NativeId::GetLockOnEntity, 0, false, 0);
    recording.Target(NativeId::GetFreeAimEntity, 1, true, (int64_t{0x55} << 32) | 104);
    recording.Call(NativeId::IsEntityPed, {104}, 1);
    recording.Call(NativeId::IsPedHuman, {104}, 2);
    recording.Call(NativeId::PedTest57779B55, {104}, static_cast<uint32_t>(-7));
    recording.Call(NativeId::IsAmbientSpeechPlaying, {7}, 0);
    recording::EndFrame(recording.Writer());
    return recording.Import();
}

// A recording begun at the script's first start imports with no startState, whatever this
// process's plugin holds from what ran before; one begun with a target and a record keeps them.
TEST(RecordingImportTest, AFirstStartImportsAsOneWhateverRanBefore) {
    ResetLoadState();
    const recording::StartRecord firstStart = TakeSessionSnapshot(FrameState{});
    targetPed = 101;
    pedInfos.push_back(PedInfo{101, true, 2, 1});
    const recording::StartRecord midGame = TakeSessionSnapshot(FrameState{});
    struct Case {
        const char* what;
        const recording::StartRecord& start;
        bool startState;
    };
    for (const Case& c :
         {Case{"first start", firstStart, false}, Case{"mid-game", midGame, true}}) {
        SCOPED_TRACE(c.what);
        // The plugin holds the mid-game state while the import runs.
        RecordingFixture recording(0, c.start);
        recording.Call(NativeId::GetPlayerPed, {}, 7);
        recording::EndFrame(recording.Writer());
        const sim::ImportedScenario imported = recording.Import();
        EXPECT_EQ(imported.scenario.startState.has_value(), c.startState);
    }
    ResetLoadState();
}

TEST(RecordingImportTest, ReadsEachAnswerAsThePluginDoesWhateverTheHighHalfHolds) {
    const sim::ImportedScenario clean = ImportOddFrame(0);
    EXPECT_EQ(clean.notes, std::vector<std::string>{});
    for (const uint32_t highHalf : {0xFFFFFFFFU, 0xDEADBEEFU, 1U}) {
        SCOPED_TRACE(highHalf);
        const sim::ImportedScenario dirty = ImportOddFrame(highHalf);
        EXPECT_EQ(dirty.notes, std::vector<std::string>{});
        EXPECT_EQ(sim::ScenarioJson(dirty.scenario), sim::ScenarioJson(clean.scenario));
    }
    ASSERT_EQ(clean.scenario.frames.size(), 1U);
    const sim::ScenarioFrame& frame = clean.scenario.frames[0];
    EXPECT_EQ(frame.values.playerPed, 7);
    EXPECT_EQ(frame.values.playerId, -1);
    EXPECT_EQ(frame.values.playerOnMount, 2);
    EXPECT_FALSE(frame.Gives(&sim::WorldFields::mount));  // the world's own horse, 900
    EXPECT_TRUE(std::isnan(frame.values.mountSpeed));
    EXPECT_EQ(frame.values.hour, 31);
    EXPECT_EQ(frame.values.minute, -1);
    // no target: as the scenario's world starts
    EXPECT_FALSE(frame.Gives(&sim::WorldFields::lockOn));
    ASSERT_TRUE(frame.Gives(&sim::WorldFields::freeAim));
    EXPECT_EQ(frame.values.freeAim.entity, 104);  // the slot's low half
    ASSERT_EQ(frame.peds.size(), 1U);
    EXPECT_EQ(frame.peds[0].handle, 104);
    EXPECT_EQ(frame.peds[0].values.human, 2);
    EXPECT_EQ(frame.peds[0].values.test57779B55, -7);
}

// The game may say the player rides and give the mount as handle 0: the scenario's mount is 0
// there, and the speed it answers is asked of 0, as the game's was.
TEST(RecordingImportTest, AMountOfHandle0WhileRidingIsKept) {
    RecordingFixture recording(0xFFFF0000U);
    for (const uint32_t mount : {900U, 0U, 900U}) {
        recording.Call(NativeId::GetPlayerPed, {}, 7);
        recording.Call(NativeId::IsPedOnMount, {7}, 1);
        recording.Call(NativeId::GetMountOf, {7}, mount);
        recording.Call(NativeId::GetEntitySpeed, {static_cast<int32_t>(mount)}, FloatBits(10.5F));
        recording::EndFrame(recording.Writer());
    }
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes, std::vector<std::string>{});
    ASSERT_EQ(imported.scenario.frames.size(), 3U);
    const sim::ScenarioFrame& riding = imported.scenario.frames[0];
    EXPECT_EQ(riding.values.mountSpeed, 10.5F);
    const sim::ScenarioFrame& noMount = imported.scenario.frames[1];
    ASSERT_TRUE(noMount.Gives(&sim::WorldFields::mount));
    EXPECT_EQ(noMount.values.mount, 0);
    const sim::ScenarioFrame& back = imported.scenario.frames[2];
    ASSERT_TRUE(back.Gives(&sim::WorldFields::mount));
    EXPECT_EQ(back.values.mount, 900);

    // The imported scenario, run: the plugin asks the speed of the mount the game gave, and it is
    // fast enough for the stop line in each frame.
    sim::ScenarioRun run = sim::StartRun(imported.scenario, std::nullopt);
    sim::Simulator game;
    std::vector<std::string> speeds;
    sim::PlayRun(run, game.Core(), {[&speeds](const sim::PlayedFrame& frame) {
                     for (const std::string& call : frame.world.CallsOfFrame(frame.number)) {
                         if (call.rfind("GetEntitySpeed(", 0) == 0) {
                             speeds.push_back(call);
                         }
                     }
                 }});
    EXPECT_EQ(speeds,
              (std::vector<std::string>{"GetEntitySpeed(900) -> 10.5", "GetEntitySpeed(0) -> 10.5",
                                        "GetEntitySpeed(900) -> 10.5"}));
}

TEST(RecordingImportTest, KeepsWhatEachSettingsReadFoundTheKeysByNameAndTheRestarts) {
    recording::StartRecord start;
    start.settings = {{"General", "ToggleKey", "Ctrl+F7"},
                      {"General", "ReloadKey", "F6"},
                      {"Voice", "Riding", "false"}};
    RecordingFixture recording(0, start);
    recording::RecordingWriter& writer = recording.Writer();
    recording::EndFrame(writer);  // 1
    recording::AddKeys(writer, 1);
    recording::EndFrame(writer);  // 2: the toggle key
    recording::AddKeys(writer, 2);
    recording::AddSettingsFile(writer, 1, "", 0);
    recording::EndFrame(writer);  // 3: the reload key, and the file is gone
    const std::string text = "[General]\nToggleKey = Shift+F5\nReloadKey = F6\n";
    recording::AddScriptStart(writer);
    recording::AddSettingsFile(writer, 0, text.data(), text.size());
    recording::EndFrame(writer);  // 4: the script starts again and reads a new file
    recording::AddKeys(writer, 1);
    recording::EndFrame(writer);  // 5: the new toggle key
    recording::AddKeys(writer, 2);
    recording::AddSettingsFile(writer, 2, "", 0);
    recording::EndFrame(writer);  // 6: a reload finds a file too large to read
    recording::AddKeys(writer, 1);
    recording::EndFrame(writer);  // 7: which left the keys as they were
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes, std::vector<std::string>{});

    const sim::Scenario& scenario = imported.scenario;
    // The settings in force at the start, as a file that gives them.
    ASSERT_TRUE(scenario.settings.has_value());
    EXPECT_EQ(scenario.settings->text,
              "[General]\nToggleKey = Ctrl+F7\nReloadKey = F6\n\n[Voice]\n"
              "Riding = false\n");
    struct Expected {
        std::vector<std::string> keyPresses;
        std::optional<sim::SettingsFile> settings;
        int frame;
        bool restart;
    };
    const Expected expected[] = {
        {{"Ctrl+F7"}, std::nullopt, 2, false},
        {{"F6"}, sim::SettingsFile{SettingsFileRead::Missing, ""}, 3, false},
        {{}, sim::SettingsFile{SettingsFileRead::Read, text}, 4, true},
        {{"Shift+F5"}, std::nullopt, 5, false},
        {{"F6"}, sim::SettingsFile{SettingsFileRead::TooLarge, ""}, 6, false},
        {{"Shift+F5"}, std::nullopt, 7, false},
    };
    ASSERT_EQ(scenario.frames.size(), std::size(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const sim::ScenarioFrame& frame = scenario.frames[index];
        SCOPED_TRACE(frame.number);
        EXPECT_EQ(frame.number, expected[index].frame);
        EXPECT_EQ(frame.keyPresses, expected[index].keyPresses);
        EXPECT_EQ(frame.restart, expected[index].restart);
        EXPECT_EQ(frame.settings, expected[index].settings);
    }
}

TEST(RecordingImportTest, NamesWhatAScenarioCannotHoldOncePerKind) {
    RecordingFixture recording(0xABCD0000U);
    for (int frame = 0; frame < 2; ++frame) {
        recording.Call(NativeId::GetPlayerPed, {}, 7);
        recording::BeginCall(recording.Writer(), NativeHash(NativeId::HashOfName));
        recording::AddTextArg(recording.Writer(), frame == 0 ? "CS_dutch" : "CS_sean");
        recording::EndCall(recording.Writer(), 0x1234U + static_cast<uint32_t>(frame));
        // Asked twice of one ped in one frame, answered yes, then no.
        recording.Call(NativeId::HasSocialEvent, {104, 0, PlayerGreetedPed, 1}, 1);
        recording.Call(NativeId::HasSocialEvent, {104, 0, PlayerGreetedPed, 1}, 0);
        recording.Target(NativeId::GetLockOnEntity, 0, true, 104);
        recording.Call(NativeId::IsAmbientSpeechPlaying, {7}, 0);
        recording.Call(NativeId::IsAmbientSpeechPlaying, {7}, 1);
        // Playing after the plugin's stop, then not, in one frame.
        recording.Call(NativeId::StopScriptedSpeech, {7}, 0);
        recording.Call(NativeId::IsScriptedSpeechPlaying, {7}, 1);
        recording.Call(NativeId::IsScriptedSpeechPlaying, {7}, 0);
        // A nearby ped that the game says is no ped.
        int32_t block[32] = {31};
        recording::BeginCall(recording.Writer(), NativeHash(NativeId::GetNearbyPeds));
        recording::AddValueArg(recording.Writer(), 7);
        recording::AddBlockArg(recording.Writer(), block, sizeof block, true, 0);
        recording::AddValueArg(recording.Writer(), static_cast<uint32_t>(-1));
        recording::AddValueArg(recording.Writer(), static_cast<uint32_t>(-1));
        block[1] = 104;
        recording::EndCall(recording.Writer(), 0);
        recording.Call(NativeId::IsEntityPed, {104}, 2);
        // Questions of an empty slot's handle 0 answered yes: a scenario has no ped 0.
        recording.Call(NativeId::IsPedOnMount, {0}, 1);
        recording.Call(NativeId::IsEntityPed, {0}, 1);
        // The player's own ped mounted and off, and the clock's minute, changed in one frame:
        // noted by the scenario's fields, "riding" and "clock".
        recording.Call(NativeId::IsPedOnMount, {7}, 1);
        recording.Call(NativeId::IsPedOnMount, {7}, 0);
        recording.Call(NativeId::GetClockHours, {}, 10);
        recording.Call(NativeId::GetClockMinutes, {}, 5);
        recording.Call(NativeId::GetClockMinutes, {}, 6);
        recording::EndFrame(recording.Writer());
    }
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes,
              (std::vector<std::string>{
                  "the game's hash of \"CS_dutch\" is 0x1234, a scenario's game's 0x73E82274 (and "
                  "maybe other names'); the scenario's game answers by its own",
                  "the game answered both yes and no whether ped 104 reported PlayerGreetedPed "
                  "in one frame (and maybe others); a scenario's events are per ped and frame, "
                  "and the import keeps the yes",
                  "GetLockOnEntity wrote a target but reported none; a scenario's game writes only "
                  "a target it reports",
                  "the game's ambientSpeech changed in the middle of a frame; a scenario's changes "
                  "at the frame's start, and the import keeps the first answer",
                  "the game's scriptedSpeech answered both yes and no after the plugin's stop in "
                  "one frame; a scenario's answers the same after the stop all through the frame, "
                  "and the import keeps the yes",
                  "the game said entity 104 is no ped (2) while it is among the nearby peds (and "
                  "maybe others); in a scenario it is a ped",
                  "the game answered IsPedOnMount yes of handle 0 (an empty nearby slot's; and "
                  "maybe other questions of it); a scenario's handle 0 is no ped, of which every "
                  "answer is no",
                  "the game's riding changed in the middle of a frame; a scenario's changes at "
                  "the frame's start, and the import keeps the first answer",
                  "the game's clock changed in the middle of a frame; a scenario's changes at "
                  "the frame's start, and the import keeps the first answer",
              }));
    // What it could hold, it kept: the greeting, once a frame; the first riding and minute.
    ASSERT_EQ(imported.scenario.frames.size(), 2U);
    EXPECT_EQ(imported.scenario.frames[1].events.at(104), std::vector<int32_t>{PlayerGreetedPed});
    EXPECT_EQ(imported.scenario.frames[0].values.playerOnMount, 1);
    EXPECT_EQ(imported.scenario.frames[0].values.hour, 10);
    EXPECT_EQ(imported.scenario.frames[0].values.minute, 5);
}

// The plugin asks whether a control was pressed or released more than once in a frame: each is
// one press, one release.
TEST(RecordingImportTest, AControlAskedTwiceInAFrameIsPressedOnce) {
    RecordingFixture recording(0);
    const char* const rob = "INPUT_INTERACT_LOCKON_ROB";
    const char* const stop = "INPUT_HORSE_STOP";
    for (const char* name : {rob, stop}) {
        recording::BeginCall(recording.Writer(), NativeHash(NativeId::HashOfName));
        recording::AddTextArg(recording.Writer(), name);
        recording::EndCall(recording.Writer(), JoaatHash(name));
    }
    for (int ask = 0; ask < 2; ++ask) {
        recording.Call(NativeId::ControlPressedThisFrame, {0, static_cast<int32_t>(JoaatHash(rob))},
                       1);
        recording.Call(NativeId::ControlReleasedThisFrame,
                       {0, static_cast<int32_t>(JoaatHash(stop))}, 1);
    }
    recording::EndFrame(recording.Writer());
    const sim::ImportedScenario imported = recording.Import();
    ASSERT_EQ(imported.scenario.frames.size(), 1U);
    EXPECT_EQ(imported.scenario.frames[0].pressed, std::vector<std::string>{rob});
    EXPECT_EQ(imported.scenario.frames[0].released, std::vector<std::string>{stop});
}

// A control the game reports released and held in one frame was let go and taken again: the
// scenario says so, and the control stays held after it. Held without a release, or released
// while the game says not held, is as before; a held answer of a frame before does not count.
TEST(RecordingImportTest, AReleaseAndANewHoldInOneFrameStaysHeld) {
    RecordingFixture recording(0);
    const char* const stop = "INPUT_HORSE_STOP";
    const auto hash = static_cast<int32_t>(JoaatHash(stop));
    recording::BeginCall(recording.Writer(), NativeHash(NativeId::HashOfName));
    recording::AddTextArg(recording.Writer(), stop);
    recording::EndCall(recording.Writer(), JoaatHash(stop));
    struct Frame {
        int held;  // the held answer: -1 not asked
        uint32_t released;
        std::vector<std::string> expectReleased;
        std::vector<std::string> expectAgain;
        bool expectHeld;  // held in the scenario's world through the frame
    };
    const Frame frames[] = {
        {1, 0, {}, {}, true},        // 1: held
        {1, 1, {}, {stop}, true},    // 2: released and held again
        {1, 0, {}, {}, true},        // 3: held on, nothing new to say
        {0, 1, {stop}, {}, false},   // 4: released
        {1, 0, {}, {}, true},        // 5: held
        {-1, 1, {stop}, {}, false},  // 6: released, held not asked
    };
    for (const Frame& frame : frames) {
        if (frame.held >= 0) {
            recording.Call(NativeId::ControlHeld, {0, hash}, static_cast<uint32_t>(frame.held));
        }
        recording.Call(NativeId::ControlReleasedThisFrame, {0, hash}, frame.released);
        recording::EndFrame(recording.Writer());
    }
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes, std::vector<std::string>{});
    sim::World world;
    sim::ApplyScenarioStart(imported.scenario, world);
    for (std::size_t at = 0; at < std::size(frames); ++at) {
        const int number = static_cast<int>(at) + 1;
        SCOPED_TRACE(number);
        const sim::ScenarioFrame none;
        const sim::ScenarioFrame* given = imported.scenario.FrameEntry(number);
        const sim::ScenarioFrame& frame = given == nullptr ? none : *given;
        EXPECT_EQ(frame.released, frames[at].expectReleased);
        EXPECT_EQ(frame.releasedAndHeld, frames[at].expectAgain);
        // The scenario's world answers as the game did.
        sim::ApplyScenarioFrame(imported.scenario, world);
        world.BeginFrame();
        EXPECT_EQ(world.state.controlsHeld.count(stop), frames[at].expectHeld ? 1U : 0U);
        EXPECT_EQ(world.state.controlsReleased.count(stop), frames[at].released);
        world.EndFrame();
    }
}

// The game's stop of the player's speech may take effect later: a speech still playing after the
// plugin's stop imports as playing on, and the scenario's world then answers each call as the
// game did. A stop that ends it at once imports as before.
TEST(RecordingImportTest, ASpeechThatPlaysOnAfterTheStopAnswersAsTheGameDid) {
    struct Asked {
        NativeId id;
        uint32_t answer;
    };
    const NativeId ambient = NativeId::IsAmbientSpeechPlaying;
    const NativeId scripted = NativeId::IsScriptedSpeechPlaying;
    const NativeId stopAmbient = NativeId::StopAmbientSpeech;
    const NativeId stopScripted = NativeId::StopScriptedSpeech;
    const std::vector<std::vector<Asked>> frames = {
        // 1: both play; the ambient goes on after its stop, the scripted ends at once
        {{ambient, 1},
         {scripted, 1},
         {stopAmbient, 0},
         {stopScripted, 0},
         {ambient, 1},
         {scripted, 0}},
        // 2: the ambient has ended since; the scripted plays again and goes on after its stop
        {{ambient, 0}, {scripted, 1}, {stopScripted, 0}, {scripted, 1}},
        // 3: and on into the next frame, then stopped for good
        {{scripted, 1}, {stopScripted, 0}, {scripted, 0}},
        // 4: stopped
        {{ambient, 0}, {scripted, 0}},
    };
    RecordingFixture recording(0);
    for (const std::vector<Asked>& frame : frames) {
        for (const Asked& asked : frame) {
            recording.Call(asked.id, {1}, asked.answer);
        }
        recording::EndFrame(recording.Writer());
    }
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes, std::vector<std::string>{});
    const sim::ScenarioFrame* first = imported.scenario.FrameEntry(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->playsOnAfterStop,
              (std::map<std::string, sim::AfterStop>{{"ambientSpeech", sim::AfterStop::Scenario}}));

    sim::World world;
    sim::ApplyScenarioStart(imported.scenario, world);
    for (const std::vector<Asked>& frame : frames) {
        sim::ApplyScenarioFrame(imported.scenario, world);
        world.BeginFrame();
        for (std::size_t at = 0; at < frame.size(); ++at) {
            SCOPED_TRACE("frame " + std::to_string(world.frame) + ", call " + std::to_string(at));
            sim::NativeCall call;
            call.hash = NativeHash(frame[at].id);
            call.argCount = 1;
            call.args[0] = 1;
            EXPECT_EQ(sim::AnswerFromWorld(world, call), frame[at].answer);
        }
        world.EndFrame();
    }
}

// A game's clock that goes back or stands still: the scenario's time still rises from frame to
// frame, so that the file reads back; the times after it that rise are kept.
TEST(RecordingImportTest, TheTimeWrittenNeverFalls) {
    constexpr int64_t kSecond = 1000000000;
    constexpr int64_t kStep = 20000000;  // 50 frames a second
    struct Frame {
        int64_t clock;
        std::optional<int64_t> written;
    };
    const Frame frames[] = {
        {2000 * kSecond, 2000 * kSecond},
        {2000 * kSecond + kStep, std::nullopt},  // by the step
        {1999 * kSecond, std::nullopt},          // back
        {2001 * kSecond, 2001 * kSecond},
        {2001 * kSecond, std::nullopt},  // stands still
        {2001 * kSecond + kStep, std::nullopt},
        {2003 * kSecond, 2003 * kSecond},
    };
    RecordingFixture recording(0);
    for (const Frame& frame : frames) {
        recording::AddClock(recording.Writer(), frame.clock);
        recording::EndFrame(recording.Writer());
    }
    const sim::ImportedScenario imported = recording.Import();
    EXPECT_EQ(imported.notes,
              std::vector<std::string>{
                  "the game's clock went back or stood still in frame 3 (and maybe later); a "
                  "scenario's time rises from frame to frame, and the import lets its clock go on "
                  "by the frame step there"});
    EXPECT_EQ(imported.scenario.stepNanos, kStep);
    for (std::size_t at = 0; at < std::size(frames); ++at) {
        const int number = static_cast<int>(at) + 1;
        SCOPED_TRACE(number);
        const sim::ScenarioFrame* frame = imported.scenario.FrameEntry(number);
        EXPECT_EQ(frame != nullptr ? frame->clockNanos : std::nullopt, frames[at].written);
    }
    // The file reads back: its times rise.
    const std::string written = sim::ScenarioJson(imported.scenario);
    EXPECT_EQ(sim::ScenarioJson(sim::ParseScenario(written, "imported.json")), written);
}

}  // namespace

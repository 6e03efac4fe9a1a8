// The plugin's life in the game's process, while the game answers anything at all: it runs only
// while its script is registered with the host, stops for good when the library is
// unloaded in the middle of a run, and keeps one catalogue however often its script is started.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "behaviour/ped_info.h"
#include "catalogue/catalogue.h"
#include "plugin/entry.h"
#include "sim/answers/hostile_world.h"
#include "sim/host/script_fiber.h"
#include "sim/host/simulator.h"
#include "tests/expected_calls.h"

namespace {

// Every list's entries, in order, as one text per entry.
std::vector<std::string> CatalogueContents() {
    std::vector<std::string> entries;
    for (const NamedCategoryList& list : categoryLists) {
        for (const VoiceLineEntry& entry : *list.lines) {
            std::string text =
                std::string(list.name) + " " + entry.VoiceLine + " " + entry.VoiceName;
            for (int32_t variation : entry.Variations) {
                text += " " + std::to_string(variation);
            }
            entries.push_back(text);
        }
    }
    return entries;
}

struct LifecycleCase {
    const char* name;
    bool attach;
    bool scriptRuns;
};

// The library is unloaded in the middle of a hostile run: the script is left where it waits, and
// the game hears from the plugin no more.
TEST(LifecycleTest, RunsOnlyWhileRegisteredAndStopsAtTheUnload) {
    const std::vector<LifecycleCase> cases = {
        {"attached", true, true},
        {"never attached", false, false},
    };
    for (const LifecycleCase& test : cases) {
        SCOPED_TRACE(test.name);
        sim::SimulatorOptions options;
        options.attach = test.attach;
        sim::Simulator game(options);
        sim::HostileChoices choices(7);
        sim::HostileWorld hostile(choices);
        const sim::AnswersInPlace hostileGame(game.Core(), hostile);

        game.RunFrames(300);
        const int64_t callsBeforeUnload = hostile.Stats().calls;
        EXPECT_EQ(callsBeforeUnload > 0, test.scriptRuns);
        EXPECT_EQ(hostile.Stats().frames, test.scriptRuns ? 300 : 0);

        game.Detach();
        game.RunFrames(50);
        game.SendKeyMessage(65, 1, 0, 0);
        EXPECT_EQ(hostile.Stats().calls, callsBeforeUnload);
        EXPECT_EQ(keySlots[65].time, 0U);
        EXPECT_EQ(game.RegisteredScript(), nullptr);
        EXPECT_EQ(game.RegisteredKeyboardHandler(), nullptr);
        // The loader's detach always lets go of the console, then withdraws what its attach
        // registered, whether or not the host ever ran the script: nothing without an attach.
        std::vector<std::string> afterUnload;
        bool unloading = false;
        for (const sim::LogEntry& entry : game.world.Log()) {
            unloading = unloading || entry.text == "DllMain(process detach)";
            if (unloading && entry.kind == sim::LogEntry::Kind::Host) {
                afterUnload.push_back(entry.text);
            }
        }
        std::vector<std::string> expected = {"DllMain(process detach)", "FreeConsole"};
        if (test.attach) {
            expected.insert(expected.end(), {"scriptUnregister", "keyboardHandlerUnregister"});
        }
        EXPECT_EQ(afterUnload, expected);
    }
}

// Two starts of the script in one load, both running frames against a hostile game, and then a
// third after the host took the script back and was given it again: each start shows the title
// card, and the catalogue stays what the first start built.
TEST(LifecycleTest, EveryStartOfTheScriptFindsTheSameCatalogue) {
    sim::Simulator game;
    game.RunFrame();
    const std::vector<std::string> built = CatalogueContents();
    ASSERT_EQ(built.size(), 209U);

    sim::HostileChoices choices(11);
    sim::HostileWorld hostile(choices);
    sim::ScriptFiber secondStart(game.RegisteredScript());
    {
        const sim::AnswersInPlace hostileGame(game.Core(), hostile);
        for (int frame = 0; frame < 500; ++frame) {
            game.RunFrame();
            // The second script runs its pass after the first, in the same game frame.
            secondStart.Resume();
        }
    }
    EXPECT_EQ(CatalogueContents(), built);
    const std::size_t recordsBeforeRestart = pedInfos.size();
    EXPECT_GT(recordsBeforeRestart, 0U);

    // The host withdraws the script and is given it again, in the same load, the scenario's
    // world answering again and its log kept again.
    game.Detach();
    game.world.ClearLog();
    game.Attach();
    game.RunFrame();
    const std::vector<std::string> calls = game.world.CallsOfFrame(game.world.frame);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind(expected::StartupOpening(), 0), 0U) << calls.front();
    EXPECT_EQ(CatalogueContents(), built);
    // The records live as long as the library, not as the script.
    EXPECT_EQ(pedInfos.size(), recordsBeforeRestart);
}

}  // namespace

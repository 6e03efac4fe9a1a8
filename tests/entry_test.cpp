// The library's entry as the loader and the host see it: what each loader call registers or
// withdraws, the keyboard handler's key table, and a script that the host starts twice.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "plugin/entry.h"
#include "sim/host/simulator.h"
#include "tests/expected_calls.h"

namespace {

sim::SimulatorOptions Unattached() {
    sim::SimulatorOptions options;
    options.attach = false;
    return options;
}

// What the host was asked, in order ("DllMain(...)" marks the loader's calls).
std::vector<std::string> HostRequests(const sim::World& world) {
    std::vector<std::string> requests;
    for (const sim::LogEntry& entry : world.Log()) {
        if (entry.kind == sim::LogEntry::Kind::Host) {
            requests.push_back(entry.text);
        }
    }
    return requests;
}

std::string Show(const KeySlot& slot) {
    return std::to_string(slot.time) + " " + std::to_string(slot.withAlt) + " " +
           std::to_string(slot.wasDownBefore) + " " + std::to_string(slot.isUpNow);
}

size_t CatalogueEntries() {
    size_t total = 0;
    for (const NamedCategoryList& list : categoryLists) {
        total += list.lines->size();
    }
    return total;
}

TEST(EntryTest, AttachRegistersTheScriptThenTheKeyboardHandler) {
    sim::Simulator game;
    const std::vector<std::string> expected = {"DllMain(process attach)", "scriptRegister",
                                               "keyboardHandlerRegister"};
    EXPECT_EQ(HostRequests(game.world), expected);
    EXPECT_EQ(game.RegisteredScript(), &ScriptEntry);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), &RecordKeyMessage);
    // The host runs the registered script: the first frame is the start-up.
    game.RunFrame();
    EXPECT_FALSE(game.world.CallsOfFrame(1).empty());
}

TEST(EntryTest, DetachReleasesTheConsoleThenWithdrawsBothRegistrations) {
    sim::Simulator game;
    game.RunFrame();
    game.world.ClearLog();
    game.Detach();
    const std::vector<std::string> expected = {"DllMain(process detach)", "FreeConsole",
                                               "scriptUnregister", "keyboardHandlerUnregister"};
    EXPECT_EQ(HostRequests(game.world), expected);
    // Withdrawn under the module it was registered for: the host no longer runs the script.
    EXPECT_EQ(game.RegisteredScript(), nullptr);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), nullptr);
    game.RunFrames(2);
    EXPECT_TRUE(game.world.Calls().empty());
    EXPECT_TRUE(game.world.AllTrace().empty());
}

TEST(EntryTest, EveryLoaderCallReturnsTrue) {
    sim::Simulator game(Unattached());
    struct Case {
        uint32_t reason;
        std::vector<std::string> hostRequests;
    };
    const std::vector<Case> cases = {
        {kThreadAttach, {}},
        {kThreadDetach, {}},
        {kProcessAttach, {"scriptRegister", "keyboardHandlerRegister"}},
        {kThreadAttach, {}},
        {kThreadDetach, {}},
        {4, {}},
        {0xFFFFFFFFU, {}},
        {kProcessDetach, {"FreeConsole", "scriptUnregister", "keyboardHandlerUnregister"}},
        // The host ends the game when asked to withdraw what it does not hold: a second unload
        // withdraws nothing.
        {kProcessDetach, {"FreeConsole"}},
    };
    for (const Case& loaderCall : cases) {
        SCOPED_TRACE("reason " + std::to_string(loaderCall.reason));
        game.world.ClearLog();
        EXPECT_EQ(HandleLoaderCall(game.Module(), loaderCall.reason), 1);
        EXPECT_EQ(HostRequests(game.world), loaderCall.hostRequests);
    }
}

TEST(EntryTest, ThreadCallsLeaveTheRegistrationsAlone) {
    sim::Simulator game;
    game.world.ClearLog();
    EXPECT_EQ(HandleLoaderCall(game.Module(), kThreadAttach), 1);
    EXPECT_EQ(HandleLoaderCall(game.Module(), kThreadDetach), 1);
    EXPECT_TRUE(HostRequests(game.world).empty());
    EXPECT_EQ(game.RegisteredScript(), &ScriptEntry);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), &RecordKeyMessage);
}

// A library unloaded before the host ran a single frame of its script, and one loaded again in
// the same process: each load registers, each unload releases the console and withdraws both.
TEST(EntryTest, UnloadBeforeTheFirstFrameWithdrawsBothAndAReloadRegistersAgain) {
    sim::Simulator game;
    game.world.ClearLog();
    game.Detach();
    const std::vector<std::string> unload = {"DllMain(process detach)", "FreeConsole",
                                             "scriptUnregister", "keyboardHandlerUnregister"};
    EXPECT_EQ(HostRequests(game.world), unload);
    EXPECT_EQ(game.RegisteredScript(), nullptr);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), nullptr);
    game.RunFrames(3);
    EXPECT_TRUE(game.world.Calls().empty());
    EXPECT_TRUE(game.world.AllTrace().empty());

    game.world.ClearLog();
    game.Attach();
    const std::vector<std::string> load = {"DllMain(process attach)", "scriptRegister",
                                           "keyboardHandlerRegister"};
    EXPECT_EQ(HostRequests(game.world), load);
    EXPECT_EQ(game.RegisteredScript(), &ScriptEntry);
    EXPECT_EQ(game.RegisteredKeyboardHandler(), &RecordKeyMessage);
    game.RunFrame();
    EXPECT_FALSE(game.world.CallsOfFrame(game.world.frame).empty());
}

TEST(EntryTest, KeyMessagesFillTheSlotOfTheirKeyCode) {
    sim::Simulator game;
    std::array<KeySlot, 255> expected{};
    ASSERT_EQ(keySlots.size(), 255U);

    // Each message overwrites all four fields of the last slot; the flags are set one at a time
    // so that a swapped field shows.
    struct Message {
        int32_t withAlt;
        int32_t wasDownBefore;
        int32_t isUpNow;
    };
    const std::vector<Message> messages = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const Message& message : messages) {
        game.RunFrame();  // the tick count moves with the game's frames
        const uint32_t tick = game.world.ReadTickCount();
        game.SendKeyMessage(254, message.withAlt, message.wasDownBefore, message.isUpNow);
        expected[254] = KeySlot{tick, message.withAlt, message.wasDownBefore, message.isUpNow};
        for (size_t key = 0; key < expected.size(); ++key) {
            ASSERT_EQ(Show(keySlots[key]), Show(expected[key])) << "key " << key;
        }
    }
    EXPECT_NE(keySlots[254].time, 0U);

    game.RunFrame();
    game.SendKeyMessage(0, 1, 0, 1);
    expected[0] = KeySlot{game.world.ReadTickCount(), 1, 0, 1};
    EXPECT_EQ(Show(keySlots[0]), Show(expected[0]));
}

TEST(EntryTest, KeyMessagesBeyondTheTableChangeNothing) {
    sim::Simulator game;
    game.RunFrame();
    game.SendKeyMessage(254, 1, 1, 1);
    const std::array<KeySlot, 255> before = keySlots;
    game.RunFrame();
    for (uint32_t key : {255U, 256U, 1000U, 0xFFFFFFFFU}) {
        RecordKeyMessage(key, 1, 0, 0, 0, 0, 0);
        for (size_t slot = 0; slot < before.size(); ++slot) {
            ASSERT_EQ(Show(keySlots[slot]), Show(before[slot])) << "key " << key;
        }
    }
}

// The host may start the module's script again on a fibre of its own; each start runs the
// start-up, and the catalogue still holds each line once.
TEST(EntryTest, AScriptStartedTwiceKeepsOneCatalogue) {
    sim::Simulator game;
    game.RunFrame();
    ASSERT_EQ(CatalogueEntries(), 209U);

    game.world.BeginFrame();
    sim::ScriptFiber secondStart(game.RegisteredScript());
    secondStart.Resume();
    game.world.EndFrame();

    // The second start got as far as its first frame's wait.
    const std::vector<std::string> calls = game.world.CallsOfFrame(2);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind(expected::StartupOpening(), 0), 0U);
    EXPECT_EQ(HostRequests(game.world).back(), "scriptWait(0)");
    EXPECT_EQ(CatalogueEntries(), 209U);
    EXPECT_EQ(greetLines.size(), 9U);
    EXPECT_EQ(angryLines.size(), 37U);

    // Both scripts go on answering from the same lists.
    game.RunFrame();
    EXPECT_EQ(CatalogueEntries(), 209U);
}

}  // namespace

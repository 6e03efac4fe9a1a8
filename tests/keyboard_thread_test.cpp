// The host delivers keyboard messages on a thread of its own while the script runs its frames.
// The handler only fills the key table: the script must see and do exactly what it does without
// the messages, and the table must hold the last message of each key. Built with
// ThreadSanitizer (the tsan preset), this also shows that the two threads share nothing unguarded.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "busy_run.h"
#include "plugin/entry.h"
#include "sim/host/simulator.h"

namespace {

// The flags of message `index` for a key, so that every field changes from one to the next.
struct Flags {
    int32_t withAlt;
    int32_t wasDownBefore;
    int32_t isUpNow;
};

Flags FlagsOf(int index) {
    return Flags{index & 1, (index >> 1) & 1, (index >> 2) & 1};
}

constexpr int kRounds = 40;
// Key codes in and beyond the table, the last one of it among them.
constexpr uint32_t kKeys[] = {0, 1, 13, 27, 65, 128, 200, 254, 255, 256, 1000, 0xFFFFFFFFU};

TEST(KeyboardThreadTest, MessagesOnTheHostsThreadChangeNothingTheGameSees) {
    std::vector<std::string> quietCalls;
    {
        sim::Simulator quiet;
        busy_run::Play(quiet);
        quietCalls = busy_run::CallsSeen(quiet.world);
    }

    sim::Simulator game;
    std::atomic<bool> started{false};
    std::atomic<int> messagesSent{0};
    std::thread keyboard([&game, &started, &messagesSent] {
        started.store(true);
        for (int round = 0; round < kRounds; ++round) {
            for (uint32_t key : kKeys) {
                const Flags flags = FlagsOf(round);
                game.SendKeyMessage(key, flags.withAlt, flags.wasDownBefore, flags.isUpNow);
                messagesSent.fetch_add(1);
            }
            std::this_thread::yield();
        }
    });
    // The frames begin once messages are arriving, so that the two overlap.
    while (!started.load()) {
        std::this_thread::yield();
    }
    busy_run::Play(game);
    keyboard.join();
    const uint32_t lastTick = game.world.ReadTickCount();

    EXPECT_EQ(busy_run::CallsSeen(game.world), quietCalls);
    EXPECT_EQ(messagesSent.load(), kRounds * static_cast<int>(std::size(kKeys)));
    const Flags last = FlagsOf(kRounds - 1);
    std::array<bool, 255> sent{};
    for (uint32_t key : kKeys) {
        if (key >= keySlots.size()) {
            continue;
        }
        sent[key] = true;
        SCOPED_TRACE("key " + std::to_string(key));
        EXPECT_EQ(keySlots[key].withAlt, last.withAlt);
        EXPECT_EQ(keySlots[key].wasDownBefore, last.wasDownBefore);
        EXPECT_EQ(keySlots[key].isUpNow, last.isUpNow);
        EXPECT_LE(keySlots[key].time, lastTick);
    }
    // No message reached a slot of another key.
    for (size_t key = 0; key < keySlots.size(); ++key) {
        if (!sent[key]) {
            EXPECT_EQ(keySlots[key].time, 0U) << "key " << key;
            EXPECT_EQ(keySlots[key].withAlt | keySlots[key].wasDownBefore | keySlots[key].isUpNow,
                      0)
                << "key " << key;
        }
    }
}

// After the unload the host calls the handler no more; a message then changes nothing, even
// while frames go on in the game.
TEST(KeyboardThreadTest, MessagesAfterTheUnloadReachNothing) {
    sim::Simulator game;
    game.RunFrame();
    game.Detach();
    std::thread keyboard([&game] {
        for (uint32_t key : kKeys) {
            game.SendKeyMessage(key, 1, 1, 1);
        }
    });
    game.RunFrames(3);
    keyboard.join();
    for (size_t key = 0; key < keySlots.size(); ++key) {
        EXPECT_EQ(keySlots[key].time | static_cast<uint32_t>(keySlots[key].withAlt), 0U)
            << "key " << key;
    }
}

}  // namespace

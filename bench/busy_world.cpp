/*
 * Stands in for the game by answering the plugin's native calls with fixed values, chosen by hash.
 * Once EnterBusyWorld has installed AnswerBusyNative, the host hands it each call's raw argument
 * slots, and it writes through a pointer argument where a native fills memory. The tally is shared
 * state: entering clears it, played lines raise it during frames, and reading adds the allocations
 * made since entry.
 */
#include "bench/busy_world.h"

#include <cstring>

#include "behaviour/main_loop.h"
#include "bench/alloc_counter.h"
#include "bench/bench_host.h"
#include "bench/frames.h"
#include "catalogue/catalogue.h"
#include "game/natives.h"
#include "game/social_events.h"
#include "plugin/load_state.h"

namespace {

constexpr int32_t kPlayerPed = 1;
constexpr int32_t kMount = 2000;
constexpr float kMountSpeed = 12.0F;  // faster than the stop control's threshold
constexpr int kNearbyCount = 31;

// One event per ped, in turn: every branch of the social pass is taken in a frame.
constexpr int32_t kEventOfPed[] = {PlayerGreetedPed, DefusedByPlayer, InsultedByPlayer, Bump,
                                   PedGreetedPlayer, GroupGreet,      PlayerHogtiedPed};
constexpr int kEventCount = sizeof kEventOfPed / sizeof kEventOfPed[0];

bench::BusyTally tally{};
uint64_t allocationsAtEntry = 0;

int32_t LowInt(uint64_t slot) {
    return static_cast<int32_t>(static_cast<uint32_t>(slot));
}

template <typename Block>
Block* BlockAt(uint64_t slot) {
    return reinterpret_cast<Block*>(static_cast<uintptr_t>(slot));
}

uint64_t AnswerBusyNative(const bench::PendingNative& call) {
    switch (call.hash) {
        case native_hash::GetPlayerPed:
            return kPlayerPed;
        case native_hash::GetNearbyPeds: {
            int32_t* slots = BlockAt<int32_t>(call.args[1]);
            for (int index = 0; index < kNearbyCount; ++index) {
                // Slot 0 is left untouched, as the social pass reads from slot 1: peds 1001 to
                // 1031 go into slots 1 to 31.
                slots[1 + index] = bench::kFirstNearbyPed + index;
            }
            return 0;
        }
        case native_hash::HasSocialEvent: {
            const int32_t ped = LowInt(call.args[0]);
            const int32_t kind = LowInt(call.args[2]);
            // Kinds repeat every seven peds: 1001 and 1008 both give index 0, PlayerGreetedPed,
            // and 1004 gives index 3, Bump.
            return kEventOfPed[(ped - bench::kFirstNearbyPed) % kEventCount] == kind ? 1 : 0;
        }
        case native_hash::GetMountOf:
            return kMount;
        case native_hash::GetEntitySpeed: {
            uint32_t bits = 0;
            // The slot carries the float's bit pattern, 0x41400000 for 12.0; a plain conversion
            // would put the integer 12 there.
            std::memcpy(&bits, &kMountSpeed, sizeof bits);
            return bits;
        }
        case native_hash::PlayAmbientSpeech:
            ++tally.linesPlayed;
            return 0;
        case native_hash::GetLockOnEntity:
            *BlockAt<uint64_t>(call.args[1]) = static_cast<uint32_t>(bench::kTargetedPed);
            return 1;
        case native_hash::PedFromEntity:
            return bench::kTargetedPed;
        // These hold whatever the arguments are, so every control asked about is pressed, held and
        // released in the same frame.
        case native_hash::IsPedOnMount:
        case native_hash::ControlPressedThisFrame:
        case native_hash::ControlHeld:
        case native_hash::ControlReleasedThisFrame:
        case native_hash::IsAmbientSpeechPlaying:
        case native_hash::IsEntityPed:
        case native_hash::IsPedHuman:
        case native_hash::PedPlayerTestE33F98BD:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

namespace bench {

void EnterBusyWorld() {
    tally = BusyTally{};
    allocationsAtEntry = AllocationCount();
    SetNativeAnswer(AnswerBusyNative);
}

void StartBusyFrames(FrameState& state, FrameSample& sample) {
    ResetLoadState();
    BuildCatalogue();
    ResetClock(kClockStepNanos);
    EnterBusyWorld();
    // Both warm-up frames run after entry and so count in the tally; calling EnterBusyWorld again
    // starts it afresh and keeps the grown records.
    RunFrame(state, sample);
    RunFrame(state, sample);
}

void LeaveBusyWorld() {
    SetNativeAnswer(nullptr);
}

BusyTally ReadBusyTally() {
    tally.allocations = AllocationCount() - allocationsAtEntry;
    return tally;
}

}  // namespace bench

#include "bench/idle_floor.h"

#include <cstdint>
#include <string>

#include "bench/frames.h"
#include "game/host.h"
#include "game/natives.h"
#include "plugin/button_names.h"
#include "tests/expected_calls.h"

namespace {

// What an idle frame hands the game: the player ped and player index the game gave it (0 from the
// benchmark host), the nearby-peds block, -1 as a 32-bit slot, the target's entity slot.
constexpr uint64_t kZero = 0;
constexpr uint64_t kMinusOne = 0xFFFFFFFFU;
alignas(8) int32_t nearbyBlock[80];
uint64_t entitySlot = 0;

uint64_t Address(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

// The game's name of the held control of the combination the idle frame with buttons has set.
const char* IdleHeldControl() {
    static const char* const control = [] {
        std::string problem;
        return ParseButtonCombination(bench::kIdleToggleButtons, problem)->held.control;
    }();
    return control;
}

}  // namespace

namespace bench {

void IssueIdleFrameNatives() {
    // The sample: player ped, player, nearby peds; then the riding gate.
    nativeInit(native_hash::GetPlayerPed);
    nativeCall();
    nativeInit(native_hash::GetPlayerId);
    nativeCall();
    nativeInit(native_hash::GetPlayerPed);
    nativeCall();
    nativeInit(native_hash::GetNearbyPeds);
    nativePush64(kZero);
    nativePush64(Address(nearbyBlock));
    nativePush64(kMinusOne);
    nativePush64(kMinusOne);
    nativeCall();
    nativeInit(native_hash::IsPedOnMount);
    nativePush64(kZero);
    nativeCall();
    // The social pass over the empty slots, each asked in the social pass's order.
    for (int slot = 1; slot <= expected::kNearbySlots; ++slot) {
        for (const SocialEventKind kind : expected::kAskOrder) {
            nativeInit(native_hash::HasSocialEvent);
            nativePush64(kZero);
            nativePush64(kZero);
            nativePush64(static_cast<uint64_t>(kind));
            nativePush64(1);
            nativeCall();
        }
    }
    // The combat test, the two target queries and the voice without a target.
    nativeInit(native_hash::IsPedInCombat);
    nativePush64(kZero);
    nativePush64(kZero);
    nativeCall();
    nativeInit(native_hash::GetLockOnEntity);
    nativePush64(kZero);
    nativePush64(Address(&entitySlot));
    nativeCall();
    nativeInit(native_hash::GetFreeAimEntity);
    nativePush64(kZero);
    nativePush64(Address(&entitySlot));
    nativeCall();
    nativeInit(native_hash::SetAmbientVoiceName);
    nativePush64(kZero);
    nativePush64(Address("sadie_adler"));
    nativeCall();
}

void IssueIdleFrameWithButtonsNatives() {
    nativeInit(native_hash::HashOfName);
    nativePush64(Address(IdleHeldControl()));
    nativeCall();
    nativeInit(native_hash::DisabledControlHeld);
    nativePush64(kZero);
    nativePush64(kZero);
    nativeCall();
    IssueIdleFrameNatives();
}

}  // namespace bench

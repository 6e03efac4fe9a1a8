#include "behaviour/main_loop.h"

#include <cstring>

#include "behaviour/lock_on.h"
#include "behaviour/own_voice.h"
#include "behaviour/riding.h"
#include "behaviour/session_recording.h"
#include "behaviour/social_pass.h"
#include "behaviour/title_cards.h"
#include "catalogue/catalogue.h"
#include "game/frame_wait.h"
#include "game/host.h"
#include "game/natives.h"

namespace {

static_assert(sizeof(NearbyPeds::slots) == NativeBlockBytes(NativeId::GetNearbyPeds, 1),
              "the list of natives gives the nearby-peds block's size");

void SampleFrame(FrameSample& sample) {
    sample.playerPed = GetPlayerPed();
    sample.playerId = GetPlayerId();
    std::memset(sample.nearbyPeds.slots, 0, sizeof sample.nearbyPeds.slots);
    sample.nearbyPeds.slots[0] = NearbyPeds::kCapacity;
    GetNearbyPeds(GetPlayerPed(), sample.nearbyPeds.slots, -1, -1);
}

}  // namespace

uint64_t framesRun = 0;

void RunStartup() {
    BuildCatalogue();
    ShowBrimmalochCard(kCreditCard);
    PedCall77FF8D35(GetPlayerPed(), 12, 0);
}

void RunFrame(FrameState& state, FrameSample& sample) {
    SampleFrame(sample);
    if (IsPedOnMount(sample.playerPed) != 0) {
        RunRidingStep(state, sample.playerPed);
    } else {
        state.sprintLatch = false;
    }
    RunSocialPass(sample.playerId, sample.nearbyPeds, state.antagonizeMark);
    // In combat the voice step cuts the game's speech and the lock-on prompts wait.
    if (RunVoiceStep(sample.playerPed, state.lastInteractTime)) {
        RunLockOnStep(state, sample.playerPed, sample.playerId);
    }
}

namespace {

[[noreturn]] void RunFramesFrom(FrameState& state, BetweenFrames betweenFrames) {
    FrameSample sample;
    for (;;) {
        if (betweenFrames(state)) {
            RunFrame(state, sample);
        }
        ++framesRun;
        WaitForNextFrame();
    }
}

}  // namespace

void MainLoop(BetweenFrames betweenFrames) {
    FrameState state;
    // From the script's start: the start-up's calls are the first frame's. A recording that runs
    // already (the host started the script again) goes on.
    const bool recordingFailed = recordSettings.enabled && !StartRecordingSession(state, false);
    RunStartup();
    // After the title card, which would hide it.
    if (recordingFailed) {
        ShowRecordingFailedCard();
    }
    RunFramesFrom(state, betweenFrames);
}

void ContinueMainLoop(FrameState state, BetweenFrames betweenFrames) {
    BuildCatalogue();
    RunFramesFrom(state, betweenFrames);
}

// A busy stretch of play for the tests that compare whole runs: a ride with a sprint and a long
// stop, greetings in camp at changing hours, insults, bumps, a defuse, a hog-tie, every lock-on
// prompt, a fight and the game's own chatter. Every frame sets what the game reports in it.
#pragma once

#include <string>
#include <vector>

#include "game/social_events.h"
#include "sim/host/simulator.h"

namespace busy_run {

constexpr int kFrames = 90;

inline void SetUpPeds(sim::WorldState& state) {
    state.peds[11] = sim::Ped{11, "Dutch", "CS_dutch"};
    state.peds[12] = sim::Ped{12, "Stranger", "A_M_M_stranger"};
    state.peds[13] = sim::Ped{13, "Rider", "A_M_M_rider"};
    state.peds[13].onMount = true;
    state.peds[14] = sim::Ped{14, "Lenny", "CS_lenny"};
    state.peds[15] = sim::Ped{15, "Townsman", "A_M_M_townsman"};
    state.peds[15].testE33F98BD = 1;
    state.mount = 40;
}

// What the game reports in `frame` (1-based): set before the frame runs.
inline void ScriptFrame(sim::WorldState& state, int frame) {
    state.nearby = {11, 12, 0, 13, 14, 15};
    state.hour = frame < 30 ? 8 : (frame < 60 ? 21 : 2);
    state.minute = frame % 60;
    state.playerOnMount = frame <= 25;
    state.mountSpeed = frame < 20 ? 12.5F : 4.0F;
    state.controlsHeld.clear();
    if (frame >= 6 && frame <= 24) {
        state.controlsHeld.insert("INPUT_HORSE_STOP");
    }
    if (frame == 3 || frame == 22) {
        state.controlsPressed.insert("INPUT_HORSE_SPRINT");
    }
    if (frame == 25) {
        state.controlsReleased.insert("INPUT_HORSE_STOP");
    }
    static const int kKinds[] = {PedGreetedPlayer, PlayerGreetedPed, InsultedByPlayer, Bump,
                                 DefusedByPlayer,  GroupGreet,       PlayerHogtiedPed};
    const int handles[] = {11, 12, 13, 14, 15};
    for (int index = 0; index < 5; ++index) {
        if ((frame + index) % 3 == 0) {
            state.events[handles[index]].insert(kKinds[(frame / 3 + index) % 7]);
        }
    }
    if (frame % 4 == 0) {
        state.events[12].insert(PlayerGreetedPed);
    }
    state.ambientSpeechPlaying = frame % 5 == 0;
    state.scriptedSpeechPlaying = frame % 7 == 0;
    state.playerInCombat = frame >= 70 && frame <= 72;
    state.lockOn = sim::Target{frame >= 30 && frame < 65 ? (frame < 48 ? 15 : 13) : 0, true};
    state.freeAim = sim::Target{frame >= 65 && frame < 69 ? 12 : 0, frame != 67};
    static const char* const kPrompts[] = {"INPUT_INTERACT_LOCKON_ROB", "INPUT_INTERACT_LOCKON_POS",
                                           "INPUT_INTERACT_LOCKON_NEG"};
    if (frame >= 31 && frame < 69 && frame % 2 == 1) {
        state.controlsPressed.insert(kPrompts[(frame / 2) % 3]);
    }
}

// Runs the whole stretch; `beforeEachFrame` runs right before each frame.
template <typename Hook>
void Play(sim::Simulator& game, Hook beforeEachFrame) {
    SetUpPeds(game.world.state);
    for (int frame = 1; frame <= kFrames; ++frame) {
        ScriptFrame(game.world.state, frame);
        beforeEachFrame(frame);
        game.RunFrame();
    }
}

inline void Play(sim::Simulator& game) {
    Play(game, [](int) {});
}

// Every native call of the run, with its frame, as the game saw them.
inline std::vector<std::string> CallsSeen(const sim::World& world) {
    std::vector<std::string> calls;
    for (const sim::NativeCall& call : world.Calls()) {
        calls.push_back(std::to_string(call.frame) + " " + call.decoded);
    }
    return calls;
}

}  // namespace busy_run

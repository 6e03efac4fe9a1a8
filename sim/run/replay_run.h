// Replays a recording: a run whose game is the recording (sim/answers/recorded_game.h). The plugin
// runs on the simulated host frame by frame, as a scenario's run does; where the game started the
// script again from the top (a story load) the host starts it again, and the keys the player
// pressed reach the plugin as the host's key messages.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/host/host_core.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace sim {

// Replays the whole recording on `core` as PlayRun plays a scenario, each observer seeing each
// frame as it passed, from the plugin's state at the recording's start however it began (the
// game's first start, a story load, the record key). `core` must have run no frame. `described`,
// the recording's import, only sets up the world in view of each frame for the observers that
// tell it (the transcript, the timeline); null when none does. Returns the divergence, if the
// plugin left the recording.
std::optional<ReplayDivergence> PlayReplay(RecordingReader& reader, HostCore& core,
                                           const Scenario* described,
                                           const std::vector<FrameObserver>& observers);

// The keyboard messages that give the plugin `presses` (HotKeyPress bits): each pressed action's
// key as the settings in force bind it, down and up with its modifiers.
std::vector<KeyMessage> RecordedKeyMessages(uint32_t presses);

}  // namespace sim

#include "sim/run/replay_run.h"

#include "game/record/recording_format.h"
#include "plugin/player_controls.h"
#include "plugin/recorded_session.h"
#include "sim/answers/recorded_game.h"

namespace sim {

std::vector<KeyMessage> RecordedKeyMessages(uint32_t presses) {
    // The keys are those the settings bind now, as they were when the player pressed them.
    std::vector<KeyMessage> messages;
    for (const RecordedKeyBinding& binding : kRecordedKeyBindings) {
        if ((presses & binding.bit) != 0) {
            const std::vector<KeyMessage> press = KeyPressMessages(settingsInForce.*binding.key);
            messages.insert(messages.end(), press.begin(), press.end());
        }
    }
    return messages;
}

std::optional<ReplayDivergence> PlayReplay(RecordingReader& reader, HostCore& core,
                                           const Scenario* described,
                                           const std::vector<FrameObserver>& observers) {
    World& world = core.world();
    RecordedGame game(reader);
    // The plugin's state as the recording began with it: a recording begun by the record key in
    // the middle of a game goes on from there, with a script of its own.
    core.ReplaceScript(StartRecordedSession(reader.Start()));
    const AnswersInPlace recorded(core, game);
    if (described != nullptr) {
        ApplyScenarioStart(*described, world);
    }
    RunRecord record;
    const FrameSteps steps{
        [&](int /*number*/) {
            if (described != nullptr) {
                // Only the world in view: the recording answers every call.
                ApplyScenarioFrame(*described, world);
            }
            const std::optional<RecordedFrameStart> start = game.BeginFrame();
            if (!start) {
                return false;
            }
            if (start->scriptStarted) {
                core.RestartScript();
            }
            for (const KeyMessage& key : RecordedKeyMessages(start->keyPresses)) {
                core.SendKeyMessage(key.key, key.withAlt, key.wasDownBefore, key.isUpNow);
            }
            return true;
        },
        // The frame the plugin left the recording in is shown, then the
        // replay ends.
        [&](int /*number*/) { return game.EndFrame(); }};
    PlayFrames(core, steps, record, observers);
    return game.Divergence();
}

}  // namespace sim

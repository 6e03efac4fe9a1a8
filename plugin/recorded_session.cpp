#include "plugin/recorded_session.h"

#include <optional>

#include "behaviour/main_loop.h"
#include "plugin/pad_buttons.h"
#include "plugin/player_controls.h"

namespace {

// The state the resumed script starts its loop from.
FrameState resumedState;
std::optional<bool> resumedSadieOn;

void RunResumedSession() {
    StartScript();
    // The recording holds its first frame from the record action on.
    SkipNextButtonAsk();
    // The toggle key may have switched Sadie away from what the settings say before the record
    // key was pressed.
    if (resumedSadieOn) {
        SetSadieOn(*resumedSadieOn);
    }
    ContinueMainLoop(resumedState, RunPlayerControls);
}

}  // namespace

ScriptFunction StartRecordedSession(const recording::StartRecord& start) {
    resumedState = FrameState{};
    RestoreSessionSnapshot(start, resumedState);
    if (!start.startedByKey) {
        // MainLoop begins with its variables as they are at every start; the records and
        // targetPed are those the restore put back.
        return nullptr;
    }
    resumedSadieOn = SadieOnAtStart(start);
    return RunResumedSession;
}

void RecordFromEveryScriptStart() {
    recordingSwitchedOn = true;
}

const char* PlayedPluginVersion() {
    return BRIMMALOCH_PLUGIN_VERSION;
}

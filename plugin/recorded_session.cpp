#include "plugin/recorded_session.h"

#include "behaviour/main_loop.h"
#include "plugin/hot_keys.h"
#include "plugin/pad_buttons.h"
#include "plugin/player_controls.h"

namespace {

// The state the resumed script starts its loop from.
FrameState resumedState;

void RunResumedSession() {
    StartScript();
    // The recording holds its first frame from the record action on.
    SkipNextButtonAsk();
    ContinueMainLoop(resumedState, RunPlayerControls);
}

}  // namespace

ScriptFunction ResumeRecordedSession(const recording::StartRecord& start) {
    resumedState = FrameState{};
    RestoreSessionSnapshot(start, resumedState);
    return RunResumedSession;
}

void PressRecordedKeys(uint32_t presses) {
    InjectHotKeyPresses(presses);
}

void RecordFromEveryScriptStart() {
    recordingSwitchedOn = true;
}

const char* PlayedPluginVersion() {
    return BRIMMALOCH_PLUGIN_VERSION;
}

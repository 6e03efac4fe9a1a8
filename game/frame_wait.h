// The end of every frame: the recorder, when one runs, closes the frame, then the script yields
// to the host until the next frame (scriptWait(0)).
#pragma once

#include "game/host.h"
#include "game/recording_hooks.h"

inline void WaitForNextFrame() {
    if (recorderActive) {
        RecordFrameEnd();
    }
    scriptWait(0);
}

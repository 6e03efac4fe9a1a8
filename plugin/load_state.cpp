#include "plugin/load_state.h"

#include "behaviour/ped_info.h"
#include "catalogue/catalogue.h"
#include "game/record/recorder.h"
#include "plugin/entry.h"
#include "plugin/player_controls.h"
#include "speech/listener.h"

void ResetLoadState() {
    ClearCatalogue();
    // Released too, so that a later load's records are placed as a fresh process places them.
    pedInfos.clear();
    pedInfos.shrink_to_fit();
    targetPed = 0;
    keySlots = {};
    ResetRecorder();
    ForgetHostRegistrations();
    ResetPlayerControls();
}

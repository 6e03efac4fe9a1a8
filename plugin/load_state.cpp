#include "plugin/load_state.h"

#include "behaviour/ped_info.h"
#include "speech/listener.h"
#include "catalogue/catalogue.h"
#include "plugin/entry.h"

void ResetLoadState() {
    ClearCatalogue();
    // Released too, so that a later load's records are placed as a fresh process places them.
    pedInfos.clear();
    pedInfos.shrink_to_fit();
    targetPed = 0;
    keySlots = {};
}

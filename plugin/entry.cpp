#include "plugin/entry.h"

#include "behaviour/main_loop.h"
#include "game/platform.h"

std::array<KeySlot, 255> keySlots{};

namespace {

// Whether attach found the host; without it the plugin registered nothing and must not call it.
bool hostBound = false;

void AttachToHost(ModuleHandle module) {
    hostBound = BindScriptHost();
    if (!hostBound) {
        return;
    }
    scriptRegister(module, ScriptEntry);
    keyboardHandlerRegister(RecordKeyMessage);
}

void DetachFromHost(ModuleHandle module) {
    ReleaseConsole();
    if (!hostBound) {
        return;
    }
    scriptUnregister(module);
    keyboardHandlerUnregister(RecordKeyMessage);
    hostBound = false;
}

}  // namespace

int32_t HandleLoaderCall(ModuleHandle module, uint32_t reason) {
    if (reason == kProcessAttach) {
        AttachToHost(module);
    } else if (reason == kProcessDetach) {
        DetachFromHost(module);
    }
    return 1;
}

void ScriptEntry() { MainLoop(); }

void RecordKeyMessage(uint32_t key, uint16_t /*repeats*/, uint8_t /*scanCode*/,
                      int32_t /*isExtended*/, int32_t isWithAlt, int32_t wasDownBefore,
                      int32_t isUpNow) {
    if (key >= keySlots.size()) {
        return;
    }
    keySlots[key] = KeySlot{ReadTickCount(), isWithAlt, wasDownBefore, isUpNow};
}

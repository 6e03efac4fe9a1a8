#include "plugin/entry.h"

#include "behaviour/main_loop.h"
#include "game/platform.h"
#include "game/record/recorder.h"

std::array<KeySlot, 255> keySlots{};

namespace {

void AttachToHost(ModuleHandle module) {
    scriptRegister(module, ScriptEntry);
    keyboardHandlerRegister(RecordKeyMessage);
}

// The console goes first, then the script and the handler are withdrawn, always: the host came in
// with the library and is there until it is unloaded. A recording still running is finished last,
// with kernel32's file calls only, which are safe under the loader lock.
void DetachFromHost(ModuleHandle module) {
    ReleaseConsole();
    scriptUnregister(module);
    keyboardHandlerUnregister(RecordKeyMessage);
    StopSessionRecording(recording::EndReason::Unloaded);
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

void ScriptEntry() {
    MainLoop();
}

void RecordKeyMessage(uint32_t key, uint16_t /*repeats*/, uint8_t /*scanCode*/,
                      int32_t /*isExtended*/, int32_t isWithAlt, int32_t wasDownBefore,
                      int32_t isUpNow) {
    if (key >= keySlots.size()) {
        return;
    }
    keySlots[key] = KeySlot{ReadTickCount(), isWithAlt, wasDownBefore, isUpNow};
}

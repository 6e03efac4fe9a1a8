#include "plugin/entry.h"

#include "behaviour/main_loop.h"
#include "behaviour/session_recording.h"
#include "brimmaloch_version.h"
#include "game/platform.h"
#include "game/record/recorder.h"
#include "plugin/hot_keys.h"
#include "plugin/player_controls.h"
#include "speech/playback.h"
#include "speech/plugin_log.h"

std::array<KeySlot, 255> keySlots{};

namespace {

// Whether attach registered the script and the handler: the host ends the game when it is asked
// to withdraw a script or a handler it does not know.
bool registeredWithHost = false;
// Another copy of the library was loaded first in this process (from another file): this one
// registers nothing and leaves the process's marks, the console and the log to that one.
bool inertCopy = false;
// The script has named a second copy loaded after this one, once a load.
bool secondCopyNamed = false;

// The log's first lines are held until the script reads the settings, which say whether there is
// a log at all; a refusal is always written, as no script will run. Before any call into the
// host: whether the host has all eight functions. An outdated host under Wine or Proton would only
// fail at the first call of a missing one, with the game. Only kernel32 calls until the
// registrations: this runs under the loader lock. A second copy says so in a log of its own,
// closed at once, as the first copy's log may be beside it.
void AttachToHost(ModuleHandle module) {
    const uint32_t load = FindPluginModule(module);
    if (load > 1) {
        WriteLogLine(LogLineText()
                         .Add("the script host loaded Brimmaloch again in the same game (load ")
                         .AddNumber(load)
                         .Add(" in this process, as CTRL+R with ScriptHookRDR2.dev does)"));
    }
    WriteLogLine("Brimmaloch " BRIMMALOCH_VERSION_TEXT);
    WriteLogLine(LogLineText().Add("module: ").Add(PluginModulePath()));
    if (load == 0) {
        WriteLogLine(LogLineText()
                         .Add("another Brimmaloch is loaded from ")
                         .Add(OtherPluginModulePath())
                         .Add(": this copy registers nothing and stays inert; keep one of the two "
                              ".asi files"));
        // Into a log of its own, unless the settings last read in this process switched the
        // log off (a CTRL+R reload of both copies).
        FinishPluginLog();
        inertCopy = true;
        return;
    }
    const char* missing[kHostFunctionCount];
    const int missingCount = FindMissingHostFunctions(missing);
    if (missingCount > 0) {
        LogLineText line;
        line.Add("the script host ScriptHookRDR2.dll lacks");
        for (int index = 0; index < missingCount; ++index) {
            line.Add(index == 0 ? " " : ", ").Add(missing[index]);
        }
        WriteLogLine(
            line.Add(": Brimmaloch registers nothing and stays inert; "
                     "install the host's latest version"));
        ApplyLogFileSetting(true);
        return;
    }
    scriptRegister(module, ScriptEntry);
    keyboardHandlerRegister(RecordKeyMessage);
    registeredWithHost = true;
}

// The console goes first, then what attach registered is withdrawn. A recording still running
// is finished last, with kernel32's file calls only, which are safe under the loader lock, then
// the log, with the lines still held if the script never read the settings. A second copy leaves
// the console alone: the first still runs in the process.
void DetachFromHost(ModuleHandle module) {
    if (inertCopy) {
        ReleasePluginModule();
        return;
    }
    WriteLogLine(LogLineText()
                     .Add("unloaded after ")
                     .AddNumber(framesRun)
                     .Add(" frames run, ")
                     .AddNumber(linesSpoken)
                     .Add(" lines spoken"));
    ReleaseConsole();
    if (registeredWithHost) {
        scriptUnregister(module);
        keyboardHandlerUnregister(RecordKeyMessage);
        registeredWithHost = false;
    }
    StopRecordingSession(recording::EndReason::Unloaded);
    FinishPluginLog();
    ReleasePluginModule();
}

}  // namespace

// The game's threads come and go through here too (thread attach and detach), meanwhile the
// script may be running: only the process's attach and detach mark the loader lock.
int32_t HandleLoaderCall(ModuleHandle module, uint32_t reason) {
    if (reason == kProcessAttach) {
        NoteLoaderLock(true);
        AttachToHost(module);
        NoteLoaderLock(false);
    } else if (reason == kProcessDetach) {
        NoteLoaderLock(true);
        DetachFromHost(module);
        NoteLoaderLock(false);
    }
    return 1;
}

// A second copy loads after this one's attach (the host loads every .asi before any script
// runs), so its name comes here, in this copy's log too, where the player looks first.
void ScriptEntry() {
    const char* second = SecondPluginModulePath();
    if (!secondCopyNamed && second[0] != '\0') {
        WriteLogLine(LogLineText()
                         .Add("another Brimmaloch is loaded from ")
                         .Add(second)
                         .Add(": that copy registers nothing and stays inert; keep one of the two "
                              ".asi files"));
        secondCopyNamed = true;
    }
    StartScript();
    MainLoop(RunPlayerControls);
}

void RecordKeyMessage(uint32_t key, uint16_t /*repeats*/, uint8_t /*scanCode*/,
                      int32_t /*isExtended*/, int32_t isWithAlt, int32_t wasDownBefore,
                      int32_t isUpNow) {
    NoteHotKeyMessage(key, isWithAlt, wasDownBefore, isUpNow);
    if (key >= keySlots.size()) {
        return;
    }
    keySlots[key] = KeySlot{ReadTickCount(), isWithAlt, wasDownBefore, isUpNow};
}

void ForgetHostRegistrations() {
    registeredWithHost = false;
    inertCopy = false;
    secondCopyNamed = false;
}

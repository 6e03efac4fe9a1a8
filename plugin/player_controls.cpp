#include "plugin/player_controls.h"

#include <string>

#include "behaviour/main_loop.h"
#include "behaviour/session_recording.h"
#include "behaviour/voice_switches.h"
#include "game/natives.h"
#include "game/platform.h"
#include "game/record/recorder.h"
#include "plugin/hot_keys.h"
#include "speech/playback.h"
#include "speech/plugin_log.h"

Settings settingsInForce;
bool recordingSwitchedOn = false;

namespace {

bool sadieOn = true;
int scriptStarts = 0;

void Apply(const Settings& settings) {
    voiceSwitches.riding = settings.riding;
    voiceSwitches.greetings = settings.greetings;
    voiceSwitches.reactions = settings.reactions;
    voiceSwitches.lockOnPrompts = settings.lockOnPrompts;
    voiceSwitches.quietGameVoice = settings.quietGameVoice;
    ArmHotKeys(settings.toggleKey, settings.reloadKey, settings.recordKey);
    recordSettings.enabled = settings.recordEnabled;
    recordSettings.maxMegabytes = static_cast<uint32_t>(settings.recordMaxMegabytes);
    recordSettings.inForce.clear();
    for (const SettingEntry& entry : SettingEntries(settings)) {
        recordSettings.inForce.push_back({entry.section, entry.key, entry.value});
    }
    pluginLogSwitches.copyTrace = settings.logTrace;
    pluginLogSwitches.writing = settings.logFile;
}

// Reads Brimmaloch.ini into the settings in force and logs what it found. A file that is missing
// or cannot be used changes nothing; a bad key keeps its value in force.
void ReadSettingsFile() {
    std::string text;
    Settings next = settingsInForce;
    switch (ReadSettingsFileSeen(text, kMaxSettingsFileBytes)) {
        case SettingsFileRead::Missing:
            WriteLogLine("settings: no Brimmaloch.ini beside the .asi");
            break;
        case SettingsFileRead::TooLarge:
            WriteLogLine("settings problem: Brimmaloch.ini is larger than 64 KiB and is not read");
            break;
        case SettingsFileRead::Unreadable:
            WriteLogLine(
                "settings problem: Brimmaloch.ini cannot be read (is another program "
                "holding it?)");
            break;
        case SettingsFileRead::Read: {
            WriteLogLine("settings: read from Brimmaloch.ini");
            const SettingsRead read = ParseSettings(text, settingsInForce);
            for (const SettingsProblem& problem : read.problems) {
                WriteLogLine(DescribeProblem(problem));
            }
            next = read.settings;
            break;
        }
    }
    if (recordingSwitchedOn) {
        next.recordEnabled = true;
    }
    for (const std::string& line : DescribeSettings(next)) {
        WriteLogLine("settings in force: " + line);
    }
    if (!next.logFile) {
        WriteLogLine("[Log] File = false: nothing more is written here");
    }
    settingsInForce = next;
    Apply(next);
}

const char* StopWords(const RecorderStop& stop) {
    if (stop.fileFailed) {
        return "recording stopped: the file cannot be written (is the disk full?)";
    }
    switch (stop.reason) {
        case recording::EndReason::SizeLimit:
            return "recording stopped: it reached [Record] MaxMegabytes";
        case recording::EndReason::FrameTooLarge:
            return "recording stopped: a frame held more than the recorder keeps";
        case recording::EndReason::FellBehind:
            return "recording stopped: writing the file fell behind the game";
        case recording::EndReason::Unloaded:
        case recording::EndReason::Stopped:
            break;
    }
    return "recording stopped";
}

// The record key: a recording starts here, with the state the frame loop has now, or stops. The
// title card is shown outside the recording, so that its replay starts and ends as the game did.
void AnswerRecordKey(const FrameState& state) {
    if (recorderActive) {
        StopSessionRecording(recording::EndReason::Stopped);
        WriteLogLine("record key: recording stopped");
        ShowBrimmalochCard("recording stopped");
        return;
    }
    ShowBrimmalochCard("recording");
    StartRecordingSession(state, true);
}

void AnswerPresses(uint32_t presses) {
    if ((presses & (kTogglePressed | kReloadPressed)) == 0) {
        return;
    }
    const bool wasOn = sadieOn;
    const bool toggled = (presses & kTogglePressed) != 0;
    if ((presses & kReloadPressed) != 0) {
        WriteLogLine("reload key: reading the settings again");
        const bool enabledBefore = settingsInForce.enabled;
        ReadSettingsFile();
        // A reload switches Sadie only when the file's own Enabled changed.
        if (settingsInForce.enabled != enabledBefore) {
            sadieOn = settingsInForce.enabled;
        }
    }
    if (toggled) {
        sadieOn = !sadieOn;
        WriteLogLine(sadieOn ? "toggle key: Sadie on" : "toggle key: Sadie off");
    }
    const bool switched = toggled || sadieOn != wasOn;
    ShowBrimmalochCard(!switched ? "settings reloaded" : sadieOn ? "Sadie on" : "Sadie off");
    // The player's own voice back, once: while she is off nothing sets it.
    if (wasOn && !sadieOn) {
        SetAmbientVoiceName(GetPlayerPed(), settingsInForce.offVoice.c_str());
    }
}

}  // namespace

void StartScript() {
    ++scriptStarts;
    // A recording goes on across the restart: replay starts the script again here.
    if (recorderActive) {
        RecordScriptStart();
    }
    LogLineText line;
    WriteLogLine(scriptStarts == 1 ? line.Add("script started")
                                   : line.Add("script started again (start ")
                                         .AddNumber(static_cast<uint64_t>(scriptStarts))
                                         .Add("): the game re-created its scripts"));
    ReadSettingsFile();
    sadieOn = settingsInForce.enabled;
    if (!sadieOn) {
        WriteLogLine("Sadie is off ([General] Enabled = false)");
    }
}

bool RunPlayerControls(const FrameState& state) {
    const uint32_t presses = TakeHotKeyPresses();
    if (presses != 0) {
        if (recorderActive) {
            RecordKeyPress(presses);
        }
        AnswerPresses(presses);
        if ((presses & kRecordPressed) != 0) {
            AnswerRecordKey(state);
        }
    }
    const RecorderStop stop = TakeRecorderStop();
    if (stop.stopped) {
        WriteLogLine(StopWords(stop));
    }
    return sadieOn;
}

void ResetPlayerControls() {
    settingsInForce = Settings{};
    recordingSwitchedOn = false;
    sadieOn = true;
    scriptStarts = 0;
    ResetHotKeys();
    voiceSwitches = VoiceSwitches{};
    pluginLogSwitches = PluginLogSwitches{};
    framesRun = 0;
    linesSpoken = 0;
}

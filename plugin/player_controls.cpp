#include "plugin/player_controls.h"

#include <string>
#include <utility>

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

static_assert(kTogglePressed == recording::kToggleKeyBit &&
                  kReloadPressed == recording::kReloadKeyBit &&
                  kRecordPressed == recording::kRecordKeyBit,
              "a recording keeps the plugin's keys by their bits");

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
    MarkLogFileSetting(settings.logFile);
    ApplyLogFileSetting(settings.logFile);
}

// Reads Brimmaloch.ini and logs what it found. Every read starts from the defaults, so that the
// file is taken as it now stands: a line deleted since has its default, and no file at all gives
// every default. A file that cannot be used keeps the settings in force, and a bad value keeps
// its own value in force.
void ReadSettingsFile() {
    std::string text;
    Settings next = settingsInForce;
    switch (ReadSettingsFileSeen(text, kMaxSettingsFileBytes)) {
        case SettingsFileRead::Missing:
            WriteLogLine("settings: no Brimmaloch.ini beside the .asi");
            next = Settings{};
            break;
        case SettingsFileRead::TooLarge:
            WriteLogLine(
                "settings problem: Brimmaloch.ini is larger than 64 KiB and is not read; the "
                "settings in force stay");
            break;
        case SettingsFileRead::Unreadable:
            WriteLogLine(
                "settings problem: Brimmaloch.ini cannot be read (is another program "
                "holding it?); the settings in force stay");
            break;
        case SettingsFileRead::Read: {
            WriteLogLine("settings: read from Brimmaloch.ini");
            SettingsRead read = ParseSettings(text, settingsInForce);
            // A log the file wants is begun before the problems, which can be many.
            if (read.settings.logFile) {
                ApplyLogFileSetting(true);
            }
            for (const SettingsProblem& problem : read.problems) {
                WriteLogLine(DescribeProblem(problem));
            }
            if (read.problemsNotNamed != 0) {
                WriteLogLine(DescribeProblemsNotNamed(read));
            }
            next = std::move(read.settings);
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

// The record key: a recording starts here, with the state the frame loop has now, or stops. The
// title cards are shown outside the recording, so that its replay starts and ends as the game
// did, and only once the file says what to show.
void AnswerRecordKey(const FrameState& state) {
    if (recorderActive) {
        if (StopRecordingSession(recording::EndReason::Stopped)) {
            ShowBrimmalochCard("recording stopped");
        } else {
            ShowRecordingFailedCard();
        }
        return;
    }
    StartRecordingSession(state, true);
}

void AnswerPresses(uint32_t presses) {
    if ((presses & (kTogglePressed | kReloadPressed)) == 0) {
        return;
    }
    const bool wasOn = sadieOn;
    const bool quietBefore = settingsInForce.quietGameVoice;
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
    // The player's own voice back, once, when the frames stop setting it: Sadie switched off,
    // or QuietGameVoice switched off by the reload. Without QuietGameVoice the voice was never
    // taken from the game, and switching Sadie off leaves it alone too.
    const bool voiceWasSet = wasOn && quietBefore;
    if (voiceWasSet && !(sadieOn && settingsInForce.quietGameVoice)) {
        SetAmbientVoiceName(GetPlayerPed(), settingsInForce.offVoice.c_str());
    }
}

}  // namespace

void StartScript() {
    ++scriptStarts;
    LogLineText line;
    WriteLogLine(scriptStarts == 1 ? line.Add("script started")
                                   : line.Add("script started again (start ")
                                         .AddNumber(static_cast<uint64_t>(scriptStarts))
                                         .Add("): the game re-created its scripts"));
    // A story load: the recording marks where the script began again, before the settings' read.
    NoteScriptStartInRecording();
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
    ReportRecorderStop();
    return sadieOn;
}

void ResetPlayerControls() {
    settingsInForce = Settings{};
    recordingSwitchedOn = false;
    sadieOn = true;
    scriptStarts = 0;
    ResetHotKeys();
    voiceSwitches = VoiceSwitches{};
    ResetPluginLog();
    framesRun = 0;
    linesSpoken = 0;
}

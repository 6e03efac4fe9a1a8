#include "plugin/player_controls.h"

#include <string>
#include <utility>

#include "behaviour/main_loop.h"
#include "behaviour/session_recording.h"
#include "behaviour/title_cards.h"
#include "behaviour/voice_switches.h"
#include "game/natives.h"
#include "game/platform.h"
#include "game/record/recorder.h"
#include "plugin/hot_keys.h"
#include "plugin/pad_buttons.h"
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
    voiceSwitches = settings.voice;
    ArmHotKeys(settings.toggleKey, settings.reloadKey, settings.recordKey);
    ArmButtonCombinations(settings.toggleButtons, settings.reloadButtons, settings.recordButtons);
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
// its own value in force. False when none of the file could be used (too large, unreadable, no
// settings text); no file counts as read, as it gives the defaults.
bool ReadSettingsFile() {
    bool used = true;
    std::string text;
    Settings next = settingsInForce;
    switch (ReadSettingsFileSeen(text, kMaxSettingsFileBytes)) {
        case SettingsFileRead::Missing:
            WriteLogLine("settings: no Brimmaloch.ini beside the .asi");
            if (const char* misnamed = FindMisnamedSettingsFile()) {
                WriteLogLine(LogLineText()
                                 .Add("settings: ")
                                 .Add(misnamed)
                                 .Add(" beside the .asi is not read; it is likely the settings "
                                      "saved with an extension Windows hides: rename it "
                                      "Brimmaloch.ini"));
            }
            next = Settings{};
            break;
        case SettingsFileRead::TooLarge:
            WriteLogLine(
                "settings problem: Brimmaloch.ini is larger than 64 KiB and is not read; the "
                "settings in force stay");
            used = false;
            break;
        case SettingsFileRead::Unreadable:
            WriteLogLine(
                "settings problem: Brimmaloch.ini cannot be read (is another program "
                "holding it?); the settings in force stay");
            used = false;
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
            used = !read.noneUsed;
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
    return used;
}

// The record key, or its combination (`byButtons`): a recording starts here, with the state the
// frame loop has now, or stops. The title cards are shown outside the recording, so that its
// replay starts and ends as the game did, and only once the file says what to show.
// `recorderStopped`: the recorder stopped itself at the last frame's end, and its card shows in
// this frame; the player pressed before seeing it, to stop the recording they knew running, so the
// press starts nothing.
void AnswerRecordKey(const FrameState& state, bool byButtons, bool recorderStopped) {
    if (recorderActive) {
        if (StopRecordingSession(recording::EndReason::Stopped,
                                 byButtons ? "record buttons" : "record key")) {
            ShowBrimmalochCard(kRecordingStoppedCard);
        } else {
            ShowRecordingFailedCard();
        }
        return;
    }
    if (recorderStopped) {
        WriteLogLine(
            LogLineText()
                .Add(byButtons ? "record buttons" : "record key")
                .Add(": the recording had stopped already (above); a new one starts at the next "
                     "press"));
        return;
    }
    StartRecordingSession(state, true, sadieOn);
}

// `byButtons`: the actions pressed on the pad alone, which the log names so.
void AnswerPresses(uint32_t presses, uint32_t byButtons) {
    if ((presses & (kTogglePressed | kReloadPressed)) == 0) {
        return;
    }
    const bool wasOn = sadieOn;
    const bool quietBefore = settingsInForce.voice[VoiceKind::QuietGameVoice];
    const bool toggled = (presses & kTogglePressed) != 0;
    CardReload reload = CardReload::None;
    bool enabledChanged = false;
    // Each log line names what was pressed: the key or its combination.
    const char* const reloadBy =
        (byButtons & kReloadPressed) != 0 ? "reload buttons: " : "reload key: ";
    const char* const toggleBy =
        (byButtons & kTogglePressed) != 0 ? "toggle buttons: " : "toggle key: ";
    if ((presses & kReloadPressed) != 0) {
        WriteLogLine(LogLineText().Add(reloadBy).Add("reading the settings again"));
        const bool enabledBefore = settingsInForce.enabled;
        // A file not used keeps the settings in force, [Log] File with them: the card points to
        // a log only where there is one.
        reload = ReadSettingsFile()        ? CardReload::Reloaded
                 : settingsInForce.logFile ? CardReload::NotReloaded
                                           : CardReload::NotReloadedNoLog;
        // A reload switches Sadie only when the file's own Enabled changed: she is then as the
        // file now says.
        enabledChanged = settingsInForce.enabled != enabledBefore;
        if (enabledChanged) {
            sadieOn = settingsInForce.enabled;
            WriteLogLine(
                LogLineText().Add(reloadBy).Add(sadieOn ? "Sadie on ([General] Enabled = true)"
                                                        : "Sadie off ([General] Enabled = false)"));
        }
    }
    // Both keys in one frame: the reload first, then the toggle switches her from where the
    // reload left her; one card says both.
    if (toggled) {
        sadieOn = !sadieOn;
        WriteLogLine(LogLineText().Add(toggleBy).Add(sadieOn ? "Sadie on" : "Sadie off"));
    }
    const CardSadie sadie = !(toggled || enabledChanged) ? CardSadie::Unchanged
                            : sadieOn                    ? CardSadie::On
                                                         : CardSadie::Off;
    ShowBrimmalochCard(ControlsCardLine(reload, sadie));
    // The player's own voice back, once, when the frames stop setting it: Sadie switched off,
    // or QuietGameVoice switched off by the reload. Without QuietGameVoice the voice was never
    // taken from the game, and switching Sadie off leaves it alone too.
    const bool voiceWasSet = wasOn && quietBefore;
    if (voiceWasSet && !(sadieOn && settingsInForce.voice[VoiceKind::QuietGameVoice])) {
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
    // The recorder's own stop at the last frame's end is logged before any key is answered,
    // while the log still names its file. Its card comes after the keys' own, so that it is the
    // one left showing: the player asked for those, not for this. No recording runs in such a
    // frame, so nothing of it is recorded.
    const bool recorderStopped = ReportRecorderStop();
    const uint32_t keyPresses = TakeHotKeyPresses();
    // The pad's combinations are the game's answers, which a recording keeps with the calls; a
    // combination and its key in one frame act once.
    const uint32_t buttonPresses = AskButtonCombinations();
    const uint32_t presses = keyPresses | buttonPresses;
    if (presses != 0) {
        if (recorderActive && keyPresses != 0) {
            RecordKeyPress(keyPresses);
        }
        AnswerPresses(presses, buttonPresses & ~keyPresses);
        if ((presses & kRecordPressed) != 0) {
            AnswerRecordKey(state, (buttonPresses & ~keyPresses & kRecordPressed) != 0,
                            recorderStopped);
        }
    }
    if (recorderStopped) {
        LogLineText card;
        card.Add(kRecorderStoppedCardLead).Add(LogPointerForCard());
        ShowBrimmalochCard(card.text);  // the line's unused rest is zero
    }
    return sadieOn;
}

void SetSadieOn(bool on) {
    sadieOn = on;
}

void ResetPlayerControls() {
    settingsInForce = Settings{};
    recordingSwitchedOn = false;
    sadieOn = true;
    scriptStarts = 0;
    ResetHotKeys();
    ResetButtonCombinations();
    voiceSwitches = VoiceSwitches{};
    ResetPluginLog();
    framesRun = 0;
    linesSpoken = 0;
}

#include "sim/command/plugin_reading.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "behaviour/session_recording.h"
#include "behaviour/title_cards.h"
#include "behaviour/voice_switch_rows.h"

namespace sim {
namespace {

// Whether the trace line is the answer's, which the plugin traces also with its switch off.
bool Answers(const SilencedAnswer& answer, const std::string& line) {
    return answer.prefix ? line.rfind(answer.trace, 0) == 0 : line == answer.trace;
}

// Whether the frame's keys pressed `key`, with its modifiers.
bool Pressed(const std::vector<HotKey>& pressed, const HotKey& key) {
    return key.key != 0 && std::find(pressed.begin(), pressed.end(), key) != pressed.end();
}

// Whether the frame pressed a button combination: its last control pressed, its first held.
bool PressedOnPad(const ScenarioFrame* frame, const World& world,
                  const ButtonCombination& buttons) {
    const auto pressed = [frame](const char* control) {
        return frame != nullptr && std::find(frame->pressed.begin(), frame->pressed.end(),
                                             control) != frame->pressed.end();
    };
    return buttons.IsSet() && pressed(buttons.pressed.control) &&
           (buttons.held.control == nullptr ||
            world.state.controlsHeld.count(buttons.held.control) != 0);
}

// An action by its role: its key, or its button combination when the frame pressed that and not
// the key.
std::string Role(const char* action, bool byKey, bool byButtons) {
    return std::string(action) + (byButtons && !byKey ? " buttons: " : " key: ");
}

// The reload and the toggle answered in one frame, each by its key or its combination.
std::string BothRoles(bool reloadByButtons, bool toggleByButtons) {
    if (reloadByButtons == toggleByButtons) {
        return reloadByButtons ? "reload and toggle buttons: " : "reload and toggle keys: ";
    }
    return reloadByButtons ? "reload buttons and toggle key: " : "reload key and toggle buttons: ";
}

}  // namespace

Settings RunSettings(const std::string& iniText) {
    return ParseSettings(iniText, Settings{}).settings;
}

Settings RecordedSettings(const RecordingStartInfo& start) {
    return RunSettings(RecordedSettingsText(start.settings));
}

PluginReading::PluginReading(const Settings& settings)
    : settings_(settings), sadieOn_(settings.enabled), offByEnabled_(!settings.enabled) {}

std::vector<HotKey> PluginReading::KeysPressed(const ScenarioFrame* frame, uint32_t now) {
    std::vector<HotKey> pressed;
    if (frame == nullptr) {
        return pressed;
    }
    std::vector<KeyMessage> messages = frame->keys;
    for (const std::string& name : frame->keyPresses) {
        const std::vector<KeyMessage> press = KeyPressMessages(name);
        messages.insert(messages.end(), press.begin(), press.end());
    }
    // As the plugin's keyboard handler reads them: Ctrl and Shift held from their own messages
    // (one whose last down message is over 2 s old counts as let go), Alt from the key's message.
    const auto held = [now](uint32_t seen) { return seen != 0 && now - seen <= 2000; };
    for (const KeyMessage& message : messages) {
        const uint32_t key = message.key;
        const bool shift = key == 0x10 || key == 0xA0 || key == 0xA1;
        const bool ctrl = key == 0x11 || key == 0xA2 || key == 0xA3;
        if (message.lost || key == 0x12 || key == 0xA4 || key == 0xA5) {
            continue;
        }
        if (shift || ctrl) {
            uint32_t& seen = ctrl ? ctrlSeen_ : shiftSeen_;
            if (message.isUpNow != 0) {
                seen = 0;
                continue;
            }
            for (uint32_t* other : {&ctrlSeen_, &shiftSeen_}) {
                *other = held(*other) ? std::max<uint32_t>(now, 1) : *other;
            }
            seen = std::max<uint32_t>(now, 1);
            continue;
        }
        if (key == 0 || key > 0xFF || message.isUpNow != 0 || message.wasDownBefore != 0) {
            continue;
        }
        HotKey hotKey;
        hotKey.key = static_cast<uint8_t>(key);
        hotKey.ctrl = held(ctrlSeen_);
        hotKey.shift = held(shiftSeen_);
        hotKey.alt = message.withAlt != 0;
        pressed.push_back(hotKey);
    }
    return pressed;
}

void PluginReading::ReadAgain(const World& world) {
    const std::optional<SettingsFile>& file = world.state.settingsFile;
    if (!file) {
        return;
    }
    // As the plugin reads it: from the defaults; a file it cannot use keeps what is in force.
    if (file->read == SettingsFileRead::Read) {
        settings_ = ParseSettings(file->text, settings_).settings;
    } else if (file->read == SettingsFileRead::Missing) {
        settings_ = Settings{};
    }
}

PluginFrame PluginReading::Follow(const Scenario& scenario, const World& world, int number) {
    PluginFrame plugin;
    const ScenarioFrame* entry = scenario.FrameEntry(number);
    // The keys are those of the settings in force before the frame's cards.
    const std::vector<HotKey> keys = KeysPressed(entry, world.ReadTickCount());
    const Settings before = settings_;
    // A run that goes on from a recording the record key began (no start of the script, no
    // card) has her as she was then: the toggle may have switched her from what the settings say.
    if (const std::optional<recording::StartRecord>& start = scenario.startState;
        !followed_ && start && start->startedByKey) {
        sadieOn_ = SadieOnAtStart(*start).value_or(sadieOn_);
        offByEnabled_ = !sadieOn_ && !settings_.enabled;
    }
    followed_ = true;
    for (const ShownCard& card : world.Cards()) {
        if (card.frame != number) {
            continue;
        }
        const std::string& text = card.text;
        if (text == kCreditCard) {
            // A start of the script reads the settings and puts her on as they say.
            ReadAgain(world);
            sadieOn_ = settings_.enabled;
            offByEnabled_ = !sadieOn_;
            // A start after the run's first is a restart, as is one the scenario asks for.
            plugin.restarted = started_ || (entry != nullptr && entry->restart);
            started_ = true;
        } else if (const ControlsCard* controls = FindControlsCard(text)) {
            // The card says what the reload made of the file and where Sadie is now. The keys
            // and combinations pressed are those of the settings before the reload.
            const bool toggleByKey = Pressed(keys, before.toggleKey);
            const bool toggleByButtons = PressedOnPad(entry, world, before.toggleButtons);
            std::string role = Role("toggle", toggleByKey, toggleByButtons);
            if (controls->reload != CardReload::None) {
                const bool reloadByKey = Pressed(keys, before.reloadKey);
                const bool reloadByButtons = PressedOnPad(entry, world, before.reloadButtons);
                role = toggleByKey || toggleByButtons
                           ? BothRoles(reloadByButtons && !reloadByKey,
                                       toggleByButtons && !toggleByKey)
                           : Role("reload", reloadByKey, reloadByButtons);
            }
            plugin.keyAnswers.push_back(role + text);
            if (controls->reload == CardReload::Reloaded) {
                ReadAgain(world);
            }
            if (controls->sadie != CardSadie::Unchanged) {
                sadieOn_ = controls->sadie == CardSadie::On;
                // A reload alone turns her off only by the file's Enabled = false.
                offByEnabled_ = !sadieOn_ && controls->reload != CardReload::None && !toggleByKey &&
                                !toggleByButtons;
            }
        } else if (text == kRecordingCard || text == kRecordingStoppedCard) {
            plugin.keyAnswers.push_back(Role("record", Pressed(keys, before.recordKey),
                                             PressedOnPad(entry, world, before.recordButtons)) +
                                        text);
        } else if (text.rfind(kRecordingFailedCardLead, 0) == 0 ||
                   text.rfind(kRecorderStoppedCardLead, 0) == 0) {
            // Also shown with no key: a recording the settings asked for at the script's start,
            // or one the recorder stopped itself.
            const bool byKey = Pressed(keys, before.recordKey);
            const bool byButtons = PressedOnPad(entry, world, before.recordButtons);
            plugin.keyAnswers.push_back(
                (byKey || byButtons ? Role("record", byKey, byButtons) : "") + text);
        }
    }
    plugin.sadieOff = !sadieOn_;
    plugin.quietGameVoice = settings_.voice[VoiceKind::QuietGameVoice];
    // The speech playing as the frame began: what the scenario started or ended in it, else as
    // the frame before left it. Each stop ends what it stops.
    bool ambient = ambientPlaying_;
    bool scripted = scriptedPlaying_;
    if (entry != nullptr) {
        ambient = entry->Gives(&WorldFields::ambientSpeechPlaying)
                      ? entry->values.ambientSpeechPlaying != 0
                      : ambient;
        scripted = entry->Gives(&WorldFields::scriptedSpeechPlaying)
                       ? entry->values.scriptedSpeechPlaying != 0
                       : scripted;
    }
    for (const SpeechStop& stop : world.SpeechStops()) {
        if (stop.frame != number) {
            continue;
        }
        bool& playing = stop.scripted ? scripted : ambient;
        if (playing) {
            plugin.cuts.push_back(stop);
        }
        playing = false;
    }
    ambientPlaying_ = world.state.ambientSpeechPlaying != 0;
    scriptedPlaying_ = world.state.scriptedSpeechPlaying != 0;
    if (plugin.sadieOff) {
        plugin.unsaidBecause.emplace_back(offByEnabled_ ? kOffByEnabled : "Sadie is off");
    }
    // The frame's trace in order, with the draws among it: some answers speak only on a draw.
    const Draw* lastDraw = nullptr;
    size_t draws = 0;
    for (const LogEntry& logged : world.Log()) {
        if (logged.kind == LogEntry::Kind::Draw && draws < world.Draws().size()) {
            lastDraw = &world.Draws()[draws++];
        }
        if (logged.kind != LogEntry::Kind::Trace || logged.frame != number) {
            continue;
        }
        for (const VoiceSwitchRow& row : kVoiceSwitches) {
            if (settings_.voice[row.kind]) {
                continue;
            }
            for (const SilencedAnswer& answer : row.silences) {
                if (answer.trace == nullptr || !Answers(answer, logged.text) ||
                    (answer.drawBound != 0 && (lastDraw == nullptr || lastDraw->frame != number ||
                                               lastDraw->bound != answer.drawBound ||
                                               lastDraw->result != answer.drawSpeaks))) {
                    continue;
                }
                std::string reason = std::string("[Voice] ") + row.key + " = false";
                if (std::find(plugin.unsaidBecause.begin(), plugin.unsaidBecause.end(), reason) ==
                    plugin.unsaidBecause.end()) {
                    plugin.unsaidBecause.push_back(std::move(reason));
                }
            }
        }
    }
    return plugin;
}

}  // namespace sim

#include "sim/answers/scenario_answers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "sim/world/call_decoding.h"
#include "sim/world/joaat.h"
#include "sim/world/nearby_block.h"
#include "sim/world/slot_values.h"
#include "sim/world/world_fields.h"

namespace sim {
namespace {

const Ped* FindPed(const WorldState& state, int32_t handle) {
    const auto found = state.peds.find(handle);
    return found == state.peds.end() ? nullptr : &found->second;
}

const std::string* FindControl(const std::set<std::string>& controls, uint32_t hash) {
    for (const std::string& name : controls) {
        if (JoaatHash(name) == hash) {
            return &name;
        }
    }
    return nullptr;
}

int32_t ControlTest(const std::set<std::string>& controls, uint32_t hash) {
    return FindControl(controls, hash) != nullptr ? 1 : 0;
}

int32_t WriteTarget(const Target& target, uint64_t slotAddress) {
    if (target.entity == 0) {
        return 0;
    }
    if (target.writesSlot && slotAddress != 0) {
        // The game writes a whole 8-byte handle slot.
        const int64_t handle = target.entity;
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(slotAddress)), &handle,
                    sizeof handle);
    }
    return 1;
}

// Writes `handles` into a block the game fills, in the nearby layout.
void FillHandles(const WorldState& state, const std::vector<int32_t>& handles,
                 uint64_t blockAddress) {
    FillNearbyBlock(blockAddress, state.nearbyLayout, [&handles](int32_t index) -> int64_t {
        const auto at = static_cast<std::size_t>(index);
        return at < handles.size() ? handles[at] : 0;
    });
}

// A ped field's answer for the ped in the call's first argument; the player's own ped is
// answered from `player` when the field has one.
uint64_t FlagAnswer(const WorldState& state, const NativeCall& call, YesNo Ped::*field,
                    YesNo WorldFields::*player) {
    const int32_t handle = Low32(call.args[0]);
    if (player != nullptr && handle == state.playerPed) {
        return static_cast<uint32_t>(state.*player);
    }
    const Ped* ped = FindPed(state, handle);
    return ped != nullptr ? static_cast<uint32_t>(ped->*field) : 0;
}

uint64_t TestAnswer(const WorldState& state, const NativeCall& call, int32_t Ped::*field) {
    const Ped* ped = FindPed(state, Low32(call.args[0]));
    return ped != nullptr ? static_cast<uint32_t>(ped->*field) : 0;
}

uint64_t TextAnswer(const WorldState& state, const NativeCall& call, std::string Ped::*field) {
    const Ped* ped = FindPed(state, Low32(call.args[0]));
    return ped != nullptr && JoaatHash(ped->*field) == static_cast<uint32_t>(Low32(call.args[1]))
               ? 1
               : 0;
}

// The natives AnswerFromWorld's switch answers; the others, their rows.
constexpr NativeId kAnsweredBySwitch[] = {
    NativeId::HashOfName,
    NativeId::MakeVarString,
    NativeId::DisabledControlHeld,
    NativeId::ControlPressedThisFrame,
    NativeId::DisabledControlPressedThisFrame,
    NativeId::ControlReleasedThisFrame,
    NativeId::PlayAmbientSpeech,
    NativeId::SetAmbientVoiceName,
    NativeId::IsEntityPed,
    NativeId::PedFromEntity,
    NativeId::HasSocialEvent,
    NativeId::ShowTitleCard,
    NativeId::PedCall77FF8D35,
};
static_assert(AnswersEveryNative(kAnsweredBySwitch),
              "each native is answered by a row or by AnswerFromWorld's switch");

}  // namespace

uint64_t AnswerFromWorld(World& world, NativeCall& call) {
    WorldState& state = world.state;
    const auto arg = [&call](int index) { return Low32(call.args[static_cast<size_t>(index)]); };
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    if (!id) {
        return 0;  // a native the world does not know
    }
    // The world's and the peds' fields by their rows (sim/world/world_fields.h): a native that
    // asks of any ped is its ped row's, which names the field for the player's own ped. The
    // plugin's stop calls end the speech on the player's ped, as the game does, at once or, where
    // the frame says, later.
    if (const WorldRow* row = WorldRowAskedBy(*id)) {
        switch (row->kind) {
            case FieldKind::Handle:
                return static_cast<uint32_t>(state.*row->number);
            case FieldKind::Flag:
                return arg(0) == state.playerPed ? static_cast<uint32_t>(state.*row->number) : 0;
            case FieldKind::Reference:  // of the player's ped, while the row's yes is
                return arg(0) == state.playerPed && state.*row->other != 0
                           ? static_cast<uint32_t>(state.*row->number)
                           : 0;
            case FieldKind::Speed:
                // Of the entity the row's other field holds, 0 too: a game may say the player
                // rides a mount of handle 0.
                return FloatSlot(arg(0) == state.*row->other ? state.*row->speed : 0.0F);
            case FieldKind::Clock:
                return static_cast<uint32_t>(*id == row->native ? state.*row->number
                                                                : state.*row->other);
            case FieldKind::Handles:
                FillHandles(state, state.*row->handles, call.args[1]);
                return 0;
            case FieldKind::Target:
                return static_cast<uint32_t>(WriteTarget(state.*row->target, call.args[1]));
            case FieldKind::Controls:
                return static_cast<uint32_t>(
                    ControlTest(state.*row->controls, static_cast<uint32_t>(arg(1))));
            case FieldKind::Ped:
                switch (row->ped) {
                    case PedKind::Text:
                        return TextAnswer(state, call, row->pedText);
                    case PedKind::Flag:
                        return FlagAnswer(state, call, row->pedNumber, row->number);
                    case PedKind::Test:
                        return TestAnswer(state, call, row->pedNumber);
                    case PedKind::Name:  // no native asks them
                    case PedKind::Note:
                        break;
                }
                return 0;
        }
    }
    if (const WorldRow* stopped = WorldRowStoppedBy(*id)) {
        if (arg(0) == state.playerPed) {
            const auto later = state.playsOnAfterStop.find(stopped->key);
            if (later == state.playsOnAfterStop.end()) {
                state.*stopped->number = 0;
            } else if (later->second == AfterStop::Frame) {
                state.endsWithFrame.insert(stopped->key);
            }
        }
        return 0;
    }
    switch (*id) {
        case NativeId::HashOfName:
            return call.args[0] == 0 ? 0 : JoaatHash(TextAt(call.args[0]));
        case NativeId::MakeVarString:
            return world.NextVarString();  // the decoding learns its text from the call

        // A disabled action's control reports the pad as the others do: the scenario's
        // pressed and held controls.
        case NativeId::DisabledControlHeld:
            return static_cast<uint32_t>(
                ControlTest(state.controlsHeld, static_cast<uint32_t>(arg(1))));
        case NativeId::ControlPressedThisFrame:
        case NativeId::DisabledControlPressedThisFrame: {
            const std::string* pressed =
                FindControl(state.controlsPressed, static_cast<uint32_t>(arg(1)));
            if (pressed != nullptr) {
                world.pressedSeen.insert(*pressed);
            }
            return pressed != nullptr ? 1 : 0;
        }
        case NativeId::ControlReleasedThisFrame:
            return static_cast<uint32_t>(
                ControlTest(state.controlsReleased, static_cast<uint32_t>(arg(1))));
        case NativeId::PlayAmbientSpeech:
            return 1;  // kept as a line spoken with the call
        case NativeId::SetAmbientVoiceName:
            if (arg(0) == state.playerPed) {
                state.playerVoice = TextAt(call.args[1]);
            }
            return 0;
        case NativeId::IsEntityPed:
            return FindPed(state, arg(0)) != nullptr || (arg(0) == state.playerPed && arg(0) != 0)
                       ? 1
                       : 0;
        case NativeId::PedFromEntity:
            return FindPed(state, arg(0)) != nullptr ? static_cast<uint32_t>(arg(0)) : 0;
        case NativeId::HasSocialEvent: {
            if (arg(1) != state.playerId) {
                return 0;
            }
            const auto found = state.events.find(arg(0));
            return found != state.events.end() && found->second.count(arg(2)) != 0 ? 1 : 0;
        }
        case NativeId::ShowTitleCard:
        case NativeId::PedCall77FF8D35:
        default:  // and the world's fields, answered by their rows above
            return 0;
    }
}

SettingsFileRead ScenarioAnswers::ReadSettingsFile(const World& world, std::string& text,
                                                   std::size_t maxBytes) {
    text.clear();
    // A scenario's Brimmaloch.ini, as the game's folder holds it now.
    if (const std::optional<SettingsFile>& file = world.state.settingsFile) {
        if (file->read != SettingsFileRead::Read) {
            return file->read;
        }
        if (file->text.size() > maxBytes) {
            return SettingsFileRead::TooLarge;
        }
        text = file->text;
        return SettingsFileRead::Read;
    }
    const std::string& path = folder.settingsPath;
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return SettingsFileRead::Missing;
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return SettingsFileRead::Unreadable;
    }
    if (size > maxBytes) {
        return SettingsFileRead::TooLarge;
    }
    std::ifstream file(path, std::ios::binary);
    text.resize(static_cast<std::size_t>(size));
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        text.clear();
        return SettingsFileRead::Unreadable;
    }
    return SettingsFileRead::Read;
}

// The log this process made goes on (the host's reload of the library); else a new one, emptied,
// in the local app data folder when the game's folder cannot be written or the log cannot be made
// there.
PluginLogOpening ScenarioAnswers::OpenPluginLog() {
    PluginLogOpening opening;
    opening.goesOn = folder.logMade;
    if (!folder.logMade) {
        folder.log.clear();
        folder.logBytes = 0;
        folder.logMade = true;
        folder.logInLocalAppData = folder.readOnly || folder.logUnopenable;
        if (folder.logUnopenable && !folder.readOnly) {
            SetStatusText(opening.movedBecause,
                          "a folder named Brimmaloch.log is in the way, error 5");
        }
    }
    opening.inLocalAppData = folder.logInLocalAppData;
    opening.open = folder.logOpen = true;
    opening.bytesBefore = folder.logBytes;
    return opening;
}

// The log just made in the game's folder took no line: it goes, and one is made in the local app
// data folder.
PluginLogOpening ScenarioAnswers::MovePluginLog() {
    PluginLogOpening opening;
    folder.log.clear();
    folder.logBytes = 0;
    folder.logOpen = false;
    if (folder.logInLocalAppData) {
        folder.logMade = false;
        return opening;
    }
    folder.logInLocalAppData = true;
    SetStatusText(opening.movedBecause, "the disk is full, error 112");
    opening.inLocalAppData = true;
    opening.open = folder.logOpen = true;
    return opening;
}

bool ScenarioAnswers::WritePluginLogLine(std::string_view line) {
    if (!folder.logOpen || (folder.logDiskFull && !folder.logInLocalAppData)) {
        return false;
    }
    folder.log.emplace_back(line);
    folder.logBytes += line.size() + 2;
    return true;
}

void ScenarioAnswers::ClosePluginLog() {
    folder.logOpen = false;
}

// Beside the settings file the simulator was given.
const char* ScenarioAnswers::FindMisnamedSettingsFile() const {
    std::error_code error;
    if (folder.settingsPath.empty()) {
        return nullptr;
    }
    for (const char* extension : {".txt", ".ini"}) {
        if (std::filesystem::is_regular_file(folder.settingsPath + extension, error)) {
            return extension[1] == 't' ? "Brimmaloch.ini.txt" : "Brimmaloch.ini.ini";
        }
    }
    return nullptr;
}

bool ScenarioAnswers::CreateRecordingFile(RecordingFileStatus& status) {
    const std::string recordings = std::string(folder.FilesFolder()) + "/Brimmaloch-recordings";
    if (folder.disk.refusesNewFiles) {
        SetStatusText(status.path, recordings.c_str());
        SetStatusText(status.reason, "access is denied");
        return false;
    }
    folder.recordings.emplace_back();
    folder.recordingOpen = true;
    folder.recordingWritten = false;
    const std::string path =
        recordings + "/recording-" + std::to_string(folder.recordings.size()) + ".bmrec";
    SetStatusText(status.path, path.c_str());
    return true;
}

bool ScenarioAnswers::AppendRecordingFile(const uint8_t* bytes, std::size_t size,
                                          RecordingFileStatus& status) {
    if (!folder.recordingOpen) {
        SetStatusText(status.reason, "the file is closed");
        return false;
    }
    stalledNanos_ += folder.disk.stallNanos;
    status.writtenBeforeFailure = 0;
    if (folder.disk.room) {
        if (*folder.disk.room < size) {
            // As a real disk fills: what fits is written, then the write fails.
            const std::size_t fits = static_cast<std::size_t>(*folder.disk.room);
            folder.recordings.back().append(reinterpret_cast<const char*>(bytes), fits);
            *folder.disk.room = 0;
            status.writtenBeforeFailure = fits;
            SetStatusText(status.reason, "there is not enough space on the disk");
            return false;
        }
        *folder.disk.room -= size;
    }
    folder.recordings.back().append(reinterpret_cast<const char*>(bytes), size);
    folder.recordingWritten = true;
    return true;
}

bool ScenarioAnswers::CloseRecordingFile(RecordingFileStatus& /*status*/) {
    folder.recordingOpen = false;
    // A file whose first write failed holds no recording: the platform removes it.
    if (!folder.recordingWritten && !folder.recordings.empty()) {
        folder.recordings.pop_back();
    }
    return true;
}

}  // namespace sim

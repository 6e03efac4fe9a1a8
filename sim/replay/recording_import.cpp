#include "sim/replay/recording_import.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "game/native_list.h"
#include "sim/scenario/scenario.h"
#include "sim/world/joaat.h"

namespace sim {
namespace {

using nlohmann::ordered_json;
using recording::FrameOp;

constexpr int kMaxScenarioFrames = 216000;
// The scenario's default frame step, 1/60 s.
constexpr int64_t kStepNanos = 16666667;

int32_t Low32(uint64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t ArgValue(const RecordedCall& call, std::size_t index) {
    return index < call.args.size() ? Low32(call.args[index].value) : 0;
}

// A random value as the draw the plugin made of it: what a forced draw says.
uint32_t DrawOf(uint32_t seed, uint32_t bound) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<uint32_t> distribution(0, bound == 0 ? 0 : bound - 1);
    return distribution(generator);
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// What the scenario's world holds at a frame's start, as the import has written it so far.
struct WorldView {
    int32_t playerPed = 1;
    int32_t playerId = 0;
    bool riding = false;
    int32_t mount = 900;
    float mountSpeed = 0.0F;
    bool inCombat = false;
    bool ambientSpeech = false;
    bool scriptedSpeech = false;
    int32_t hour = 12;
    int32_t minute = 0;
    std::vector<int32_t> nearby;
    std::set<std::string> held;
    ordered_json lockOn = 0;
    ordered_json freeAim = 0;
    std::map<int32_t, std::map<std::string, ordered_json>> peds;
};

class Importer {
public:
    Importer() {
        for (const std::string& name : SocialEventNames()) {
            eventNames_[*SocialEventByName(name)] = name;
        }
        for (const std::string& name : KnownControlNames()) {
            names_[JoaatHash(name)] = name;
        }
    }

    void Frame(const RecordedFrame& frame) {
        observed_ = written_;
        ambientAsked_ = false;
        scriptedAsked_ = false;
        inputs_ = ordered_json::object();
        pedChanges_.clear();
        std::optional<int64_t> firstClock;
        bool clockVaries = false;
        for (const RecordedEvent& event : frame.events) {
            switch (event.kind) {
                case FrameOp::Call:
                    Call(frame.number, frame.calls[event.call]);
                    break;
                case FrameOp::Random:
                    inputs_["draws"].push_back(
                        {{"bound", event.bound}, {"value", DrawOf(event.value, event.bound)}});
                    break;
                case FrameOp::Clock:
                    if (!firstClock) {
                        firstClock = event.clock;
                    } else if (event.clock != *firstClock) {
                        clockVaries = true;
                    }
                    break;
                case FrameOp::Key:
                    Note("frame " + std::to_string(frame.number) +
                         ": the player pressed the plugin's own keys (" +
                         std::to_string(event.presses) +
                         "); a scenario's keys reach them only with the recording's settings "
                         "as --ini");
                    break;
                case FrameOp::SettingsFile:
                    Note(
                        "frame " + std::to_string(frame.number) +
                        ": the plugin read Brimmaloch.ini again (a reload); a scenario plays under "
                        "one settings file, given with --ini");
                    break;
                case FrameOp::ScriptStart:
                    Note("frame " + std::to_string(frame.number) +
                         ": the game started the plugin's script again (a story load); a "
                         "scenario's run has one start");
                    break;
                case FrameOp::Repeat:
                    break;
            }
        }
        clockVariesIn_ += clockVaries ? 1 : 0;
        ordered_json entry = {{"frame", frame.number}};
        // The scenario's clock goes on by the frame step; where the game's did not, the frame
        // says its time.
        if (firstClock) {
            if (!lastTime_ || *firstClock != *lastTime_ + kStepNanos) {
                entry["time"] = static_cast<double>(*firstClock) / 1e9;
            }
            lastTime_ = *firstClock;
        } else if (lastTime_) {
            *lastTime_ += kStepNanos;
        }
        ordered_json state = StateChanges();
        if (!state.empty()) {
            entry["state"] = std::move(state);
        }
        if (!inputs_.empty()) {
            entry["inputs"] = inputs_;
        }
        if (entry.size() > 1) {
            frames_.push_back(std::move(entry));
        }
        written_ = observed_;
        // The plugin's stop calls end the speech in the scenario's world, as in the game.
        written_.ambientSpeech = ambientAfter_.value_or(written_.ambientSpeech);
        written_.scriptedSpeech = scriptedAfter_.value_or(written_.scriptedSpeech);
        ambientAfter_.reset();
        scriptedAfter_.reset();
        // A released control leaves the scenario world's held set.
        if (inputs_.contains("released")) {
            for (const auto& name : inputs_["released"]) {
                written_.held.erase(name.get<std::string>());
            }
        }
        lastFrame_ = frame.number;
    }

    ImportedScenario Finish(const RecordingReader& reader, const std::string& name) {
        ImportedScenario imported;
        ordered_json scenario;
        scenario["$schema"] = "scenario.schema.json";
        scenario["name"] = "Imported from " + name;
        scenario["description"] = "Recorded with Brimmaloch " + reader.Start().pluginVersion +
                                  "; the game's answers as brimmaloch-sim import read them.";
        ordered_json peds = ordered_json::object();
        ordered_json objects = ordered_json::object();
        for (const auto& [handle, isPed] : entityIsPed_) {
            if (!isPed) {
                objects[std::to_string(handle)] = "entity " + std::to_string(handle);
            }
        }
        for (const int32_t handle : pedHandles_) {
            if (entityIsPed_.count(handle) == 0 || entityIsPed_[handle]) {
                peds[std::to_string(handle)] = ordered_json::object();
            }
        }
        scenario["peds"] = std::move(peds);
        if (!objects.empty()) {
            scenario["objects"] = std::move(objects);
        }
        scenario["frames"] = frames_;
        scenario["lastFrame"] = lastFrame_ < 1 ? 1 : lastFrame_;
        imported.scenario = scenario.dump(2) + "\n";
        imported.notes = notes_;
        if (clockVariesIn_ > 0) {
            imported.notes.push_back(std::to_string(clockVariesIn_) +
                                     " frames read the clock more than once with different "
                                     "readings; a scenario's clock holds one reading a frame, "
                                     "and the import keeps each frame's first");
        }
        return imported;
    }

    void Note(const std::string& note) {
        if (noted_.insert(note).second) {
            notes_.push_back(note);
        }
    }

private:
    void Ped(int32_t handle, const std::string& field, const ordered_json& value) {
        if (handle == 0) {
            return;
        }
        pedHandles_.insert(handle);
        auto& known = observed_.peds[handle];
        const auto found = known.find(field);
        if (found == known.end() || found->second != value) {
            known[field] = value;
            pedChanges_[handle][field] = value;
        }
    }

    void Flag(int number, const RecordedCall& call, const char* what) {
        if (call.result > 1) {
            Note("frame " + std::to_string(number) + ": " + what + " answered " +
                 std::to_string(call.result) + "; a scenario answers 0 or 1");
        }
    }

    ordered_json Target(int number, const RecordedCall& call, const char* which) {
        const RecordedArg* slot = call.args.size() > 1 ? &call.args[1] : nullptr;
        const bool wrote = slot != nullptr && slot->written != slot->block;
        int64_t entity = 0;
        if (slot != nullptr && slot->written.size() >= 8) {
            std::memcpy(&entity, slot->written.data(), sizeof entity);
        }
        if (call.result == 0) {
            if (wrote) {
                Note("frame " + std::to_string(number) + ": " + which +
                     " wrote a target but reported none; a scenario's game writes only a target "
                     "it reports");
            }
            return 0;
        }
        Flag(number, call, which);
        if (entity != static_cast<int32_t>(entity)) {
            Note("frame " + std::to_string(number) + ": " + which + " wrote " +
                 Hex(static_cast<uint64_t>(entity)) +
                 ", more than a 32-bit handle; the scenario keeps its low half");
        }
        const int32_t handle = static_cast<int32_t>(entity);
        if (!wrote) {
            return {{"entity", handle != 0 ? handle : 1}, {"writesSlot", false}};
        }
        pedHandles_.insert(handle);
        return handle;
    }

    void Call(int number, const RecordedCall& call) {
        const std::optional<NativeId> id = NativeIdOf(call.hash);
        if (!id) {
            Note("frame " + std::to_string(number) + ": a call of native " + Hex(call.hash) +
                 ", which a scenario's game does not know");
            return;
        }
        const int32_t first = ArgValue(call, 0);
        const int32_t result = Low32(call.result);
        const bool ofPlayer = first == observed_.playerPed;
        switch (*id) {
            case NativeId::GetPlayerPed:
                observed_.playerPed = result;
                break;
            case NativeId::GetPlayerId:
                observed_.playerId = result;
                break;
            case NativeId::HashOfName: {
                const std::string& text = call.args.empty() ? std::string() : call.args[0].text;
                names_[static_cast<uint32_t>(result)] = text;
                if (JoaatHash(text) != static_cast<uint32_t>(result)) {
                    Note("the game's hash of \"" + text + "\" is " +
                         Hex(static_cast<uint32_t>(result)) + ", a scenario's game's " +
                         Hex(JoaatHash(text)));
                }
                break;
            }
            case NativeId::GetNearbyPeds: {
                std::vector<int32_t> nearby;
                if (call.args.size() > 1 && call.args[1].written.size() >= std::size_t{4} * 32) {
                    for (std::size_t slot = 1; slot <= 31; ++slot) {
                        int32_t handle = 0;
                        std::memcpy(&handle, call.args[1].written.data() + slot * 4, sizeof handle);
                        nearby.push_back(handle);
                        pedHandles_.insert(handle);
                    }
                }
                while (!nearby.empty() && nearby.back() == 0) {
                    nearby.pop_back();
                }
                pedHandles_.erase(0);
                observed_.nearby = nearby;
                break;
            }
            case NativeId::IsPedOnMount:
                Flag(number, call, "IsPedOnMount");
                if (ofPlayer) {
                    observed_.riding = result != 0;
                } else {
                    Ped(first, "onMount", result != 0);
                }
                break;
            case NativeId::GetMountOf:
                if (result != 0) {
                    observed_.mount = result;
                }
                break;
            case NativeId::GetEntitySpeed: {
                float speed = 0.0F;
                const auto bits = static_cast<uint32_t>(call.result);
                std::memcpy(&speed, &bits, sizeof speed);
                observed_.mountSpeed = speed;
                break;
            }
            case NativeId::ControlPressedThisFrame:
            case NativeId::ControlHeld:
            case NativeId::ControlReleasedThisFrame: {
                const auto hash = static_cast<uint32_t>(ArgValue(call, 1));
                const auto found = names_.find(hash);
                if (found == names_.end()) {
                    Note("frame " + std::to_string(number) + ": a control by the hash " +
                         Hex(hash) + " of no name the plugin hashed");
                    break;
                }
                Flag(number, call, "a control test");
                if (*id == NativeId::ControlHeld) {
                    if (result != 0) {
                        observed_.held.insert(found->second);
                    } else {
                        observed_.held.erase(found->second);
                    }
                } else if (result != 0) {
                    const char* list =
                        *id == NativeId::ControlPressedThisFrame ? "pressed" : "released";
                    inputs_[list].push_back(found->second);
                }
                break;
            }
            case NativeId::StopScriptedSpeech:
                if (ofPlayer) {
                    scriptedAfter_ = false;
                }
                break;
            case NativeId::StopAmbientSpeech:
                if (ofPlayer) {
                    ambientAfter_ = false;
                }
                break;
            case NativeId::IsAmbientSpeechPlaying:
                if (ofPlayer) {
                    Speech(number, result != 0, observed_.ambientSpeech, ambientAsked_,
                           ambientAfter_, "ambient");
                }
                break;
            case NativeId::IsScriptedSpeechPlaying:
                if (ofPlayer) {
                    Speech(number, result != 0, observed_.scriptedSpeech, scriptedAsked_,
                           scriptedAfter_, "scripted");
                }
                break;
            case NativeId::GetLockOnEntity:
                observed_.lockOn = Target(number, call, "GetLockOnEntity");
                break;
            case NativeId::GetFreeAimEntity:
                observed_.freeAim = Target(number, call, "GetFreeAimEntity");
                break;
            case NativeId::IsEntityPed:
                if (first != 0 && first != observed_.playerPed) {
                    entityIsPed_[first] = result == 1;
                    pedHandles_.insert(first);
                }
                break;
            case NativeId::PedFromEntity:
                if (result != first && result != 0) {
                    Note("frame " + std::to_string(number) + ": the ped of entity " +
                         std::to_string(first) + " is " + std::to_string(result) +
                         "; in a scenario an entity that is a ped is its own ped");
                }
                break;
            case NativeId::IsPedHuman:
                Ped(first, "human", result == 1);
                break;
            case NativeId::IsPedInCombat:
                if (ofPlayer) {
                    observed_.inCombat = result != 0;
                } else {
                    Ped(first, "inCombat", result != 0);
                }
                break;
            case NativeId::GetClockHours:
                observed_.hour = result;
                break;
            case NativeId::GetClockMinutes:
                observed_.minute = result;
                break;
            case NativeId::IsPedModel: {
                const auto hash = static_cast<uint32_t>(ArgValue(call, 1));
                const auto found = names_.find(hash);
                if (result != 0 && found != names_.end()) {
                    Ped(first, "model", found->second);
                } else if (result != 0) {
                    Note("frame " + std::to_string(number) + ": ped " + std::to_string(first) +
                         " is of the model " + Hex(hash) + ", of no name the plugin hashed");
                }
                break;
            }
            case NativeId::HasSocialEvent:
                if (result != 0) {
                    const auto found = eventNames_.find(ArgValue(call, 2));
                    if (found == eventNames_.end()) {
                        Note("frame " + std::to_string(number) + ": a social event of kind " +
                             std::to_string(ArgValue(call, 2)) + ", which a scenario cannot name");
                    } else {
                        inputs_["events"][std::to_string(first)].push_back(found->second);
                        pedHandles_.insert(first);
                    }
                }
                break;
            case NativeId::IsPedFleeing:
                Ped(first, "fleeing", result != 0);
                break;
            case NativeId::IsPedInAnyVehicle:
                Ped(first, "inVehicle", result != 0);
                break;
            case NativeId::PedTest57779B55:
                Ped(first, "test57779B55", result);
                break;
            case NativeId::PedPlayerTestA454D234:
                Ped(first, "testA454D234", result);
                break;
            case NativeId::PedTest331550B2:
                Ped(first, "test331550B2", result);
                break;
            case NativeId::PedTest77525BBF:
                Ped(first, "test77525BBF", result);
                break;
            case NativeId::PedTest6D9F5FAA:
                Ped(first, "test6D9F5FAA", result);
                break;
            case NativeId::PedPlayerTestE33F98BD:
                Ped(first, "testE33F98BD", result);
                break;
            case NativeId::MakeVarString:
            case NativeId::ShowTitleCard:
            case NativeId::PedCall77FF8D35:
            case NativeId::PlayAmbientSpeech:
            case NativeId::SetAmbientVoiceName:
                break;
        }
    }

    // The first answer of a frame is the speech's state at the frame's start; the later ones must
    // be what the scenario's world answers then: the same, or not playing after a stop.
    void Speech(int number, bool playing, bool& atStart, bool& asked, std::optional<bool>& after,
                const char* which) {
        if (!asked) {
            asked = true;
            atStart = playing;
            return;
        }
        const bool expected = after.value_or(atStart);
        if (playing != expected) {
            Note("frame " + std::to_string(number) + ": the game's " + which +
                 " speech started or ended in the middle of the frame; a scenario's changes at "
                 "the frame's start");
        }
    }

    ordered_json StateChanges() {
        ordered_json state = ordered_json::object();
        ordered_json peds = ordered_json::object();
        for (const auto& [handle, fields] : pedChanges_) {
            ordered_json& ped = peds[std::to_string(handle)];
            for (const auto& [field, value] : fields) {
                ped[field] = value;
            }
        }
        if (!peds.empty()) {
            state["peds"] = std::move(peds);
        }
        if (observed_.playerPed != written_.playerPed || observed_.playerId != written_.playerId) {
            state["player"] = {{"ped", observed_.playerPed}, {"id", observed_.playerId}};
        }
        if (observed_.riding != written_.riding) {
            state["riding"] = observed_.riding;
        }
        if (observed_.mount != written_.mount) {
            state["mount"] = observed_.mount;
        }
        if (observed_.mountSpeed != written_.mountSpeed) {
            state["mountSpeed"] = observed_.mountSpeed;
        }
        if (observed_.inCombat != written_.inCombat) {
            state["inCombat"] = observed_.inCombat;
        }
        if (observed_.ambientSpeech != written_.ambientSpeech) {
            state["ambientSpeech"] = observed_.ambientSpeech;
        }
        if (observed_.scriptedSpeech != written_.scriptedSpeech) {
            state["scriptedSpeech"] = observed_.scriptedSpeech;
        }
        if (observed_.hour != written_.hour || observed_.minute != written_.minute) {
            if (observed_.hour < 0 || observed_.hour > 23 || observed_.minute < 0 ||
                observed_.minute > 59) {
                Note("the game clock read " + std::to_string(observed_.hour) + ":" +
                     std::to_string(observed_.minute) + ", which a scenario's clock cannot show");
                observed_.hour = written_.hour;
                observed_.minute = written_.minute;
            } else {
                char clock[8];
                std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(observed_.hour),
                              static_cast<int>(observed_.minute));
                state["clock"] = clock;
            }
        }
        if (observed_.nearby != written_.nearby) {
            state["nearby"] = observed_.nearby;
        }
        if (observed_.held != written_.held) {
            state["held"] = observed_.held;
        }
        if (observed_.lockOn != written_.lockOn) {
            state["lockOn"] = observed_.lockOn;
        }
        if (observed_.freeAim != written_.freeAim) {
            state["freeAim"] = observed_.freeAim;
        }
        return state;
    }

    std::map<uint32_t, std::string> names_;
    std::map<int32_t, std::string> eventNames_;
    WorldView written_;
    WorldView observed_;
    ordered_json inputs_;
    std::map<int32_t, std::map<std::string, ordered_json>> pedChanges_;
    std::optional<bool> ambientAfter_;
    bool ambientAsked_ = false;
    bool scriptedAsked_ = false;
    std::optional<bool> scriptedAfter_;
    std::set<int32_t> pedHandles_;
    std::map<int32_t, bool> entityIsPed_;
    ordered_json frames_ = ordered_json::array();
    std::optional<int64_t> lastTime_;
    int lastFrame_ = 0;
    int clockVariesIn_ = 0;
    std::vector<std::string> notes_;
    std::set<std::string> noted_;
};

}  // namespace

ImportedScenario ImportRecording(RecordingReader& reader) {
    Importer importer;
    const RecordingStartInfo& start = reader.Start();
    if (start.startedByKey) {
        importer.Note(
            "the recording began in the middle of a game; a scenario starts at the plugin's "
            "start-up, without the frame loop's variables and targetPed of the recording's start");
    }
    if (!start.peds.empty()) {
        importer.Note("the recording began with " + std::to_string(start.peds.size()) +
                      " per-ped records (greeting and insult stages); a scenario cannot hold "
                      "them, and its run starts without them");
    }
    RecordedFrame frame;
    while (reader.NextFrame(frame)) {
        if (frame.number > kMaxScenarioFrames) {
            importer.Note("the recording is longer than a scenario may be: it is cut at frame " +
                          std::to_string(kMaxScenarioFrames));
            break;
        }
        importer.Frame(frame);
    }
    return importer.Finish(reader, reader.Name());
}

}  // namespace sim

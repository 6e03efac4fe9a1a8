#include "sim/world/world.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "sim/world/joaat.h"
#include "sim/world/slot_values.h"
#include "speech/random.h"

namespace sim {

World::World(uint64_t seed) : entropy_(seed) {}

void World::BeginFrame() {
    ++frame;
    pressedSeen.clear();
    if (nextClockNanos) {
        clockNanos = *nextClockNanos;
        nextClockNanos.reset();
    } else if (frame > 1) {
        clockNanos += stepNanos;
    }
    tickCount_.store(static_cast<uint32_t>(clockNanos / 1000000), std::memory_order_relaxed);
}

void World::EndFrame() {
    state.controlsPressed.clear();
    state.controlsReleased.clear();
    state.events.clear();
}

void World::NativeInit(uint64_t hash) {
    pending_ = NativeCall{};
    pending_.frame = frame;
    pending_.hash = hash;
}

void World::NativePush(uint64_t value) {
    if (pending_.argCount < static_cast<int>(pending_.args.size())) {
        pending_.args[static_cast<size_t>(pending_.argCount)] = value;
    }
    ++pending_.argCount;
}

uint64_t* World::NativeCallNow() {
    pending_.result = Answer(pending_);
    return KeepCall(true);
}

uint64_t* World::KeepCall(bool learn) {
    NativeCall& call = pending_;
    resultSlot_ = call.result;
    if (learn) {
        // The log shows the game's text handles and name hashes by their text. The title cards
        // and the stops of the player's speech are kept alongside, for the transcript and the
        // timeline.
        decoder_.Learn(call);
        NoteCardOrStop(call);
        if (call.hash == native_hash::PlayAmbientSpeech) {
            RecordSpeech(call);
        }
    }
    if (recordCalls) {
        call.decoded = decoder_.Decode(call);
        log_.push_back(LogEntry{LogEntry::Kind::Call, frame, call.decoded});
        calls_.push_back(call);
    }
    return &resultSlot_;
}

const Ped* World::FindPed(int32_t handle) const {
    const auto found = state.peds.find(handle);
    return found == state.peds.end() ? nullptr : &found->second;
}

const std::string* World::FindControl(const std::set<std::string>& controls, uint32_t hash) {
    for (const std::string& name : controls) {
        if (JoaatHash(name) == hash) {
            return &name;
        }
    }
    return nullptr;
}

int32_t World::ControlTest(const std::set<std::string>& controls, uint32_t hash) const {
    return FindControl(controls, hash) != nullptr ? 1 : 0;
}

int32_t World::WriteTarget(const Target& target, uint64_t slotAddress) const {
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

void World::FillHandles(const std::vector<int32_t>& handles, uint64_t blockAddress) const {
    FillNearbyBlock(blockAddress, state.nearbyLayout, [&handles](int32_t index) -> int64_t {
        const auto at = static_cast<std::size_t>(index);
        return at < handles.size() ? handles[at] : 0;
    });
}

void World::RecordSpeech(NativeCall& call) {
    if (call.args[1] != 0) {
        spoken_.push_back(ReadSpeechBlock(frame, Low32(call.args[0]), call.args[1]));
        if (stopAwaitsLine_ && stops_.back().frame == frame && stops_.back().scripted) {
            stops_.back().opensLine = true;
        }
        stopAwaitsLine_ = false;
    }
}

void World::NoteCardOrStop(const NativeCall& call) {
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    if (id == NativeId::StopAmbientSpeech || id == NativeId::StopScriptedSpeech) {
        stops_.push_back(SpeechStop{frame, id == NativeId::StopScriptedSpeech, false});
        stopAwaitsLine_ = true;
    } else if (id == NativeId::ShowTitleCard) {
        cards_.push_back(ShownCard{frame, decoder_.TitleCardLine(call)});
    }
}

uint64_t World::FlagAnswer(const NativeCall& call, YesNo Ped::*field,
                           YesNo WorldFields::*player) const {
    const int32_t handle = Low32(call.args[0]);
    if (player != nullptr && handle == state.playerPed) {
        return static_cast<uint32_t>(state.*player);
    }
    const Ped* ped = FindPed(handle);
    return ped != nullptr ? static_cast<uint32_t>(ped->*field) : 0;
}

uint64_t World::TestAnswer(const NativeCall& call, int32_t Ped::*field) const {
    const Ped* ped = FindPed(Low32(call.args[0]));
    return ped != nullptr ? static_cast<uint32_t>(ped->*field) : 0;
}

uint64_t World::TextAnswer(const NativeCall& call, std::string Ped::*field) const {
    const Ped* ped = FindPed(Low32(call.args[0]));
    return ped != nullptr && JoaatHash(ped->*field) == static_cast<uint32_t>(Low32(call.args[1]))
               ? 1
               : 0;
}

uint64_t World::Answer(NativeCall& call) {
    const auto arg = [&call](int index) { return Low32(call.args[static_cast<size_t>(index)]); };
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    if (!id) {
        return 0;  // a native the world does not know
    }
    // The world's and the peds' fields by their rows (sim/world/world_fields.h): a native that
    // asks of any ped is its ped row's, which names the field for the player's own ped. The
    // plugin's stop calls end the speech on the player's ped, as the game does.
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
            case FieldKind::Speed: {  // of the entity the row's other field holds
                const int32_t entity = state.*row->other;
                return FloatSlot(arg(0) == entity && entity != 0 ? state.*row->speed : 0.0F);
            }
            case FieldKind::Clock:
                return static_cast<uint32_t>(*id == row->native ? state.*row->number
                                                                : state.*row->other);
            case FieldKind::Handles:
                FillHandles(state.*row->handles, call.args[1]);
                return 0;
            case FieldKind::Target:
                return static_cast<uint32_t>(WriteTarget(state.*row->target, call.args[1]));
            case FieldKind::Controls:
                return static_cast<uint32_t>(
                    ControlTest(state.*row->controls, static_cast<uint32_t>(arg(1))));
            case FieldKind::Ped:
                switch (row->ped) {
                    case PedKind::Text:
                        return TextAnswer(call, row->pedText);
                    case PedKind::Flag:
                        return FlagAnswer(call, row->pedNumber, row->number);
                    case PedKind::Test:
                        return TestAnswer(call, row->pedNumber);
                    case PedKind::Name:  // no native asks them
                    case PedKind::Note:
                        break;
                }
                return 0;
        }
    }
    if (const WorldRow* stopped = WorldRowStoppedBy(*id)) {
        if (arg(0) == state.playerPed) {
            state.*stopped->number = 0;
        }
        return 0;
    }
    switch (*id) {
        case NativeId::HashOfName:
            return call.args[0] == 0 ? 0 : JoaatHash(TextAt(call.args[0]));
        case NativeId::MakeVarString:
            return nextVarString_++;  // the decoding learns its text from the call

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
                pressedSeen.insert(*pressed);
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
            return FindPed(arg(0)) != nullptr || (arg(0) == state.playerPed && arg(0) != 0) ? 1 : 0;
        case NativeId::PedFromEntity:
            return FindPed(arg(0)) != nullptr ? static_cast<uint32_t>(arg(0)) : 0;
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
    return 0;
}

namespace {

// The first seed that makes the draw give `value`.
uint32_t SeedGiving(uint32_t bound, uint32_t value) {
    for (uint32_t seed = 0;; ++seed) {
        if (DrawFromSeed(seed, bound) == value) {
            return seed;
        }
    }
}

}  // namespace

std::string DescribeDraw(const Draw& draw) {
    return "below " + std::to_string(draw.bound) + " -> " + std::to_string(draw.result) +
           (draw.forced ? " (forced)" : "");
}

void World::NoteDraw(uint32_t bound, uint32_t seed, bool forced) {
    if (!recordDraws) {
        return;
    }
    const Draw draw{frame, bound, DrawFromSeed(seed, bound), forced};
    draws_.push_back(draw);
    log_.push_back(LogEntry{LogEntry::Kind::Draw, frame, DescribeDraw(draw)});
}

uint32_t World::ReadEntropy(std::optional<uint32_t> drawBound) {
    std::optional<ForcedDraw> wanted;
    if (!forcedDraws_.empty()) {
        wanted = forcedDraws_.front();
        forcedDraws_.pop_front();
    }
    if (!drawBound) {
        // No bound to check against or to compute the result with: trust the file's bound.
        return wanted ? SeedGiving(std::max<uint32_t>(wanted->bound, 1),
                                   wanted->value % std::max<uint32_t>(wanted->bound, 1))
                      : static_cast<uint32_t>(entropy_());
    }
    const bool forced = wanted && wanted->bound == *drawBound && wanted->value < *drawBound;
    if (wanted && !forced) {
        drawMismatches_.push_back(DrawMismatch{frame, *drawBound, *wanted});
    }
    const uint32_t seed =
        forced ? SeedGiving(*drawBound, wanted->value) : static_cast<uint32_t>(entropy_());
    NoteDraw(*drawBound, seed, forced);
    return seed;
}

void World::ForceDraws(const std::vector<ForcedDraw>& draws) {
    forcedDraws_.insert(forcedDraws_.end(), draws.begin(), draws.end());
}

void World::RecordTraceLine(const std::string& line) {
    log_.push_back(LogEntry{LogEntry::Kind::Trace, frame, line});
}

void World::RecordHost(const std::string& request) {
    log_.push_back(LogEntry{LogEntry::Kind::Host, frame, request});
}

std::vector<std::string> World::CallsOfFrame(int frameNumber) const {
    std::vector<std::string> result;
    for (const NativeCall& call : calls_) {
        if (call.frame == frameNumber) {
            result.push_back(call.decoded);
        }
    }
    return result;
}

std::vector<std::string> World::TraceOfFrame(int frameNumber) const {
    std::vector<std::string> result;
    for (const LogEntry& entry : log_) {
        if (entry.kind == LogEntry::Kind::Trace && entry.frame == frameNumber) {
            result.push_back(entry.text);
        }
    }
    return result;
}

std::vector<std::string> World::AllTrace() const {
    std::vector<std::string> result;
    for (const LogEntry& entry : log_) {
        if (entry.kind == LogEntry::Kind::Trace) {
            result.push_back(entry.text);
        }
    }
    return result;
}

void World::ClearLog() {
    calls_.clear();
    spoken_.clear();
    log_.clear();
    draws_.clear();
    cards_.clear();
    stops_.clear();
    stopAwaitsLine_ = false;
}

}  // namespace sim

/*
 * Simulates the game side of the native-call protocol: a caller starts a call with NativeInit,
 * adds arguments with NativePush and gets the result from NativeCallNow. Answer works out that
 * result from the shared state, and some natives also change the state or write into the caller's
 * memory. With recording on, calls are turned into text at once and join draws, trace lines and
 * host requests in a single log, in the order they happened. BeginFrame and EndFrame bracket a
 * frame: the first moves the clock, the second drops what lasts for one frame. ReadEntropy
 * supplies random seeds and can pick one that makes a draw give a chosen value.
 */
#include "sim/world.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "sim/joaat.h"
#include "sim/slot_values.h"

namespace sim {
namespace {

// What the world knows of each native: its name, and how to show its arguments and result.
// Arguments: i = 32-bit value, t = text address, p = block address, h = a name's hash.
// Result: i = 32-bit integer, f = float, x = hex, - = none.
struct NativeInfo {
    uint64_t hash;
    const char* name;
    const char* args;
    char result;
};

// The scan in FindNative does not depend on the order of the rows. The length of the args string
// matters: DecodeArg shows an argument past its end as a plain integer.
constexpr NativeInfo kNatives[] = {
    {0x096275889B8E0EE0, "GetPlayerPed", "", 'i'},
    {0x217E9DC48139933D, "GetPlayerId", "", 'i'},
    {0xFD340785ADF8CFB7, "HashOfName", "t", 'x'},
    {0xFA925AC00EB830B9, "MakeVarString", "itt", 'x'},
    {0xA6F4216AB10EB08E, "ShowTitleCard", "ppii", '-'},
    {0x77FF8D35EEC6BBC4, "PedCall77FF8D35", "iii", '-'},
    {0x23F8F5FC7E8C4A6B, "GetNearbyPeds", "ipii", '-'},
    {0x460BC76A0E10655E, "IsPedOnMount", "i", 'i'},
    {0xE7E11B8DCBED1058, "GetMountOf", "i", 'i'},
    {0xFB6BA510A533DF81, "GetEntitySpeed", "i", 'f'},
    {0x580417101DDB492F, "ControlPressedThisFrame", "ih", 'i'},
    {0xF3A21BCD95725A4A, "ControlHeld", "ih", 'i'},
    {0x50F940259D3841E6, "ControlReleasedThisFrame", "ih", 'i'},
    {0x8E04FEDD28D42462, "PlayAmbientSpeech", "ip", '-'},
    {0x79D2F0E66F81D90D, "StopScriptedSpeech", "ii", '-'},
    {0x9072C8B49907BFAD, "IsAmbientSpeechPlaying", "i", 'i'},
    {0xB8BEC0CA6F0EDB0F, "StopAmbientSpeech", "ii", '-'},
    {0xCC9AA18DCC7084F4, "IsScriptedSpeechPlaying", "i", 'i'},
    {0x6C8065A3B780185B, "SetAmbientVoiceName", "it", '-'},
    {0xAE663DDD99C8A670, "GetLockOnEntity", "ip", 'i'},
    {0xA6817C110B830EAD, "GetFreeAimEntity", "ip", 'i'},
    {0x97F696ACA466B4E0, "IsEntityPed", "i", 'i'},
    {0x0F16D042BD640EA3, "PedFromEntity", "i", 'i'},
    {0xB980061DA992779D, "IsPedHuman", "i", 'i'},
    {0x4859F1FC66A6278E, "IsPedInCombat", "ii", 'i'},
    {0xC82CF208C2B19199, "GetClockHours", "", 'i'},
    {0x4E162231B823DBBF, "GetClockMinutes", "", 'i'},
    {0xC9D55B1A358A5BF7, "IsPedModel", "ih", 'i'},
    {0x947E43F544B6AB34, "HasSocialEvent", "iiii", 'i'},
    {0xBBCCE00B381F8482, "IsPedFleeing", "i", 'i'},
    {0x997ABD671D25CA0B, "IsPedInAnyVehicle", "ii", 'i'},
    {0x57779B55B83E2BEA, "PedTest57779B55", "i", 'i'},
    {0xA454D234E45BB6E5, "PedPlayerTestA454D234", "ii", 'i'},
    {0x331550B212014B92, "PedTest331550B2", "ii", 'i'},
    {0x77525BBF433F2CD6, "PedTest77525BBF", "i", 'i'},
    {0x6D9F5FAA7488BA46, "PedTest6D9F5FAA", "i", 'i'},
    {0xE33F98BD76490ABC, "PedPlayerTestE33F98BD", "iii", 'i'},
};

const NativeInfo* FindNative(uint64_t hash) {
    for (const NativeInfo& info : kNatives) {
        if (info.hash == hash) {
            return &info;
        }
    }
    return nullptr;
}

std::string Hex(uint64_t value) {
    char text[24];
    // The longest text is "0x" and 16 digits, 18 characters and the terminator.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// A pushed 32-bit value: decimal when the high half is zero as the protocol requires, otherwise
// the whole slot in hex so that a bad push stands out.
std::string ShowValue(uint64_t value) {
    // 5 shows as "5", but 0x100000005 shows as "0x100000005", because its low half alone would
    // look like a correct 5.
    if ((value >> 32) != 0) {
        return Hex(value);
    }
    return std::to_string(Low32(value));
}

std::string ReadText(uint64_t address) {
    // A null address becomes the plain text "(null)", so callers that must tell it from real text
    // test the address first. Any other address must point to zero-terminated text in this
    // process, which is copied.
    if (address == 0) {
        return "(null)";
    }
    return std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address)));
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

uint64_t ReadSlot(uint64_t blockAddress, int slot) {
    const char* block = reinterpret_cast<const char*>(static_cast<uintptr_t>(blockAddress));
    uint64_t value = 0;
    // Slots are 8 bytes wide, so slot 3 starts at byte 24. memcpy reads it whatever the block's
    // alignment or declared type; the block must reach to the end of the slot.
    std::memcpy(&value, block + 8 * static_cast<ptrdiff_t>(slot), sizeof value);
    return value;
}

}  // namespace

// The seed starts the generator that ReadEntropy falls back on when no forced draw applies.
World::World(uint64_t seed) : entropy_(seed) {}

std::string World::NativeName(uint64_t hash) {
    const NativeInfo* info = FindNative(hash);
    return info != nullptr ? info->name : "Native" + Hex(hash);
}

// Must come before the calls of a frame, since calls, draws and log entries are stamped with the
// current frame number.
void World::BeginFrame() {
    ++frame;
    // The clock stands still when frame becomes 1, so the first frame runs at the starting time.
    if (frame > 1) {
        clockNanos += stepNanos;
    }
    // The clock is kept in nanoseconds and cut to milliseconds just for the tick count, so
    // fractions are not lost. From 0 with a step of 16666667, frames 2, 3 and 4 show 16, 33 and
    // 50. The cast makes the count wrap at 32 bits.
    tickCount_.store(static_cast<uint32_t>(clockNanos / 1000000), std::memory_order_relaxed);
}

// Presses, releases and social events last for one frame. Run this after the frame's calls, or
// they would find nothing; leave it out, and the same press would be seen again in the next frame.
// Held controls stay until the state is changed.
void World::EndFrame() {
    state.controlsPressed.clear();
    state.controlsReleased.clear();
    state.events.clear();
}

void World::NativeInit(uint64_t hash) {
    // Starts from a fresh call, so arguments and the count from the previous one cannot leak in.
    pending_ = NativeCall{};
    pending_.frame = frame;
    pending_.hash = hash;
}

void World::NativePush(uint64_t value) {
    // Arguments beyond the array are counted but not stored. argCount can therefore exceed
    // args.size(), and code that loops over the arguments must check both, as Decode does.
    if (pending_.argCount < static_cast<int>(pending_.args.size())) {
        pending_.args[static_cast<size_t>(pending_.argCount)] = value;
    }
    ++pending_.argCount;
}

// Finishes the pending call. The returned pointer refers to a single member that the next call
// overwrites, so the caller must read the result before making another call.
uint64_t* World::NativeCallNow() {
    NativeCall& call = pending_;
    // An override replaces Answer completely: the state is not consulted or changed, and no speech
    // is recorded.
    call.result = nativeOverride ? nativeOverride(call) : Answer(call);
    resultSlot_ = call.result;
    // Remembers which name gave the hash, so that later calls taking it can show the name. This
    // happens even when recording is off.
    if (call.hash == 0xFD340785ADF8CFB7 && call.argCount >= 1 && !nativeOverride) {
        hashedNames_[static_cast<uint32_t>(call.result)] = ReadText(call.args[0]);
    }
    if (recordCalls) {
        // Decoded right away, because the arguments hold addresses in the caller's memory, whose
        // contents may have changed by the time the log is read.
        call.decoded = Decode(call);
        log_.push_back(LogEntry{LogEntry::Kind::Call, frame, call.decoded});
        calls_.push_back(call);
    }
    return &resultSlot_;
}

const Ped* World::FindPed(int32_t handle) const {
    const auto found = state.peds.find(handle);
    // Null means the handle is not among the peds. The player's own ped is held apart in the
    // state, which is why several cases in Answer compare with playerPed first.
    return found == state.peds.end() ? nullptr : &found->second;
}

// The state keeps controls by name while the natives pass a hash, so each name in the set is
// hashed until one matches.
int32_t World::ControlTest(const std::set<std::string>& controls, uint32_t hash) const {
    for (const std::string& name : controls) {
        if (JoaatHash(name) == hash) {
            return 1;
        }
    }
    return 0;
}

int32_t World::WriteTarget(const Target& target, uint64_t slotAddress) const {
    if (target.entity == 0) {
        return 0;
    }
    // The result is 1 even if the slot is left alone: a target can be reported without its handle
    // being delivered. With no target, the slot also keeps its old content.
    if (target.writesSlot && slotAddress != 0) {
        // The game writes a whole 8-byte handle slot.
        const int64_t handle = target.entity;
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(slotAddress)), &handle,
                    sizeof handle);
    }
    return 1;
}

// The block begins with a 32-bit capacity set by the caller, and the handles are written after it.
// The block must have room for that many entries in the layout in use.
void World::FillNearbyPeds(uint64_t blockAddress) {
    if (blockAddress == 0) {
        return;
    }
    char* block = reinterpret_cast<char*>(static_cast<uintptr_t>(blockAddress));
    int32_t capacity = 0;
    std::memcpy(&capacity, block, sizeof capacity);
    // A negative capacity becomes 0 and writes nothing; the upper limit bounds how far a garbage
    // value can make the loop write.
    capacity = std::clamp(capacity, 0, 1024);
    // The game fills every slot up to the capacity; the empty ones with 0.
    for (int32_t index = 0; index < capacity; ++index) {
        // With capacity 3 and two peds nearby, the third slot gets 0. With more peds than slots,
        // the rest are left out.
        const int32_t handle = static_cast<size_t>(index) < state.nearby.size()
                                   ? state.nearby[static_cast<size_t>(index)]
                                   : 0;
        // The layouts differ in where entries start and how wide they are: index 2 lands at byte
        // 12 with 32-bit slots and at byte 24 with 64-bit ones.
        if (state.nearbyLayout == NearbyLayout::Slots32) {
            std::memcpy(block + 4 + 4 * static_cast<ptrdiff_t>(index), &handle, sizeof handle);
        } else {
            const int64_t wide = handle;
            std::memcpy(block + 8 + 8 * static_cast<ptrdiff_t>(index), &wide, sizeof wide);
        }
    }
}

// Copies the speech block into a SpokenLine, texts included, so the record does not depend on the
// caller's memory afterwards. A null block records nothing, though Answer still returns 1 for the
// call.
void World::RecordSpeech(NativeCall& call) {
    const uint64_t block = call.args[1];
    if (block == 0) {
        return;
    }
    SpokenLine spoken;
    spoken.frame = frame;
    spoken.speaker = Low32(call.args[0]);
    spoken.line = ReadText(ReadSlot(block, 0));
    spoken.voice = ReadText(ReadSlot(block, 1));
    spoken.variation = Low32(ReadSlot(block, 2));
    spoken.paramsHash = Low32(ReadSlot(block, 3));
    spoken.listener = Low32(ReadSlot(block, 4));
    spoken.optionA = Low32(ReadSlot(block, 5));
    spoken.optionB = Low32(ReadSlot(block, 6));
    // Low32 above dropped the upper halves of slots 2 to 6. They are kept in entries 0 to 4, so
    // slot 4 goes to entry 2, and stray bits there can still be seen. Entries 5 and 6 take the two
    // halves of slot 7.
    for (int slot = 2; slot <= 6; ++slot) {
        spoken.highHalves[static_cast<size_t>(slot - 2)] =
            static_cast<uint32_t>(ReadSlot(block, slot) >> 32);
    }
    spoken.highHalves[5] = static_cast<uint32_t>(ReadSlot(block, 7));
    spoken.highHalves[6] = static_cast<uint32_t>(ReadSlot(block, 7) >> 32);
    spoken_.push_back(spoken);
}

// Gives the result slot for a native from the current state. Values that fit 32 bits pass through
// uint32_t, which keeps the upper half zero even for a negative number.
uint64_t World::Answer(NativeCall& call) {
    const auto arg = [&call](int index) { return Low32(call.args[static_cast<size_t>(index)]); };
    // A handle that is not a known ped answers 0, the same as a flag that is not set.
    const auto pedFlag = [this, &arg](bool Ped::*field) -> uint64_t {
        const Ped* ped = FindPed(arg(0));
        return ped != nullptr && ped->*field ? 1 : 0;
    };
    const auto pedTest = [this, &arg](int32_t Ped::*field) -> uint64_t {
        const Ped* ped = FindPed(arg(0));
        // Without the cast, -1 would widen to 64 set bits; with it, the slot holds 0xFFFFFFFF and
        // a zero upper half.
        return ped != nullptr ? static_cast<uint32_t>(ped->*field) : 0;
    };
    switch (call.hash) {
        case 0x096275889B8E0EE0:
            return static_cast<uint32_t>(state.playerPed);
        case 0x217E9DC48139933D:
            return static_cast<uint32_t>(state.playerId);
        case 0xFD340785ADF8CFB7:
            // A null name hashes to 0; ReadText would otherwise supply "(null)" and that text
            // would be hashed.
            return call.args[0] == 0 ? 0 : JoaatHash(ReadText(call.args[0]));
        case 0xFA925AC00EB830B9: {
            // Each call gets a new handle, even for the same text. The map lets Decode show the
            // text when the handle turns up in a title card.
            const uint64_t handle = nextVarString_++;
            varStrings_[handle] = ReadText(call.args[2]);
            return handle;
        }
        case 0x23F8F5FC7E8C4A6B:
            FillNearbyPeds(call.args[1]);
            return 0;
        case 0x460BC76A0E10655E:
            // The player's riding, like combat below, has its own field in the state; other
            // handles go through the ped list.
            return arg(0) == state.playerPed ? (state.playerOnMount ? 1 : 0)
                                             : pedFlag(&Ped::onMount);
        case 0xE7E11B8DCBED1058:
            return arg(0) == state.playerPed && state.playerOnMount
                       ? static_cast<uint32_t>(state.mount)
                       : 0;
        case 0xFB6BA510A533DF81:
            // The speed is given for the current mount and is 0 for anything else. The test
            // against 0 keeps entity 0 from matching when there is no mount.
            return FloatSlot(arg(0) == state.mount && state.mount != 0 ? state.mountSpeed : 0.0F);
        case 0x580417101DDB492F:
            return static_cast<uint32_t>(
                ControlTest(state.controlsPressed, static_cast<uint32_t>(arg(1))));
        case 0xF3A21BCD95725A4A:
            return static_cast<uint32_t>(
                ControlTest(state.controlsHeld, static_cast<uint32_t>(arg(1))));
        case 0x50F940259D3841E6:
            return static_cast<uint32_t>(
                ControlTest(state.controlsReleased, static_cast<uint32_t>(arg(1))));
        case 0x8E04FEDD28D42462:
            RecordSpeech(call);
            return 1;
        case 0x79D2F0E66F81D90D:
            if (arg(0) == state.playerPed) {
                // Clearing the flag makes the state follow the plugin: the matching query answers
                // 0 from now on, even later in the same frame. Ambient speech works the same way.
                state.scriptedSpeechPlaying = false;
            }
            return 0;
        case 0x9072C8B49907BFAD:
            return arg(0) == state.playerPed && state.ambientSpeechPlaying ? 1 : 0;
        case 0xB8BEC0CA6F0EDB0F:
            if (arg(0) == state.playerPed) {
                state.ambientSpeechPlaying = false;
            }
            return 0;
        case 0xCC9AA18DCC7084F4:
            return arg(0) == state.playerPed && state.scriptedSpeechPlaying ? 1 : 0;
        case 0x6C8065A3B780185B:
            if (arg(0) == state.playerPed) {
                state.playerVoice = ReadText(call.args[1]);
            }
            return 0;
        case 0xAE663DDD99C8A670:
            return static_cast<uint32_t>(WriteTarget(state.lockOn, call.args[1]));
        case 0xA6817C110B830EAD:
            return static_cast<uint32_t>(WriteTarget(state.freeAim, call.args[1]));
        case 0x97F696ACA466B4E0:
            // The player's ped counts as a ped without being in the list, unless its handle is 0.
            // The conversion below looks in the list alone.
            return FindPed(arg(0)) != nullptr || (arg(0) == state.playerPed && arg(0) != 0) ? 1 : 0;
        case 0x0F16D042BD640EA3:
            return FindPed(arg(0)) != nullptr ? static_cast<uint32_t>(arg(0)) : 0;
        case 0xB980061DA992779D:
            return pedFlag(&Ped::human);
        case 0x4859F1FC66A6278E:
            return arg(0) == state.playerPed ? (state.playerInCombat ? 1 : 0)
                                             : pedFlag(&Ped::inCombat);
        case 0xC82CF208C2B19199:
            return static_cast<uint32_t>(state.hour);
        case 0x4E162231B823DBBF:
            return static_cast<uint32_t>(state.minute);
        case 0xC9D55B1A358A5BF7: {
            const Ped* ped = FindPed(arg(0));
            // The state holds the model's name and the call passes a hash, so the name is hashed
            // for the comparison.
            return ped != nullptr && JoaatHash(ped->model) == static_cast<uint32_t>(arg(1)) ? 1 : 0;
        }
        case 0x947E43F544B6AB34: {
            // Events are stored per ped and concern the player, so a question about another player
            // id answers 0. The fourth argument is not looked at.
            if (arg(1) != state.playerId) {
                return 0;
            }
            const auto found = state.events.find(arg(0));
            return found != state.events.end() && found->second.count(arg(2)) != 0 ? 1 : 0;
        }
        case 0xBBCCE00B381F8482:
            return pedFlag(&Ped::fleeing);
        case 0x997ABD671D25CA0B:
            return pedFlag(&Ped::inVehicle);
        case 0x57779B55B83E2BEA:
            return pedTest(&Ped::test57779B55);
        case 0xA454D234E45BB6E5:
            return pedTest(&Ped::testA454D234);
        case 0x331550B212014B92:
            return pedTest(&Ped::test331550B2);
        case 0x77525BBF433F2CD6:
            return pedTest(&Ped::test77525BBF);
        case 0x6D9F5FAA7488BA46:
            return pedTest(&Ped::test6D9F5FAA);
        case 0xE33F98BD76490ABC:
            return pedTest(&Ped::testE33F98BD);
        default:
            return 0;  // the title card, the start-up call and any native the world does not know
    }
}

std::string World::DecodeArg(uint64_t hash, int index, uint64_t value) const {
    const NativeInfo* info = FindNative(hash);
    // A native that is not in the table, or an argument past its args string, is treated as a
    // plain integer.
    const char kind = info != nullptr && index < static_cast<int>(std::strlen(info->args))
                          ? info->args[index]
                          : 'i';
    switch (kind) {
        case 't':
            return value == 0 ? "(null)" : Quote(ReadText(value));
        case 'h': {
            const auto known = hashedNames_.find(static_cast<uint32_t>(value));
            // The lookup uses the low half, so the upper half must be zero too; otherwise a badly
            // pushed value would be shown under a correct name.
            if ((value >> 32) == 0 && known != hashedNames_.end()) {
                return "hash(" + Quote(known->second) + ")";
            }
            return Hex(value);
        }
        case 'p':
            return value == 0 ? "(null)" : "&block";
        default:
            return ShowValue(value);
    }
}

std::string World::Decode(const NativeCall& call) const {
    std::string text = NativeName(call.hash) + "(";
    const bool titleCard = call.hash == 0xA6F4216AB10EB08E;
    for (int index = 0; index < call.argCount && index < static_cast<int>(call.args.size());
         ++index) {
        if (index > 0) {
            text += ", ";
        }
        const uint64_t value = call.args[static_cast<size_t>(index)];
        if (titleCard && index < 2 && value != 0) {
            // The title-card blocks, slot by slot; text handles are shown as their text.
            const int slots = index == 0 ? 13 : 8;
            text += "{";
            for (int slot = 0; slot < slots; ++slot) {
                const uint64_t content = ReadSlot(value, slot);
                const auto known = varStrings_.find(content);
                text += slot > 0 ? ", " : "";
                // Just the second block is searched for text handles. In the first, a number that
                // happens to equal a handle stays a number.
                text += index == 1 && known != varStrings_.end() ? Quote(known->second)
                                                                 : ShowValue(content);
            }
            text += "}";
        } else if (call.hash == 0x8E04FEDD28D42462 && index == 1 && !spoken_.empty() &&
                   !nativeOverride) {
            // Answer runs before Decode, so for a call with a block the newest spoken entry is the
            // one this call added. Under an override none was added, and the plain form is used
            // instead.
            const SpokenLine& spoken = spoken_.back();
            text += "{line=" + Quote(spoken.line) + ", voice=" + Quote(spoken.voice) +
                    ", variation=" + std::to_string(spoken.variation) +
                    ", params=" + Hex(static_cast<uint32_t>(spoken.paramsHash)) +
                    ", listener=" + std::to_string(spoken.listener) + ", " +
                    std::to_string(spoken.optionA) + ", " + std::to_string(spoken.optionB) + "}";
        } else {
            text += DecodeArg(call.hash, index, value);
        }
    }
    text += ")";
    const NativeInfo* info = FindNative(call.hash);
    // A native outside the table has no known result type, so its whole slot is shown in hex.
    const char result = info != nullptr ? info->result : 'x';
    if (result == 'i') {
        text += " -> " + std::to_string(Low32(call.result));
    } else if (result == 'x') {
        text += " -> " + Hex(call.result);
    } else if (result == 'f') {
        float speed = 0.0F;
        const uint32_t bits = static_cast<uint32_t>(call.result);
        // The low 32 bits are the float's own bit pattern, so they are copied, not converted:
        // 0x40900000 shows as 4.5.
        std::memcpy(&speed, &bits, sizeof speed);
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(speed));
        text += std::string(" -> ") + shown;
    }
    return text;
}

namespace {

// What the plugin's draw makes of a seed: a fresh mt19937 and a uniform distribution below the
// bound, as speech/random.cpp draws.
uint32_t DrawFromSeed(uint32_t seed, uint32_t bound) {
    std::mt19937 generator(seed);
    // Both ends of the distribution are included, hence bound - 1: bound 6 gives 0 to 5. Bound 0
    // is treated like 1, since 0 - 1 would wrap to the largest value. The mapping from generator
    // to number depends on the standard library, so a seed found here suits a draw made with the
    // same one.
    std::uniform_int_distribution<uint32_t> distribution(0, bound == 0 ? 0 : bound - 1);
    return distribution(generator);
}

// The first seed that makes the draw give `value`.
uint32_t SeedGiving(uint32_t bound, uint32_t value) {
    // The search has no other way out than a match, so the caller must pass a value below the
    // bound, or 0 when the bound is 0.
    for (uint32_t seed = 0;; ++seed) {
        if (DrawFromSeed(seed, bound) == value) {
            return seed;
        }
    }
}

}  // namespace

uint32_t World::ReadEntropy(std::optional<uint32_t> drawBound) {
    std::optional<ForcedDraw> wanted;
    // One forced draw is used up per read, whether or not it turns out to fit, so the queue stays
    // in step with the reads.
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
    // A forced draw for bound 4 does not fit a draw with bound 5. It is noted as a mismatch and
    // the seed comes from the generator.
    const bool forced = wanted && wanted->bound == *drawBound && wanted->value < *drawBound;
    if (wanted && !forced) {
        drawMismatches_.push_back(DrawMismatch{frame, *drawBound, *wanted});
    }
    const uint32_t seed =
        forced ? SeedGiving(*drawBound, wanted->value) : static_cast<uint32_t>(entropy_());
    if (recordDraws) {
        // The result is worked out here by repeating the draw from the same seed, because the
        // caller is handed the seed and not the number.
        const Draw draw{frame, *drawBound, DrawFromSeed(seed, *drawBound), forced};
        draws_.push_back(draw);
        log_.push_back(LogEntry{LogEntry::Kind::Draw, frame,
                                "below " + std::to_string(draw.bound) + " -> " +
                                    std::to_string(draw.result) + (forced ? " (forced)" : "")});
    }
    return seed;
}

// New draws go behind those still waiting and are used in the order given.
void World::ForceDraws(const std::vector<ForcedDraw>& draws) {
    forcedDraws_.insert(forcedDraws_.end(), draws.begin(), draws.end());
}

void World::RecordTraceLine(const std::string& line) {
    log_.push_back(LogEntry{LogEntry::Kind::Trace, frame, line});
}

void World::RecordHost(const std::string& request) {
    log_.push_back(LogEntry{LogEntry::Kind::Host, frame, request});
}

// Finds just the calls made while recordCalls was on and since the last ClearLog.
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

// Empties the records but not the known names and text handles, so calls made afterwards with
// older hashes or handles can still be decoded.
void World::ClearLog() {
    calls_.clear();
    spoken_.clear();
    log_.clear();
    draws_.clear();
}

}  // namespace sim

/*
 * Turns recorded native calls into readable lines by reading the raw 64-bit argument and result
 * slots. Decode drives the work: it finds the signature by hash, shows each argument by its kind
 * and appends the result. The decoder also keeps texts taken from name-hash and var-string calls,
 * so Learn has to see those calls before a later line can show their hashes or handles as text.
 * Addresses in the slots are followed directly in this process, so strings and blocks must still
 * be alive and unchanged when they are read.
 */
#include "sim/world/call_decoding.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "sim/world/hex.h"
#include "sim/world/slot_values.h"

namespace sim {
namespace {

const NativeSignature* FindSignature(uint64_t hash) {
    const std::optional<NativeId> id = NativeIdOf(hash);
    return id ? &SignatureOf(*id) : nullptr;
}

// A pushed 32-bit value: decimal when the high half is zero as the protocol requires, otherwise
// the whole slot in hex so that a bad push stands out.
std::string ShowValue(uint64_t value) {
    // A 64-bit push of -1 fills the high half too, so it shows in hex instead of passing for a
    // correct 32-bit push.
    if ((value >> 32) != 0) {
        return Hex(value);
    }
    return std::to_string(Low32(value));
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Slots lie 8 bytes apart, so slot 2 starts at byte 16. The address must not be null, and the
// block must extend past the requested slot.
uint64_t ReadSlot(uint64_t blockAddress, int slot) {
    const char* block = reinterpret_cast<const char*>(static_cast<uintptr_t>(blockAddress));
    uint64_t value = 0;
    std::memcpy(&value, block + 8 * static_cast<ptrdiff_t>(slot), sizeof value);
    return value;
}

// Frame, speaker and high halves are left out of the text.
std::string ShowSpeech(const SpokenLine& spoken) {
    return "{line=" + Quote(spoken.line) + ", voice=" + Quote(spoken.voice) +
           ", variation=" + std::to_string(spoken.variation) +
           ", params=" + Hex(static_cast<uint32_t>(spoken.paramsHash)) +
           ", listener=" + std::to_string(spoken.listener) + ", " + std::to_string(spoken.optionA) +
           ", " + std::to_string(spoken.optionB) + "}";
}

std::string ShowResult(ResultKind kind, uint64_t result) {
    switch (kind) {
        case ResultKind::Int:
            return " -> " + std::to_string(Low32(result));
        case ResultKind::Hash:
        case ResultKind::Hex:
            return " -> " + Hex(result);
        // The low 32 bits hold the float's bit pattern, so they are copied, not converted:
        // 0x3F800000 shows as 1.
        case ResultKind::Float: {
            float value = 0.0F;
            const uint32_t bits = static_cast<uint32_t>(result);
            std::memcpy(&value, &bits, sizeof value);
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", static_cast<double>(value));
            return std::string(" -> ") + shown;
        }
        case ResultKind::None:
            break;
    }
    return "";
}

}  // namespace

// Null becomes the plain text (null), so callers that quote the result must test for zero first if
// null is to stay unquoted.
std::string TextAt(uint64_t address) {
    if (address == 0) {
        return "(null)";
    }
    return std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address)));
}

std::string NativeName(uint64_t hash) {
    const NativeSignature* signature = FindSignature(hash);
    return signature != nullptr ? signature->name : "Native" + Hex(hash);
}

SpokenLine ReadSpeechBlock(int frame, int32_t speaker, uint64_t blockAddress) {
    SpokenLine spoken;
    spoken.frame = frame;
    spoken.speaker = speaker;
    spoken.line = TextAt(ReadSlot(blockAddress, 0));
    spoken.voice = TextAt(ReadSlot(blockAddress, 1));
    spoken.variation = Low32(ReadSlot(blockAddress, 2));
    spoken.paramsHash = Low32(ReadSlot(blockAddress, 3));
    spoken.listener = Low32(ReadSlot(blockAddress, 4));
    spoken.optionA = Low32(ReadSlot(blockAddress, 5));
    spoken.optionB = Low32(ReadSlot(blockAddress, 6));
    // Slots 2 to 6 give up their high halves to entries 0 to 4, since Low32 dropped them above.
    for (int slot = 2; slot <= 6; ++slot) {
        spoken.highHalves[static_cast<size_t>(slot - 2)] =
            static_cast<uint32_t>(ReadSlot(blockAddress, slot) >> 32);
    }
    // Slot 7 has no field of its own, so both its halves are kept, the low one in entry 5 and the
    // high one in entry 6.
    spoken.highHalves[5] = static_cast<uint32_t>(ReadSlot(blockAddress, 7));
    spoken.highHalves[6] = static_cast<uint32_t>(ReadSlot(blockAddress, 7) >> 32);
    return spoken;
}

// Texts are copied while the call's pointers are valid; a repeated hash or handle takes the newest
// text.
void CallDecoder::Learn(const NativeCall& call) {
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    if (id == NativeId::HashOfName && call.argCount >= 1) {
        hashedNames_[static_cast<uint32_t>(call.result)] = TextAt(call.args[0]);
    } else if (id == NativeId::MakeVarString) {
        varStrings_[call.result] = TextAt(call.args[2]);
    }
}

std::string CallDecoder::DecodeArg(const NativeSignature* signature, int index,
                                   uint64_t value) const {
    // Arguments of an unknown native, or beyond the signature's count, are shown as plain values.
    const ArgKind kind = signature != nullptr && index < signature->argCount
                             ? signature->args[static_cast<size_t>(index)].kind
                             : ArgKind::Int;
    switch (kind) {
        case ArgKind::Text:
            return value == 0 ? "(null)" : Quote(TextAt(value));
        case ArgKind::NameHash: {
            const auto known = hashedNames_.find(static_cast<uint32_t>(value));
            // The lookup uses only the low half, so the high half is tested as well; otherwise a
            // bad push would show as a known name.
            if ((value >> 32) == 0 && known != hashedNames_.end()) {
                return "hash(" + Quote(known->second) + ")";
            }
            return Hex(value);
        }
        case ArgKind::Block:
            return value == 0 ? "(null)" : "&block";
        case ArgKind::Int:
            break;
    }
    return ShowValue(value);
}

// The title card's two blocks, slot by slot: the options, then the texts, whose text handles are
// shown as their text.
std::string CallDecoder::DecodeTitleCardBlock(int index, uint64_t blockAddress) const {
    const int slots = static_cast<int>(NativeBlockBytes(NativeId::ShowTitleCard, index) / 8);
    std::string text = "{";
    for (int slot = 0; slot < slots; ++slot) {
        const uint64_t content = ReadSlot(blockAddress, slot);
        // Only the texts block is translated, so an option that happens to equal a handle stays a
        // number.
        const auto known = varStrings_.find(content);
        text += slot > 0 ? ", " : "";
        text +=
            index == 1 && known != varStrings_.end() ? Quote(known->second) : ShowValue(content);
    }
    return text + "}";
}

// Gives the text behind slot 2 of the texts block, or an empty string if the block is null or the
// handle was not learned.
std::string CallDecoder::TitleCardLine(const NativeCall& call) const {
    if (call.args[1] == 0) {
        return "";
    }
    const auto known = varStrings_.find(ReadSlot(call.args[1], 2));
    return known == varStrings_.end() ? "" : known->second;
}

std::string CallDecoder::Decode(const NativeCall& call) const {
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    const NativeSignature* signature = id ? &SignatureOf(*id) : nullptr;
    std::string text = NativeName(call.hash) + "(";
    for (int index = 0; index < call.argCount && index < static_cast<int>(call.args.size());
         ++index) {
        if (index > 0) {
            text += ", ";
        }
        const uint64_t value = call.args[static_cast<size_t>(index)];
        // Null blocks skip the two special cases, which would read through the address, and go to
        // DecodeArg.
        if (id == NativeId::ShowTitleCard && index < 2 && value != 0) {
            text += DecodeTitleCardBlock(index, value);
        } else if (id == NativeId::PlayAmbientSpeech && index == 1 && value != 0) {
            text += ShowSpeech(ReadSpeechBlock(call.frame, Low32(call.args[0]), value));
        } else {
            text += DecodeArg(signature, index, value);
        }
    }
    text += ")";
    // A native not in the list shows its whole result slot.
    return text +
           ShowResult(signature != nullptr ? signature->result : ResultKind::Hex, call.result);
}

}  // namespace sim

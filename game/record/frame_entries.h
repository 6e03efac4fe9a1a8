// The entries of a frame chunk, each written and read side by side: Put... as the plugin's writer
// keeps the entry, Take... as a reader gets it back and holds it to what a writer writes. A Put...
// writes the entry's FrameOp and then its fields; a reader takes the FrameOp byte (IsFrameOp says
// whether it names one) and then that entry's fields with its Take... A Take... that fails leaves
// the problem in the source, as the codec's own Take... do (recording_bytes.h).
//
// The writing side allocates nothing, as the rest of the writer. The reading side gives a call
// back as a RecordedCall, which owns its texts and blocks. docs/recording-format.md lays the
// entries out byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/record/recording_bytes.h"
#include "game/record/recording_format.h"

namespace recording {

// A block's text slots: bit n of the mask marks the block's 8-byte slot n as the address of a
// text. A recording keeps such a slot as zeros within the block's bytes and the text itself after
// them, lowest slot first. Only whole slots can be texts, and only the first kMaxTextSlots.
constexpr uint32_t TextSlotCount(uint32_t blockBytes) {
    return blockBytes / 8 < kMaxTextSlots ? blockBytes / 8 : kMaxTextSlots;
}
// The bits of the mask a block of `blockBytes` has slots for.
constexpr uint64_t TextSlotsIn(uint64_t textSlots, uint32_t blockBytes) {
    const uint32_t count = TextSlotCount(blockBytes);
    return count >= kMaxTextSlots ? textSlots : textSlots & ((uint64_t{1} << count) - 1);
}
constexpr bool IsTextSlot(uint64_t textSlots, uint32_t blockBytes, uint32_t slot) {
    return slot < TextSlotCount(blockBytes) && (textSlots >> slot & 1U) != 0;
}
// `visit(slot)` for each text slot of a block, in the order their texts are kept.
template <typename Visit>
void ForEachTextSlot(uint64_t textSlots, uint32_t blockBytes, Visit visit) {
    const uint32_t count = TextSlotCount(blockBytes);
    for (uint32_t slot = 0; slot < count && (textSlots >> slot) != 0; ++slot) {
        if ((textSlots >> slot & 1U) != 0) {
            visit(slot);
        }
    }
}
// The address a block's slot holds: a text's, or null.
inline const char* SlotText(const uint8_t* block, uint32_t slot) {
    const char* text = nullptr;
    std::memcpy(&text, block + std::size_t{slot} * 8, sizeof text);
    return text;
}
// A block as a recording keeps it: its text slots zeroed.
inline void ZeroTextSlots(uint8_t* block, uint32_t blockBytes, uint64_t textSlots) {
    ForEachTextSlot(textSlots, blockBytes,
                    [block](uint32_t slot) { std::memset(block + std::size_t{slot} * 8, 0, 8); });
}

// Whether a byte opening an entry names a FrameOp.
constexpr bool IsFrameOp(uint8_t byte) {
    return byte >= static_cast<uint8_t>(FrameOp::Call) &&
           byte <= static_cast<uint8_t>(kLastFrameOp);
}

// Call: the flags (kSame...), then what the flags do not keep from the previous frame's call at
// the same place: the hash (8 bytes), the arguments, the result slot (varint), and each written
// block's changes from the block as the plugin passed it. The arguments are a count (1 byte), then
// for each its ArgEncoding (1 byte) and: a value's slot (varint); a text's contents; a block's
// length (varint), its text slots (varint), its bytes as changes from zeros and its slots' texts.

// One argument of the call being made, as the writer has it.
struct LiveArg {
    ArgEncoding encoding;
    uint64_t slot;
    const uint8_t* bytes;  // the text, or the block (after the call: what the game wrote)
    uint32_t length;
    uint64_t textSlots;
    const uint8_t* input;  // a block as the plugin passed it, text slots zeroed
};
void PutCall(ByteSink& sink, uint8_t flags, uint64_t hash, const LiveArg* args, int argCount,
             uint64_t result);

// One argument as a recording gives it back: a value, a text by its contents, or a block by its
// bytes (its text slots zero, their texts beside), with what the game wrote into it.
struct RecordedArg {
    ArgEncoding encoding = ArgEncoding::Value;
    uint64_t value = 0;
    std::string text;
    std::vector<uint8_t> block;
    uint64_t textSlots = 0;
    std::vector<std::optional<std::string>> slotTexts;  // one per set bit of textSlots
    std::vector<uint8_t> written;                       // the block after the call
    bool operator==(const RecordedArg& other) const;
};
struct RecordedCall {
    uint64_t hash = 0;
    std::vector<RecordedArg> args;
    uint64_t result = 0;
    std::string writes;  // the changes to its blocks, as the file keeps them
    // The hash, the arguments and the result.
    bool operator==(const RecordedCall& other) const;
};
// A call's flags; UnknownCallFlags for a flag past kKnownCallFlags.
bool TakeCallFlags(ByteSource& source, uint8_t& flags);
// What follows a call's flags, read over `call`: the previous frame's call at the same place,
// whose parts the flags keep. The same writes are the previous call's changes, made again to this
// call's blocks.
bool TakeCall(ByteSource& source, uint8_t flags, RecordedCall& call);

// Repeat: how many calls, one after another, are the previous frame's calls at their places
// exactly (varint).
void PutRepeat(ByteSink& sink, uint64_t count);
bool TakeRepeat(ByteSource& source, uint64_t& count);

// Random: the draw's bound (varint) and the random device's value (4 bytes).
void PutRandom(ByteSink& sink, uint32_t bound, uint32_t value);
bool TakeRandom(ByteSource& source, uint32_t& bound, uint32_t& value);

// Clock: a steady-clock reading, as the change of the step from the reading before (zigzag
// varint): frames follow each other at a nearly even pace, so the change is small. The writer and
// the reader each keep the last reading and step, from 0 at the recording's start.
struct ClockSteps {
    int64_t last = 0;
    int64_t step = 0;
};
void PutClock(ByteSink& sink, ClockSteps& steps, int64_t nanos);
bool TakeClock(ByteSource& source, ClockSteps& steps, int64_t& nanos);

// Key: the plugin's own keys pressed since the last frame (varint of k...KeyBit bits, at least
// one); UnknownKeys for none or another bit.
void PutKeys(ByteSink& sink, uint32_t presses);
bool TakeKeys(ByteSource& source, uint32_t& presses);

// SettingsFile: Brimmaloch.ini read again: how the read went (1 byte: a SettingsFileRead, at most
// kLastSettingsOutcome), the length of the text read (varint) and its bytes.
void PutSettingsFile(ByteSink& sink, uint8_t outcome, const char* text, std::size_t size);
bool TakeSettingsFile(ByteSource& source, uint8_t& outcome, std::string& text);

// ScriptStart: the host started the script again from the top. The entry holds nothing more.
void PutScriptStart(ByteSink& sink);

}  // namespace recording

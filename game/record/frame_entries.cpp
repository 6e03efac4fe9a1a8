/*
 * Turns native calls, repeats, random draws, clock readings, key presses, settings files and
 * script starts into bytes, and most of them back again. Each Put function writes an op byte and
 * then its fields, while the Take functions begin after that byte, so the caller must have read it
 * to pick the right one. A call is read in two steps, first its flags and then its body, and the
 * record passed in must still hold the parts that the flags leave out. Clock entries also lean on
 * what came before, through steps that writer and reader each carry along. Values that do not fit
 * the format are refused with a problem and a position, and the reader stops there.
 */
#include "game/record/frame_entries.h"

#include <utility>

namespace recording {
namespace {

// A text that may be a null address.
bool TakeOptionalText(ByteSource& source, std::optional<std::string>& text) {
    const uint8_t* bytes = nullptr;
    std::size_t length = 0;
    bool isNull = false;
    if (!TakeText(source, bytes, length, isNull)) {
        return false;
    }
    // Null and empty stay apart: a null address becomes an empty optional, a text of length zero
    // an optional holding an empty string.
    text =
        isNull
            ? std::nullopt
            : std::optional<std::string>(std::string(reinterpret_cast<const char*>(bytes), length));
    return true;
}

}  // namespace

// Call.

bool RecordedArg::operator==(const RecordedArg& other) const {
    return encoding == other.encoding && value == other.value && text == other.text &&
           block == other.block && textSlots == other.textSlots && slotTexts == other.slotTexts &&
           written == other.written;
}

// `writes` is left out: it is the coded form of the changes, and their outcome is already compared
// through each argument's `written`.
bool RecordedCall::operator==(const RecordedCall& other) const {
    return hash == other.hash && args == other.args && result == other.result;
}

namespace {

// The layout is a count byte, then for each argument its encoding byte and contents. TakeArgs
// reads the same order, so the two must change together.
void PutArgs(ByteSink& sink, const LiveArg* args, int argCount) {
    PutByte(sink, static_cast<uint8_t>(argCount));
    for (int i = 0; i < argCount; ++i) {
        const LiveArg& arg = args[i];
        PutByte(sink, static_cast<uint8_t>(arg.encoding));
        switch (arg.encoding) {
            case ArgEncoding::Value:
                PutVarint(sink, arg.slot);
                break;
            case ArgEncoding::Text:
                PutText(sink, reinterpret_cast<const char*>(arg.bytes), arg.length);
                break;
            case ArgEncoding::Block:
            case ArgEncoding::WrittenBlock:
                PutVarint(sink, arg.length);
                PutVarint(sink, arg.textSlots);
                // With no base given, the block is coded as its difference from zeros, which is
                // why TakeArgs fills the block with zeros before taking it.
                PutDifference(sink, nullptr, arg.input, arg.length);
                // The texts follow without slot numbers. The reader walks the same mask and
                // length, which it has by then, and so knows which slot each text belongs to.
                ForEachTextSlot(arg.textSlots, arg.length, [&sink, &arg](uint32_t slot) {
                    PutText(sink, SlotText(arg.bytes, slot));
                });
                break;
        }
    }
}

bool TakeArgs(ByteSource& source, std::vector<RecordedArg>& args) {
    uint8_t count = 0;
    if (!TakeByte(source, count)) {
        return false;
    }
    // Checked before the list is sized, so a bad count never decides how much is allocated.
    if (count > kMaxCallArgs) {
        return Refuse(source, ReadProblem::TooManyArguments, source.at, count);
    }
    // Replaces every argument of the call the record held before, so no old text, block or slot
    // text shows through in the new one.
    args.assign(count, RecordedArg{});
    for (RecordedArg& arg : args) {
        uint8_t encoding = 0;
        if (!TakeByte(source, encoding)) {
            return false;
        }
        // The range is checked before the cast, so the switch below only meets encodings it has a
        // case for.
        if (encoding > static_cast<uint8_t>(ArgEncoding::WrittenBlock)) {
            return Refuse(source, ReadProblem::UnknownArgument, source.at, encoding);
        }
        arg.encoding = static_cast<ArgEncoding>(encoding);
        switch (arg.encoding) {
            case ArgEncoding::Value:
                if (!TakeVarint(source, arg.value)) {
                    return false;
                }
                break;
            case ArgEncoding::Text: {
                std::optional<std::string> text;
                if (!TakeOptionalText(source, text)) {
                    return false;
                }
                // A null text argument is kept as a plain value (see KeptArgForm), so a null here
                // cannot come from a call kept that way. Null texts are accepted only in the slots
                // of a block.
                if (!text) {
                    return Refuse(source, ReadProblem::TextArgumentNull, source.at);
                }
                arg.text = std::move(*text);
                break;
            }
            case ArgEncoding::Block:
            case ArgEncoding::WrittenBlock: {
                uint64_t length = 0;
                if (!TakeVarint(source, length)) {
                    return false;
                }
                // Comes before both the narrowing to 32 bits and the allocation, either of which
                // would otherwise act on an unchecked length.
                if (length > kMaxBlockBytes) {
                    return Refuse(source, ReadProblem::BlockTooLarge, source.at, length);
                }
                const auto bytes = static_cast<uint32_t>(length);
                arg.block.assign(bytes, 0);
                if (!TakeVarint(source, arg.textSlots)) {
                    return false;
                }
                // Each bit of the mask must name a slot inside the block. A block of 16 bytes has
                // slots 0 and 1, so a mask of 3 passes and a mask of 4, which names slot 2, is
                // refused.
                if (TextSlotsIn(arg.textSlots, bytes) != arg.textSlots) {
                    return Refuse(source, ReadProblem::TextSlotPastBlock, source.at);
                }
                if (!TakeDifference(source, arg.block.data(), arg.block.size())) {
                    return false;
                }
                arg.slotTexts.clear();
                // The callback has no result to stop the walk with, so after a failed read this
                // flag makes the remaining slots do nothing, and the failure is returned once the
                // walk is over.
                bool taken = true;
                ForEachTextSlot(arg.textSlots, bytes, [&](uint32_t /*slot*/) {
                    if (taken) {
                        arg.slotTexts.emplace_back();
                        taken = TakeOptionalText(source, arg.slotTexts.back());
                    }
                });
                if (!taken) {
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

// A written block's bytes after the call: its changes from the block as passed.
bool TakeWrites(ByteSource& source, std::vector<RecordedArg>& args) {
    for (RecordedArg& arg : args) {
        if (arg.encoding == ArgEncoding::WrittenBlock) {
            // The difference is applied in place, so `written` must start as a copy of the block
            // as passed. That is also why the arguments must be complete before the writes are
            // taken.
            arg.written = arg.block;
            if (!TakeDifference(source, arg.written.data(), arg.written.size())) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// A set flag leaves its part out, and nothing here checks that the part really matches: the caller
// must set a flag only when the reader's record will already hold the same one.
void PutCall(ByteSink& sink, uint8_t flags, uint64_t hash, const LiveArg* args, int argCount,
             uint64_t result) {
    PutByte(sink, static_cast<uint8_t>(FrameOp::Call));
    PutByte(sink, flags);
    if ((flags & kSameHash) == 0) {
        PutLittleEndian(sink, hash, 8);
    }
    if ((flags & kSameArgs) == 0) {
        PutArgs(sink, args, argCount);
    }
    if ((flags & kSameResult) == 0) {
        PutVarint(sink, result);
    }
    // The bytes after the call are coded against the bytes before it. With no written block among
    // the arguments this adds nothing, even when the flag is clear.
    if ((flags & kSameWrites) == 0) {
        for (int i = 0; i < argCount; ++i) {
            const LiveArg& arg = args[i];
            if (arg.encoding == ArgEncoding::WrittenBlock) {
                PutDifference(sink, arg.input, arg.bytes, arg.length);
            }
        }
    }
}

bool TakeCallFlags(ByteSource& source, uint8_t& flags) {
    if (!TakeByte(source, flags)) {
        return false;
    }
    // An unknown flag could change which fields follow, so the rest of the entry could not be
    // placed.
    if ((flags & ~kKnownCallFlags) != 0) {
        return Refuse(source, ReadProblem::UnknownCallFlags, source.at);
    }
    return true;
}

// `call` is both input and output: parts whose flag is set keep what the record held. After a
// failure it may be partly overwritten.
bool TakeCall(ByteSource& source, uint8_t flags, RecordedCall& call) {
    if ((flags & kSameHash) == 0 && !TakeLittleEndian(source, 8, call.hash)) {
        return false;
    }
    if ((flags & kSameArgs) == 0 && !TakeArgs(source, call.args)) {
        return false;
    }
    if ((flags & kSameResult) == 0 && !TakeVarint(source, call.result)) {
        return false;
    }
    if ((flags & kSameWrites) == 0) {
        // The start is remembered so that the coded changes can be kept as raw bytes. A later call
        // with kSameWrites applies them again, to its own blocks.
        const std::size_t writesAt = source.at;
        if (!TakeWrites(source, call.args)) {
            return false;
        }
        call.writes.assign(reinterpret_cast<const char*>(source.data) + writesAt,
                           source.at - writesAt);
        return true;
    }
    // The same writes means the same coded changes, not the same bytes after the call, so they are
    // decoded anew over this call's arguments. They must be used up exactly: changes left over
    // from a call with more written blocks are refused.
    ByteSource writes;
    writes.data = reinterpret_cast<const uint8_t*>(call.writes.data());
    writes.end = call.writes.size();
    if (!TakeWrites(writes, call.args) || !AtEnd(writes)) {
        return Refuse(source, ReadProblem::WritesDoNotFit, source.at);
    }
    return true;
}

// Repeat.

void PutRepeat(ByteSink& sink, uint64_t count) {
    PutByte(sink, static_cast<uint8_t>(FrameOp::Repeat));
    PutVarint(sink, count);
}

bool TakeRepeat(ByteSource& source, uint64_t& count) {
    return TakeVarint(source, count);
}

// Random.

void PutRandom(ByteSink& sink, uint32_t bound, uint32_t value) {
    PutByte(sink, static_cast<uint8_t>(FrameOp::Random));
    PutVarint(sink, bound);
    // The value takes a fixed four bytes, while the bound takes only as many as its size needs.
    PutLittleEndian(sink, value, 4);
}

bool TakeRandom(ByteSource& source, uint32_t& bound, uint32_t& value) {
    uint64_t boundValue = 0;
    uint64_t deviceValue = 0;
    if (!TakeVarint(source, boundValue)) {
        return false;
    }
    // Tested while still 64 bits wide, since the cast below would silently cut a larger bound.
    if (boundValue > UINT32_MAX) {  // a writer's bound is 32 bits
        return Refuse(source, ReadProblem::DrawBoundTooLarge, source.at, boundValue);
    }
    if (!TakeLittleEndian(source, 4, deviceValue)) {
        return false;
    }
    bound = static_cast<uint32_t>(boundValue);
    value = static_cast<uint32_t>(deviceValue);
    return true;
}

// Clock. The steps wrap as the unsigned numbers they are.

void PutClock(ByteSink& sink, ClockSteps& steps, int64_t nanos) {
    // What is stored is the change of the step, so an even clock gives zeros. From zeroed steps,
    // readings of 100, 110 and 121 have steps of 100, 10 and 11, and are stored as changes of 100,
    // -90 and 1. The subtraction is done unsigned because signed overflow is undefined.
    const int64_t step =
        static_cast<int64_t>(static_cast<uint64_t>(nanos) - static_cast<uint64_t>(steps.last));
    const int64_t change =
        static_cast<int64_t>(static_cast<uint64_t>(step) - static_cast<uint64_t>(steps.step));
    PutByte(sink, static_cast<uint8_t>(FrameOp::Clock));
    PutVarint(sink, ZigZag(change));
    steps.last = nanos;
    steps.step = step;
}

// `steps` must start as the writer's did and pass through every clock entry in order, since one
// skipped entry would shift all later readings. A failed read leaves it untouched.
bool TakeClock(ByteSource& source, ClockSteps& steps, int64_t& nanos) {
    uint64_t coded = 0;
    if (!TakeVarint(source, coded)) {
        return false;
    }
    const int64_t change = UnZigZag(coded);
    // The step is brought up to date first, because the reading is built from the new one. With a
    // last reading of 110 and a step of 10, a change of 1 gives a step of 11 and a reading of 121.
    steps.step =
        static_cast<int64_t>(static_cast<uint64_t>(steps.step) + static_cast<uint64_t>(change));
    steps.last =
        static_cast<int64_t>(static_cast<uint64_t>(steps.last) + static_cast<uint64_t>(steps.step));
    nanos = steps.last;
    return true;
}

// Key.

void PutKeys(ByteSink& sink, uint32_t presses) {
    PutByte(sink, static_cast<uint8_t>(FrameOp::Key));
    PutVarint(sink, presses);
}

bool TakeKeys(ByteSource& source, uint32_t& presses) {
    uint64_t bits = 0;
    if (!TakeVarint(source, bits)) {
        return false;
    }
    // An entry must hold at least one press, so zero is refused as well as unknown bits. The test
    // uses all 64 bits, so high bits cannot vanish in the cast below.
    if (bits == 0 || (bits & ~uint64_t{kAllKeyBits}) != 0) {
        return Refuse(source, ReadProblem::UnknownKeys, source.at);
    }
    presses = static_cast<uint32_t>(bits);
    return true;
}

// SettingsFile.

void PutSettingsFile(ByteSink& sink, uint8_t outcome, const char* text, std::size_t size) {
    PutByte(sink, static_cast<uint8_t>(FrameOp::SettingsFile));
    PutByte(sink, outcome);
    // The size goes ahead of the text, so the contents may hold zero bytes and need no terminator.
    PutVarint(sink, size);
    PutBytes(sink, text, size);
}

bool TakeSettingsFile(ByteSource& source, uint8_t& outcome, std::string& text) {
    if (!TakeByte(source, outcome)) {
        return false;
    }
    if (outcome > kLastSettingsOutcome) {
        return Refuse(source, ReadProblem::UnknownSettingsOutcome, source.at);
    }
    std::size_t size = 0;
    const uint8_t* bytes = nullptr;
    if (!TakeSize(source, 1, size) || !TakeBytes(source, size, bytes)) {
        return false;
    }
    // Copies the text out, so it does not depend on the source's buffer afterwards.
    text.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

// ScriptStart.

void PutScriptStart(ByteSink& sink) {
    // The op byte is the whole entry, so there is nothing for a Take function to read.
    PutByte(sink, static_cast<uint8_t>(FrameOp::ScriptStart));
}

}  // namespace recording

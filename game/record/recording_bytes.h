// The byte coding of a .bmrec recording, one pair of functions per kind of value: Put... as the
// plugin's writer keeps it, Take... as the simulator's reader gets it back. Varints, zigzag
// numbers, fixed-width numbers, texts, a block's changes and the chunk around a payload are coded
// here and nowhere else.
//
// Neither side allocates: a ByteSink is memory the writer carved once, a ByteSource a view of
// bytes read already. A Take... that fails returns false and leaves in the source what went
// wrong and where; the reader turns that into its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/record/recording_format.h"

namespace recording {

// A bounded run of bytes: what does not fit is dropped, and the overflow remembered.
struct ByteSink {
    uint8_t* data = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    bool overflowed = false;
};

// Inline: every frame puts a few of these, and every call that differs from the previous frame's
// a few more.
inline void PutByte(ByteSink& sink, uint8_t byte) {
    if (sink.used >= sink.capacity) {
        sink.overflowed = true;
        return;
    }
    sink.data[sink.used++] = byte;
}
inline void PutBytes(ByteSink& sink, const void* bytes, std::size_t size) {
    if (size > sink.capacity - sink.used) {
        sink.overflowed = true;
        return;
    }
    if (size != 0) {
        std::memcpy(sink.data + sink.used, bytes, size);
    }
    sink.used += size;
}
inline void PutVarint(ByteSink& sink, uint64_t value) {
    while (value >= 0x80U) {
        PutByte(sink, static_cast<uint8_t>(value | 0x80U));
        value >>= 7;
    }
    PutByte(sink, static_cast<uint8_t>(value));
}
inline void PutLittleEndian(ByteSink& sink, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        PutByte(sink, static_cast<uint8_t>(value >> (8 * i)));
    }
}
std::size_t VarintSize(uint64_t value);
// A text by its contents: length + 1, then the bytes; 0 for a null address.
void PutText(ByteSink& sink, const char* text, std::size_t length);
void PutText(ByteSink& sink, const char* text);
// The bytes of `data` that differ from `base` (zeros when null), as runs: bytes to skip, bytes
// that follow, those bytes; ended by a run of length 0.
void PutDifference(ByteSink& sink, const uint8_t* base, const uint8_t* data, std::size_t size);
// Type, length, payload and checksum, into `out`; false, with `out` as it was, when it does not
// fit.
bool PutChunk(ByteSink& out, ChunkType type, const uint8_t* payload, std::size_t size);
// What a chunk of `payload` bytes takes in the file.
std::size_t ChunkSize(std::size_t payload);

enum class ReadProblem : uint8_t {
    None,
    EndsInsideValue,     // the bytes end inside a value
    NumberTooLarge,      // a varint past 64 bits
    LengthPastEnd,       // a count or length larger than what is left (problemValue)
    TextPastEnd,         // a text longer than what is left
    ChangesEndWithSkip,  // a block's changes end with a skip
    ChangePastBlock,     // a change past the end of its block (problemValue: the block's size)
    // What a frame's entry holds that the writer never writes (game/record/frame_entries.h).
    UnknownCallFlags,        // a call's flags past kKnownCallFlags
    TooManyArguments,        // a call of more than kMaxCallArgs arguments (problemValue)
    UnknownArgument,         // an argument of no ArgEncoding (problemValue)
    TextArgumentNull,        // a text argument without its text
    BlockTooLarge,           // a block past kMaxBlockBytes (problemValue)
    TextSlotPastBlock,       // a text slot past the block's 8-byte slots
    WritesDoNotFit,          // a call's writes, kept from the previous frame, do not fit its blocks
    UnknownKeys,             // a key entry with no key or one the plugin does not have
    UnknownSettingsOutcome,  // a settings read's outcome past kLastSettingsOutcome
    DrawBoundTooLarge,       // a draw's bound past 32 bits (problemValue)
};

// Bytes being read: [at, end) of `data`.
struct ByteSource {
    const uint8_t* data = nullptr;
    std::size_t at = 0;
    std::size_t end = 0;
    ReadProblem problem = ReadProblem::None;
    std::size_t problemAt = 0;
    uint64_t problemValue = 0;
};

inline bool AtEnd(const ByteSource& source) {
    return source.at >= source.end;
}

// Leaves `problem` at `at` in the source, and false: how every Take... fails.
bool Refuse(ByteSource& source, ReadProblem problem, std::size_t at, uint64_t value = 0);

bool TakeByte(ByteSource& source, uint8_t& byte);
bool TakeLittleEndian(ByteSource& source, int bytes, uint64_t& value);
bool TakeVarint(ByteSource& source, uint64_t& value);
// A count of items of at least `perItem` bytes each, or a length, that must fit in what is left.
bool TakeSize(ByteSource& source, std::size_t perItem, std::size_t& size);
// `size` bytes in place: `bytes` points into the source.
bool TakeBytes(ByteSource& source, std::size_t size, const uint8_t*& bytes);
// A text in place; `isNull` for a null address (length 0 then).
bool TakeText(ByteSource& source, const uint8_t*& text, std::size_t& length, bool& isNull);
// Applies a block's changes to `data` (the base on entry).
bool TakeDifference(ByteSource& source, uint8_t* data, std::size_t size);

// A chunk's frame at `at` in a file of `size` bytes: its type, where its payload lies, and the
// offset after its checksum.
struct ChunkFrame {
    uint8_t type = 0;
    std::size_t payloadAt = 0;
    std::size_t payloadSize = 0;
    std::size_t next = 0;
};
enum class ChunkRead : uint8_t {
    Whole,     // a chunk with a matching checksum
    CutShort,  // the file ends inside the chunk
    TooLong,   // a length past kMaxChunkPayload
    Damaged,   // its checksum does not match its contents
};
ChunkRead TakeChunk(const uint8_t* file, std::size_t size, std::size_t at, ChunkFrame& chunk);

}  // namespace recording

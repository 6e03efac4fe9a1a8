/*
 * Encodes and decodes the low-level pieces of a recording: varints, texts, byte differences and
 * checksummed chunks. The writing side appends to a ByteSink, whose overflow PutChunk checks once
 * the pieces are in. The reading side moves source.at forward through a ByteSource and returns
 * false at the first problem, which Refuse stores there for the caller to report. TakeChunk works
 * on the whole file's bytes instead and answers with a ChunkRead.
 */
#include "game/record/recording_bytes.h"

#include <cstring>

namespace recording {

// Counts seven bits to a byte, and at least one byte for zero: 127 takes 1, 128 and 300 take 2.
std::size_t VarintSize(uint64_t value) {
    std::size_t size = 1;
    while (value >= 0x80U) {
        value >>= 7;
        ++size;
    }
    return size;
}

void PutText(ByteSink& sink, const char* text, std::size_t length) {
    // Null is stored as 0 and a text as its length plus one, so an empty text (1) stays distinct
    // from null.
    if (text == nullptr) {
        PutVarint(sink, 0);
        return;
    }
    PutVarint(sink, uint64_t{length} + 1);
    PutBytes(sink, text, length);
}

void PutText(ByteSink& sink, const char* text) {
    PutText(sink, text, text != nullptr ? std::strlen(text) : 0);
}

// Short equal stretches stay inside a run, where they cost less than starting a new one.
void PutDifference(ByteSink& sink, const uint8_t* base, const uint8_t* data, std::size_t size) {
    // A null base stands for a block of zeros.
    auto same = [&](std::size_t at) { return data[at] == (base != nullptr ? base[at] : 0); };
    std::size_t at = 0;
    std::size_t runEnd = 0;
    while (at < size) {
        const std::size_t skipFrom = at;
        while (at < size && same(at)) {
            ++at;
        }
        // An unchanged tail is not written; the closing pair of zeros covers it.
        if (at == size) {
            break;
        }
        // The byte at start differs, so a run is at least one byte long and a length of 0 is free
        // to mark the end. Over zeros, 00 00 05 00 07 00 00 00 00 gives skip 2, length 3, bytes 05
        // 00 07, then 0 0.
        const std::size_t start = at;
        std::size_t equal = 0;
        runEnd = at;
        while (at < size && equal < 4) {
            if (same(at)) {
                ++equal;
            } else {
                equal = 0;
                runEnd = at + 1;
            }
            ++at;
        }
        // Goes back over the equal bytes that ended the run, so that the next skip counts them.
        at = runEnd;
        PutVarint(sink, start - skipFrom);
        PutVarint(sink, runEnd - start);
        PutBytes(sink, data + start, runEnd - start);
    }
    PutVarint(sink, 0);
    PutVarint(sink, 0);
}

bool PutChunk(ByteSink& out, ChunkType type, const uint8_t* payload, std::size_t size) {
    const std::size_t start = out.used;
    PutByte(out, static_cast<uint8_t>(type));
    PutVarint(out, size);
    PutBytes(out, payload, size);
    // The checksum covers the type and length as well as the payload, and is taken only once all
    // three fit. Writing it can itself overflow, hence the second test.
    if (!out.overflowed) {
        PutLittleEndian(out, Crc32(out.data + start, out.used - start),
                        static_cast<int>(kChunkChecksumSize));
    }
    if (out.overflowed) {
        // Takes the partial chunk back out and clears the flag, so the sink can still be used
        // after a false.
        out.used = start;
        out.overflowed = false;
        return false;
    }
    return true;
}

std::size_t ChunkSize(std::size_t payload) {
    return 1 + VarintSize(payload) + payload + kChunkChecksumSize;
}

// Leaves source.at alone; callers that want it back at the value's start rewind it themselves.
bool Refuse(ByteSource& source, ReadProblem problem, std::size_t at, uint64_t value) {
    source.problem = problem;
    source.problemAt = at;
    source.problemValue = value;
    return false;
}

bool TakeByte(ByteSource& source, uint8_t& byte) {
    if (source.at >= source.end) {
        return Refuse(source, ReadProblem::EndsInsideValue, source.at);
    }
    byte = source.data[source.at++];
    return true;
}

bool TakeLittleEndian(ByteSource& source, int bytes, uint64_t& value) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        uint8_t byte = 0;
        if (!TakeByte(source, byte)) {
            return false;
        }
        value |= static_cast<uint64_t>(byte) << (8 * i);
    }
    return true;
}

bool TakeVarint(ByteSource& source, uint64_t& value) {
    const std::size_t start = source.at;
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        uint8_t byte = 0;
        if (!TakeByte(source, byte)) {
            return false;
        }
        // The tenth byte has room for bit 63 only, so anything above 1 would not fit in 64 bits.
        if (shift == 63 && byte > 1) {
            source.at = start;
            return Refuse(source, ReadProblem::NumberTooLarge, start);
        }
        value |= static_cast<uint64_t>(byte & 0x7FU) << shift;
        if ((byte & 0x80U) == 0) {
            return true;
        }
    }
    source.at = start;
    return Refuse(source, ReadProblem::NumberTooLarge, start);
}

bool TakeSize(ByteSource& source, std::size_t perItem, std::size_t& size) {
    const std::size_t start = source.at;
    uint64_t value = 0;
    if (!TakeVarint(source, value)) {
        return false;
    }
    // Each item needs at least perItem bytes, which must not be 0. With 10 bytes left and perItem
    // 4, a count of 3 is refused before a caller makes room for it.
    if (value > (source.end - source.at) / perItem) {
        source.at = start;
        return Refuse(source, ReadProblem::LengthPastEnd, start, value);
    }
    size = static_cast<std::size_t>(value);
    return true;
}

bool TakeBytes(ByteSource& source, std::size_t size, const uint8_t*& bytes) {
    // Compared with what is left, since adding size to source.at could wrap. The bytes are not
    // copied: the pointer goes into the source's data.
    if (size > source.end - source.at) {
        return Refuse(source, ReadProblem::EndsInsideValue, source.at);
    }
    bytes = source.data + source.at;
    source.at += size;
    return true;
}

bool TakeText(ByteSource& source, const uint8_t*& text, std::size_t& length, bool& isNull) {
    const std::size_t start = source.at;
    uint64_t lengthPlusOne = 0;
    if (!TakeVarint(source, lengthPlusOne)) {
        return false;
    }
    isNull = lengthPlusOne == 0;
    length = 0;
    // Points into the source's data, with no terminating zero; for a null text, isNull is what
    // tells.
    text = source.data + source.at;
    if (isNull) {
        return true;
    }
    if (lengthPlusOne - 1 > source.end - source.at) {
        source.at = start;
        return Refuse(source, ReadProblem::TextPastEnd, start);
    }
    length = static_cast<std::size_t>(lengthPlusOne - 1);
    return TakeBytes(source, length, text);
}

// Changes `data` in place, so it must already hold the base the difference was made from. A
// failure partway leaves the earlier runs applied.
bool TakeDifference(ByteSource& source, uint8_t* data, std::size_t size) {
    std::size_t position = 0;
    for (;;) {
        uint64_t skip = 0;
        if (!TakeVarint(source, skip)) {
            return false;
        }
        const std::size_t runAt = source.at;
        uint64_t length = 0;
        if (!TakeVarint(source, length)) {
            return false;
        }
        if (length == 0) {
            if (skip != 0) {
                source.at = runAt;
                return Refuse(source, ReadProblem::ChangesEndWithSkip, runAt);
            }
            return true;
        }
        // The first test keeps the second subtraction from wrapping. With size 8, position 5 and
        // skip 2, one byte is left, so a length of 2 is refused.
        if (skip > size - position || length > size - position - skip) {
            source.at = runAt;
            return Refuse(source, ReadProblem::ChangePastBlock, runAt, size);
        }
        position += static_cast<std::size_t>(skip);
        const uint8_t* run = nullptr;
        if (!TakeBytes(source, static_cast<std::size_t>(length), run)) {
            return false;
        }
        std::memcpy(data + position, run, static_cast<std::size_t>(length));
        position += static_cast<std::size_t>(length);
    }
}

ChunkRead TakeChunk(const uint8_t* file, std::size_t size, std::size_t at, ChunkFrame& chunk) {
    // The type, then the length as a varint of at most 4 bytes (16 MB).
    std::size_t position = at + 1;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        // Also catches an `at` at the end of the file, before file[at] is read.
        if (position >= size) {
            return ChunkRead::CutShort;
        }
        const uint8_t byte = file[position++];
        length |= static_cast<uint64_t>(byte & 0x7FU) << shift;
        if ((byte & 0x80U) == 0) {
            break;
        }
        if (shift >= 21) {
            return ChunkRead::TooLong;
        }
    }
    if (length > kMaxChunkPayload) {
        return ChunkRead::TooLong;
    }
    // The cap above keeps this sum small, and position is at most size here, so neither side
    // wraps.
    if (length + kChunkChecksumSize > size - position) {
        return ChunkRead::CutShort;
    }
    const std::size_t checksumAt = position + static_cast<std::size_t>(length);
    uint32_t stored = 0;
    for (std::size_t i = 0; i < kChunkChecksumSize; ++i) {
        stored |= static_cast<uint32_t>(file[checksumAt + i]) << (8 * i);
    }
    if (Crc32(file + at, checksumAt - at) != stored) {
        return ChunkRead::Damaged;
    }
    // Filled only for a whole chunk: the type byte as it stands, the payload's offset and length,
    // and where the next chunk begins.
    chunk = ChunkFrame{file[at], position, static_cast<std::size_t>(length),
                       checksumAt + kChunkChecksumSize};
    return ChunkRead::Whole;
}

}  // namespace recording

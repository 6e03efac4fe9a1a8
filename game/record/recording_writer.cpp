#include "game/record/recording_writer.h"

#include <algorithm>
#include <cstring>

namespace recording {
namespace {

void PutByte(ByteSink& sink, uint8_t byte) {
    if (sink.used >= sink.capacity) {
        sink.overflowed = true;
        return;
    }
    sink.data[sink.used++] = byte;
}

void PutBytes(ByteSink& sink, const void* bytes, std::size_t size) {
    if (size > sink.capacity - sink.used) {
        sink.overflowed = true;
        return;
    }
    if (size != 0) {
        std::memcpy(sink.data + sink.used, bytes, size);
    }
    sink.used += size;
}

void PutVarint(ByteSink& sink, uint64_t value) {
    while (value >= 0x80U) {
        PutByte(sink, static_cast<uint8_t>(value | 0x80U));
        value >>= 7;
    }
    PutByte(sink, static_cast<uint8_t>(value));
}

std::size_t VarintSize(uint64_t value) {
    std::size_t size = 1;
    while (value >= 0x80U) {
        value >>= 7;
        ++size;
    }
    return size;
}

void PutLittleEndian(ByteSink& sink, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        PutByte(sink, static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A text by its contents: length + 1, then the bytes; 0 for a null address.
void PutText(ByteSink& sink, const char* text) {
    if (text == nullptr) {
        PutVarint(sink, 0);
        return;
    }
    const std::size_t length = std::strlen(text);
    PutVarint(sink, length + 1);
    PutBytes(sink, text, length);
}

// The bytes of `data` that differ from `base` (zeros when null), as runs: bytes to skip, bytes
// that follow, those bytes; ended by a run of length 0. Short equal stretches stay inside a run,
// where they cost less than starting a new one.
void PutDifference(ByteSink& sink, const uint8_t* base, const uint8_t* data, std::size_t size) {
    auto same = [&](std::size_t at) { return data[at] == (base != nullptr ? base[at] : 0); };
    std::size_t at = 0;
    std::size_t runEnd = 0;
    while (at < size) {
        const std::size_t skipFrom = at;
        while (at < size && same(at)) {
            ++at;
        }
        if (at == size) {
            break;
        }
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
        at = runEnd;
        PutVarint(sink, start - skipFrom);
        PutVarint(sink, runEnd - start);
        PutBytes(sink, data + start, runEnd - start);
    }
    PutVarint(sink, 0);
    PutVarint(sink, 0);
}

// Type, length, payload and checksum, into `out`.
bool PutChunk(ByteSink& out, ChunkType type, const uint8_t* payload, std::size_t size) {
    const std::size_t start = out.used;
    PutByte(out, static_cast<uint8_t>(type));
    PutVarint(out, size);
    PutBytes(out, payload, size);
    if (out.overflowed) {
        out.used = start;
        out.overflowed = false;
        return false;
    }
    PutLittleEndian(out, Crc32(out.data + start, out.used - start), 4);
    if (out.overflowed) {
        out.used = start;
        out.overflowed = false;
        return false;
    }
    return true;
}

std::size_t ChunkSize(std::size_t payload) {
    return 1 + VarintSize(payload) + payload + kChunkChecksumSize;
}

// An End chunk: type, length 1, the reason, the checksum.
constexpr std::size_t kEndChunkSize = 1 + 1 + 1 + kChunkChecksumSize;

ByteSink Carve(std::vector<uint8_t>& storage, std::size_t& offset, std::size_t size) {
    ByteSink sink;
    sink.data = storage.data() + offset;
    sink.capacity = size;
    offset += size;
    return sink;
}

void PutStart(ByteSink& sink, const RecordingStart& start) {
    PutText(sink, start.pluginVersion);
    PutByte(sink, start.startedByKey ? 1 : 0);
    PutVarint(sink, start.settingCount);
    for (std::size_t i = 0; i < start.settingCount; ++i) {
        PutText(sink, start.settings[i].section);
        PutText(sink, start.settings[i].key);
        PutText(sink, start.settings[i].value);
    }
    PutVarint(sink, start.valueCount);
    for (std::size_t i = 0; i < start.valueCount; ++i) {
        PutText(sink, start.values[i].name);
        PutVarint(sink, ZigZag(start.values[i].value));
    }
    PutVarint(sink, start.textCount);
    for (std::size_t i = 0; i < start.textCount; ++i) {
        PutText(sink, start.texts[i].name);
        PutText(sink, start.texts[i].value);
    }
    PutVarint(sink, start.pedCount);
    for (std::size_t i = 0; i < start.pedCount; ++i) {
        const PedRecordSnapshot& record = start.peds[i];
        PutVarint(sink, ZigZag(record.ped));
        PutByte(sink, record.flag ? 1 : 0);
        PutVarint(sink, ZigZag(record.greetNum));
        PutVarint(sink, ZigZag(record.antagonizeNum));
    }
}

void FlushRepeats(RecordingWriter& writer) {
    if (writer.pendingRepeats == 0) {
        return;
    }
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::Repeat));
    PutVarint(writer.payload, writer.pendingRepeats);
    writer.pendingRepeats = 0;
}

bool SameBytes(const ByteSink& a, uint32_t aOffset, uint32_t aLength, const ByteSink& b,
               uint32_t bOffset, uint32_t bLength) {
    return aLength == bLength && std::memcmp(a.data + aOffset, b.data + bOffset, aLength) == 0;
}

}  // namespace

bool StartRecording(RecordingWriter& writer, const RecordingStart& start,
                    const WriterLimits& limits) {
    writer = RecordingWriter{};
    writer.limits = limits;
    writer.limits.callsPerFrame = std::min(limits.callsPerFrame, kMaxCallsPerFrame);
    const std::size_t payloadBytes = limits.bytesPerFrame + limits.callsPerFrame * 24 + 1024;
    const std::size_t outBytes = limits.drainBytes + ChunkSize(payloadBytes) + kEndChunkSize;
    const std::size_t scratchBytes = static_cast<std::size_t>(kMaxBlockBytes) * kMaxCallArgs;
    writer.storage.assign(2 * limits.bytesPerFrame + payloadBytes + outBytes + scratchBytes, 0);
    std::size_t offset = 0;
    for (FrameMemory& frame : writer.frames) {
        frame.calls.assign(writer.limits.callsPerFrame, StoredCall{});
        frame.bytes = Carve(writer.storage, offset, limits.bytesPerFrame);
    }
    writer.payload = Carve(writer.storage, offset, payloadBytes);
    writer.out = Carve(writer.storage, offset, outBytes);
    writer.blockInputScratch = Carve(writer.storage, offset, scratchBytes).data;

    PutBytes(writer.out, kMagic.data(), kMagic.size());
    PutLittleEndian(writer.out, kVersion, 2);
    PutLittleEndian(writer.out, 0, 2);
    PutStart(writer.payload, start);
    const bool fits =
        !writer.payload.overflowed &&
        ChunkSize(writer.payload.used) + kHeaderSize + kEndChunkSize <= limits.maxFileBytes &&
        PutChunk(writer.out, ChunkType::Start, writer.payload.data, writer.payload.used);
    if (!fits) {
        writer = RecordingWriter{};
        return false;
    }
    writer.payload.used = 0;
    writer.active = true;
    return true;
}

void BeginCall(RecordingWriter& writer, uint64_t hash) {
    if (!writer.active) {
        return;
    }
    ByteSink& bytes = writer.frames[writer.current].bytes;
    writer.callHash = hash;
    writer.argCount = 0;
    writer.writtenCount = 0;
    writer.callArgsStart = bytes.used;
    // The count is patched in at EndCall; it is below 128, so one byte.
    writer.argCountAt = bytes.used;
    PutByte(bytes, 0);
}

void AddValueArg(RecordingWriter& writer, uint64_t slot) {
    if (!writer.active) {
        return;
    }
    ByteSink& bytes = writer.frames[writer.current].bytes;
    if (writer.argCount >= kMaxCallArgs) {
        bytes.overflowed = true;
        return;
    }
    PutByte(bytes, static_cast<uint8_t>(ArgEncoding::Value));
    PutVarint(bytes, slot);
    ++writer.argCount;
}

void AddTextArg(RecordingWriter& writer, const char* text) {
    if (!writer.active) {
        return;
    }
    if (text == nullptr) {
        AddValueArg(writer, 0);
        return;
    }
    ByteSink& bytes = writer.frames[writer.current].bytes;
    if (writer.argCount >= kMaxCallArgs) {
        bytes.overflowed = true;
        return;
    }
    PutByte(bytes, static_cast<uint8_t>(ArgEncoding::Text));
    PutText(bytes, text);
    ++writer.argCount;
}

void AddBlockArg(RecordingWriter& writer, const void* block, uint32_t length, bool gameWrites,
                 uint64_t textSlots) {
    if (!writer.active) {
        return;
    }
    if (block == nullptr) {
        AddValueArg(writer, 0);
        return;
    }
    ByteSink& bytes = writer.frames[writer.current].bytes;
    writer.frameBlockBytes += gameWrites ? 2U * length : length;
    if (length > kMaxBlockBytes || writer.argCount >= kMaxCallArgs ||
        writer.frameBlockBytes > kMaxFrameBlockBytes) {
        bytes.overflowed = true;
        return;
    }
    // The block as the plugin handed it over, its text addresses zeroed: they differ from run to
    // run, their texts do not.
    uint8_t* input =
        writer.blockInputScratch + static_cast<std::size_t>(writer.argCount) * kMaxBlockBytes;
    std::memcpy(input, block, length);
    const uint32_t slotCount = length / 8;
    for (uint32_t slot = 0; slot < slotCount && slot < 64; ++slot) {
        if ((textSlots >> slot & 1U) != 0) {
            std::memset(input + slot * 8, 0, 8);
        }
    }
    PutByte(bytes,
            static_cast<uint8_t>(gameWrites ? ArgEncoding::WrittenBlock : ArgEncoding::Block));
    PutVarint(bytes, length);
    const uint64_t keptSlots = slotCount >= 64 ? textSlots : textSlots & ((1ULL << slotCount) - 1);
    PutVarint(bytes, keptSlots);
    PutDifference(bytes, nullptr, input, length);
    for (uint32_t slot = 0; slot < slotCount && slot < 64; ++slot) {
        if ((keptSlots >> slot & 1U) != 0) {
            const char* text = nullptr;
            std::memcpy(&text, static_cast<const uint8_t*>(block) + slot * 8, sizeof text);
            PutText(bytes, text);
        }
    }
    if (gameWrites) {
        writer.writtenBlocks[writer.writtenCount] = static_cast<const uint8_t*>(block);
        writer.writtenLengths[writer.writtenCount] = length;
        writer.writtenInputs[writer.writtenCount] = input;
        ++writer.writtenCount;
    }
    ++writer.argCount;
}

void EndCall(RecordingWriter& writer, uint64_t resultSlot) {
    if (!writer.active) {
        return;
    }
    FrameMemory& frame = writer.frames[writer.current];
    ByteSink& bytes = frame.bytes;
    if (bytes.overflowed || frame.callCount >= frame.calls.size()) {
        bytes.overflowed = true;
        return;
    }
    bytes.data[writer.argCountAt] = static_cast<uint8_t>(writer.argCount);
    const std::size_t writesStart = bytes.used;
    for (int i = 0; i < writer.writtenCount; ++i) {
        PutDifference(bytes, writer.writtenInputs[i], writer.writtenBlocks[i],
                      writer.writtenLengths[i]);
    }
    if (bytes.overflowed) {
        return;
    }
    StoredCall& call = frame.calls[frame.callCount];
    call.hash = writer.callHash;
    call.result = resultSlot;
    call.argsOffset = static_cast<uint32_t>(writer.callArgsStart);
    call.argsLength = static_cast<uint32_t>(writesStart - writer.callArgsStart);
    call.writesOffset = static_cast<uint32_t>(writesStart);
    call.writesLength = static_cast<uint32_t>(bytes.used - writesStart);

    const FrameMemory& previous = writer.frames[1 - writer.current];
    uint8_t flags = 0;
    if (frame.callCount < previous.callCount) {
        const StoredCall& before = previous.calls[frame.callCount];
        const bool sameArgs = SameBytes(bytes, call.argsOffset, call.argsLength, previous.bytes,
                                        before.argsOffset, before.argsLength);
        const bool sameWrites = SameBytes(bytes, call.writesOffset, call.writesLength,
                                          previous.bytes, before.writesOffset, before.writesLength);
        flags = static_cast<uint8_t>(
            (before.hash == call.hash ? kSameHash : 0) | (sameArgs ? kSameArgs : 0) |
            (before.result == call.result ? kSameResult : 0) | (sameWrites ? kSameWrites : 0));
    }
    ++frame.callCount;
    if (flags == kKnownCallFlags) {
        ++writer.pendingRepeats;
        return;
    }
    FlushRepeats(writer);
    ByteSink& payload = writer.payload;
    PutByte(payload, static_cast<uint8_t>(FrameOp::Call));
    PutByte(payload, flags);
    if ((flags & kSameHash) == 0) {
        PutLittleEndian(payload, call.hash, 8);
    }
    if ((flags & kSameArgs) == 0) {
        PutBytes(payload, bytes.data + call.argsOffset, call.argsLength);
    }
    if ((flags & kSameResult) == 0) {
        PutVarint(payload, call.result);
    }
    if ((flags & kSameWrites) == 0) {
        PutBytes(payload, bytes.data + call.writesOffset, call.writesLength);
    }
}

void AddRandom(RecordingWriter& writer, uint32_t bound, uint32_t value) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::Random));
    PutVarint(writer.payload, bound);
    PutLittleEndian(writer.payload, value, 4);
}

void AddClock(RecordingWriter& writer, int64_t nanos) {
    if (!writer.active) {
        return;
    }
    // Frames follow each other at a nearly even pace: the change of the step is small.
    const int64_t step = static_cast<int64_t>(static_cast<uint64_t>(nanos) -
                                              static_cast<uint64_t>(writer.lastClock));
    const int64_t change = static_cast<int64_t>(static_cast<uint64_t>(step) -
                                                static_cast<uint64_t>(writer.lastClockStep));
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::Clock));
    PutVarint(writer.payload, ZigZag(change));
    writer.lastClock = nanos;
    writer.lastClockStep = step;
}

void AddKey(RecordingWriter& writer, uint32_t key, bool withAlt, bool wasDownBefore, bool isUpNow) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::Key));
    PutVarint(writer.payload, key);
    PutByte(writer.payload,
            static_cast<uint8_t>((withAlt ? 1 : 0) | (wasDownBefore ? 2 : 0) | (isUpNow ? 4 : 0)));
}

void EndFrame(RecordingWriter& writer) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    FrameMemory& frame = writer.frames[writer.current];
    if (frame.bytes.overflowed || writer.payload.overflowed) {
        StopRecording(writer, EndReason::FrameTooLarge);
        return;
    }
    const uint64_t fileBytes = writer.drainedBytes + writer.out.used;
    if (fileBytes + ChunkSize(writer.payload.used) + kEndChunkSize > writer.limits.maxFileBytes) {
        StopRecording(writer, EndReason::SizeLimit);
        return;
    }
    if (!PutChunk(writer.out, ChunkType::Frame, writer.payload.data, writer.payload.used)) {
        // The recorder has not written what gathered.
        StopRecording(writer, EndReason::FellBehind);
        return;
    }
    ++writer.frameCount;
    writer.payload.used = 0;
    writer.current = 1 - writer.current;
    FrameMemory& next = writer.frames[writer.current];
    next.callCount = 0;
    next.bytes.used = 0;
    writer.frameBlockBytes = 0;
}

void StopRecording(RecordingWriter& writer, EndReason reason) {
    if (!writer.active) {
        return;
    }
    writer.active = false;
    writer.stopReason = reason;
    const uint8_t payload[1] = {static_cast<uint8_t>(reason)};
    // Room for it is kept back from every frame chunk.
    PutChunk(writer.out, ChunkType::End, payload, sizeof payload);
}

void MarkDrained(RecordingWriter& writer) {
    writer.drainedBytes += writer.out.used;
    writer.out.used = 0;
}

}  // namespace recording

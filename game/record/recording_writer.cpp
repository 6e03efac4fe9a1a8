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

}  // namespace

bool StartRecording(RecordingWriter& writer, const RecordingStart& start,
                    const WriterLimits& limits) {
    writer = RecordingWriter{};
    writer.limits = limits;
    writer.limits.callsPerFrame = std::min(limits.callsPerFrame, kMaxCallsPerFrame);
    const std::size_t payloadBytes = limits.bytesPerFrame + writer.limits.callsPerFrame * 24 + 1024;
    const std::size_t outBytes = limits.drainBytes + ChunkSize(payloadBytes) + kEndChunkSize;
    const std::size_t scratchBytes = static_cast<std::size_t>(kMaxBlockBytes) * kMaxCallArgs;
    writer.storage.assign(limits.bytesPerFrame + payloadBytes + outBytes + scratchBytes, 0);
    writer.model.assign(writer.limits.callsPerFrame, ModelCall{});
    std::size_t offset = 0;
    writer.modelBytes = Carve(writer.storage, offset, limits.bytesPerFrame);
    writer.payload = Carve(writer.storage, offset, payloadBytes);
    writer.out = Carve(writer.storage, offset, outBytes);
    writer.blockScratch = Carve(writer.storage, offset, scratchBytes).data;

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

namespace {

// The previous frame's call at the place of the call being made, if it made one there.
const ModelCall* Before(const RecordingWriter& writer) {
    if (writer.callIndex >= writer.modelCount) {
        return nullptr;
    }
    const ModelCall& call = writer.model[writer.callIndex];
    // A place forgotten when the model memory ran out is as good as none.
    return call.argCount >= 0 ? &call : nullptr;
}

// Takes the next argument's place; false when the call has more than the writer keeps.
LiveArg* NextArg(RecordingWriter& writer) {
    if (writer.argCount >= kMaxCallArgs) {
        writer.overflowed = true;
        return nullptr;
    }
    return &writer.live[writer.argCount++];
}

const uint8_t* ModelData(const RecordingWriter& writer, uint32_t at) {
    return writer.modelBytes.data + at;
}

void PutArgs(ByteSink& sink, const RecordingWriter& writer) {
    PutByte(sink, static_cast<uint8_t>(writer.argCount));
    for (int i = 0; i < writer.argCount; ++i) {
        const LiveArg& arg = writer.live[i];
        PutByte(sink, static_cast<uint8_t>(arg.encoding));
        if (arg.encoding == ArgEncoding::Value) {
            PutVarint(sink, arg.slot);
            continue;
        }
        if (arg.encoding == ArgEncoding::Text) {
            PutVarint(sink, uint64_t{arg.length} + 1);
            PutBytes(sink, arg.bytes, arg.length);
            continue;
        }
        PutVarint(sink, arg.length);
        PutVarint(sink, arg.textSlots);
        PutDifference(sink, nullptr, arg.input, arg.length);
        for (uint32_t slot = 0; slot < arg.length / 8 && slot < 64; ++slot) {
            if ((arg.textSlots >> slot & 1U) != 0) {
                const char* text = nullptr;
                std::memcpy(&text, arg.bytes + std::size_t{slot} * 8, sizeof text);
                PutText(sink, text);
            }
        }
    }
}

// Keeps the call just made as the one to compare the next frame's call at its place with.
void Remember(RecordingWriter& writer, uint64_t resultSlot) {
    ModelCall& call = writer.model[writer.callIndex];
    uint32_t needed = 0;
    for (int i = 0; i < writer.argCount; ++i) {
        const LiveArg& arg = writer.live[i];
        needed += arg.encoding == ArgEncoding::WrittenBlock ? 2 * arg.length
                  : arg.encoding == ArgEncoding::Value      ? 0
                                                            : arg.length;
    }
    if (needed > call.regionCapacity) {
        ByteSink& bytes = writer.modelBytes;
        if (needed > bytes.capacity - bytes.used) {
            // Full: this place is forgotten, and the whole model after this frame.
            writer.modelFull = true;
            call.hash = 0;
            call.argCount = -1;
            return;
        }
        call.regionAt = static_cast<uint32_t>(bytes.used);
        call.regionCapacity = needed;
        bytes.used += needed;
    }
    call.hash = writer.callHash;
    call.result = resultSlot;
    call.argCount = writer.argCount;
    uint32_t at = call.regionAt;
    uint8_t* region = writer.modelBytes.data;
    for (int i = 0; i < writer.argCount; ++i) {
        const LiveArg& live = writer.live[i];
        ModelArg& arg = call.args[i];
        arg.encoding = live.encoding;
        arg.value = live.slot;
        arg.length = live.length;
        if (live.encoding == ArgEncoding::Value) {
            continue;
        }
        arg.at = at;
        std::memcpy(region + at, live.encoding == ArgEncoding::Text ? live.bytes : live.input,
                    live.length);
        at += live.length;
        if (live.encoding == ArgEncoding::WrittenBlock) {
            arg.writtenAt = at;
            std::memcpy(region + at, live.bytes, live.length);
            at += live.length;
        }
    }
}

}  // namespace

void BeginCall(RecordingWriter& writer, uint64_t hash) {
    writer.callHash = hash;
    writer.argCount = 0;
    writer.argsSame = Before(writer) != nullptr;
}

void AddValueArg(RecordingWriter& writer, uint64_t slot) {
    if (!writer.active) {
        return;
    }
    LiveArg* arg = NextArg(writer);
    if (arg == nullptr) {
        return;
    }
    *arg = LiveArg{ArgEncoding::Value, slot, nullptr, 0, 0, nullptr};
    const ModelCall* const beforeCall = Before(writer);
    if (writer.argsSame && beforeCall != nullptr) {
        const ModelCall& before = *beforeCall;
        const int index = writer.argCount - 1;
        writer.argsSame = index < before.argCount &&
                          before.args[index].encoding == ArgEncoding::Value &&
                          before.args[index].value == slot;
    }
}

void AddTextArg(RecordingWriter& writer, const char* text) {
    if (!writer.active) {
        return;
    }
    if (text == nullptr) {
        AddValueArg(writer, 0);
        return;
    }
    LiveArg* arg = NextArg(writer);
    if (arg == nullptr) {
        return;
    }
    const auto length = static_cast<uint32_t>(std::strlen(text));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    *arg = LiveArg{ArgEncoding::Text, reinterpret_cast<uintptr_t>(text), bytes, length, 0, nullptr};
    const ModelCall* const beforeCall = Before(writer);
    if (writer.argsSame && beforeCall != nullptr) {
        const ModelCall& before = *beforeCall;
        const int index = writer.argCount - 1;
        const ModelArg& was = before.args[index];
        writer.argsSame = index < before.argCount && was.encoding == ArgEncoding::Text &&
                          was.length == length &&
                          std::memcmp(ModelData(writer, was.at), bytes, length) == 0;
    }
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
    writer.frameBlockBytes += gameWrites ? 2U * length : length;
    if (length > kMaxBlockBytes || writer.frameBlockBytes > kMaxFrameBlockBytes) {
        writer.overflowed = true;
        return;
    }
    LiveArg* arg = NextArg(writer);
    if (arg == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    const uint32_t slotCount = length / 8;
    const uint64_t keptSlots =
        slotCount >= 64 ? textSlots : textSlots & ((uint64_t{1} << slotCount) - 1);
    // A block the game writes into is kept as the plugin passed it, before the game sees it; a
    // block with text addresses is kept with them zeroed: they differ from run to run, their
    // texts do not.
    const uint8_t* input = bytes;
    if (gameWrites || keptSlots != 0) {
        uint8_t* copy =
            writer.blockScratch + static_cast<std::size_t>(writer.argCount - 1) * kMaxBlockBytes;
        std::memcpy(copy, bytes, length);
        for (uint32_t slot = 0; slot < slotCount && slot < 64; ++slot) {
            if ((keptSlots >> slot & 1U) != 0) {
                std::memset(copy + std::size_t{slot} * 8, 0, 8);
            }
        }
        input = copy;
    }
    const ArgEncoding encoding = gameWrites ? ArgEncoding::WrittenBlock : ArgEncoding::Block;
    *arg = LiveArg{encoding, reinterpret_cast<uintptr_t>(block), bytes, length, keptSlots, input};
    const ModelCall* const beforeCall = Before(writer);
    if (writer.argsSame && beforeCall != nullptr) {
        const ModelCall& before = *beforeCall;
        const int index = writer.argCount - 1;
        const ModelArg& was = before.args[index];
        // A block with texts is always written out: the model keeps no texts.
        writer.argsSame = index < before.argCount && keptSlots == 0 && was.encoding == encoding &&
                          was.length == length &&
                          std::memcmp(ModelData(writer, was.at), input, length) == 0;
    }
}

void EndCall(RecordingWriter& writer, uint64_t resultSlot) {
    if (!writer.active || writer.overflowed) {
        return;
    }
    if (writer.callIndex >= writer.model.size()) {
        writer.overflowed = true;
        return;
    }
    const ModelCall* before = Before(writer);
    uint8_t flags = 0;
    if (before != nullptr) {
        const bool sameArgs = writer.argsSame && before->argCount == writer.argCount;
        bool sameWrites = sameArgs;
        for (int i = 0; sameWrites && i < writer.argCount; ++i) {
            const LiveArg& arg = writer.live[i];
            sameWrites = arg.encoding != ArgEncoding::WrittenBlock ||
                         std::memcmp(ModelData(writer, before->args[i].writtenAt), arg.bytes,
                                     arg.length) == 0;
        }
        flags = static_cast<uint8_t>(
            (before->hash == writer.callHash ? kSameHash : 0) | (sameArgs ? kSameArgs : 0) |
            (before->result == resultSlot ? kSameResult : 0) | (sameWrites ? kSameWrites : 0));
    }
    if (flags == kKnownCallFlags) {
        ++writer.pendingRepeats;
        ++writer.callIndex;
        return;
    }
    FlushRepeats(writer);
    ByteSink& payload = writer.payload;
    PutByte(payload, static_cast<uint8_t>(FrameOp::Call));
    PutByte(payload, flags);
    if ((flags & kSameHash) == 0) {
        PutLittleEndian(payload, writer.callHash, 8);
    }
    if ((flags & kSameArgs) == 0) {
        PutArgs(payload, writer);
    }
    if ((flags & kSameResult) == 0) {
        PutVarint(payload, resultSlot);
    }
    if ((flags & kSameWrites) == 0) {
        for (int i = 0; i < writer.argCount; ++i) {
            const LiveArg& arg = writer.live[i];
            if (arg.encoding == ArgEncoding::WrittenBlock) {
                PutDifference(payload, arg.input, arg.bytes, arg.length);
            }
        }
    }
    Remember(writer, resultSlot);
    ++writer.callIndex;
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

void AddKeys(RecordingWriter& writer, uint32_t presses) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::Key));
    PutVarint(writer.payload, presses);
}

void AddSettingsFile(RecordingWriter& writer, uint8_t outcome, const char* text, std::size_t size) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::SettingsFile));
    PutByte(writer.payload, outcome);
    PutVarint(writer.payload, size);
    PutBytes(writer.payload, text, size);
}

void AddScriptStart(RecordingWriter& writer) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutByte(writer.payload, static_cast<uint8_t>(FrameOp::ScriptStart));
}

void EndFrame(RecordingWriter& writer) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    if (writer.overflowed || writer.payload.overflowed) {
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
    writer.modelCount = writer.callIndex;
    writer.callIndex = 0;
    writer.frameBlockBytes = 0;
    if (writer.modelFull) {
        // The next frame is written out in full, and remembered afresh.
        writer.modelCount = 0;
        writer.modelBytes.used = 0;
        for (ModelCall& call : writer.model) {
            call.regionCapacity = 0;
        }
        writer.modelFull = false;
    }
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

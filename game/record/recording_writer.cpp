/*
 * Records the plugin's native calls and other events frame by frame, writing out only what differs
 * from the previous frame. After StartRecording, each call is a BeginCall, its Add...Arg calls in
 * order and an EndCall, which compares it with the model's call at the same place in the previous
 * frame. Entries gather in payload until EndFrame wraps them into a chunk in out, where they wait
 * to be written to the file and released by MarkDrained. Anything that does not fit sets an
 * overflow flag, and EndFrame then stops the recording.
 */
#include "game/record/recording_writer.h"

#include <algorithm>
#include <cstring>

namespace recording {
namespace {

// An End chunk: type, length 1, the reason, the checksum.
constexpr std::size_t kEndChunkSize = 1 + 1 + 1 + kChunkChecksumSize;

// The sink points into storage and nothing here checks its end, so the sizes carved must add up to
// no more than the storage, which must not be resized while the sinks are in use.
ByteSink Carve(std::vector<uint8_t>& storage, std::size_t& offset, std::size_t size) {
    ByteSink sink;
    sink.data = storage.data() + offset;
    sink.capacity = size;
    offset += size;
    return sink;
}

// Has to run before any other entry is put and before the frame ends, or the repeated calls would
// land out of order or be lost.
void FlushRepeats(RecordingWriter& writer) {
    if (writer.pendingRepeats == 0) {
        return;
    }
    PutRepeat(writer.payload, writer.pendingRepeats);
    writer.pendingRepeats = 0;
}

}  // namespace

bool StartRecording(RecordingWriter& writer, const StartRecord& start, const WriterLimits& limits) {
    writer = RecordingWriter{};
    writer.limits = limits;
    // The model gets this many places, and EndCall refuses a call past its last one, so no frame
    // exceeds kMaxCallsPerFrame.
    writer.limits.callsPerFrame = std::min(limits.callsPerFrame, kMaxCallsPerFrame);
    const std::size_t payloadBytes = limits.bytesPerFrame + writer.limits.callsPerFrame * 24 + 1024;
    // With at most drainBytes waiting in out, a chunk of the largest payload and the End chunk
    // still fit behind it.
    const std::size_t outBytes = limits.drainBytes + ChunkSize(payloadBytes) + kEndChunkSize;
    // One kMaxBlockBytes slot for each argument: 8 * 4096 = 32768 bytes.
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
    // The size check counts the header and a later End chunk too, so even a recording without
    // frames can be closed within maxFileBytes.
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

// argsSame starts true only if there is a call to compare with; each argument can turn it false,
// and none turns it back.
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
        // An argument beyond the previous call's count differs at once. A call with fewer
        // arguments than before passes here and is caught by the count check in EndCall.
        writer.argsSame = index < before.argCount &&
                          before.args[index].encoding == ArgEncoding::Value &&
                          before.args[index].value == slot;
    }
}

// Only the address is kept, so the text must stay in place and unchanged until EndCall. Sameness
// goes by contents: the same text at another address still counts as the same.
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
        // The index check has to come first, because entries past argCount can be left from an
        // older call.
        writer.argsSame = index < before.argCount && was.encoding == ArgEncoding::Text &&
                          was.length == length &&
                          std::memcmp(ModelData(writer, was.at), bytes, length) == 0;
    }
}

// Call this before the native call and EndCall after it: bytes keeps pointing at the plugin's own
// block, where EndCall then finds what the game wrote. Without a copy, input is that block too, so
// it must not change in between.
void AddBlockArg(RecordingWriter& writer, const void* block, uint32_t length, bool gameWrites,
                 uint64_t textSlots) {
    if (!writer.active) {
        return;
    }
    if (block == nullptr) {
        AddValueArg(writer, 0);
        return;
    }
    // Counts a written block twice, for its contents before and after the call. The sum runs over
    // the whole frame, and EndFrame resets it.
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
    const uint64_t keptSlots = TextSlotsIn(textSlots, length);
    // A block the game writes into is kept as the plugin passed it, before the game sees it; a
    // block with text addresses is kept with them zeroed: they differ from run to run, their
    // texts do not.
    const uint8_t* input = bytes;
    if (gameWrites || keptSlots != 0) {
        // NextArg has already raised argCount, hence the - 1. The length check above keeps the
        // copy within its own slot.
        uint8_t* copy =
            writer.blockScratch + static_cast<std::size_t>(writer.argCount - 1) * kMaxBlockBytes;
        std::memcpy(copy, bytes, length);
        ZeroTextSlots(copy, length, keptSlots);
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

// After an overflow nothing more is recorded in this frame, as EndFrame will drop it.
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
        // Writes are compared only when the arguments match, because only then does the previous
        // argument have a written copy of the same length at writtenAt.
        bool sameWrites = sameArgs;
        for (int i = 0; sameWrites && i < writer.argCount; ++i) {
            const LiveArg& arg = writer.live[i];
            sameWrites = arg.encoding != ArgEncoding::WrittenBlock ||
                         std::memcmp(ModelData(writer, before->args[i].writtenAt), arg.bytes,
                                     arg.length) == 0;
        }
        // If only the result differs, the flags are 0x01 | 0x02 | 0x08 = 0x0B, and the call is
        // written out.
        flags = static_cast<uint8_t>(
            (before->hash == writer.callHash ? kSameHash : 0) | (sameArgs ? kSameArgs : 0) |
            (before->result == resultSlot ? kSameResult : 0) | (sameWrites ? kSameWrites : 0));
    }
    // The model already holds this very call, so there is nothing to remember; counting it is
    // enough.
    if (flags == kKnownCallFlags) {
        ++writer.pendingRepeats;
        ++writer.callIndex;
        return;
    }
    FlushRepeats(writer);
    PutCall(writer.payload, flags, writer.callHash, writer.live, writer.argCount, resultSlot);
    Remember(writer, resultSlot);
    ++writer.callIndex;
}

// Like the other events below, this ends a run of repeats to keep the order: two repeated calls, a
// draw and one more repeated call become Repeat 2, Random, Repeat 1. Events leave callIndex alone,
// so they do not shift which calls are compared.
void AddRandom(RecordingWriter& writer, uint32_t bound, uint32_t value) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutRandom(writer.payload, bound, value);
}

// The entry holds the change of the step, so readings must come in the order they were made.
// Readings 16 ms apart each time give a change of 0.
void AddClock(RecordingWriter& writer, int64_t nanos) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutClock(writer.payload, writer.clock, nanos);
}

void AddKeys(RecordingWriter& writer, uint32_t presses) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutKeys(writer.payload, presses);
}

void AddSettingsFile(RecordingWriter& writer, uint8_t outcome, const char* text, std::size_t size) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutSettingsFile(writer.payload, outcome, text, size);
}

void AddScriptStart(RecordingWriter& writer) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    PutScriptStart(writer.payload);
}

// When a check fails, the frame's payload is left out and the file ends after the last frame that
// fitted.
void EndFrame(RecordingWriter& writer) {
    if (!writer.active) {
        return;
    }
    FlushRepeats(writer);
    if (writer.overflowed || writer.payload.overflowed) {
        StopRecording(writer, EndReason::FrameTooLarge);
        return;
    }
    // Bytes already written plus those waiting make up the file so far. With a limit of 1000 and
    // 900 bytes so far, a chunk of 93 still fits beside the 7 of the End chunk; one of 94 stops
    // the recording.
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
    // After a frame of 3 calls, a fourth call in the next frame has nothing to compare with, even
    // if the model still holds an older one there.
    writer.modelCount = writer.callIndex;
    writer.callIndex = 0;
    writer.frameBlockBytes = 0;
    if (writer.modelFull) {
        // The next frame is written out in full, and remembered afresh.
        writer.modelCount = 0;
        writer.modelBytes.used = 0;
        // With modelBytes handed out from the start again, a place that kept its old capacity
        // would write into a region now given to another.
        for (ModelCall& call : writer.model) {
            call.regionCapacity = 0;
        }
        writer.modelFull = false;
    }
}

// The first reason stands, as later calls return at once. Entries of an unfinished frame are not
// put; the End chunk waits in out to be drained like the others.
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

// Call it only once all of out is in the file, since this discards what is there.
void MarkDrained(RecordingWriter& writer) {
    writer.drainedBytes += writer.out.used;
    writer.drainedFrames = writer.frameCount;
    writer.out.used = 0;
}

// Counts the frames that reached the file when only the first written bytes of out did. If a first
// write has frames ending at 300 and 400 and stops at 350, the second is cut short and the result
// is 1. Ask before MarkDrained, which empties out.
uint32_t FramesWholeIn(const RecordingWriter& writer, std::size_t written) {
    const std::size_t size = written < writer.out.used ? written : writer.out.used;
    // The file's first write begins with its header.
    std::size_t at = writer.drainedBytes == 0 ? kHeaderSize : 0;
    uint32_t frames = 0;
    ChunkFrame chunk;
    while (at < size && TakeChunk(writer.out.data, size, at, chunk) == ChunkRead::Whole) {
        frames += chunk.type == static_cast<uint8_t>(ChunkType::Frame) ? 1U : 0U;
        at = chunk.next;
    }
    return frames;
}

}  // namespace recording

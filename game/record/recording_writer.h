// Writes a recording: the native calls of each frame with the game's answers, the random
// device's values, the clock's readings and the plugin's own keys, into chunks held in memory
// until the recorder writes them out.
//
// Everything is allocated once when a recording starts; a frame only copies into that memory. A
// call is compared with the call at the same place in the previous frame and only what differs is
// kept, so a frame like the one before costs a few bytes. The writer knows nothing of files: the
// recorder takes the finished chunks (PendingBytes) once a second of play, or sooner when DrainDue
// says so, in one write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/record/frame_entries.h"
#include "game/record/recording_bytes.h"
#include "game/record/recording_format.h"
#include "game/record/recording_start.h"

namespace recording {

struct WriterLimits {
    std::size_t callsPerFrame = 2048;
    std::size_t bytesPerFrame =
        std::size_t{256} * 1024U;  // the calls' encoded arguments and writes
    std::size_t drainBytes =
        std::size_t{64} * 1024U;  // chunks gathered that are written at once, whatever the time
    uint64_t maxFileBytes = 64ULL * 1024U * 1024U;
};

// The call last made at one place in a frame, as the next frame's call there is compared with
// it: values as they are, texts and blocks as bytes in the writer's model memory.
struct ModelArg {
    ArgEncoding encoding;
    uint64_t value;
    uint32_t length;     // of the text or the block
    uint32_t at;         // the text's or the block's bytes as the plugin passed them
    uint32_t writtenAt;  // a written block's bytes after the call
};
struct ModelCall {
    uint64_t hash;
    uint64_t result;
    int argCount;
    ModelArg args[kMaxCallArgs];
    uint32_t regionAt;  // its bytes in the model memory, and how many it may take there
    uint32_t regionCapacity;
};

struct RecordingWriter {
    bool active = false;
    EndReason stopReason = EndReason::Unloaded;
    uint32_t frameCount = 0;
    uint64_t drainedBytes = 0;   // handed to the recorder so far
    uint32_t drainedFrames = 0;  // the frames among them
    WriterLimits limits;

    std::vector<uint8_t> storage;
    std::vector<ModelCall> model;
    std::size_t modelCount = 0;  // the places the previous frame made calls at
    ByteSink modelBytes;
    bool modelFull = false;
    std::size_t callIndex = 0;  // the place of the call being made
    bool overflowed = false;    // this frame outgrew what the writer keeps
    ByteSink payload;           // the frame chunk being built
    ByteSink out;               // finished chunks waiting to be written

    // The call being made.
    uint64_t callHash = 0;
    int argCount = 0;
    bool argsSame = false;
    LiveArg live[kMaxCallArgs] = {};
    uint8_t* blockScratch = nullptr;

    std::size_t frameBlockBytes = 0;  // decoded, as a reader holds them
    std::size_t pendingRepeats = 0;
    ClockSteps clock;
};

// Allocates the writer's memory and puts the file's header and Start chunk first in line. False,
// with nothing kept, when the start does not fit in a frame's memory.
bool StartRecording(RecordingWriter& writer, const StartRecord& start,
                    const WriterLimits& limits = {});

// One native call: BeginCall with its hash, one Add...Arg per argument in push order (before the
// game sees the call), EndCall with the result slot (after, while the blocks are still the
// plugin's).
void BeginCall(RecordingWriter& writer, uint64_t hash);
void AddValueArg(RecordingWriter& writer, uint64_t slot);
void AddTextArg(RecordingWriter& writer, const char* text);
// `textSlots`: bit n set when the block's 8-byte slot n holds the address of a text (the speech
// block's line and voice), kept by its contents.
void AddBlockArg(RecordingWriter& writer, const void* block, uint32_t length, bool gameWrites,
                 uint64_t textSlots);
void EndCall(RecordingWriter& writer, uint64_t resultSlot);
// The quick way for a call of values only, made already: true, and counted, when it is the
// previous frame's call at its place exactly; false, and nothing kept, when it must go the long
// way (BeginCall, AddValueArg, EndCall).
inline bool RepeatsValueCall(RecordingWriter& writer, uint64_t hash, const uint64_t* slots,
                             int count, uint64_t resultSlot) {
    if (writer.callIndex >= writer.modelCount) {
        return false;
    }
    const ModelCall& before = writer.model[writer.callIndex];
    if (before.hash != hash || before.argCount != count || before.result != resultSlot) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (before.args[i].encoding != ArgEncoding::Value || before.args[i].value != slots[i]) {
            return false;
        }
    }
    ++writer.pendingRepeats;
    ++writer.callIndex;
    return true;
}

void AddRandom(RecordingWriter& writer, uint32_t bound, uint32_t value);
void AddClock(RecordingWriter& writer, int64_t nanos);
// The plugin's own keys pressed since the last frame (k...KeyBit).
void AddKeys(RecordingWriter& writer, uint32_t presses);
// Brimmaloch.ini read again: how the read went (SettingsFileRead) and the text read.
void AddSettingsFile(RecordingWriter& writer, uint8_t outcome, const char* text, std::size_t size);
// The host started the script again from the top.
void AddScriptStart(RecordingWriter& writer);

// Closes the frame's chunk. Stops the recording, keeping every earlier frame, when the frame
// outgrew the writer's memory or the file would pass limits.maxFileBytes.
void EndFrame(RecordingWriter& writer);

// Ends the recording with an End chunk saying why; the chunk still waits in PendingBytes.
void StopRecording(RecordingWriter& writer, EndReason reason);

// Chunks waiting to be written, and whether so many have gathered that they are written now.
inline const uint8_t* PendingBytes(const RecordingWriter& writer) {
    return writer.out.data;
}
inline std::size_t PendingSize(const RecordingWriter& writer) {
    return writer.out.used;
}
inline bool DrainDue(const RecordingWriter& writer) {
    return writer.out.used >= writer.limits.drainBytes;
}
// The recorder took every pending byte, to write it.
void MarkDrained(RecordingWriter& writer);
// The frames whose chunks lie whole in the first `written` pending bytes: what a file keeps of a
// write that failed part of the way, as a reader finds it.
uint32_t FramesWholeIn(const RecordingWriter& writer, std::size_t written);

}  // namespace recording

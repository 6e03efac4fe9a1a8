#include "game/record/recorder.h"

#include "game/native_list.h"
#include "game/platform.h"

bool recorderActive = false;
RecordSettings recordSettings;

namespace {

recording::RecordingWriter writer;
const NativeSignature* callSignature = nullptr;
int pushIndex = 0;
uint64_t callHash = 0;
bool fileOpen = false;
RecorderStop pendingStop;

bool WritePending() {
    const bool written =
        recording::PendingSize(writer) == 0 ||
        AppendRecordingFile(recording::PendingBytes(writer), recording::PendingSize(writer));
    recording::MarkDrained(writer);
    return written;
}

void CloseFile() {
    if (fileOpen) {
        CloseRecordingFile();
        fileOpen = false;
    }
}

// The writer stopped itself (the size limit, a frame too large): its End chunk waits.
void FinishStoppedWriter(bool fileFailed) {
    recorderActive = false;
    if (!fileFailed) {
        WritePending();
    }
    CloseFile();
    pendingStop = RecorderStop{true, fileFailed, writer.stopReason};
    writer = recording::RecordingWriter{};
}

}  // namespace

void RecordNativeInit(uint64_t hash) {
    const std::optional<NativeId> id = NativeIdOf(hash);
    callSignature = id ? &SignatureOf(*id) : nullptr;
    callHash = hash;
    pushIndex = 0;
    recording::BeginCall(writer, hash);
}

void RecordNativePush(uint64_t slot) {
    const int index = pushIndex++;
    if (callSignature == nullptr || index >= callSignature->argCount) {
        recording::AddValueArg(writer, slot);
        return;
    }
    const ArgShape& shape = callSignature->args[index];
    const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(slot));
    if (shape.kind == ArgKind::Text) {
        recording::AddTextArg(writer, static_cast<const char*>(address));
    } else if (shape.kind == ArgKind::Block) {
        recording::AddBlockArg(writer, address, shape.blockBytes, shape.use != BlockUse::Read,
                               BlockTextSlots(callHash, index));
    } else {
        recording::AddValueArg(writer, slot);
    }
}

void RecordNativeResult(const uint64_t* slot) {
    recording::EndCall(writer, *slot);
}

void RecordClockReading(int64_t nanos) {
    recording::AddClock(writer, nanos);
}

void RecordRandomValue(uint32_t bound, uint32_t value) {
    recording::AddRandom(writer, bound, value);
}

void RecordKeyPress(uint32_t key, bool withAlt, bool wasDownBefore, bool isUpNow) {
    recording::AddKey(writer, key, withAlt, wasDownBefore, isUpNow);
}

void RecordFrameEnd() {
    recording::EndFrame(writer);
    if (!writer.active) {
        FinishStoppedWriter(false);
        return;
    }
    if (recording::DrainDue(writer) && !WritePending()) {
        FinishStoppedWriter(true);
    }
}

bool StartSessionRecording(const recording::RecordingStart& start, uint64_t maxBytes) {
    if (recorderActive) {
        return true;
    }
    recording::WriterLimits limits;
    limits.maxFileBytes = maxBytes;
    if (!recording::StartRecording(writer, start, limits)) {
        return false;
    }
    if (!CreateRecordingFile()) {
        writer = recording::RecordingWriter{};
        return false;
    }
    fileOpen = true;
    recorderActive = true;
    return true;
}

void StopSessionRecording(recording::EndReason reason) {
    if (!recorderActive) {
        return;
    }
    recorderActive = false;
    recording::StopRecording(writer, reason);
    WritePending();
    CloseFile();
    writer = recording::RecordingWriter{};
}

void ResetRecorder() {
    recorderActive = false;
    CloseFile();
    writer = recording::RecordingWriter{};
    pendingStop = RecorderStop{};
    recordSettings = RecordSettings{};
}

RecorderStop TakeRecorderStop() {
    const RecorderStop stop = pendingStop;
    pendingStop = RecorderStop{};
    return stop;
}

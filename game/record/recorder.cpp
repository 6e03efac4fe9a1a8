#include "game/record/recorder.h"

#include <algorithm>
#include <iterator>

#include "game/host.h"
#include "game/native_list.h"
#include "game/platform.h"

bool recorderActive = false;
RecordSettings recordSettings;

namespace {

recording::RecordingWriter writer;
bool fileOpen = false;
RecorderStop pendingStop;
// Whether the call at each place of the previous frame passed only values.
bool onlyValuesAt[recording::kMaxCallsPerFrame];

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

// Whether a native passes no text and no block: such calls (most of a frame's) take the writer's
// quick way.
constexpr bool PassesOnlyValues(const NativeSignature& signature) {
    for (int index = 0; index < signature.argCount; ++index) {
        if (signature.args[index].kind == ArgKind::Text ||
            signature.args[index].kind == ArgKind::Block) {
            return false;
        }
    }
    return true;
}

struct OnlyValuesTable {
    bool byId[kNativeCount];
};
constexpr OnlyValuesTable MakeOnlyValuesTable() {
    OnlyValuesTable table{};
    for (std::size_t id = 0; id < kNativeCount; ++id) {
        table.byId[id] = PassesOnlyValues(native_words::kNativeSignatures[id]);
    }
    return table;
}
constexpr OnlyValuesTable kOnlyValues = MakeOnlyValuesTable();

uint64_t* RecordedNativeCall(uint64_t hash, int count, uint64_t slot0, uint64_t slot1,
                             uint64_t slot2, uint64_t slot3) {
    const uint64_t slots[4] = {slot0, slot1, slot2, slot3};
    nativeInit(hash);
    for (int index = 0; index < count; ++index) {
        nativePush64(slots[index]);
    }
    // Most calls are the previous frame's at their place: the writer's model knows their hash.
    const bool likeBefore = writer.callIndex < writer.modelCount &&
                            writer.model[writer.callIndex].hash == hash &&
                            onlyValuesAt[writer.callIndex];
    const std::optional<NativeId> id = likeBefore ? std::nullopt : NativeIdOf(hash);
    const bool onlyValues = likeBefore || !id || kOnlyValues.byId[static_cast<std::size_t>(*id)];
    if (writer.callIndex < recording::kMaxCallsPerFrame) {
        onlyValuesAt[writer.callIndex] = onlyValues;
    }
    if (onlyValues) {
        uint64_t* result = nativeCall();
        if (!recording::RepeatsValueCall(writer, hash, slots, count, *result)) {
            recording::BeginCall(writer, hash);
            for (int index = 0; index < count; ++index) {
                recording::AddValueArg(writer, slots[index]);
            }
            recording::EndCall(writer, *result);
        }
        return result;
    }
    const NativeSignature& signature = SignatureOf(*id);
    recording::BeginCall(writer, hash);
    for (int index = 0; index < count; ++index) {
        const uint64_t slot = slots[index];
        if (index >= signature.argCount) {
            recording::AddValueArg(writer, slot);
            continue;
        }
        const ArgShape& shape = signature.args[index];
        const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(slot));
        if (shape.kind == ArgKind::Text) {
            recording::AddTextArg(writer, static_cast<const char*>(address));
        } else if (shape.kind == ArgKind::Block) {
            recording::AddBlockArg(writer, address, shape.blockBytes, shape.use != BlockUse::Read,
                                   BlockTextSlots(hash, index));
        } else {
            recording::AddValueArg(writer, slot);
        }
    }
    uint64_t* result = nativeCall();
    recording::EndCall(writer, *result);
    return result;
}

void RecordClockReading(int64_t nanos) {
    recording::AddClock(writer, nanos);
}

void RecordRandomValue(uint32_t bound, uint32_t value) {
    recording::AddRandom(writer, bound, value);
}

void RecordKeyPress(uint32_t presses) {
    recording::AddKeys(writer, presses);
}

void RecordSettingsFile(uint8_t outcome, const char* text, std::size_t size) {
    recording::AddSettingsFile(writer, outcome, text, size);
}

void RecordScriptStart() {
    recording::AddScriptStart(writer);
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
    std::fill(std::begin(onlyValuesAt), std::end(onlyValuesAt), false);
}

RecorderStop TakeRecorderStop() {
    const RecorderStop stop = pendingStop;
    pendingStop = RecorderStop{};
    return stop;
}

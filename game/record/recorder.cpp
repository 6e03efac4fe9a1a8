#include "game/record/recorder.h"

#include <algorithm>
#include <iterator>

#include "game/host.h"
#include "game/native_list.h"
#include "game/platform.h"
#include "game/record/call_form.h"
#include "game/record/recording_writer.h"

static_assert(static_cast<uint8_t>(SettingsFileRead::Unreadable) == recording::kLastSettingsOutcome,
              "a SettingsFile entry keeps every way a read of Brimmaloch.ini can go");

// Set by BeginSessionRecording, cleared by Finish and ResetRecorder. Between opening and
// beginning, the file is already open while this is still false.
bool recorderActive = false;
RecordSettings recordSettings;

namespace {

// How often the finished frames reach the file: what a crash may cost, in the tick count's
// milliseconds.
constexpr uint32_t kWriteEveryMilliseconds = 1000;

recording::RecordingWriter writer;
bool fileOpen = false;
RecordingFileStatus fileStatus;
uint32_t lastWriteTicks = 0;
RecorderStop pendingStop;
// Whether the call at each place of the previous frame passed only values.
bool onlyValuesAt[recording::kMaxCallsPerFrame];

// Everything the writer holds, in one write.
bool WritePending() {
    const bool written = recording::PendingSize(writer) == 0 ||
                         AppendRecordingFile(recording::PendingBytes(writer),
                                             recording::PendingSize(writer), fileStatus);
    // A disk that fills takes what fits of the write: its whole frames are in the file.
    const uint32_t framesKept =
        writer.drainedFrames +
        (written ? 0U : recording::FramesWholeIn(writer, fileStatus.writtenBeforeFailure));
    recording::MarkDrained(writer);
    if (!written) {
        writer.drainedFrames = framesKept;
    }
    return written;
}

bool CloseFile() {
    if (!fileOpen) {
        return true;
    }
    // Cleared before the close, so that a close that fails is reported once and not tried again.
    fileOpen = false;
    return CloseRecordingFile(fileStatus);
}

// Writes what is left, closes the file and forgets the writer; says what the file keeps.
RecorderStop Finish(bool writeLeft) {
    // After a failed write the caller passes false: nothing more is written, and `written` comes
    // out false, which sets fileFailed below.
    const bool written = writeLeft && WritePending();
    const bool closed = CloseFile();
    // Built after the last write, which can still raise drainedFrames, and before the writer is
    // reset.
    const RecorderStop stop{true, !written || !closed, writer.stopReason, writer.drainedFrames};
    recorderActive = false;
    writer = recording::RecordingWriter{};
    return stop;
}

}  // namespace

// One flag per native, indexed by its NativeId and worked out at compile time, so that a call
// costs an array read and not a walk over its signature.
struct OnlyValuesTable {
    bool byId[kNativeCount];
};
constexpr OnlyValuesTable MakeOnlyValuesTable() {
    OnlyValuesTable table{};
    for (std::size_t id = 0; id < kNativeCount; ++id) {
        table.byId[id] = recording::PassesOnlyValues(native_words::kNativeSignatures[id]);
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
    recording::BeginCall(writer, hash);
    for (int index = 0; index < count; ++index) {
        const uint64_t slot = slots[index];
        const recording::ArgForm form = recording::KeptArgForm(id, index, slot);
        const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(slot));
        switch (form.encoding) {
            case recording::ArgEncoding::Value:
                recording::AddValueArg(writer, slot);
                break;
            case recording::ArgEncoding::Text:
                recording::AddTextArg(writer, static_cast<const char*>(address));
                break;
            case recording::ArgEncoding::Block:
            case recording::ArgEncoding::WrittenBlock:
                recording::AddBlockArg(writer, address, form.blockBytes,
                                       form.encoding == recording::ArgEncoding::WrittenBlock,
                                       form.textSlots);
                break;
        }
    }
    uint64_t* result = nativeCall();
    recording::EndCall(writer, *result);
    return result;
}

// Like the hooks after it, this does not test recorderActive; that is left to the caller.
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
        // The writer stopped itself (the size limit, a frame too large): its End chunk waits.
        pendingStop = Finish(true);
        return;
    }
    // The system's tick count, which the plugin's services never read: this reading is the
    // recorder's own, so it is in no recording and a replay answers nothing for it. Unsigned
    // arithmetic carries it over the count's wrap after 49 days.
    const uint32_t now = ReadTickCount();
    const bool secondPassed =
        static_cast<uint32_t>(now - lastWriteTicks) >= kWriteEveryMilliseconds;
    if (!secondPassed && !recording::DrainDue(writer)) {
        return;
    }
    lastWriteTicks = now;
    if (!WritePending()) {
        pendingStop = Finish(false);
    }
}

RecorderOpen OpenSessionRecording(const recording::StartRecord& start, uint64_t maxBytes) {
    if (recorderActive) {
        return RecorderOpen::Ready;
    }
    fileStatus = RecordingFileStatus{};
    recording::WriterLimits limits;
    limits.maxFileBytes = maxBytes;
    if (!recording::StartRecording(writer, start, limits)) {
        return RecorderOpen::StartTooLarge;
    }
    if (!CreateRecordingFile(fileStatus)) {
        writer = recording::RecordingWriter{};
        return RecorderOpen::NoFile;
    }
    fileOpen = true;
    if (!WritePending()) {
        CloseFile();
        writer = recording::RecordingWriter{};
        return RecorderOpen::WriteFailed;
    }
    lastWriteTicks = ReadTickCount();
    return RecorderOpen::Ready;
}

void BeginSessionRecording() {
    recorderActive = writer.active && fileOpen;
}

RecorderStop StopSessionRecording(recording::EndReason reason) {
    if (!recorderActive) {
        return RecorderStop{};
    }
    // Has to come before Finish, whose write then takes the recording's closing bytes along.
    recording::StopRecording(writer, reason);
    return Finish(true);
}

RecorderStop TakeRecorderStop() {
    // A second call gets a default RecorderStop, with `stopped` false. StopSessionRecording
    // returns its result directly and leaves pendingStop alone.
    const RecorderStop stop = pendingStop;
    pendingStop = RecorderStop{};
    return stop;
}

const RecordingFileStatus& RecorderFile() {
    return fileStatus;
}

// The file is closed before fileStatus is cleared, because the close works with that status.
// lastWriteNanos needs no reset, as OpenSessionRecording sets it before a recording can begin.
void ResetRecorder() {
    recorderActive = false;
    CloseFile();
    writer = recording::RecordingWriter{};
    fileStatus = RecordingFileStatus{};
    pendingStop = RecorderStop{};
    recordSettings = RecordSettings{};
    std::fill(std::begin(onlyValuesAt), std::end(onlyValuesAt), false);
}

// The host functions (game/host.h) and the process (game/platform.h) for the benchmarks. Each
// does as little as it can: a native call stores its hash and arguments and returns a result
// slot, 0 unless a world is installed. Kept in a file of its own so that neither the plugin code
// nor the floor loop can have these calls inlined into it.
#include "bench/bench_host.h"

#include <cstring>

#include "game/host.h"
#include "game/platform.h"

namespace {

bench::PendingNative pending;
uint64_t resultSlot = 0;
uint64_t nativeCallCount = 0;
bench::NativeAnswer answer = nullptr;

constexpr int64_t kClockStart = 1000LL * 1000000000LL;
int64_t clockNanos = kClockStart;
int64_t clockStepNanos = 0;

uint32_t randomState = 0x9E3779B9U;
uint64_t randomDeviceReadCount = 0;
uint64_t recordingBytesWritten = 0;
uint64_t recordingWriteCount = 0;

bool notingShapes = false;
bench::NativeShape shapes[bench::kShapeCapacity];
std::size_t shapeCount = 0;

}  // namespace

namespace bench {

void SetNativeAnswer(NativeAnswer newAnswer) {
    answer = newAnswer;
}
uint64_t NativeCallCount() {
    return nativeCallCount;
}
uint64_t RandomDeviceReadCount() {
    return randomDeviceReadCount;
}

uint64_t RecordingBytesWritten() {
    return recordingBytesWritten;
}

uint64_t RecordingWriteCount() {
    return recordingWriteCount;
}

void ResetClock(int64_t stepNanos) {
    clockNanos = kClockStart;
    clockStepNanos = stepNanos;
}

void StartNotingShapes() {
    shapeCount = 0;
    notingShapes = true;
}
void StopNotingShapes() {
    notingShapes = false;
}
std::size_t NotedShapeCount() {
    return shapeCount;
}
const NativeShape* NotedShapes() {
    return shapes;
}

}  // namespace bench

void scriptRegister(ModuleHandle /*module*/, ScriptFunction /*script*/) {}
void scriptUnregister(ModuleHandle /*module*/) {}
void scriptWait(uint32_t /*milliseconds*/) {}
void keyboardHandlerRegister(KeyboardHandler /*handler*/) {}
void keyboardHandlerUnregister(KeyboardHandler /*handler*/) {}

void nativeInit(uint64_t hash) {
    pending.hash = hash;
    pending.argCount = 0;
}

void nativePush64(uint64_t value) {
    if (pending.argCount < bench::kMaxNativeArgs) {
        pending.args[pending.argCount] = value;
    }
    ++pending.argCount;
}

uint64_t* nativeCall() {
    ++nativeCallCount;
    if (notingShapes && shapeCount < bench::kShapeCapacity) {
        shapes[shapeCount++] = bench::NativeShape{pending.hash, pending.argCount};
    }
    resultSlot = answer == nullptr ? 0 : answer(pending);
    return &resultSlot;
}

int64_t ReadSteadyClockNanos() {
    clockNanos += clockStepNanos;
    return clockNanos;
}

// xorshift32: cheap, and every draw differs, as the system's random device would. The bound is
// not needed: the benchmarks force no draws.
uint32_t ReadRandomDevice(uint32_t /*drawBound*/) {
    ++randomDeviceReadCount;
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return randomState;
}

uint32_t ReadTickCount() {
    return static_cast<uint32_t>(clockNanos / 1000000);
}
void ReleaseConsole() {}

// A recording is copied as the system copies a write into its file cache, and goes no further:
// the benchmarks measure the frame, not the disk.
bool CreateRecordingFile(RecordingFileStatus& /*status*/) {
    return true;
}
bool AppendRecordingFile(const uint8_t* bytes, std::size_t size, RecordingFileStatus& /*status*/) {
    static uint8_t cache[64 * 1024];
    for (std::size_t done = 0; done < size; done += sizeof cache) {
        const std::size_t part = size - done < sizeof cache ? size - done : sizeof cache;
        std::memcpy(cache, bytes + done, part);
    }
    recordingBytesWritten += size;
    ++recordingWriteCount;
    return true;
}
bool CloseRecordingFile(RecordingFileStatus& /*status*/) {
    return true;
}

// The benchmarks load no library: no log, no settings file, a host with every function.
int FindMissingHostFunctions(const char* /*missing*/[kHostFunctionCount]) {
    return 0;
}
uint32_t FindPluginModule(ModuleHandle /*module*/) {
    return 1;
}
const char* OtherPluginModulePath() {
    return "";
}
const char* SecondPluginModulePath() {
    return "";
}
void ReleasePluginModule() {}
void NoteLoaderLock(bool /*held*/) {}
void MarkLogFileSetting(bool /*file*/) {}
bool LogFileSwitchedOff() {
    return false;
}
PluginLogOpening OpenPluginLog() {
    return PluginLogOpening{};
}
PluginLogOpening MovePluginLog() {
    return PluginLogOpening{};
}
bool WritePluginLogLine(const char* /*text*/, size_t /*length*/) {
    return false;
}
const char* FindMisnamedSettingsFile() {
    return nullptr;
}
void ClosePluginLog() {}
const char* PluginModulePath() {
    return "";
}
const char* PluginLogFolder() {
    return "";
}
SettingsFileRead ReadPluginSettingsFile(std::string& text, size_t /*maxBytes*/) {
    text.clear();
    return SettingsFileRead::Missing;
}

// Reads a .bmrec recording made in the game (docs/recording-format.md): its start, then one frame
// at a time, each native call with its arguments and the game's answers, in the order the plugin
// made them.
//
// A file that is not a sound recording is refused with a RecordingError that names the byte
// where reading stopped. A file with no end, as a game that died leaves it, reads up to its last
// whole frame; CutShortWarning then says where it ended. The bytes are read by the plugin's own
// codec (game/record/recording_bytes.h, frame_entries.h), to the limits the writer keeps to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/record/frame_entries.h"
#include "game/record/recording_format.h"
#include "game/record/recording_start.h"
#include "plugin/settings.h"
#include "sim/world/call_decoding.h"

namespace sim {

class RecordingError : public std::runtime_error {
public:
    RecordingError(const std::string& message, std::size_t offset)
        : std::runtime_error(message), offset_(offset) {}
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

// A call as the plugin made it, with its arguments and the game's answers
// (game/record/frame_entries.h).
using RecordedArg = recording::RecordedArg;
using RecordedCall = recording::RecordedCall;

// One entry of a frame, in the order the plugin saw it. ScriptStart: the host started the script
// again from the top here (in a version 1 file, a settings read that opens a frame).
struct RecordedEvent {
    recording::FrameOp kind = recording::FrameOp::Call;
    std::size_t call = 0;  // index into the frame's calls
    uint32_t bound = 0;
    uint32_t value = 0;  // the random device's
    int64_t clock = 0;
    uint32_t presses = 0;         // the plugin's own keys: recording::k...KeyBit
    uint8_t settingsOutcome = 0;  // Brimmaloch.ini read again: a SettingsFileRead,
    std::string settingsText;     // and the text read
};

struct RecordedFrame {
    int number = 0;          // from 1, the recording's first frame
    std::size_t offset = 0;  // of its chunk in the file
    std::vector<RecordedCall> calls;
    std::vector<RecordedEvent> events;
};

// A recording keeps which of the plugin's actions the keys pressed (recording::k...KeyBit), not
// the keys: each action's key is the one the settings bind.
struct RecordedKeyBinding {
    uint32_t bit;
    HotKey Settings::*key;
};
inline constexpr RecordedKeyBinding kRecordedKeyBindings[] = {
    {recording::kToggleKeyBit, &Settings::toggleKey},
    {recording::kReloadKeyBit, &Settings::reloadKey},
    {recording::kRecordKeyBit, &Settings::recordKey},
};

// The recording's start, as the plugin wrote it.
using RecordingStartInfo = recording::StartRecord;
using RecordedSetting = recording::Setting;

// What the file holds at most: a recording is capped at 1024 MB, and a size past 2 GB is not
// one of ours.
inline constexpr uint64_t kMaxRecordingFileBytes = 2ULL * 1024U * 1024U * 1024U;

class RecordingReader {
public:
    // Reads the header and the Start chunk; `name` is how messages call the file.
    RecordingReader(std::string bytes, std::string name);

    const RecordingStartInfo& Start() const { return start_; }
    // The format version the file was written in.
    uint16_t Version() const { return version_; }
    const std::string& Name() const { return name_; }

    // The next frame into `frame`; false when the recording is over. Reading is quickest when
    // `frame` is the one the last call filled, handed back untouched.
    bool NextFrame(RecordedFrame& frame);
    // Passes over the next frame, whole and sound by its checksum, without reading what it
    // holds: a quick read through a copy of the reader. False when the recording is over.
    bool SkipFrame();

    // After NextFrame returned false: whether the file ends with no End chunk (the game ended
    // without closing the recording, or the disk failed), where reading stopped, and why the
    // plugin ended the recording, when it did.
    bool CutShort() const { return cutShort_; }
    std::size_t StopOffset() const { return at_; }
    int LastWholeFrame() const { return frameCount_; }
    std::optional<recording::EndReason> End() const { return end_; }
    std::string CutShortWarning() const;

private:
    struct Chunk {
        recording::ChunkType type;
        std::size_t payloadOffset;
        std::size_t payloadSize;
    };
    std::optional<Chunk> NextChunk();
    bool ReadNextFrame(RecordedFrame* frame);
    [[noreturn]] void Fail(const std::string& what, std::size_t offset) const;
    void ReadFrame(const Chunk& chunk, RecordedFrame& frame);

    // The file's bytes, shared by the reader's copies: a read through a copy reads no file twice.
    const std::string& Bytes() const { return *file_; }
    std::shared_ptr<const std::string> file_;
    std::string name_;
    std::size_t at_ = 0;
    uint16_t version_ = 0;
    RecordingStartInfo start_;
    std::vector<RecordedCall> previous_;
    std::vector<std::size_t> blockBytes_;  // each of previous_'s block bytes
    std::vector<std::size_t> changed_;     // the calls of the frame that are not repeats
    const RecordedFrame* handedOut_ = nullptr;
    int frameCount_ = 0;
    bool cutShort_ = false;
    bool ended_ = false;
    std::optional<recording::EndReason> end_;
    recording::ClockSteps clock_;
};

// Opens a recording file: refuses a directory, a file over 2 GB or one that cannot be read,
// before the reader looks at its bytes.
RecordingReader OpenRecording(const std::filesystem::path& path);

// How an end reason reads in messages, e.g. "the size limit was reached".
const char* DescribeEndReason(recording::EndReason reason);

// The settings a recording began with (section, key and value in force), as the text of a
// Brimmaloch.ini that gives them.
std::string RecordedSettingsText(const std::vector<RecordedSetting>& settings);

// The call the plugin makes, as a recording keeps it (game/record/call_form.h): its texts and
// blocks read now.
RecordedCall RecordedFormOf(const NativeCall& call);

}  // namespace sim

// The recorder at the host seam: while a recording runs, every native call the plugin makes (its
// arguments, the result slot, the bytes the game wrote into its blocks), every reading of the
// clock and the random device, and the plugin's own keys go into a .bmrec file beside the .asi.
//
// It only watches: the calls, their order and their answers are the same whether it runs or not.
// With no recording running each hook costs one test of recorderActive. Everything runs on the
// script fibre; the keyboard handler never touches it. The finished frames go to the file about
// once a second of play, in one write from the writer's fixed memory, so that a game that dies
// leaves every frame up to about a second before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/record/recording_format.h"
#include "game/record/recording_start.h"
#include "game/recording_file.h"
#include "game/recording_hooks.h"

// [Record] in Brimmaloch.ini, and every setting in force, which a recording begins with. The
// plugin's settings put them here whenever they are read.
struct RecordSettings {
    bool enabled = false;                             // record from the script's start until unload
    uint32_t maxMegabytes = 64;                       // at most 1024
    std::vector<std::array<std::string, 3>> inForce;  // section, key, value
};
extern RecordSettings recordSettings;

// Besides the host seam's hooks (game/recording_hooks.h): the plugin's own keys pressed since the
// last frame, as the frame takes them (recording::k...KeyBit).
void RecordKeyPress(uint32_t presses);
// The host started the script again from the top (a story load), in the same recording.
void RecordScriptStart();

// How making a recording went.
enum class RecorderOpen : uint8_t {
    Ready,          // the file is made and holds the start; BeginSessionRecording runs it
    StartTooLarge,  // the start does not fit in the recorder's memory: no file was made
    NoFile,         // the file cannot be made (RecorderFile says where and why)
    WriteFailed,    // the file was made, but not even its start could be written; it is removed
};
// Makes a recording of the session from `start`, capped at `maxBytes`: the writer's memory, the
// new file, and the file's header and start written. Nothing is recorded until
// BeginSessionRecording, so that what the plugin does in between (a card saying so) is not.
RecorderOpen OpenSessionRecording(const recording::StartRecord& start, uint64_t maxBytes);
void BeginSessionRecording();

// Why a recording stopped, and what its file keeps.
struct RecorderStop {
    bool stopped = false;
    // A write or the close failed: the disk is full, or the file went away.
    bool fileFailed = false;
    recording::EndReason reason = recording::EndReason::Unloaded;
    uint32_t framesKept = 0;  // the whole frames the file holds
};
// Ends the recording: its End chunk, what is left written, the file closed; each step checked.
RecorderStop StopSessionRecording(recording::EndReason reason);
// Takes the news of a stop the recorder made itself (the size limit, a failed write, a frame too
// large), once.
RecorderStop TakeRecorderStop();

// The recording's file: its path, and the system's reason for the last failure.
const RecordingFileStatus& RecorderFile();

// Drops a running recording unwritten, as a fresh load of the library has none.
void ResetRecorder();

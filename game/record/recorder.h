// The recorder at the host seam: while a recording runs, every native call the plugin makes (its
// arguments, the result slot, the bytes the game wrote into its blocks), every reading of the
// clock and the random device, and the plugin's own keys go into a .bmrec file beside the .asi.
//
// It only watches: the calls, their order and their answers are the same whether it runs or not.
// With no recording running each hook costs one test of recorderActive. Everything runs on the
// script fibre; the keyboard handler never touches it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/record/recording_writer.h"

extern bool recorderActive;

// [Record] in Brimmaloch.ini, and every setting in force, which a recording begins with. The
// plugin's settings put them here whenever they are read.
struct RecordSettings {
    bool enabled = false;                             // record from the script's start until unload
    uint32_t maxMegabytes = 64;                       // at most 1024
    std::vector<std::array<std::string, 3>> inForce;  // section, key, value
};
extern RecordSettings recordSettings;

// The hooks of game/native_call.h and game/platform.h. RecordedNativeCall makes the call (init,
// the first `count` of the four slots pushed, call) and keeps it: the texts and blocks as they
// are before the game sees them, the result slot, and what the game wrote into the blocks.
uint64_t* RecordedNativeCall(uint64_t hash, int count, uint64_t slot0 = 0, uint64_t slot1 = 0,
                             uint64_t slot2 = 0, uint64_t slot3 = 0);
void RecordClockReading(int64_t nanos);
void RecordRandomValue(uint32_t bound, uint32_t value);
// The plugin's own keys pressed since the last frame, as the frame takes them (bits: 1 toggle,
// 2 reload, 4 record).
void RecordKeyPress(uint32_t presses);
// Brimmaloch.ini as the plugin read it again (a reload): how the read went, and the text.
void RecordSettingsFile(uint8_t outcome, const char* text, std::size_t size);
// The script starts again from the top while a recording runs (a story load).
void RecordScriptStart();
// The frame ends: closes its chunk, and writes the gathered chunks to the file in one write once
// a whole batch (64 KB) has gathered, never a write per frame.
void RecordFrameEnd();

// Starts a recording into a new file, capped at `maxBytes`. False when no file can be made; the
// game goes on unrecorded.
bool StartSessionRecording(const recording::RecordingStart& start, uint64_t maxBytes);
// Ends it, writes what is left and closes the file.
void StopSessionRecording(recording::EndReason reason);

// Drops a running recording unwritten, as a fresh load of the library has none.
void ResetRecorder();

// Why the last recording stopped, once it has; and whether that was the recorder's own doing
// (the size limit, a full disk, a frame too large) rather than the player's or the unload.
struct RecorderStop {
    bool stopped = false;
    bool fileFailed = false;  // a write failed: the disk is full or the file went away
    recording::EndReason reason = recording::EndReason::Unloaded;
};
// Takes the news of a stop the recorder made itself, once.
RecorderStop TakeRecorderStop();

// The 8-byte slots of a block argument that hold the addresses of texts: the speech block's line
// and voice names, slots 0 and 1 (speech/playback.h). They are recorded by their contents.
constexpr uint64_t BlockTextSlots(uint64_t hash, int argIndex) {
    return hash == 0x8E04FEDD28D42462ULL && argIndex == 1 ? 0b11U : 0U;
}

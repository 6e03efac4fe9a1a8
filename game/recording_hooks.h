// Where the host seam hands what it sees to the session recorder (game/record/recorder.h): the
// native calls (game/native_call.h), the frame's end (game/frame_wait.h), and the clock, the
// random device and Brimmaloch.ini as the platform answers them (game/platform.h). With no
// recording running each hook costs one test of recorderActive; the code that makes a call never
// sees the recorder itself.
#pragma once

#include <cstddef>
#include <cstdint>

extern bool recorderActive;

// RecordedNativeCall makes the call (init, the first `count` of the four slots pushed, call) and
// keeps it: the texts and blocks as they are before the game sees them, the result slot, and what
// the game wrote into the blocks.
uint64_t* RecordedNativeCall(uint64_t hash, int count, uint64_t slot0 = 0, uint64_t slot1 = 0,
                             uint64_t slot2 = 0, uint64_t slot3 = 0);
void RecordClockReading(int64_t nanos);
void RecordRandomValue(uint32_t bound, uint32_t value);
// Brimmaloch.ini as the plugin read it again (a reload): how the read went, and the text.
void RecordSettingsFile(uint8_t outcome, const char* text, std::size_t size);
// The frame ends: closes its chunk, and writes the finished frames to the file once a second of
// play has passed since the last write (sooner only when 64 KB have gathered).
void RecordFrameEnd();

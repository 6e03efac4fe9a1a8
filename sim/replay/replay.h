// Replays a recording: the plugin runs on the simulated host frame by frame, and each native call
// it makes must be the recorded one, hash and arguments (texts and blocks by their contents); it
// gets the recorded answer, the recorded bytes in its blocks, and the recorded clock readings and
// random values. The first call, reading or frame end that differs is the divergence.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "behaviour/frame_state.h"
#include "sim/host/simulator.h"
#include "sim/replay/recording_reader.h"

namespace sim {

// Where the plugin left the recording: "frame 26, call 14" with both sides.
struct ReplayDivergence {
    int frame = 0;
    std::string message;  // "session.bmrec: frame 26, call 14\n  expected: ...\n  actual:   ..."
};

class Replayer {
public:
    // Sets the game up to start where the recording does: the snapshot's state when it began in
    // the middle of a game. `game` must be freshly attached and have run no frame.
    Replayer(RecordingReader& reader, Simulator& game);
    ~Replayer();
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    // Runs the next recorded frame; false when the recording is over or the plugin diverged.
    bool RunFrame();

    // The frame RunFrame ran last (from 1).
    int FrameNumber() const { return frame_.number; }
    const std::optional<ReplayDivergence>& Divergence() const { return divergence_; }

private:
    const RecordedEvent* NextEvent(recording::FrameOp kind, const std::string& actual);
    void Diverge(const std::string& expected, const std::string& actual);
    uint64_t AnswerCall(const NativeCall& call);
    int64_t AnswerClock();
    uint32_t AnswerRandom(uint32_t bound);
    void DeliverKeys();
    std::string Describe(const RecordedEvent& event) const;

    RecordingReader& reader_;
    Simulator& game_;
    RecordedFrame frame_;
    std::size_t next_ = 0;
    int callIndex_ = 0;
    std::optional<ReplayDivergence> divergence_;
};

// How a recorded call reads in messages: GetNearbyPeds(17, block[320]{1F 00 ...}, -1, -1) -> 0.
std::string DescribeRecordedCall(const RecordedCall& call);

// RecordedFormOf, the call the plugin makes as a recording keeps it, is the reader's
// (sim/replay/recording_reader.h).

}  // namespace sim

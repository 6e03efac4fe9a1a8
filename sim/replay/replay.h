// Replays a recording: a run whose game is the recording. The plugin runs on the simulated host
// frame by frame, and each native call it makes must be the recorded one, hash and arguments
// (texts and blocks by their contents); it gets the recorded answer, the recorded bytes in its
// blocks, the recorded clock readings, random values and reads of Brimmaloch.ini. Where the game
// started the script again from the top (a story load), the host starts it again. The first call,
// reading or frame end that differs is the divergence, and the replay's only verdict.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/host/game_answers.h"
#include "sim/host/host_core.h"
#include "sim/replay/recording_reader.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_run.h"

namespace sim {

// Where the plugin left the recording: "frame 26, call 14" with both sides.
struct ReplayDivergence {
    int frame = 0;
    std::string message;  // "session.bmrec: frame 26, call 14\n  expected: ...\n  actual:   ..."
};

// The recording as the game's answers, over the answers of the host core it is put in.
class RecordedGame : public AnswersOver {
public:
    // Puts the recording in place of `core`'s answers for as long as it lives, and sets the game
    // up to start where the recording does: the plugin's state of the recording's start, however
    // it began (the game's first start, a story load, the record key). `core` must have run no
    // frame.
    RecordedGame(RecordingReader& reader, HostCore& core);
    ~RecordedGame() override;
    RecordedGame(const RecordedGame&) = delete;
    RecordedGame& operator=(const RecordedGame&) = delete;

    // Before a frame: reads the next recorded frame, starts the script again where the game did
    // and hands the plugin its keys. False when the recording is over or the plugin left it.
    bool BeginFrame();
    // After it: what the recording still holds for the frame is a divergence. False then.
    bool EndFrame();

    const std::optional<ReplayDivergence>& Divergence() const { return divergence_; }

    uint64_t AnswerNative(World& world, NativeCall& call) override;
    bool AnswersTeachTheLog() const override { return true; }
    int64_t ReadClock(const World& world) override;
    uint32_t ReadEntropy(World& world, std::optional<uint32_t> drawBound) override;
    SettingsFileRead ReadSettingsFile(const World& world, std::string& text,
                                      std::size_t maxBytes) override;
    // The replayed plugin may record as it did in the game: its recordings' folder takes the
    // files and keeps nothing, so that the replay writes no file.
    bool CreateRecordingFile(RecordingFileStatus& /*status*/) override { return true; }
    bool AppendRecordingFile(const uint8_t* /*bytes*/, std::size_t /*size*/,
                             RecordingFileStatus& /*status*/) override {
        return true;
    }
    bool CloseRecordingFile(RecordingFileStatus& /*status*/) override { return true; }

private:
    const RecordedEvent* NextEvent(recording::FrameOp kind, const char* actual);
    void Diverge(const std::string& expected, const std::string& actual);
    std::string Describe(const RecordedEvent& event) const;

    RecordingReader& reader_;
    HostCore& core_;
    // Brimmaloch.ini as the plugin read it at the script's start, before the recording began.
    std::string startSettings_;
    RecordedFrame frame_;
    std::size_t next_ = 0;
    int callIndex_ = 0;
    std::optional<ReplayDivergence> divergence_;
};

// The warning for a recording made by another version of the plugin than the one that plays it,
// if it was: "session.bmrec was recorded by Brimmaloch 1.1.0; this is Brimmaloch 1.3.0, whose
// calls may differ".
std::optional<std::string> PluginVersionWarning(const RecordingReader& reader);

// Replays the whole recording on `core` as `run` plays a scenario, each observer seeing each
// frame as it passed. `described`, the recording's import, only sets up the world in view of each
// frame for the observers that tell it (the transcript, the timeline); null when none does.
// Returns the divergence, if the plugin left the recording.
std::optional<ReplayDivergence> PlayReplay(RecordingReader& reader, HostCore& core,
                                           const Scenario* described,
                                           const std::vector<FrameObserver>& observers);

// How a recorded call reads in messages: GetNearbyPeds(17, block[320]{1F 00 ...}, -1, -1) -> 0.
std::string DescribeRecordedCall(const RecordedCall& call);

// Whether the call the plugin makes is the recorded one, hash and arguments (RecordedFormOf(call)
// == expected without the game's answers), read in place.
bool MatchesRecordedCall(const NativeCall& call, const RecordedCall& expected);

}  // namespace sim

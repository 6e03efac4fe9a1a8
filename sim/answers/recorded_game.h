// A recording as the game's answers: each native call the plugin makes must be the recorded one,
// hash and arguments (texts and blocks by their contents); it gets the recorded answer, the
// recorded bytes in its blocks, the recorded clock readings, random values and reads of
// Brimmaloch.ini. The first call, reading or frame end that differs is the divergence, and the
// replay's only verdict. What the game did between frames (a script start, the keys) it tells the
// replay's run (sim/run/replay_run.h), which has the host do it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/answers/game_answers.h"
#include "sim/replay/recording_reader.h"
#include "sim/replay/replay.h"
#include "sim/world/world.h"

namespace sim {

// What the game did before a recorded frame, for the host to do again before the frame runs.
struct RecordedFrameStart {
    bool scriptStarted = false;  // the game started the script again from the top (a story load)
    uint32_t keyPresses = 0;     // the plugin's keys the player pressed, as HotKeyPress bits
};

// The recording as the game's answers, over the answers it is put over (HostCore::PutAnswersOver).
class RecordedGame : public AnswersOver {
public:
    explicit RecordedGame(RecordingReader& reader);
    RecordedGame(const RecordedGame&) = delete;
    RecordedGame& operator=(const RecordedGame&) = delete;

    // Before a frame: reads the next recorded frame and tells what the game did before it. None
    // when the recording is over or the plugin left it.
    std::optional<RecordedFrameStart> BeginFrame();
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
    // Brimmaloch.ini as the plugin read it at the script's start, before the recording began.
    std::string startSettings_;
    RecordedFrame frame_;
    std::size_t next_ = 0;
    int callIndex_ = 0;
    std::optional<ReplayDivergence> divergence_;
};

}  // namespace sim

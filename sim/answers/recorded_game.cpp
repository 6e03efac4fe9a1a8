/*
 * Replays a recording by walking one ordered list of events per frame. BeginFrame loads the frame
 * and takes the events that came before the plugin's turn; the answering methods then consume the
 * rest through the shared position next_, so calls, clock readings and random draws must come in
 * the recorded order; EndFrame checks that nothing is left over. The first mismatch is stored in
 * divergence_, and from then on the answers are neutral fallbacks, so that the plugin can finish
 * its frame without a further event being consumed.
 */
#include "sim/answers/recorded_game.h"

#include <cstring>

#include "behaviour/session_recording.h"
#include "game/record/call_form.h"

namespace sim {
namespace {

using recording::ArgEncoding;
using recording::FrameOp;

// A frame's position for messages.
std::string Where(const std::string& file, int frame, int call) {
    // Call 0 means the frame has asked no native yet, so the call is left out: frame 12 with call
    // 3 gives "frame 12, call 3", with call 0 just "frame 12".
    return file + ": frame " + std::to_string(frame) +
           (call > 0 ? ", call " + std::to_string(call) : std::string());
}

std::string DrawWords(uint32_t bound) {
    return "a random value for a draw below " + std::to_string(bound);
}

}  // namespace

RecordedGame::RecordedGame(RecordingReader& reader)
    : reader_(reader), startSettings_(RecordedSettingsText(reader.Start().settings)) {}

std::optional<RecordedFrameStart> RecordedGame::BeginFrame() {
    // After a divergence the reader is not advanced, so frame_ stays the frame that diverged. The
    // caller tells that case from the recording's end by Divergence().
    if (divergence_ || !reader_.NextFrame(frame_)) {
        return std::nullopt;
    }
    next_ = 0;
    callIndex_ = 0;
    RecordedFrameStart start;
    // The game re-created its scripts before the frame.
    if (next_ < frame_.events.size() &&
        frame_.events[next_].kind == recording::FrameOp::ScriptStart) {
        ++next_;
        start.scriptStarted = true;
    }
    // The plugin's keys, taken between two frames, before the frame asks the game anything.
    while (next_ < frame_.events.size() && frame_.events[next_].kind == recording::FrameOp::Key) {
        // Several key events before the frame merge into one mask: presses of 1 and then 4 give 5.
        // A key event further on in the frame is not taken here and shows up as a mismatch.
        start.keyPresses |= frame_.events[next_++].presses;
    }
    return start;
}

bool RecordedGame::EndFrame() {
    if (!divergence_ && next_ < frame_.events.size()) {
        Diverge(Describe(frame_.events[next_]), "(the plugin waited for the next frame)");
    }
    return !divergence_;
}

void RecordedGame::Diverge(const std::string& expected, const std::string& actual) {
    // Only the first mismatch counts; later ones would merely follow from it.
    if (divergence_) {
        return;
    }
    ReplayDivergence divergence;
    divergence.frame = frame_.number;
    divergence.message = Where(reader_.Name(), frame_.number, callIndex_) +
                         "\n  expected: " + expected + "\n  actual:   " + actual;
    divergence_ = divergence;
}

std::string RecordedGame::Describe(const RecordedEvent& event) const {
    switch (event.kind) {
        case FrameOp::Call:
            return DescribeRecordedCall(frame_.calls[event.call]);
        case FrameOp::Random:
            return DrawWords(event.bound);
        case FrameOp::Clock:
            return "a clock reading";
        case FrameOp::Key:
            return "the plugin's keys pressed (" + std::to_string(event.presses) + ")";
        case FrameOp::SettingsFile:
            return "a read of Brimmaloch.ini";
        case FrameOp::ScriptStart:
            return "the script's start";
        case FrameOp::Repeat:
            break;
    }
    return "?";
}

// Takes the next event if it is of the wanted kind, else records the divergence and leaves next_
// where it is. The pointer leads into frame_, so it must not be kept past the next BeginFrame.
const RecordedEvent* RecordedGame::NextEvent(FrameOp kind, const char* actual) {
    if (divergence_) {
        return nullptr;
    }
    if (next_ >= frame_.events.size()) {
        Diverge("(the frame ends)", actual);
        return nullptr;
    }
    const RecordedEvent& event = frame_.events[next_];
    if (event.kind != kind) {
        Diverge(Describe(event), actual);
        return nullptr;
    }
    ++next_;
    return &event;
}

uint64_t RecordedGame::AnswerNative(World& /*world*/, NativeCall& call) {
    // Counted before any check, so that a message names the call that differs, starting from 1.
    ++callIndex_;
    if (divergence_) {
        return 0;
    }
    if (next_ >= frame_.events.size() || frame_.events[next_].kind != FrameOp::Call) {
        // The text of the actual call is built only on this failing path. NextEvent cannot succeed
        // here, since the condition above has ruled out a call; it is used for its divergence
        // message.
        const std::string actual = DescribeRecordedCall(RecordedFormOf(call));
        NextEvent(FrameOp::Call, actual.c_str());
        return 0;
    }
    const RecordedCall& expected = frame_.calls[frame_.events[next_++].call];
    if (!MatchesRecordedCall(call, expected)) {
        Diverge(DescribeRecordedCall(expected), DescribeRecordedCall(RecordedFormOf(call)));
        return 0;
    }
    // The game's answer: what it wrote into the blocks, and the result slot.
    for (std::size_t index = 0; index < expected.args.size(); ++index) {
        const RecordedArg& arg = expected.args[index];
        if (arg.encoding == ArgEncoding::WrittenBlock && !arg.written.empty()) {
            // The bytes go to the address the plugin passed in this run, as the recorded process's
            // addresses mean nothing here.
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(call.args[index])),
                        arg.written.data(), arg.written.size());
        }
    }
    return expected.result;
}

int64_t RecordedGame::ReadClock(const World& world) {
    const RecordedEvent* event = NextEvent(FrameOp::Clock, "a clock reading");
    // Once the replay has diverged, the world's own clock stands in.
    return event != nullptr ? event->clock : world.clockNanos;
}

uint32_t RecordedGame::ReadEntropy(World& world, std::optional<uint32_t> drawBound) {
    // A read without a bound counts as bound 0, and must meet an event recorded with bound 0.
    const uint32_t bound = drawBound.value_or(0);
    if (divergence_) {
        return 0;
    }
    if (next_ >= frame_.events.size() || frame_.events[next_].kind != FrameOp::Random ||
        frame_.events[next_].bound != bound) {
        const std::string actual = DrawWords(bound);
        if (NextEvent(FrameOp::Random, actual.c_str()) != nullptr) {
            // The kind was right but the bound was not. NextEvent has already stepped past the
            // event, hence next_ - 1.
            Diverge(DrawWords(frame_.events[next_ - 1].bound), actual);
        }
        return 0;
    }
    const uint32_t value = frame_.events[next_++].value;
    if (drawBound) {
        // The draw as the game's device answered it, in the log as the world's own are.
        world.NoteDraw(*drawBound, value, false);
    }
    return value;
}

// A reload or a script start while recording reads the file the game's folder held then; the
// read at the script's start before the recording began has the recording's starting settings.
SettingsFileRead RecordedGame::ReadSettingsFile(const World& /*world*/, std::string& text,
                                                std::size_t /*maxBytes*/) {
    // Unlike the other reads, one that finds no settings event is no divergence: it gets the
    // starting settings and leaves next_ alone.
    if (!divergence_ && next_ < frame_.events.size() &&
        frame_.events[next_].kind == FrameOp::SettingsFile) {
        const RecordedEvent& read = frame_.events[next_++];
        text = read.settingsText;
        return static_cast<SettingsFileRead>(read.settingsOutcome);
    }
    text = startSettings_;
    return SettingsFileRead::Read;
}

}  // namespace sim

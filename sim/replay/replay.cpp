#include "sim/replay/replay.h"

#include <cstdio>
#include <cstring>

#include "behaviour/main_loop.h"
#include "behaviour/session_recording.h"
#include "game/native_list.h"
#include "game/platform.h"
#include "game/record/recorder.h"
#include "plugin/hot_keys.h"
#include "plugin/player_controls.h"
#include "sim/world/call_decoding.h"

namespace sim {
namespace {

using recording::ArgEncoding;
using recording::FrameOp;

// The state the resumed script starts its loop from.
FrameState resumedState;

void ResumeRecordedSession() {
    StartScript();
    ContinueMainLoop(resumedState, RunPlayerControls);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[4];
    const std::size_t shown = bytes.size() < 32 ? bytes.size() : 32;
    for (std::size_t i = 0; i < shown; ++i) {
        std::snprintf(digits, sizeof digits, "%s%02X", i == 0 ? "" : " ", bytes[i]);
        text += digits;
    }
    return text + (shown < bytes.size() ? " ..." : "");
}

std::string DescribeArg(const RecordedArg& arg) {
    switch (arg.encoding) {
        case ArgEncoding::Value: {
            // A 32-bit value as the log shows it; a whole 64-bit slot in hex.
            if ((arg.value >> 32) == 0) {
                return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(arg.value)));
            }
            char text[24];
            std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(arg.value));
            return text;
        }
        case ArgEncoding::Text:
            return "\"" + arg.text + "\"";
        case ArgEncoding::Block:
        case ArgEncoding::WrittenBlock: {
            std::string text =
                "block[" + std::to_string(arg.block.size()) + "]{" + Hex(arg.block) + "}";
            for (const std::optional<std::string>& slotText : arg.slotTexts) {
                text += slotText ? " \"" + *slotText + "\"" : " (null)";
            }
            return text;
        }
    }
    return "?";
}

// A frame's position for messages.
std::string Where(const std::string& file, int frame, int call) {
    return file + ": frame " + std::to_string(frame) +
           (call > 0 ? ", call " + std::to_string(call) : std::string());
}

}  // namespace

std::string DescribeRecordedCall(const RecordedCall& call) {
    std::string text = NativeName(call.hash) + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        text += (i == 0 ? "" : ", ") + DescribeArg(call.args[i]);
    }
    return text + ")";
}

Replayer::Replayer(RecordingReader& reader, Simulator& game) : reader_(reader), game_(game) {
    const RecordingStartInfo& start = reader.Start();
    // The settings the recording began with, as the plugin reads them at its start; the replay
    // records nothing itself.
    std::string settings;
    std::string section;
    for (const RecordedSetting& setting : start.settings) {
        if (setting.section == "Record") {
            continue;
        }
        if (setting.section != section) {
            section = setting.section;
            settings += "[" + section + "]\n";
        }
        settings += setting.key + " = " + setting.value + "\n";
    }
    game.UseSettingsText(settings);
    if (start.startedByKey) {
        // Begun in the middle of a game: the plugin's state as it was, the start-up done.
        resumedState = FrameState{};
        RestoreSessionSnapshot(start, resumedState);
        game.ReplaceScript(ResumeRecordedSession);
    }
    World& world = game.world;
    world.nativeOverride = [this](const NativeCall& call) { return AnswerCall(call); };
    world.learnFromOverride = true;
    world.clockOverride = [this]() { return AnswerClock(); };
    world.entropyOverride = [this](uint32_t bound) { return AnswerRandom(bound); };
    // A reload while recording reads the file the game's folder held then; the reads before the
    // recording began (the script's start) are the recording's starting settings.
    game.settingsOverride = [this, settings](std::string& text) {
        if (!divergence_ && next_ < frame_.events.size() &&
            frame_.events[next_].kind == FrameOp::SettingsFile) {
            const RecordedEvent& read = frame_.events[next_++];
            text = read.settingsText;
            return static_cast<SettingsFileRead>(read.settingsOutcome);
        }
        text = settings;
        return SettingsFileRead::Read;
    };
}

Replayer::~Replayer() {
    game_.world.nativeOverride = nullptr;
    game_.world.clockOverride = nullptr;
    game_.world.entropyOverride = nullptr;
    game_.settingsOverride = nullptr;
}

bool Replayer::RunFrame() {
    if (divergence_ || !reader_.NextFrame(frame_)) {
        return false;
    }
    next_ = 0;
    callIndex_ = 0;
    DeliverKeys();
    game_.RunFrame();
    if (!divergence_ && next_ < frame_.events.size()) {
        Diverge(Describe(frame_.events[next_]), "(the plugin waited for the next frame)");
    }
    return !divergence_;
}

void Replayer::Diverge(const std::string& expected, const std::string& actual) {
    if (divergence_) {
        return;
    }
    ReplayDivergence divergence;
    divergence.frame = frame_.number;
    divergence.message = Where(reader_.Name(), frame_.number, callIndex_) +
                         "\n  expected: " + expected + "\n  actual:   " + actual;
    divergence_ = divergence;
}

std::string Replayer::Describe(const RecordedEvent& event) const {
    switch (event.kind) {
        case FrameOp::Call:
            return DescribeRecordedCall(frame_.calls[event.call]);
        case FrameOp::Random:
            return "a random value for a draw below " + std::to_string(event.bound);
        case FrameOp::Clock:
            return "a clock reading";
        case FrameOp::Key:
            return "the plugin's keys pressed (" + std::to_string(event.presses) + ")";
        case FrameOp::SettingsFile:
            return "a read of Brimmaloch.ini";
        case FrameOp::ScriptStart:
            return "the script's start again";
        case FrameOp::Repeat:
            break;
    }
    return "?";
}

// The plugin's keys reach it as the recording has them: taken between two frames, before the
// frame asks the game anything.
void Replayer::DeliverKeys() {
    while (next_ < frame_.events.size() && frame_.events[next_].kind == FrameOp::Key) {
        InjectHotKeyPresses(frame_.events[next_++].presses);
    }
}

const RecordedEvent* Replayer::NextEvent(FrameOp kind, const std::string& actual) {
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

uint64_t Replayer::AnswerCall(const NativeCall& call) {
    ++callIndex_;
    const RecordedCall actual = RecordedFormOf(call);
    const RecordedEvent* event = NextEvent(FrameOp::Call, DescribeRecordedCall(actual));
    if (event == nullptr) {
        return 0;
    }
    const RecordedCall& expected = frame_.calls[event->call];
    RecordedCall comparable = expected;
    for (RecordedArg& arg : comparable.args) {
        arg.written.clear();
    }
    comparable.result = 0;
    if (!(comparable == actual)) {
        Diverge(DescribeRecordedCall(expected), DescribeRecordedCall(actual));
        return 0;
    }
    // The game's answer: what it wrote into the blocks, and the result slot.
    for (std::size_t index = 0; index < expected.args.size(); ++index) {
        const RecordedArg& arg = expected.args[index];
        if (arg.encoding == ArgEncoding::WrittenBlock && !arg.written.empty()) {
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(call.args[index])),
                        arg.written.data(), arg.written.size());
        }
    }
    return expected.result;
}

int64_t Replayer::AnswerClock() {
    const RecordedEvent* event = NextEvent(FrameOp::Clock, "a clock reading");
    return event != nullptr ? event->clock : game_.world.clockNanos;
}

uint32_t Replayer::AnswerRandom(uint32_t bound) {
    const RecordedEvent* event =
        NextEvent(FrameOp::Random, "a random value for a draw below " + std::to_string(bound));
    if (event == nullptr) {
        return 0;
    }
    if (event->bound != bound) {
        Diverge(Describe(*event), "a random value for a draw below " + std::to_string(bound));
    }
    return event->value;
}

}  // namespace sim

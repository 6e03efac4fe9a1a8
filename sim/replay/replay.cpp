#include "sim/replay/replay.h"

#include <cstdio>
#include <cstring>

#include "behaviour/session_recording.h"
#include "game/native_list.h"
#include "game/record/call_form.h"
#include "game/record/frame_entries.h"
#include "plugin/recorded_session.h"
#include "sim/world/call_decoding.h"

namespace sim {
namespace {

using recording::ArgEncoding;
using recording::FrameOp;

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

std::string DrawWords(uint32_t bound) {
    return "a random value for a draw below " + std::to_string(bound);
}

}  // namespace

std::string DescribeRecordedCall(const RecordedCall& call) {
    std::string text = NativeName(call.hash) + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        text += (i == 0 ? "" : ", ") + DescribeArg(call.args[i]);
    }
    return text + ")";
}

namespace {

const uint8_t* AddressOf(const NativeCall& call, int index) {
    return reinterpret_cast<const uint8_t*>(
        static_cast<uintptr_t>(call.args[static_cast<std::size_t>(index)]));
}

// Whether the block argument the plugin passes is the recorded one: its bytes, the text slots
// (kept zero in the recording) by their texts.
bool BlockMatches(const uint8_t* address, uint32_t size, uint64_t textSlots,
                  const RecordedArg& expected) {
    if (expected.block.size() != size || expected.textSlots != textSlots) {
        return false;
    }
    if (textSlots == 0) {
        return std::memcmp(address, expected.block.data(), size) == 0;
    }
    std::size_t textIndex = 0;
    for (uint32_t at = 0; at < size; at += 8) {
        const uint32_t slotIndex = at / 8;
        const std::size_t length = size - at < 8 ? size - at : 8;
        if (!recording::IsTextSlot(textSlots, size, slotIndex)) {
            if (std::memcmp(address + at, expected.block.data() + at, length) != 0) {
                return false;
            }
            continue;
        }
        if (textIndex >= expected.slotTexts.size()) {
            return false;
        }
        const char* text = recording::SlotText(address, slotIndex);
        const std::optional<std::string>& recorded = expected.slotTexts[textIndex++];
        if ((text == nullptr) != !recorded || (text != nullptr && *recorded != text)) {
            return false;
        }
    }
    return textIndex == expected.slotTexts.size();
}

}  // namespace

bool MatchesRecordedCall(const NativeCall& call, const RecordedCall& expected) {
    const int count =
        call.argCount < recording::kMaxCallArgs ? call.argCount : recording::kMaxCallArgs;
    if (call.hash != expected.hash || expected.args.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    for (int index = 0; index < count; ++index) {
        const RecordedArg& arg = expected.args[static_cast<std::size_t>(index)];
        const uint64_t slot = call.args[static_cast<std::size_t>(index)];
        const recording::ArgForm kept = recording::KeptArgForm(id, index, slot);
        if (arg.encoding != kept.encoding) {
            return false;
        }
        const uint8_t* address = AddressOf(call, index);
        switch (kept.encoding) {
            case ArgEncoding::Value:
                if (arg.value != slot) {
                    return false;
                }
                break;
            case ArgEncoding::Text:
                if (arg.text != reinterpret_cast<const char*>(address)) {
                    return false;
                }
                break;
            case ArgEncoding::Block:
            case ArgEncoding::WrittenBlock:
                if (!BlockMatches(address, kept.blockBytes, kept.textSlots, arg)) {
                    return false;
                }
                break;
        }
    }
    return true;
}

RecordedGame::RecordedGame(RecordingReader& reader, HostCore& core)
    : AnswersOver(core.Answers()),
      reader_(reader),
      core_(core),
      startSettings_(RecordedSettingsText(reader.Start().settings)) {
    // The plugin's state as the recording began with it, however it began: the game's first
    // start, a story load, or the record key in the middle of a game.
    core.ReplaceScript(StartRecordedSession(reader.Start()));
    core.UseAnswers(this);
}

RecordedGame::~RecordedGame() {
    core_.UseAnswers(&Under());
}

bool RecordedGame::BeginFrame() {
    if (divergence_ || !reader_.NextFrame(frame_)) {
        return false;
    }
    next_ = 0;
    callIndex_ = 0;
    // The game re-created its scripts before the frame: the host starts the plugin's again.
    if (next_ < frame_.events.size() &&
        frame_.events[next_].kind == recording::FrameOp::ScriptStart) {
        ++next_;
        core_.RestartScript();
    }
    // The plugin's keys reach it as the recording has them: taken between two frames, before
    // the frame asks the game anything.
    while (next_ < frame_.events.size() && frame_.events[next_].kind == recording::FrameOp::Key) {
        PressRecordedKeys(frame_.events[next_++].presses);
    }
    return true;
}

bool RecordedGame::EndFrame() {
    if (!divergence_ && next_ < frame_.events.size()) {
        Diverge(Describe(frame_.events[next_]), "(the plugin waited for the next frame)");
    }
    return !divergence_;
}

void RecordedGame::Diverge(const std::string& expected, const std::string& actual) {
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
    ++callIndex_;
    if (divergence_) {
        return 0;
    }
    if (next_ >= frame_.events.size() || frame_.events[next_].kind != FrameOp::Call) {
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
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(call.args[index])),
                        arg.written.data(), arg.written.size());
        }
    }
    return expected.result;
}

int64_t RecordedGame::ReadClock(const World& world) {
    const RecordedEvent* event = NextEvent(FrameOp::Clock, "a clock reading");
    return event != nullptr ? event->clock : world.clockNanos;
}

uint32_t RecordedGame::ReadEntropy(World& world, std::optional<uint32_t> drawBound) {
    const uint32_t bound = drawBound.value_or(0);
    if (divergence_) {
        return 0;
    }
    if (next_ >= frame_.events.size() || frame_.events[next_].kind != FrameOp::Random ||
        frame_.events[next_].bound != bound) {
        const std::string actual = DrawWords(bound);
        if (NextEvent(FrameOp::Random, actual.c_str()) != nullptr) {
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
    if (!divergence_ && next_ < frame_.events.size() &&
        frame_.events[next_].kind == FrameOp::SettingsFile) {
        const RecordedEvent& read = frame_.events[next_++];
        text = read.settingsText;
        return static_cast<SettingsFileRead>(read.settingsOutcome);
    }
    text = startSettings_;
    return SettingsFileRead::Read;
}

std::optional<std::string> PluginVersionWarning(const RecordingReader& reader) {
    const std::string& recorded = reader.Start().pluginVersion;
    const std::string playing = PlayedPluginVersion();
    // A file with no version was not made by the plugin (a test's, a tool's): nothing to compare.
    if (recorded.empty() || recorded == playing) {
        return std::nullopt;
    }
    return reader.Name() + " was recorded by Brimmaloch " + recorded + "; this is Brimmaloch " +
           playing + ", whose calls may differ";
}

std::optional<ReplayDivergence> PlayReplay(RecordingReader& reader, HostCore& core,
                                           const Scenario* described,
                                           const std::vector<FrameObserver>& observers) {
    World& world = core.world();
    RecordedGame game(reader, core);
    if (described != nullptr) {
        ApplyScenarioStart(*described, world);
    }
    RunRecord record;
    const FrameSteps steps{[&](int /*number*/) {
                               if (described != nullptr) {
                                   // Only the world in view: the recording answers every call.
                                   ApplyScenarioFrame(*described, world);
                               }
                               return game.BeginFrame();
                           },
                           // The frame the plugin left the recording in is shown, then the
                           // replay ends.
                           [&](int /*number*/) { return game.EndFrame(); }};
    PlayFrames(core, steps, record, observers);
    return game.Divergence();
}

}  // namespace sim

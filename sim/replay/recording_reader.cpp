#include "sim/replay/recording_reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace sim {
namespace {

using recording::ArgEncoding;
using recording::ChunkType;
using recording::FrameOp;

// Reads the bytes of one chunk's payload; every failure names its offset in the file.
class Cursor {
public:
    Cursor(const std::string& bytes, std::size_t begin, std::size_t end, const std::string& name)
        : bytes_(bytes), at_(begin), end_(end), name_(name) {}

    bool AtEnd() const { return at_ >= end_; }
    std::size_t Offset() const { return at_; }

    [[noreturn]] void Fail(const std::string& what) const {
        throw RecordingError(name_ + ": bad recording at byte " + std::to_string(at_) + ": " + what,
                             at_);
    }

    uint8_t Byte() {
        if (at_ >= end_) {
            Fail("the chunk ends inside a value");
        }
        return static_cast<uint8_t>(bytes_[at_++]);
    }

    uint64_t LittleEndian(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
        }
        return value;
    }

    uint64_t Varint() {
        const std::size_t start = at_;
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t byte = Byte();
            if (shift == 63 && byte > 1) {
                at_ = start;
                Fail("a number too large for 64 bits");
            }
            value |= static_cast<uint64_t>(byte & 0x7FU) << shift;
            if ((byte & 0x80U) == 0) {
                return value;
            }
        }
        at_ = start;
        Fail("a number too large for 64 bits");
    }

    // A count or length that must fit in what is left of the chunk.
    std::size_t Size(std::size_t perItem = 1) {
        const std::size_t start = at_;
        const uint64_t value = Varint();
        if (value > (end_ - at_) / perItem) {
            at_ = start;
            Fail("a length of " + std::to_string(value) + " that runs past the end of its chunk");
        }
        return static_cast<std::size_t>(value);
    }

    std::string Bytes(std::size_t count) {
        if (count > end_ - at_) {
            Fail("the chunk ends inside a value");
        }
        std::string text = bytes_.substr(at_, count);
        at_ += count;
        return text;
    }

    std::optional<std::string> Text() {
        const std::size_t start = at_;
        const uint64_t lengthPlusOne = Varint();
        if (lengthPlusOne == 0) {
            return std::nullopt;
        }
        if (lengthPlusOne - 1 > end_ - at_) {
            at_ = start;
            Fail("a text that runs past the end of its chunk");
        }
        return Bytes(static_cast<std::size_t>(lengthPlusOne - 1));
    }

    std::string PlainText() { return Text().value_or(std::string()); }

    // Runs of changed bytes over `base`, as the writer's difference keeps them.
    void Difference(std::vector<uint8_t>& data) {
        std::size_t position = 0;
        for (;;) {
            const uint64_t skip = Varint();
            const std::size_t runAt = at_;
            const uint64_t length = Varint();
            if (length == 0) {
                if (skip != 0) {
                    at_ = runAt;
                    Fail("a block's changes end with a skip");
                }
                return;
            }
            if (skip > data.size() - position || length > data.size() - position - skip) {
                at_ = runAt;
                Fail("a change past the end of its block of " + std::to_string(data.size()) +
                     " bytes");
            }
            position += static_cast<std::size_t>(skip);
            const std::string run = Bytes(static_cast<std::size_t>(length));
            std::copy(run.begin(), run.end(), data.begin() + static_cast<std::ptrdiff_t>(position));
            position += run.size();
        }
    }

private:
    const std::string& bytes_;
    std::size_t at_;
    std::size_t end_;
    const std::string& name_;
};

void ReadArgs(Cursor& cursor, std::vector<RecordedArg>& args) {
    const std::size_t count = cursor.Byte();
    if (count > 8) {
        cursor.Fail("a call with " + std::to_string(count) + " arguments (at most 8)");
    }
    args.assign(count, RecordedArg{});
    for (RecordedArg& arg : args) {
        const uint8_t encoding = cursor.Byte();
        switch (encoding) {
            case static_cast<uint8_t>(ArgEncoding::Value):
                arg.encoding = ArgEncoding::Value;
                arg.value = cursor.Varint();
                break;
            case static_cast<uint8_t>(ArgEncoding::Text): {
                arg.encoding = ArgEncoding::Text;
                std::optional<std::string> text = cursor.Text();
                if (!text) {
                    cursor.Fail("a text argument without its text");
                }
                arg.text = std::move(*text);
                break;
            }
            case static_cast<uint8_t>(ArgEncoding::Block):
            case static_cast<uint8_t>(ArgEncoding::WrittenBlock): {
                arg.encoding = static_cast<ArgEncoding>(encoding);
                const uint64_t length = cursor.Varint();
                if (length > 4096) {
                    cursor.Fail("a block of " + std::to_string(length) + " bytes (at most 4096)");
                }
                arg.block.assign(static_cast<std::size_t>(length), 0);
                arg.textSlots = cursor.Varint();
                if (length / 8 < 64 && (arg.textSlots >> (length / 8)) != 0) {
                    cursor.Fail("a text slot past the end of its block");
                }
                cursor.Difference(arg.block);
                arg.slotTexts.clear();
                for (uint64_t slots = arg.textSlots; slots != 0; slots &= slots - 1) {
                    arg.slotTexts.push_back(cursor.Text());
                }
                break;
            }
            default:
                cursor.Fail("an argument of unknown kind " + std::to_string(encoding));
        }
    }
}

void ReadWrites(Cursor& cursor, std::vector<RecordedArg>& args) {
    for (RecordedArg& arg : args) {
        if (arg.encoding == ArgEncoding::WrittenBlock) {
            arg.written = arg.block;
            cursor.Difference(arg.written);
        }
    }
}

std::string ReadWholeFile(const std::filesystem::path& path, const std::string& name) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw RecordingError(name + ": cannot be opened", 0);
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) {
        throw RecordingError(name + ": cannot be read", 0);
    }
    return bytes.str();
}

}  // namespace

bool RecordedArg::operator==(const RecordedArg& other) const {
    return encoding == other.encoding && value == other.value && text == other.text &&
           block == other.block && textSlots == other.textSlots && slotTexts == other.slotTexts &&
           written == other.written;
}

bool RecordedCall::operator==(const RecordedCall& other) const {
    return hash == other.hash && args == other.args && result == other.result;
}

const char* DescribeEndReason(recording::EndReason reason) {
    switch (reason) {
        case recording::EndReason::Unloaded:
            return "the game unloaded the plugin";
        case recording::EndReason::Stopped:
            return "the player stopped it with the record key";
        case recording::EndReason::SizeLimit:
            return "it reached the MaxMegabytes limit";
        case recording::EndReason::FrameTooLarge:
            return "a frame was larger than the recorder keeps";
        case recording::EndReason::FellBehind:
            return "writing the file fell behind the game";
    }
    return "an unknown reason";
}

RecordingReader::RecordingReader(std::string bytes, std::string name)
    : file_(std::make_shared<const std::string>(std::move(bytes))), name_(std::move(name)) {
    if (Bytes().empty()) {
        Fail("the file is empty", 0);
    }
    const auto firstText = Bytes().find_first_not_of(" \t\r\n");
    if (firstText != std::string::npos &&
        (Bytes()[firstText] == '{' || Bytes()[firstText] == '[')) {
        Fail("this is a scenario (JSON), not a recording: play it with brimmaloch-sim run",
             firstText);
    }
    const std::size_t magicSeen = std::min(Bytes().size(), recording::kMagic.size());
    if (std::memcmp(Bytes().data(), recording::kMagic.data(), magicSeen) != 0) {
        std::size_t mismatch = 0;
        while (static_cast<uint8_t>(Bytes()[mismatch]) == recording::kMagic[mismatch]) {
            ++mismatch;
        }
        Fail("not a recording: a .bmrec file starts with the bytes 89 42 4D 52 45 43 0D 0A",
             mismatch);
    }
    if (Bytes().size() < recording::kHeaderSize) {
        Fail("the file is cut short inside its header", Bytes().size());
    }
    start_.version = static_cast<uint16_t>(static_cast<uint8_t>(Bytes()[8]) |
                                           static_cast<uint8_t>(Bytes()[9]) << 8);
    if (start_.version == 0 || start_.version > recording::kVersion) {
        Fail("format version " + std::to_string(start_.version) +
                 ", and this brimmaloch-sim reads version " + std::to_string(recording::kVersion) +
                 (start_.version == 0 ? "" : ": it was made by a newer Brimmaloch"),
             8);
    }
    at_ = recording::kHeaderSize;
    const std::optional<Chunk> chunk = NextChunk();
    if (!chunk) {
        Fail("the file is cut short before its start", at_);
    }
    if (chunk->type != ChunkType::Start) {
        Fail("the first chunk is not the recording's start", recording::kHeaderSize);
    }
    ReadStart(*chunk);
}

void RecordingReader::Fail(const std::string& what, std::size_t offset) const {
    throw RecordingError(name_ + ": bad recording at byte " + std::to_string(offset) + ": " + what,
                         offset);
}

std::optional<RecordingReader::Chunk> RecordingReader::NextChunk() {
    if (ended_) {
        return std::nullopt;
    }
    const std::size_t start = at_;
    if (start == Bytes().size()) {
        ended_ = true;
        return std::nullopt;
    }
    // The type, then the length as a varint of at most 4 bytes (16 MB).
    std::size_t position = start + 1;
    uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (position >= Bytes().size()) {
            cutShort_ = true;
            ended_ = true;
            return std::nullopt;
        }
        const uint8_t byte = static_cast<uint8_t>(Bytes()[position++]);
        length |= static_cast<uint64_t>(byte & 0x7FU) << shift;
        if ((byte & 0x80U) == 0) {
            break;
        }
        if (shift >= 21) {
            Fail("a chunk longer than a recording's chunks may be", start);
        }
    }
    if (length > recording::kMaxChunkPayload) {
        Fail("a chunk longer than a recording's chunks may be", start);
    }
    const std::size_t payloadOffset = position;
    if (length + recording::kChunkChecksumSize > Bytes().size() - payloadOffset) {
        cutShort_ = true;
        ended_ = true;
        return std::nullopt;
    }
    const std::size_t checksumAt = payloadOffset + static_cast<std::size_t>(length);
    const auto* data = reinterpret_cast<const uint8_t*>(Bytes().data());
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        stored |= static_cast<uint32_t>(data[checksumAt + static_cast<std::size_t>(i)]) << (8 * i);
    }
    if (recording::Crc32(data + start, checksumAt - start) != stored) {
        Fail("a damaged chunk: its checksum does not match its contents", start);
    }
    const uint8_t type = data[start];
    if (type != static_cast<uint8_t>(ChunkType::Start) &&
        type != static_cast<uint8_t>(ChunkType::Frame) &&
        type != static_cast<uint8_t>(ChunkType::End)) {
        Fail("a chunk of unknown type " + std::to_string(type), start);
    }
    at_ = checksumAt + recording::kChunkChecksumSize;
    return Chunk{static_cast<ChunkType>(type), payloadOffset, static_cast<std::size_t>(length)};
}

void RecordingReader::ReadStart(const Chunk& chunk) {
    Cursor cursor(Bytes(), chunk.payloadOffset, chunk.payloadOffset + chunk.payloadSize, name_);
    start_.pluginVersion = cursor.PlainText();
    start_.startedByKey = cursor.Byte() != 0;
    start_.settings.resize(cursor.Size(3));
    for (RecordedSetting& setting : start_.settings) {
        setting.section = cursor.PlainText();
        setting.key = cursor.PlainText();
        setting.value = cursor.PlainText();
    }
    start_.values.resize(cursor.Size(2));
    for (auto& [name, value] : start_.values) {
        name = cursor.PlainText();
        value = recording::UnZigZag(cursor.Varint());
    }
    start_.texts.resize(cursor.Size(2));
    for (auto& [name, value] : start_.texts) {
        name = cursor.PlainText();
        value = cursor.PlainText();
    }
    start_.peds.resize(cursor.Size(4));
    for (RecordedPedRecord& record : start_.peds) {
        record.ped = static_cast<int32_t>(recording::UnZigZag(cursor.Varint()));
        record.flag = cursor.Byte() != 0;
        record.greetNum = static_cast<int32_t>(recording::UnZigZag(cursor.Varint()));
        record.antagonizeNum = static_cast<int32_t>(recording::UnZigZag(cursor.Varint()));
    }
    if (!cursor.AtEnd()) {
        cursor.Fail("more bytes in the start than it holds");
    }
}

bool RecordingReader::NextFrame(RecordedFrame& frame) {
    return ReadNextFrame(&frame);
}

bool RecordingReader::SkipFrame() {
    return ReadNextFrame(nullptr);
}

bool RecordingReader::ReadNextFrame(RecordedFrame* frame) {
    for (;;) {
        const std::size_t chunkAt = at_;
        const std::optional<Chunk> chunk = NextChunk();
        if (!chunk) {
            return false;
        }
        switch (chunk->type) {
            case ChunkType::Start:
                Fail("a second start in one recording", chunkAt);
            case ChunkType::End: {
                Cursor cursor(Bytes(), chunk->payloadOffset,
                              chunk->payloadOffset + chunk->payloadSize, name_);
                const uint8_t reason = cursor.Byte();
                if (reason > static_cast<uint8_t>(recording::EndReason::FellBehind)) {
                    Fail("an end of unknown reason " + std::to_string(reason), chunkAt);
                }
                end_ = static_cast<recording::EndReason>(reason);
                if (at_ != Bytes().size()) {
                    Fail("more bytes after the recording's end", at_);
                }
                ended_ = true;
                return false;
            }
            case ChunkType::Frame:
                if (frame == nullptr) {
                    ++frameCount_;
                    return true;
                }
                frame->offset = chunkAt;
                ReadFrame(*chunk, *frame);
                return true;
        }
    }
}

void RecordingReader::ReadFrame(const Chunk& chunk, RecordedFrame& frame) {
    Cursor cursor(Bytes(), chunk.payloadOffset, chunk.payloadOffset + chunk.payloadSize, name_);
    // The frame this reader handed out last, handed back as it was: only the calls that changed
    // are copied into it.
    const bool handedBack = frameCount_ > 0 && &frame == handedOut_ &&
                            frame.number == frameCount_ && frame.calls.size() == previous_.size();
    frame.number = frameCount_ + 1;
    // The events too are written over the frame's earlier ones.
    std::size_t eventCount = 0;
    const auto addEvent = [&](FrameOp kind) -> RecordedEvent& {
        if (eventCount == frame.events.size()) {
            frame.events.emplace_back();
        }
        RecordedEvent& event = frame.events[eventCount++];
        event.kind = kind;
        event.call = 0;
        event.bound = 0;
        event.value = 0;
        event.clock = 0;
        event.presses = 0;
        event.settingsOutcome = 0;
        event.settingsText.clear();
        return event;
    };
    // Each call is decoded over the previous frame's call at its place (previous_), in place, so
    // that a long recording reads without copying or allocating for the calls that repeat.
    changed_.clear();
    std::size_t callCount = 0;
    std::size_t blockBytes = 0;
    const auto roomForCall = [&]() {
        if (callCount >= recording::kMaxCallsPerFrame) {
            cursor.Fail("frame " + std::to_string(frame.number) + " makes more than " +
                        std::to_string(recording::kMaxCallsPerFrame) + " calls");
        }
    };
    const auto addCall = [&]() {
        blockBytes += blockBytes_[callCount];
        if (blockBytes > recording::kMaxFrameBlockBytes) {
            cursor.Fail("frame " + std::to_string(frame.number) + " passes more block bytes than " +
                        std::to_string(recording::kMaxFrameBlockBytes));
        }
        addEvent(FrameOp::Call).call = callCount;
        ++callCount;
    };
    while (!cursor.AtEnd()) {
        const std::size_t opAt = cursor.Offset();
        const uint8_t op = cursor.Byte();
        switch (op) {
            case static_cast<uint8_t>(FrameOp::Call): {
                const uint8_t flags = cursor.Byte();
                if ((flags & ~recording::kKnownCallFlags) != 0) {
                    cursor.Fail("a call with unknown flags");
                }
                const std::size_t index = callCount;
                if (flags != 0 && index >= previous_.size()) {
                    cursor.Fail("a call like the previous frame's call " +
                                std::to_string(index + 1) + ", which it did not make");
                }
                roomForCall();
                if (index == previous_.size()) {
                    previous_.emplace_back();
                    blockBytes_.push_back(0);
                } else if (flags == 0) {
                    previous_[index] = RecordedCall{};
                }
                changed_.push_back(index);
                RecordedCall& call = previous_[index];
                if ((flags & recording::kSameHash) == 0) {
                    call.hash = cursor.LittleEndian(8);
                }
                if ((flags & recording::kSameArgs) == 0) {
                    ReadArgs(cursor, call.args);
                }
                if ((flags & recording::kSameResult) == 0) {
                    call.result = cursor.Varint();
                }
                if ((flags & recording::kSameWrites) == 0) {
                    const std::size_t writesAt = cursor.Offset();
                    ReadWrites(cursor, call.args);
                    call.writes = Bytes().substr(writesAt, cursor.Offset() - writesAt);
                } else {
                    // The same changes as before, made to this call's blocks.
                    Cursor writes(call.writes, 0, call.writes.size(), name_);
                    try {
                        ReadWrites(writes, call.args);
                    } catch (const RecordingError&) {
                        cursor.Fail("a call's writes do not fit its blocks");
                    }
                    if (!writes.AtEnd()) {
                        cursor.Fail("a call's writes do not fit its blocks");
                    }
                }
                std::size_t bytes = 0;
                for (const RecordedArg& arg : call.args) {
                    bytes += arg.block.size() + arg.written.size();
                }
                blockBytes_[index] = bytes;
                addCall();
                break;
            }
            case static_cast<uint8_t>(FrameOp::Repeat): {
                const uint64_t count = cursor.Varint();
                const std::size_t index = callCount;
                if (count == 0 || count > previous_.size() || index > previous_.size() - count) {
                    cursor.Fail("a repeat of calls the previous frame did not make");
                }
                for (std::size_t i = 0; i < count; ++i) {
                    roomForCall();
                    addCall();
                }
                break;
            }
            case static_cast<uint8_t>(FrameOp::Random): {
                const auto bound = static_cast<uint32_t>(cursor.Varint());
                const auto value = static_cast<uint32_t>(cursor.LittleEndian(4));
                RecordedEvent& event = addEvent(FrameOp::Random);
                event.bound = bound;
                event.value = value;
                break;
            }
            case static_cast<uint8_t>(FrameOp::Clock): {
                const int64_t change = recording::UnZigZag(cursor.Varint());
                lastClockStep_ = static_cast<int64_t>(static_cast<uint64_t>(lastClockStep_) +
                                                      static_cast<uint64_t>(change));
                lastClock_ = static_cast<int64_t>(static_cast<uint64_t>(lastClock_) +
                                                  static_cast<uint64_t>(lastClockStep_));
                addEvent(FrameOp::Clock).clock = lastClock_;
                break;
            }
            case static_cast<uint8_t>(FrameOp::Key): {
                const uint64_t presses = cursor.Varint();
                if (presses == 0 || presses > 7) {
                    cursor.Fail("a press of keys the plugin does not have");
                }
                addEvent(FrameOp::Key).presses = static_cast<uint32_t>(presses);
                break;
            }
            case static_cast<uint8_t>(FrameOp::SettingsFile): {
                const uint8_t outcome = cursor.Byte();
                if (outcome > 3) {
                    cursor.Fail("a settings file read with an unknown outcome");
                }
                std::string text = cursor.Bytes(cursor.Size());
                RecordedEvent& event = addEvent(FrameOp::SettingsFile);
                event.settingsOutcome = outcome;
                event.settingsText = std::move(text);
                break;
            }
            case static_cast<uint8_t>(FrameOp::ScriptStart): {
                addEvent(FrameOp::ScriptStart);
                break;
            }
            default: {
                Cursor at(Bytes(), opAt, opAt, name_);
                at.Fail("frame " + std::to_string(frame.number) + " holds an unknown entry " +
                        std::to_string(op));
            }
        }
    }
    frame.events.resize(eventCount);
    previous_.resize(callCount);
    blockBytes_.resize(callCount);
    if (handedBack) {
        frame.calls.resize(callCount);
        for (const std::size_t index : changed_) {
            if (index < callCount) {
                frame.calls[index] = previous_[index];
            }
        }
    } else {
        frame.calls = previous_;
    }
    handedOut_ = &frame;
    ++frameCount_;
}

std::string RecordingReader::CutShortWarning() const {
    std::ostringstream text;
    text << name_ << ": the recording is cut short; read up to its last whole frame, "
         << frameCount_ << ", and stopped at byte " << at_;
    return text.str();
}

RecordingReader OpenRecording(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw RecordingError(name + ": is a directory, not a recording", 0);
    }
    if (!std::filesystem::exists(path, error)) {
        throw RecordingError(name + ": no such file", 0);
    }
    if (!std::filesystem::is_regular_file(path, error)) {
        throw RecordingError(name + ": not a regular file", 0);
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        throw RecordingError(name + ": cannot be read: " + error.message(), 0);
    }
    if (size > kMaxRecordingFileBytes) {
        throw RecordingError(name + ": bad recording at byte " +
                                 std::to_string(kMaxRecordingFileBytes) + ": the file is " +
                                 std::to_string(size) +
                                 " bytes, over the 2 GB a recording may hold",
                             static_cast<std::size_t>(kMaxRecordingFileBytes));
    }
    return RecordingReader(ReadWholeFile(path, name), name);
}

}  // namespace sim

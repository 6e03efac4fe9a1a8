/*
 * Walks a recording held wholly in memory, chunk by chunk, and turns each frame chunk into calls
 * and events. The constructor checks the header and takes the Start chunk; after that NextFrame
 * and SkipFrame both go through NextChunk, which moves at_ forward, and ReadFrame decodes the
 * payload through a Cursor. Frames are stored as differences from the frame before, so previous_,
 * blockBytes_ and clock_ carry over and frames have to be decoded in file order. Bad bytes end in
 * a RecordingError that carries a file offset, while a chunk cut off at the end after the start
 * just ends the reading. The free functions open a file, put end reasons and settings into text,
 * and give a live call the same form as a recorded one.
 */
#include "sim/replay/recording_reader.h"

#include "game/record/call_form.h"
#include "game/record/frame_entries.h"
#include "game/record/recording_bytes.h"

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

// What the codec refused, in words; `value` is the number it names.
std::string ProblemWords(recording::ReadProblem problem, uint64_t value) {
    using recording::ReadProblem;
    // Each named problem returns its own words. None, and a value outside the list, drop to the
    // line after the switch, so the function has an answer for them too.
    switch (problem) {
        case ReadProblem::None:
            break;
        case ReadProblem::EndsInsideValue:
            return "the chunk ends inside a value";
        case ReadProblem::NumberTooLarge:
            return "a number too large for 64 bits";
        case ReadProblem::LengthPastEnd:
            return "a length of " + std::to_string(value) + " that runs past the end of its chunk";
        case ReadProblem::TextPastEnd:
            return "a text that runs past the end of its chunk";
        case ReadProblem::ChangesEndWithSkip:
            return "a block's changes end with a skip";
        case ReadProblem::ChangePastBlock:
            return "a change past the end of its block of " + std::to_string(value) + " bytes";
        case ReadProblem::UnknownCallFlags:
            return "a call with unknown flags";
        case ReadProblem::TooManyArguments:
            return "a call with " + std::to_string(value) + " arguments (at most " +
                   std::to_string(recording::kMaxCallArgs) + ")";
        case ReadProblem::UnknownArgument:
            return "an argument of unknown kind " + std::to_string(value);
        case ReadProblem::TextArgumentNull:
            return "a text argument without its text";
        case ReadProblem::BlockTooLarge:
            return "a block of " + std::to_string(value) + " bytes (at most " +
                   std::to_string(recording::kMaxBlockBytes) + ")";
        case ReadProblem::TextSlotPastBlock:
            return "a text slot past the end of its block";
        case ReadProblem::WritesDoNotFit:
            return "a call's writes do not fit its blocks";
        case ReadProblem::UnknownKeys:
            return "a press of keys the plugin does not have";
        case ReadProblem::UnknownSettingsOutcome:
            return "a settings file read with an unknown outcome";
        case ReadProblem::DrawBoundTooLarge:
            return "a draw below " + std::to_string(value) + ", past a draw's 32 bits";
    }
    return "more bytes than it holds";
}

// Reads the bytes of one chunk's payload with the plugin's codec; every failure names its offset
// in the file.
class Cursor {
public:
    // Begin and end are offsets into the whole file, not into the payload, so the codec's
    // positions can go into messages unchanged. The cursor copies neither the bytes nor the name:
    // both have to outlive it.
    Cursor(const std::string& bytes, std::size_t begin, std::size_t end, const std::string& name)
        : name_(name) {
        source_.data = reinterpret_cast<const uint8_t*>(bytes.data());
        source_.at = begin;
        source_.end = end;
    }

    bool AtEnd() const { return recording::AtEnd(source_); }
    std::size_t Offset() const { return source_.at; }
    recording::ByteSource& Source() { return source_; }

    [[noreturn]] void Fail(const std::string& what) const { FailAt(what, source_.at); }

    // The codec's refusal in words.
    [[noreturn]] void FailOnProblem() const {
        // A take can return false without naming a problem. It is then reported at the current
        // position; a named problem is reported at problemAt, the place the codec noted for it.
        if (source_.problem == recording::ReadProblem::None) {
            FailAt("more bytes than it holds", source_.at);
        }
        FailAt(ProblemWords(source_.problem, source_.problemValue), source_.problemAt);
    }

    // Wraps the result of a codec take. It throws on false, so the lines after a Check can rely on
    // the values the take filled in.
    void Check(bool taken) const {
        if (!taken) {
            FailOnProblem();
        }
    }

    uint8_t Byte() {
        uint8_t byte = 0;
        Check(recording::TakeByte(source_, byte));
        return byte;
    }

private:
    [[noreturn]] void FailAt(const std::string& what, std::size_t at) const {
        throw RecordingError(name_ + ": bad recording at byte " + std::to_string(at) + ": " + what,
                             at);
    }

    recording::ByteSource source_;
    const std::string& name_;
};

// Binary mode matters: a text stream on Windows would change line-end bytes and shift offsets. An
// empty file comes back as an empty string, which the constructor then refuses.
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

// A value outside the listed reasons gets the last line. ReadNextFrame refuses such a value in a
// file before it can become an end reason.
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

// The checks run from the most telling to the least, so that a wrong file is named for what it is
// before its format is looked at. The empty check comes first because the later ones look at the
// first bytes.
RecordingReader::RecordingReader(std::string bytes, std::string name)
    : file_(std::make_shared<const std::string>(std::move(bytes))), name_(std::move(name)) {
    if (Bytes().empty()) {
        Fail("the file is empty", 0);
    }
    const auto firstText = Bytes().find_first_not_of(" \t\r\n");
    // Comes before the magic bytes are compared, since a scenario would fail that comparison with
    // a less helpful message. A recording cannot be caught here: it starts with byte 89 hex, which
    // is neither white space nor a bracket.
    if (firstText != std::string::npos &&
        (Bytes()[firstText] == '{' || Bytes()[firstText] == '[')) {
        Fail("this is a scenario (JSON), not a recording: play it with brimmaloch-sim run",
             firstText);
    }
    // A file shorter than the magic is compared only as far as it goes. With its first five bytes
    // right it passes here and is then reported as cut short inside the header, not as some other
    // kind of file.
    const std::size_t magicSeen = std::min(Bytes().size(), recording::kMagic.size());
    if (std::memcmp(Bytes().data(), recording::kMagic.data(), magicSeen) != 0) {
        std::size_t mismatch = 0;
        // This loop needs no bound of its own, because memcmp has just found a difference within
        // magicSeen. The cast matters where char is signed: 89 hex would be -119 there and would
        // not equal 137.
        while (static_cast<uint8_t>(Bytes()[mismatch]) == recording::kMagic[mismatch]) {
            ++mismatch;
        }
        Fail("not a recording: a .bmrec file starts with the bytes 89 42 4D 52 45 43 0D 0A",
             mismatch);
    }
    if (Bytes().size() < recording::kHeaderSize) {
        Fail("the file is cut short inside its header", Bytes().size());
    }
    // Low byte first: bytes 02 00 read as 2, and 00 01 as 256.
    version_ = static_cast<uint16_t>(static_cast<uint8_t>(Bytes()[8]) |
                                     static_cast<uint8_t>(Bytes()[9]) << 8);
    if (version_ < recording::kOldestReadVersion || version_ > recording::kVersion) {
        Fail("format version " + std::to_string(version_) +
                 ", and this brimmaloch-sim reads versions " +
                 std::to_string(recording::kOldestReadVersion) + " to " +
                 std::to_string(recording::kVersion) +
                 (version_ < recording::kOldestReadVersion ? ""
                                                           : ": it was made by a newer Brimmaloch"),
             8);
    }
    at_ = recording::kHeaderSize;
    // NextChunk treats a cut chunk as a quiet end, but without a start there is nothing to read,
    // so here it becomes an error.
    const std::optional<Chunk> chunk = NextChunk();
    if (!chunk) {
        Fail("the file is cut short before its start", at_);
    }
    if (chunk->type != ChunkType::Start) {
        Fail("the first chunk is not the recording's start", recording::kHeaderSize);
    }
    Cursor cursor(Bytes(), chunk->payloadOffset, chunk->payloadOffset + chunk->payloadSize, name_);
    // A false result with no problem named is told apart here, so that the message can speak of
    // the start; other failures use the codec's own words.
    if (!recording::TakeStart(cursor.Source(), start_)) {
        if (cursor.Source().problem == recording::ReadProblem::None) {
            cursor.Fail("more bytes in the start than it holds");
        }
        cursor.FailOnProblem();
    }
}

void RecordingReader::Fail(const std::string& what, std::size_t offset) const {
    throw RecordingError(name_ + ": bad recording at byte " + std::to_string(offset) + ": " + what,
                         offset);
}

// Gives the next chunk, or nothing once the recording is over; ended_ makes every later call
// return nothing too. at_ moves only when a chunk is whole and of a known type, so after a cut it
// still points at the beginning of the broken chunk, which is what StopOffset reports.
std::optional<RecordingReader::Chunk> RecordingReader::NextChunk() {
    if (ended_) {
        return std::nullopt;
    }
    const std::size_t start = at_;
    if (start == Bytes().size()) {
        // No End chunk: the plugin did not close the recording.
        cutShort_ = !end_;
        ended_ = true;
        return std::nullopt;
    }
    recording::ChunkFrame chunk;
    // Only a cut chunk counts as an ordinary end. The last two cases need no break because Fail
    // does not return.
    switch (recording::TakeChunk(reinterpret_cast<const uint8_t*>(Bytes().data()), Bytes().size(),
                                 start, chunk)) {
        case recording::ChunkRead::Whole:
            break;
        case recording::ChunkRead::CutShort:
            cutShort_ = true;
            ended_ = true;
            return std::nullopt;
        case recording::ChunkRead::TooLong:
            Fail("a chunk longer than a recording's chunks may be", start);
        case recording::ChunkRead::Damaged:
            Fail("a damaged chunk: its checksum does not match its contents", start);
    }
    // Checked on the raw number before the cast below, so the switch in ReadNextFrame has just
    // these three types to handle.
    if (chunk.type != static_cast<uint8_t>(ChunkType::Start) &&
        chunk.type != static_cast<uint8_t>(ChunkType::Frame) &&
        chunk.type != static_cast<uint8_t>(ChunkType::End)) {
        Fail("a chunk of unknown type " + std::to_string(chunk.type), start);
    }
    at_ = chunk.next;
    return Chunk{static_cast<ChunkType>(chunk.type), chunk.payloadAt, chunk.payloadSize};
}

bool RecordingReader::NextFrame(RecordedFrame& frame) {
    return ReadNextFrame(&frame);
}

// Skipping counts the frame but leaves previous_ and clock_ as they were. A frame decoded
// afterwards on the same reader would be read against the wrong earlier frame, which is why
// skipping belongs on a copy.
bool RecordingReader::SkipFrame() {
    return ReadNextFrame(nullptr);
}

// A null frame means skip. Each kind of chunk either returns or throws, so one call takes one
// chunk.
bool RecordingReader::ReadNextFrame(RecordedFrame* frame) {
    for (;;) {
        // Taken before NextChunk moves at_, so that errors and frame->offset name where the chunk
        // begins.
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
                // Compared as a number before the cast, so end_ holds only a reason up to
                // kLastEndReason.
                if (reason > static_cast<uint8_t>(recording::kLastEndReason)) {
                    Fail("an end of unknown reason " + std::to_string(reason), chunkAt);
                }
                end_ = static_cast<recording::EndReason>(reason);
                // at_ already stands past the End chunk here, so anything short of the file's size
                // means bytes follow it.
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

// Decodes one frame on top of previous_, which still holds the last frame's calls. Say that frame
// made calls A, B and C, and this one holds a repeat of 2 and then a call: events point at calls
// 0, 1 and 2, changed_ holds only 2, and A and B are left untouched. callCount is the place in
// both frames at once, so a call is matched with the earlier one at the same index.
void RecordingReader::ReadFrame(const Chunk& chunk, RecordedFrame& frame) {
    Cursor cursor(Bytes(), chunk.payloadOffset, chunk.payloadOffset + chunk.payloadSize, name_);
    // The frame this reader handed out last, handed back as it was: only the calls that changed
    // are copied into it.
    const bool handedBack = frameCount_ > 0 && &frame == handedOut_ &&
                            frame.number == frameCount_ && frame.calls.size() == previous_.size();
    // The number is replaced only now because handedBack compares the old one. That test looks at
    // address, number and count of calls, not at their contents, so a caller that edits a call and
    // hands the frame back would keep the edit.
    frame.number = frameCount_ + 1;
    // The events are made afresh, in the memory the frame's earlier ones took.
    frame.events.clear();
    const auto addEvent = [&frame](FrameOp kind) -> RecordedEvent& {
        RecordedEvent& event = frame.events.emplace_back();
        event.kind = kind;
        return event;
    };
    // Each call is decoded over the previous frame's call at its place (previous_), in place, so
    // that a long recording reads without copying or allocating for the calls that repeat.
    changed_.clear();
    std::size_t callCount = 0;
    std::size_t blockBytes = 0;
    // Repeated calls count as well, since a repeat of a few bytes can stand for many calls.
    const auto roomForCall = [&]() {
        if (callCount >= recording::kMaxCallsPerFrame) {
            cursor.Fail("frame " + std::to_string(frame.number) + " makes more than " +
                        std::to_string(recording::kMaxCallsPerFrame) + " calls");
        }
    };
    // Adds the event for the call at callCount and moves on. blockBytes_ must already be right for
    // that place; because it is kept per call, a repeat adds to the frame's total without going
    // through the arguments again. Two repeated calls with 100 and 60 block bytes bring the total
    // to 160.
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
        const uint8_t opByte = cursor.Byte();
        if (!recording::IsFrameOp(opByte)) {
            // The cursor has already passed the entry's byte, so a second one placed at opAt makes
            // the message name the byte itself.
            Cursor at(Bytes(), opAt, opAt, name_);
            at.Fail("frame " + std::to_string(frame.number) + " holds an unknown entry " +
                    std::to_string(opByte));
        }
        recording::ByteSource& source = cursor.Source();
        switch (static_cast<FrameOp>(opByte)) {
            case FrameOp::Call: {
                uint8_t flags = 0;
                cursor.Check(recording::TakeCallFlags(source, flags));
                const std::size_t index = callCount;
                // Flags of 0 mean a call written out in full; other flags mean a call given as
                // changes to the one at the same index in the previous frame, which has to exist.
                // If that frame made 3 calls, index 3 with flags set is refused as call 4.
                if (flags != 0 && index >= previous_.size()) {
                    cursor.Fail("a call like the previous frame's call " +
                                std::to_string(index + 1) + ", which it did not make");
                }
                roomForCall();
                // index cannot be past the end: a repeat stays inside previous_, and a new call
                // adds one place at a time. Both vectors grow together to keep their indexes
                // matched. A full call at an existing place is reset first, so that nothing of the
                // old call stays in it.
                if (index == previous_.size()) {
                    previous_.emplace_back();
                    blockBytes_.push_back(0);
                } else if (flags == 0) {
                    previous_[index] = RecordedCall{};
                }
                changed_.push_back(index);
                RecordedCall& call = previous_[index];
                cursor.Check(recording::TakeCall(source, flags, call));
                // Counted again after decoding, because the changes may have altered the blocks,
                // and stored before addCall, which reads it.
                std::size_t bytes = 0;
                for (const RecordedArg& arg : call.args) {
                    bytes += arg.block.size() + arg.written.size();
                }
                blockBytes_[index] = bytes;
                addCall();
                break;
            }
            case FrameOp::Repeat: {
                uint64_t count = 0;
                cursor.Check(recording::TakeRepeat(source, count));
                const std::size_t index = callCount;
                // The order of these tests matters: count is known to be no larger than the size
                // before it is subtracted, so the unsigned difference cannot wrap. With 5 earlier
                // calls and index 3, a count of 2 passes (3 is not over 3) and a count of 3 is
                // refused (3 is over 2).
                if (count == 0 || count > previous_.size() || index > previous_.size() - count) {
                    cursor.Fail("a repeat of calls the previous frame did not make");
                }
                // previous_ already holds these calls as they should be, so only their events and
                // the totals are added.
                for (std::size_t i = 0; i < count; ++i) {
                    roomForCall();
                    addCall();
                }
                break;
            }
            case FrameOp::Random: {
                uint32_t bound = 0;
                uint32_t value = 0;
                cursor.Check(recording::TakeRandom(source, bound, value));
                RecordedEvent& event = addEvent(FrameOp::Random);
                event.bound = bound;
                event.value = value;
                break;
            }
            case FrameOp::Clock: {
                int64_t nanos = 0;
                // clock_ belongs to the reader, not to the frame, so its state runs on from one
                // frame to the next. Each clock entry has to be taken once and in order for the
                // later ones to come out right.
                cursor.Check(recording::TakeClock(source, clock_, nanos));
                addEvent(FrameOp::Clock).clock = nanos;
                break;
            }
            case FrameOp::Key: {
                uint32_t presses = 0;
                cursor.Check(recording::TakeKeys(source, presses));
                addEvent(FrameOp::Key).presses = presses;
                break;
            }
            case FrameOp::SettingsFile: {
                uint8_t outcome = 0;
                std::string text;
                cursor.Check(recording::TakeSettingsFile(source, outcome, text));
                // Version 1 has no ScriptStart: a settings read that opens a frame is the
                // script's start again (a reload key's read follows its Key entry).
                if (version_ == 1 && frame.events.empty()) {
                    addEvent(FrameOp::ScriptStart);
                }
                // Taken after the start event is added: addEvent returns a reference into
                // frame.events, and another entry could move the vector's memory.
                RecordedEvent& event = addEvent(FrameOp::SettingsFile);
                event.settingsOutcome = outcome;
                event.settingsText = std::move(text);
                break;
            }
            case FrameOp::ScriptStart:
                if (version_ == 1) {
                    Cursor at(Bytes(), opAt, opAt, name_);
                    at.Fail("frame " + std::to_string(frame.number) +
                            " holds a script start, which version 1 does not have");
                }
                addEvent(FrameOp::ScriptStart);
                break;
        }
    }
    // Drops the calls that only the earlier frame made, so the next frame is read against exactly
    // this one's. After 10 calls and then 7, the last 3 are gone and cannot be repeated later.
    previous_.resize(callCount);
    blockBytes_.resize(callCount);
    // A frame handed back still equals the old previous_, so calls that repeat are already right
    // in it. The resize handles both a shorter and a longer frame, and any place it adds is in
    // changed_ and gets filled here. Any other frame takes a full copy.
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
    // Only the address is kept, for comparing on the next call; it is not read through.
    // frameCount_ goes up last, so a frame that failed to decode is not counted as whole.
    handedOut_ = &frame;
    ++frameCount_;
}

// Meant for after the reading has ended with CutShort true, when at_ stands where reading stopped.
// The count includes skipped frames, so a copy that only skipped gives the same text.
std::string RecordingReader::CutShortWarning() const {
    std::ostringstream text;
    text << name_
         << ": the game ended without closing the recording; read up to its last whole frame, "
         << frameCount_ << ", and stopped at byte " << at_;
    return text.str();
}

// Gives a live call the form that decoding gives a recorded one, so that the two can be compared.
// It follows pointers in the arguments, so it must run while they are still valid.
RecordedCall RecordedFormOf(const NativeCall& call) {
    RecordedCall form;
    form.hash = call.hash;
    const std::optional<NativeId> id = NativeIdOf(call.hash);
    // Stops at whichever is smaller, the call's own count or the most a recorded call can have.
    for (int index = 0; index < call.argCount && index < recording::kMaxCallArgs; ++index) {
        RecordedArg arg;
        const uint64_t slot = call.args[static_cast<std::size_t>(index)];
        // The form depends on the slot's value as well as on the native and the argument's place,
        // so the same argument may be kept differently from one call to the next. The id may be
        // empty, when the hash has none.
        const recording::ArgForm kept = recording::KeptArgForm(id, index, slot);
        // Worked out for every argument but read through only in the text and block cases; for a
        // plain value it need not be a real address.
        const auto* address = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(slot));
        arg.encoding = kept.encoding;
        switch (kept.encoding) {
            case ArgEncoding::Value:
                arg.value = slot;
                break;
            case ArgEncoding::Text:
                arg.text = reinterpret_cast<const char*>(address);
                break;
            case ArgEncoding::Block:
            // Both kinds copy the block as it stands now and differ here only in their encoding;
            // the written bytes stay empty.
            case ArgEncoding::WrittenBlock:
                arg.block.assign(address, address + kept.blockBytes);
                arg.textSlots = kept.textSlots;
                // One entry is added for each slot, with a null pointer kept as an empty optional,
                // so that the texts stay in step with their slots. They are read from the live
                // block, not from the copy.
                recording::ForEachTextSlot(kept.textSlots, kept.blockBytes, [&](uint32_t textSlot) {
                    const char* text = recording::SlotText(address, textSlot);
                    arg.slotTexts.emplace_back(text != nullptr ? std::optional<std::string>(text)
                                                               : std::nullopt);
                });
                // Only the copy is cleared; the caller's block keeps its pointers. Those are
                // addresses that can differ between runs, and left in they would make two calls
                // with the same texts look different.
                recording::ZeroTextSlots(arg.block.data(), kept.blockBytes, kept.textSlots);
                break;
        }
        form.args.push_back(std::move(arg));
    }
    return form;
}

// Writes a section line whenever the section changes, with a blank line before it unless it is the
// first text. A=1 and B=2 in General, then C=3 in Keys, give [General], A = 1, B = 2, a blank
// line, [Keys], C = 3. Settings are taken in the order given, so a section that comes back later
// gets its line again.
std::string RecordedSettingsText(const std::vector<RecordedSetting>& settings) {
    std::string text;
    std::string section;
    for (const RecordedSetting& setting : settings) {
        if (setting.section != section) {
            section = setting.section;
            text += (text.empty() ? "[" : "\n[") + section + "]\n";
        }
        text += setting.key + " = " + setting.value + "\n";
    }
    return text;
}

// The tests use the error_code forms, which report a file system failure without throwing their
// own exception, so refusals reach the caller as RecordingError. A path whose state cannot be read
// makes the first tests return false and is reported as no such file.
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
    // Must come before the size is compared: on failure file_size returns the largest possible
    // number, which would be reported as a file that is too big.
    if (error) {
        throw RecordingError(name + ": cannot be read: " + error.message(), 0);
    }
    // Checked before any byte is read, so an oversized file is not loaded into memory. A file of
    // exactly the limit is still accepted.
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

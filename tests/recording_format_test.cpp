// The recording format end to end: what the plugin's writer keeps, the simulator's reader gets
// back, frame by frame; a repeated frame costs a few bytes; a file cut short reads up to its last
// whole frame; and a file that is not a sound recording is refused at the byte where it fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/record/recording_writer.h"
#include "sim/replay/recording_reader.h"

namespace {

namespace fs = std::filesystem;
using recording::ArgEncoding;
using recording::FrameOp;

// What a frame of the plugin looks like to the writer: the sample, a text, the speech block with
// its two text slots, the target slot the game fills.
struct FrameInput {
    // Lands in element 2 of the 80-int nearby block after the block argument is added, so it
    // reaches the recording as something the game wrote.
    int32_t nearbyPed = 0;
    // Written to the target slot and, in a speaking frame, to the fifth 8-byte slot of the speech
    // block; 0 makes the target call answer 0 instead of 1.
    int32_t target = 0;
    bool speak = false;
    // Passed to the writer as it stands; the samples step by about 16.6 million a frame, which is
    // nanoseconds at 60 frames a second.
    int64_t clock = 0;
};

// A recording in the making. The file's content so far is `bytes` followed by whatever the writer
// still holds pending, so `bytes` is complete only after a last Drain.
struct Written {
    std::string bytes;
    recording::RecordingWriter writer;
};

// Copies the pending bytes out before telling the writer they are taken. The order matters: once
// marked drained, they are no longer pending and can't be asked for again.
void Drain(Written& out) {
    out.bytes.append(reinterpret_cast<const char*>(recording::PendingBytes(out.writer)),
                     recording::PendingSize(out.writer));
    recording::MarkDrained(out.writer);
}

// Feeds the writer one frame in the order the plugin would: clock, four calls, then for a speaking
// frame a random draw, a fifth call and a key press. The read-back test checks call indexes and
// event order against this sequence, so a call added or moved here shifts its expectations.
void WriteFrame(Written& out, const FrameInput& input) {
    recording::RecordingWriter& writer = out.writer;
    recording::AddClock(writer, input.clock);
    recording::BeginCall(writer, 0x096275889B8E0EE0);
    // The 64-bit result is recorded whole, high half included; the read-back test compares all of
    // it and not just the low 0x11.
    recording::EndCall(writer, 0xFFFF'FFFF'0000'0011ULL);  // the high half as the game leaves it

    // The first int is 31 and the other 79 are zero: 80 times 4 gives the 320 bytes the read-back
    // test expects.
    int32_t nearby[80] = {31};
    recording::BeginCall(writer, 0x23F8F5FC7E8C4A6B);
    recording::AddValueArg(writer, 17);
    // The `true` marks a block the game writes into. The writer looks at the buffer again when the
    // call ends, so `nearby` has to stay alive and in place until EndCall.
    recording::AddBlockArg(writer, nearby, sizeof nearby, true, 0);
    recording::AddValueArg(writer, 0xFFFFFFFF);
    recording::AddValueArg(writer, 0xFFFFFFFF);
    // Must come after AddBlockArg and before EndCall: set earlier it would count as input, set
    // later it would be missed.
    nearby[2] = input.nearbyPed;  // the game's answer
    recording::EndCall(writer, 0);

    recording::BeginCall(writer, 0xFD340785ADF8CFB7);
    recording::AddTextArg(writer, "INPUT_HORSE_SPRINT");
    recording::EndCall(writer, 0xA7C4'13B9);

    uint64_t entitySlot = 0;
    recording::BeginCall(writer, 0xAE663DDD99C8A670);
    recording::AddValueArg(writer, 0);
    recording::AddBlockArg(writer, &entitySlot, sizeof entitySlot, true, 0);
    // Going through uint32_t zero-extends the handle, so a negative one would leave the slot's
    // high half zero rather than filled with sign bits.
    entitySlot = static_cast<uint32_t>(input.target);
    recording::EndCall(writer, input.target != 0 ? 1 : 0);

    if (input.speak) {
        // The drawn value is far above the bound of 8 on purpose of the check below: the recording
        // holds the raw draw, not the draw reduced to the bound.
        recording::AddRandom(writer, 8, 0xDEADBEEF);
        const char* line = "GREET_GENERAL_FAMILIAR";
        const char* voice = "SADIE_ADLER";
        uint64_t speech[8] = {};
        // Copies the pointer itself, not the characters: the first two 8-byte slots hold addresses
        // of texts, as the mask 0b11 below tells the writer.
        std::memcpy(&speech[0], &line, sizeof line);
        std::memcpy(&speech[1], &voice, sizeof voice);
        speech[2] = 2;
        speech[4] = static_cast<uint32_t>(input.target);
        recording::BeginCall(writer, 0x8E04FEDD28D42462);
        recording::AddValueArg(writer, 17);
        // Bits 0 and 1 of the mask name slots 0 and 1 as texts, so the writer stores their
        // strings. The `false` says the game does not write here, which makes it a plain Block for
        // the reader.
        recording::AddBlockArg(writer, speech, sizeof speech, false, 0b11);
        recording::EndCall(writer, 0);
        recording::AddKeys(writer, 4);
    }
    recording::EndFrame(writer);
    // Bytes are taken when the writer asks for it; what is left after the last frame is picked up
    // by the final Drain in Record.
    if (recording::DrainDue(writer)) {
        Drain(out);
    }
}

// A start record with something in each list, negative numbers among them (-5 as a value, -7 as a
// ped handle), so that a lost sign shows up on reading back.
recording::StartRecord SomeStart() {
    recording::StartRecord start;
    start.pluginVersion = "1.1.0";
    start.startedByKey = true;
    start.settings = {{"Record", "Enabled", "true"}, {"Record", "MaxMegabytes", "64"}};
    start.values = {{"lastInteractTime", -5}, {"targetPed", 4242}};
    start.texts = {{"antagonizeMark", "F"}};
    start.peds = {{101, true, 2, 1}, {-7, false, 1, 3}};
    return start;
}

// Runs a whole recording from start to End. The frames go on being fed even if the writer stops
// itself at a limit; the limit tests rely on those late frames adding nothing and on the Unloaded
// passed at the end not replacing the earlier reason.
Written Record(const std::vector<FrameInput>& frames, const recording::WriterLimits& limits = {}) {
    Written out;
    EXPECT_TRUE(recording::StartRecording(out.writer, SomeStart(), limits));
    for (const FrameInput& frame : frames) {
        WriteFrame(out, frame);
    }
    recording::StopRecording(out.writer, recording::EndReason::Unloaded);
    // Needed after StopRecording, since the End chunk and any frames not yet due for a drain are
    // still pending in the writer.
    Drain(out);
    return out;
}

// Five frames with slightly uneven clock steps (16.6, 16.7, 16.6 and 16.8 ms). The third alone
// speaks and so has five calls, a draw and a key; the fourth repeats its ped and target without
// the speech.
std::vector<FrameInput> SomeFrames() {
    return {{0, 0, false, 1'000'000'000'000},
            {0, 0, false, 1'000'016'600'000},
            {-12345, 99, true, 1'000'033'300'000},
            {-12345, 99, false, 1'000'049'900'000},
            {0, 0, false, 1'000'066'700'000}};
}

std::vector<sim::RecordedFrame> ReadAll(sim::RecordingReader& reader) {
    std::vector<sim::RecordedFrame> frames;
    sim::RecordedFrame frame;
    // One frame object is reused for the whole read and copied into the list. NextFrame returns
    // false both at a proper end and at a cut, so callers tell the two apart with CutShort or End.
    while (reader.NextFrame(frame)) {
        frames.push_back(frame);
    }
    return frames;
}

// The reader's refusal of a file read through to its end, named bad.bmrec; "" when it reads it
// all.
std::string Refusal(const std::string& bytes) {
    // The reader is built inside the try because header and start errors surface before the first
    // frame is read, while a bad frame is met only by reading on, hence ReadAll.
    try {
        sim::RecordingReader reader(bytes, "bad.bmrec");
        ReadAll(reader);
    } catch (const sim::RecordingError& error) {
        return error.what();
    }
    return "";
}

// Uses at(), so a missing call throws and fails the test instead of reading past the list.
const sim::RecordedCall& CallAt(const sim::RecordedFrame& frame, std::size_t index) {
    return frame.calls.at(index);
}

// Reads the index-th 32-bit int of the block as it stood after the call: index 2 means bytes 8 to
// 11. `written` must reach that far; memcpy avoids any alignment demand on the byte buffer.
int32_t WrittenInt(const sim::RecordedArg& arg, std::size_t index) {
    int32_t value = 0;
    std::memcpy(&value, arg.written.data() + index * 4, sizeof value);
    return value;
}

TEST(RecordingFormatTest, ReadsBackTheStartAndEveryFrameAsWritten) {
    const Written written = Record(SomeFrames());
    sim::RecordingReader reader(written.bytes, "session.bmrec");

    const sim::RecordingStartInfo& start = reader.Start();
    EXPECT_EQ(reader.Version(), recording::kVersion);
    EXPECT_EQ(start.pluginVersion, "1.1.0");
    EXPECT_TRUE(start.startedByKey);
    // ASSERT rather than EXPECT, here and at the other size checks, because the lines after it
    // index into the list.
    ASSERT_EQ(start.settings.size(), 2U);
    EXPECT_EQ(start.settings[1].key, "MaxMegabytes");
    EXPECT_EQ(start.settings[1].value, "64");
    ASSERT_EQ(start.values.size(), 2U);
    // The extra parentheses keep the macro from splitting its argument at the commas, which braces
    // and template brackets do not protect.
    EXPECT_EQ(start.values[0], (std::pair<std::string, int64_t>{"lastInteractTime", -5}));
    ASSERT_EQ(start.texts.size(), 1U);
    EXPECT_EQ(start.texts[0].second, "F");
    ASSERT_EQ(start.peds.size(), 2U);
    EXPECT_EQ(start.peds[1].ped, -7);
    EXPECT_EQ(start.peds[1].antagonizeNum, 3);
    EXPECT_TRUE(start.peds[0].flag);

    const std::vector<sim::RecordedFrame> frames = ReadAll(reader);
    EXPECT_FALSE(reader.CutShort());
    EXPECT_EQ(reader.End(), recording::EndReason::Unloaded);
    ASSERT_EQ(frames.size(), 5U);
    const std::vector<FrameInput> inputs = SomeFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const sim::RecordedFrame& frame = frames[i];
        EXPECT_EQ(frame.number, static_cast<int>(i + 1));
        // A speaking frame has the speech call on top of the usual four.
        ASSERT_EQ(frame.calls.size(), inputs[i].speak ? 5U : 4U);
        ASSERT_FALSE(frame.events.empty());
        EXPECT_EQ(frame.events[0].kind, FrameOp::Clock);
        EXPECT_EQ(frame.events[0].clock, inputs[i].clock);
        EXPECT_EQ(CallAt(frame, 0).result, 0xFFFF'FFFF'0000'0011ULL);

        const sim::RecordedCall& nearby = CallAt(frame, 1);
        EXPECT_EQ(nearby.hash, 0x23F8F5FC7E8C4A6BULL);
        ASSERT_EQ(nearby.args.size(), 4U);
        EXPECT_EQ(nearby.args[0].value, 17U);
        EXPECT_EQ(nearby.args[1].encoding, ArgEncoding::WrittenBlock);
        ASSERT_EQ(nearby.args[1].block.size(), 320U);
        // `block` is the content going into the call and `written` the content coming out. Element
        // 0 is 31 in both, since the game left it alone; element 2 differs where the game answered
        // with a ped.
        EXPECT_EQ(nearby.args[1].block[0], 31);
        EXPECT_EQ(WrittenInt(nearby.args[1], 0), 31);
        EXPECT_EQ(WrittenInt(nearby.args[1], 2), inputs[i].nearbyPed);
        EXPECT_EQ(nearby.args[3].value, 0xFFFFFFFFU);

        EXPECT_EQ(CallAt(frame, 2).args.at(0).text, "INPUT_HORSE_SPRINT");
        EXPECT_EQ(CallAt(frame, 3).result, inputs[i].target != 0 ? 1U : 0U);
        EXPECT_EQ(WrittenInt(CallAt(frame, 3).args.at(1), 0), inputs[i].target);
    }

    // Index 2 is the third sample frame, the one that speaks; its speech call comes after the
    // usual four, at index 4.
    const sim::RecordedFrame& spoken = frames[2];
    const sim::RecordedCall& speech = CallAt(spoken, 4);
    ASSERT_EQ(speech.args.size(), 2U);
    const sim::RecordedArg& block = speech.args[1];
    EXPECT_EQ(block.encoding, ArgEncoding::Block);
    EXPECT_EQ(block.textSlots, 0b11U);
    ASSERT_EQ(block.slotTexts.size(), 2U);
    EXPECT_EQ(block.slotTexts[0], "GREET_GENERAL_FAMILIAR");
    EXPECT_EQ(block.slotTexts[1], "SADIE_ADLER");
    // The addresses are not kept: a replay passes the texts from elsewhere.
    EXPECT_EQ(std::vector<uint8_t>(block.block.begin(), block.block.begin() + 16),
              std::vector<uint8_t>(16, 0));
    // Slot 2 starts at byte 16 and slot 4 at byte 32. Little-endian, the low byte comes first, so
    // the values 2 and 99 each show in a single byte.
    EXPECT_EQ(block.block[16], 2);
    EXPECT_EQ(block.block[32], 99);
    // The random draw, then the call, then the key, in the order they came.
    std::vector<FrameOp> order;
    // Calls appear among the events as well as in `calls`; only the event list tells where a draw
    // or key fell between them.
    for (const sim::RecordedEvent& event : spoken.events) {
        order.push_back(event.kind);
    }
    EXPECT_EQ(order,
              (std::vector<FrameOp>{FrameOp::Clock, FrameOp::Call, FrameOp::Call, FrameOp::Call,
                                    FrameOp::Call, FrameOp::Random, FrameOp::Call, FrameOp::Key}));
    // Indexes follow the order just checked: event 5 is the draw and event 7 the key press.
    EXPECT_EQ(spoken.events[5].bound, 8U);
    EXPECT_EQ(spoken.events[5].value, 0xDEADBEEFU);
    EXPECT_EQ(spoken.events[7].presses, 4U);
}

TEST(RecordingFormatTest, AFrameLikeThePreviousCostsAFewBytes) {
    std::vector<FrameInput> frames;
    for (int i = 0; i < 101; ++i) {
        // Ped and target stay the same while the clock jitters by 0, 900 or 1800 ns, so its step
        // varies (16,667,567 twice, then 16,664,867) and the writer can't count on a constant one.
        frames.push_back({-12345, 99, false, 1'000'000'000'000 + i * 16'666'667LL + (i % 3) * 900});
    }
    const std::size_t one = Record({frames[0]}).bytes.size();
    // Both recordings share the start, the first frame and the End chunk, so subtracting leaves
    // the cost of the hundred repeated frames: at most 1200 bytes, or 12 a frame on average.
    const std::size_t hundredMore = Record(frames).bytes.size();
    EXPECT_LE(hundredMore - one, 100U * 12U);
}

// A game that dies leaves the file cut anywhere after its start: between two chunks, as the
// recorder's writes leave it, or inside one, as a write the system did not finish. Every cut reads
// up to its last whole frame and warns that the recording was not closed.
TEST(RecordingFormatTest, AFileCutAtAnyByteReadsUpToItsLastWholeFrameAndWarns) {
    const std::string whole = Record(SomeFrames()).bytes;
    // Where each frame's chunk starts; the End chunk (7 bytes) follows the last.
    std::vector<std::size_t> chunkStarts;
    {
        sim::RecordingReader reader(whole, "whole.bmrec");
        sim::RecordedFrame frame;
        while (reader.NextFrame(frame)) {
            chunkStarts.push_back(frame.offset);
        }
    }
    ASSERT_EQ(chunkStarts.size(), 5U);
    // The End chunk's start serves as a sixth entry, so that the fifth frame also has a following
    // chunk to mark where it stops.
    chunkStarts.push_back(whole.size() - 7);
    // Begins at the first frame's chunk because a shorter cut damages the start itself, which the
    // reader refuses instead of warning. It stops one byte short of the whole file.
    for (std::size_t size = chunkStarts[0]; size < whole.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        sim::RecordingReader reader(whole.substr(0, size), "cut.bmrec");
        const std::size_t frames = ReadAll(reader).size();
        std::size_t wholeFrames = 0;
        // Frame n is whole once the cut reaches the start of the chunk after it. A cut 3 bytes
        // into the second frame's chunk passes chunkStarts[1] but not chunkStarts[2], giving 1; a
        // cut exactly at chunkStarts[0] gives 0, and one inside the End chunk gives 5.
        while (wholeFrames + 1 < chunkStarts.size() && chunkStarts[wholeFrames + 1] <= size) {
            ++wholeFrames;
        }
        EXPECT_EQ(frames, wholeFrames);
        EXPECT_FALSE(reader.End().has_value());
        EXPECT_TRUE(reader.CutShort());
        // The byte named is the start of the first chunk that is not whole, not the place of the
        // cut.
        EXPECT_EQ(reader.CutShortWarning(),
                  "cut.bmrec: the game ended without closing the recording; read up to its last "
                  "whole frame, " +
                      std::to_string(wholeFrames) + ", and stopped at byte " +
                      std::to_string(chunkStarts[wholeFrames]));
    }
    sim::RecordingReader closed(whole, "whole.bmrec");
    ReadAll(closed);
    EXPECT_FALSE(closed.CutShort());
}

// The host starts the script again from the top: version 2 marks it where it happened; a version
// 1 file (the same bytes but for the version) has no mark, and a settings read that opens a
// frame stands for it. A settings read after the frame's keys is the reload key's, in both.
TEST(RecordingFormatTest, AScriptStartIsReadWhereItHappenedInEitherVersion) {
    recording::RecordingWriter writer;
    ASSERT_TRUE(recording::StartRecording(writer, SomeStart()));
    // Writes one small frame. A restart puts its mark before the settings read, a reload puts the
    // key press there instead; that entry before the read is what tells the two apart.
    const auto frame = [&](bool restart, bool reload) {
        if (restart) {
            recording::AddScriptStart(writer);
        }
        if (restart || reload) {
            if (reload) {
                recording::AddKeys(writer, recording::kReloadKeyBit);
            }
            // The outcome 0 goes with a file that was read, and 8 is the length of the text with
            // its newline.
            recording::AddSettingsFile(writer, 0, "[Voice]\n", 8);
        }
        recording::AddClock(writer, 5);
        recording::BeginCall(writer, 0x096275889B8E0EE0);
        recording::EndCall(writer, 17);
        recording::EndFrame(writer);
    };
    frame(false, false);
    frame(true, false);
    frame(false, true);
    recording::StopRecording(writer, recording::EndReason::Unloaded);
    // Nothing was drained on the way, so the pending bytes are the whole recording.
    std::string bytes(reinterpret_cast<const char*>(recording::PendingBytes(writer)),
                      recording::PendingSize(writer));
    using Kinds = std::vector<FrameOp>;
    // One list serves both versions: for version 1 the reader has to supply the ScriptStart of the
    // second frame itself, and must not do so for the third, where a key comes first.
    const std::vector<Kinds> expected = {
        {FrameOp::Clock, FrameOp::Call},
        {FrameOp::ScriptStart, FrameOp::SettingsFile, FrameOp::Clock, FrameOp::Call},
        {FrameOp::Key, FrameOp::SettingsFile, FrameOp::Clock, FrameOp::Call},
    };
    // Version 1 had no ScriptStart entry: its files held the restart's frame without one.
    std::string versionOne = bytes;
    // The version sits right after the 8 magic bytes. The header carries no checksum that this
    // change would break, unlike the chunks, whose checksum is redone below.
    versionOne[8] = 1;
    // Reads two frames and keeps the second's offset, which is where the chunk with the restart
    // begins.
    const std::size_t secondFrame = [&] {
        sim::RecordingReader reader(bytes, "v2.bmrec");
        sim::RecordedFrame frame;
        reader.NextFrame(frame);
        reader.NextFrame(frame);
        return frame.offset;
    }();
    // The second frame's chunk without its ScriptStart byte: type, length, payload, checksum.
    {
        sim::RecordingReader reader(bytes, "v2.bmrec");
        ASSERT_EQ(bytes[secondFrame], 'F');
        const auto length = static_cast<uint8_t>(bytes[secondFrame + 1]);
        // Below 0x80 the length takes a single byte, which is what puts the payload at offset 2
        // from the chunk's start.
        ASSERT_LT(length, 0x80U);
        ASSERT_EQ(bytes[secondFrame + 2], static_cast<char>(FrameOp::ScriptStart));
        // The length drops by one and the copy starts at offset 3, skipping the mark at offset 2.
        // With a length of 30, bytes 3 to 31 are kept, 29 in all.
        std::string chunk = std::string(1, 'F') + static_cast<char>(length - 1) +
                            bytes.substr(secondFrame + 3, length - 1);
        // The checksum covers the type and length bytes as well as the payload, so it is taken
        // over the chunk as built so far.
        const uint32_t crc =
            recording::Crc32(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
        for (int i = 0; i < 4; ++i) {
            chunk += static_cast<char>(crc >> (8 * i));
        }
        // The tail resumes after the old chunk: 2 bytes of type and length, the old payload, and 4
        // bytes of checksum.
        versionOne = versionOne.substr(0, secondFrame) + chunk +
                     versionOne.substr(secondFrame + 2 + length + 4);
    }
    for (const auto& [name, file] : std::vector<std::pair<std::string, std::string>>{
             {"v2.bmrec", bytes}, {"v1.bmrec", versionOne}}) {
        SCOPED_TRACE(name);
        sim::RecordingReader reader(file, name);
        std::vector<Kinds> kinds;
        for (const sim::RecordedFrame& read : ReadAll(reader)) {
            kinds.emplace_back();
            for (const sim::RecordedEvent& event : read.events) {
                kinds.back().push_back(event.kind);
            }
        }
        EXPECT_EQ(kinds, expected);
        EXPECT_FALSE(reader.CutShort());
    }
    // A version 1 file cannot hold the mark itself.
    std::string markedVersionOne = bytes;
    // Changing the version alone leaves the chunks and their checksums sound, so the refusal comes
    // from the mark itself, the first byte of the second frame's payload.
    markedVersionOne[8] = 1;
    EXPECT_EQ(Refusal(markedVersionOne),
              "bad.bmrec: bad recording at byte " + std::to_string(secondFrame + 2) +
                  ": frame 2 holds a script start, which version 1 does not have");
}

struct BadRecording {
    const char* what;
    std::string bytes;
    std::string message;  // what follows the file's name
};

// Takes the bytes by value, so the sound recording it is given stays unchanged for the other
// cases; `at` must lie inside it.
std::string Patched(std::string bytes, std::size_t at, uint8_t value) {
    bytes[at] = static_cast<char>(value);
    return bytes;
}

TEST(RecordingFormatTest, RefusesWhatIsNotASoundRecordingAtTheByteWhereItFails) {
    const std::string good = Record(SomeFrames()).bytes;
    const std::string noEnd = good.substr(0, good.size() - 7);
    // A byte inside the third frame's chunk.
    std::size_t firstFrame = 0;
    std::size_t thirdFrame = 0;
    {
        sim::RecordingReader reader(good, "good.bmrec");
        sim::RecordedFrame frame;
        // Leaves firstFrame at the first frame's offset while thirdFrame follows along to the
        // third.
        for (int i = 0; i < 3 && reader.NextFrame(frame); ++i) {
            firstFrame = i == 0 ? frame.offset : firstFrame;
            thirdFrame = frame.offset;
        }
    }
    // The header is 12 bytes long, so the start chunk runs from there to the first frame.
    const std::string startChunk = good.substr(12, firstFrame - 12);
    // The byte in a message is where the failing piece begins, which may be before the change: a
    // cut at 14 is reported at 12, where the start chunk begins, and a flipped bit 5 bytes into
    // the third frame's chunk at that chunk's first byte. For the JSON case it is 2, past the two
    // leading spaces.
    const std::vector<BadRecording> cases = {
        {"empty", "", "bad recording at byte 0: the file is empty"},
        {"a scenario", "  {\"frames\": []}",
         "bad recording at byte 2: this is a scenario (JSON), not a recording: play it with "
         "brimmaloch-sim run"},
        {"wrong magic", Patched(good, 3, 'X'),
         "bad recording at byte 3: not a recording: a .bmrec file starts with the bytes 89 42 4D "
         "52 45 43 0D 0A"},
        {"cut inside the header", good.substr(0, 10),
         "bad recording at byte 10: the file is cut short inside its header"},
        {"a newer version", Patched(good, 8, 3),
         "bad recording at byte 8: format version 3, and this brimmaloch-sim reads versions 1 to "
         "2: it was made by a newer Brimmaloch"},
        {"version 0", Patched(good, 8, 0),
         "bad recording at byte 8: format version 0, and this brimmaloch-sim reads versions 1 to "
         "2"},
        {"cut before its start", good.substr(0, 14),
         "bad recording at byte 12: the file is cut short before its start"},
        {"a damaged chunk",
         Patched(good, thirdFrame + 5, static_cast<uint8_t>(good[thirdFrame + 5] ^ 0x10)),
         ("bad recording at byte " + std::to_string(thirdFrame) +
          ": a damaged chunk: its checksum does not match its contents")},
        {"bytes after the end", good + "x",
         ("bad recording at byte " + std::to_string(good.size()) +
          ": more bytes after the recording's end")},
        {"a second start", noEnd + startChunk,
         "bad recording at byte " + std::to_string(noEnd.size()) +
             ": a second start in one recording"},
        {"a frame first", good.substr(0, 12) + good.substr(firstFrame),
         "bad recording at byte 12: the first chunk is not the recording's start"},
    };
    for (const BadRecording& bad : cases) {
        SCOPED_TRACE(bad.what);
        EXPECT_EQ(Refusal(bad.bytes), "bad.bmrec: " + bad.message);
    }
}

// A frame chunk around `payload`, with its checksum.
std::string FrameChunk(const std::string& payload) {
    std::string chunk = "F";
    // Writes the length seven bits at a time, lowest first, with the top bit set while more
    // follow: 200 becomes C8 01. There is no loop condition, so that a length of 0 still writes
    // its one byte.
    for (std::size_t length = payload.size();; length >>= 7) {
        chunk += static_cast<char>(length < 0x80 ? length : (length & 0x7F) | 0x80);
        if (length < 0x80) {
            break;
        }
    }
    chunk += payload;
    const uint32_t crc =
        recording::Crc32(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
    // The checksum goes out lowest byte first, so 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        chunk += static_cast<char>(crc >> (8 * i));
    }
    return chunk;
}

struct BadEntry {
    const char* what;
    std::vector<std::string> frames;  // the payloads, each short enough for a 1-byte length
    std::size_t at;                   // in the last frame's payload
    std::string message;
};

// Each entry of a frame is held to what the writer writes: sound chunks whose entries the plugin
// never writes are refused at the byte where they fail.
TEST(RecordingFormatTest, RefusesAFrameEntryThePluginNeverWritesAtTheByteWhereItFails) {
    const std::string good = Record(SomeFrames()).bytes;
    std::size_t firstFrame = 0;
    {
        sim::RecordingReader reader(good, "good.bmrec");
        sim::RecordedFrame frame;
        reader.NextFrame(frame);
        firstFrame = frame.offset;
    }
    const std::string start = good.substr(0, firstFrame);
    // The hash 0x096275889B8E0EE0 of WriteFrame's first call, lowest byte first.
    const std::string hash("\xE0\x0E\x8E\x9B\x88\x75\x62\x09", 8);
    // A call entry up to its hash: the entry byte, the flags, then 8 bytes, 10 in all. The
    // explicit length is needed because a zero byte would otherwise end the string.
    const std::string call = std::string("\x01\x00", 2) + hash;
    // A call with a block the game writes into (8 bytes, its fourth byte changed), then the
    // same call with a 2-byte block: the changes kept from before run past it.
    const std::string written =
        call + std::string("\x01\x03\x08\x00\x00\x00\x00\x03\x01\x05\x00\x00", 12);
    const std::string sameWrites = std::string("\x01\x09\x01\x03\x02\x00\x00\x00\x00", 9);
    // Most offsets lie just past the byte that is refused: after the 10 bytes of `call`, an
    // argument count of 9 is the eleventh byte and is reported at 11. Unknown entries are reported
    // at their own byte. Lengths are in 7-bit groups, so 81 20 is 1 + 32 * 128 = 4097, and 80 80
    // 80 80 10 is 16 * 2^28 = 4294967296. A 16-byte block with mask 04 claims slot 2, bytes 16 to
    // 23, just past its end.
    const std::vector<BadEntry> cases = {
        {"an unknown entry", {std::string("\x00", 1)}, 0, "frame 1 holds an unknown entry 0"},
        {"an entry past the last",
         {std::string("\x07\x08", 2)},
         1,
         "frame 1 holds an unknown entry 8"},
        {"unknown call flags", {"\x01\x10"}, 2, "a call with unknown flags"},
        {"a call like one never made",
         {"\x01\x01"},
         2,
         "a call like the previous frame's call 1, which it did not make"},
        {"too many arguments", {call + "\x09"}, 11, "a call with 9 arguments (at most 8)"},
        {"an unknown argument", {call + "\x01\x04"}, 12, "an argument of unknown kind 4"},
        {"a text argument without text",
         {call + std::string("\x01\x01\x00", 3)},
         13,
         "a text argument without its text"},
        {"a block too large",
         {call + "\x01\x02\x81\x20"},
         14,
         "a block of 4097 bytes (at most 4096)"},
        {"a text slot past the block",
         {call + "\x01\x02\x10\x04"},
         14,
         "a text slot past the end of its block"},
        {"writes that do not fit",
         {written, sameWrites},
         9,
         "a call's writes do not fit its blocks"},
        {"a repeat of calls never made",
         {"\x02\x01"},
         2,
         "a repeat of calls the previous frame did not make"},
        {"a key press of no key",
         {std::string("\x05\x00", 2)},
         2,
         "a press of keys the plugin does not have"},
        {"a key the plugin does not have",
         {"\x05\x08"},
         2,
         "a press of keys the plugin does not have"},
        {"a settings read of unknown outcome",
         {std::string("\x06\x04\x00", 3)},
         2,
         "a settings file read with an unknown outcome"},
        {"a draw's bound past 32 bits",
         {std::string("\x03\x80\x80\x80\x80\x10\x00\x00\x00\x00", 10)},
         6,
         "a draw below 4294967296, past a draw's 32 bits"},
    };
    for (const BadEntry& bad : cases) {
        SCOPED_TRACE(bad.what);
        // Each case gets a sound header and start, then chunks with right checksums, so the entry
        // is what fails and not the envelope.
        std::string file = start;
        for (const std::string& payload : bad.frames) {
            ASSERT_LT(payload.size(), 0x80U);
            file += FrameChunk(payload);
        }
        // The file ends with the last payload and its 4 checksum bytes, so counting back from the
        // end finds where that payload begins, whatever came before it.
        const std::size_t lastPayload = file.size() - 4 - bad.frames.back().size();
        EXPECT_EQ(Refusal(file), "bad.bmrec: bad recording at byte " +
                                     std::to_string(lastPayload + bad.at) + ": " + bad.message);
    }
}

TEST(RecordingFormatTest, RefusesADirectoryAndAFileOverTwoGigabytesBeforeReadingThem) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("bmrec-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder);
    const fs::path huge = folder / "huge.bmrec";
    {
        // The inner scope closes the stream, flushing it, before the file is resized. The file
        // begins with a sound recording, so its size is the one thing to refuse.
        std::ofstream file(huge, std::ios::binary);
        file << Record(SomeFrames()).bytes;
    }
    // Sparse: no disk is spent on it.
    fs::resize_file(huge, sim::kMaxRecordingFileBytes + 1);
    struct Case {
        fs::path path;
        std::string message;
    };
    // An empty message means that any RecordingError will do, as for the missing file.
    const std::vector<Case> cases = {
        {folder, folder.string() + ": is a directory, not a recording"},
        {huge, huge.string() + ": bad recording at byte 2147483648: the file is 2147483649 bytes, "
                               "over the 2 GB a recording may hold"},
        {folder / "missing.bmrec", ""},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.path.string());
        try {
            sim::OpenRecording(bad.path);
            // Reached when opening did not throw. It doesn't end the test, so the other paths are
            // still tried and the folder is removed.
            ADD_FAILURE() << "opened without complaint";
        } catch (const sim::RecordingError& error) {
            if (!bad.message.empty()) {
                EXPECT_EQ(error.what(), bad.message);
            }
        }
    }
    fs::remove_all(folder);
}

TEST(RecordingFormatTest, StopsAtTheSizeLimitWithAnEndThatSaysSo) {
    recording::WriterLimits limits;
    limits.maxFileBytes = 700;
    std::vector<FrameInput> frames;
    for (int i = 0; i < 200; ++i) {
        // Every frame different: a new ped each frame.
        frames.push_back({1000 + i, i % 2, false, 1'000'000'000'000 + i * 16'666'667LL});
    }
    const Written written = Record(frames, limits);
    // The limit covers the End chunk too, so the writer has to stop early enough to fit it. The
    // lower bound of 600 catches a writer that gives up with much room to spare.
    EXPECT_LE(written.bytes.size(), 700U);
    EXPECT_GT(written.bytes.size(), 600U);
    EXPECT_EQ(written.writer.stopReason, recording::EndReason::SizeLimit);
    sim::RecordingReader reader(written.bytes, "capped.bmrec");
    const std::vector<sim::RecordedFrame> read = ReadAll(reader);
    // The frame that did not fit must not be counted, or the writer's count would be ahead of what
    // can be read.
    EXPECT_EQ(read.size(), written.writer.frameCount);
    EXPECT_GT(read.size(), 3U);
    EXPECT_LT(read.size(), 200U);
    EXPECT_EQ(reader.End(), recording::EndReason::SizeLimit);
    EXPECT_FALSE(reader.CutShort());
}

TEST(RecordingFormatTest, StopsOnAFrameLargerThanItKeepsAndKeepsTheFramesBefore) {
    recording::WriterLimits limits;
    // The first two frames make exactly four calls and fit. The third is dropped whole, and the
    // last two, which would fit, are not written either, leaving 2 frames.
    limits.callsPerFrame = 4;  // the speaking frame makes five calls
    const Written written = Record(SomeFrames(), limits);
    EXPECT_EQ(written.writer.stopReason, recording::EndReason::FrameTooLarge);
    sim::RecordingReader reader(written.bytes, "large.bmrec");
    EXPECT_EQ(ReadAll(reader).size(), 2U);
    EXPECT_EQ(reader.End(), recording::EndReason::FrameTooLarge);
}

}  // namespace

// docs/recording-format.md says what a .bmrec file holds. A recording written by the plugin (a
// bundled scenario with its speech, blocks and texts, then a story load) is read here with
// nothing but that page: its magic, version, chunk types, operations, call flags and argument
// kinds are taken from the page's tables, the checksum is computed afresh, and every byte of
// every chunk must be accounted for as the page lays it out.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim/host/script_fiber.h"
#include "sim/host/simulator.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace {

// The page's numbers, by the names it gives them.
struct DocumentedLayout {
    // Stays empty when the page has no matching line, so the test checks for eight bytes before
    // any recording is read; the version is then read at offset 8.
    std::vector<uint8_t> magic;
    int version = 0;
    std::map<std::string, uint8_t> chunkTypes;  // "Start" -> 'S'
    std::map<std::string, int> operations;      // "Call" -> 1
    std::map<std::string, int> callFlags;       // "hash" -> 0x01
    std::map<std::string, int> argumentKinds;   // "text" -> 1
};

// Fills each field by searching the page's text with a regular expression. A pattern that finds
// nothing raises no failure here and leaves its field empty or zero; the test's assertions on the
// tables' sizes catch that.
DocumentedLayout ReadDocumentedLayout() {
    std::ifstream file(BRIMMALOCH_FORMAT_DOCUMENT);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string page = text.str();
    DocumentedLayout layout;
    std::smatch match;
    if (std::regex_search(page, match, std::regex("magic: `([0-9A-F ]+)`"))) {
        std::istringstream bytes(match[1].str());
        std::string byte;
        while (bytes >> byte) {
            layout.magic.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, 16)));
        }
    }
    if (std::regex_search(page, match, std::regex("version, u16: ([0-9]+)"))) {
        layout.version = std::stoi(match[1].str());
    }
    // Runs `add` on every match of a pattern in the page. `add` is `auto` because each caller
    // passes a lambda of its own type.
    const auto each = [&](const std::string& pattern, auto add) {
        const std::regex expression(pattern);
        for (auto it = std::sregex_iterator(page.begin(), page.end(), expression);
             it != std::sregex_iterator(); ++it) {
            add(*it);
        }
    };
    // The type byte comes from the letter itself, so `S` is kept as 0x53; the hexadecimal number
    // beside it only has to be present for the row to match.
    each("`([A-Z])` \\(0x[0-9A-F]{2}\\) ([A-Z][a-z]+)", [&](const std::smatch& row) {
        layout.chunkTypes[row[2].str()] = static_cast<uint8_t>(row[1].str()[0]);
    });
    // The leading newline ties the match to the start of a table row. The match ends at the bar
    // after the name, which leaves the next row's newline free for the next match. The capital
    // letter keeps out numbered rows with lower-case names.
    each("\\n\\| ([0-9]) \\| ([A-Z][A-Za-z]+) \\|", [&](const std::smatch& row) {
        layout.operations[row[2].str()] = std::stoi(row[1].str());
    });
    each("\\n\\| (0x0[0-9]) \\| ([a-z]+) \\|", [&](const std::smatch& row) {
        layout.callFlags[row[2].str()] = std::stoi(row[1].str(), nullptr, 16);
    });
    // The names are spelled out because some hold spaces, and so that rows of other numbered
    // tables cannot slip in.
    each("\\n\\| ([0-9]) \\| (value|text|block the game reads|block the game writes) \\|",
         [&](const std::smatch& row) {
             layout.argumentKinds[row[2].str()] = std::stoi(row[1].str());
         });
    return layout;
}

// zlib's CRC-32, bit by bit.
uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t to) {
    // Starting from all ones and inverting at the end are both part of CRC-32; an empty range
    // therefore gives 0. `to` is not included.
    uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t at = from; at < to; ++at) {
        crc ^= static_cast<uint8_t>(bytes[at]);
        for (int bit = 0; bit < 8; ++bit) {
            // The lowest bit goes first, so the register shifts right and uses the bit-reversed
            // form of the polynomial.
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
        }
    }
    return ~crc;
}

// Reads the page's kinds of values; a read past `end` fails the test.
struct Bytes {
    const std::string& file;
    // An offset from the start of the file, not of the chunk. `Skip` subtracts it from `end`, so
    // it must never start beyond `end`; the methods keep it within that bound.
    std::size_t at;
    std::size_t end;

    // Past the end this returns 0 without moving. That zero also finishes a varint and a list of
    // changes, so a damaged chunk cannot keep those loops running.
    uint8_t Byte() {
        EXPECT_LT(at, end) << "a value runs past its chunk";
        return at < end ? static_cast<uint8_t>(file[at++]) : 0;
    }
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 0xAC 0x02
    // gives 44 + (2 << 7) = 300.
    uint64_t Varint() {
        uint64_t value = 0;
        // Shifts run from 0 to 63, which is ten bytes, enough for a 64-bit value.
        for (int shift = 0; shift < 70; shift += 7) {
            const uint8_t byte = Byte();
            value |= static_cast<uint64_t>(byte & 0x7FU) << (shift < 64 ? shift : 0);
            if ((byte & 0x80U) == 0) {
                return value;
            }
        }
        ADD_FAILURE() << "a varint past 10 bytes";
        return value;
    }
    void Skip(uint64_t count) {
        // Compared with the bytes left rather than as `at + count`, which could wrap round for a
        // huge count.
        EXPECT_LE(count, end - at) << "bytes run past their chunk";
        at += count <= end - at ? count : end - at;
    }
    // The stored number is the length plus one: 6 means five bytes follow, while 0 and 1 both come
    // back as an empty string.
    std::string Text() {
        const uint64_t lengthPlusOne = Varint();
        const std::size_t from = at;
        Skip(lengthPlusOne == 0 ? 0 : lengthPlusOne - 1);
        return file.substr(from, at - from);
    }
    // Runs of (skip, length, bytes), ended by (0, 0).
    void Changes(uint64_t blockLength) {
        // End of the last run within the block. The changed bytes are skipped, not applied; only
        // their bounds are checked. Runs (4, 2) and (3, 1) move it to 6 and then 10, so the block
        // must hold at least 10 bytes.
        uint64_t position = 0;
        for (;;) {
            const uint64_t skip = Varint();
            const uint64_t length = Varint();
            if (length == 0) {
                EXPECT_EQ(skip, 0U);
                return;
            }
            position += skip + length;
            EXPECT_LE(position, blockLength);
            Skip(length);
        }
    }
};

// What a recording holds, counted as the page's layout reads it.
struct ReadAsDocumented {
    std::string pluginVersion;
    // Counts repeated calls too, so a frame can have more calls here than entries in its list of
    // operations, where a Repeat is one entry however many calls it covers.
    std::vector<std::size_t> callsPerFrame;
    std::vector<std::vector<std::string>> operationsPerFrame;
    std::vector<std::string> chunks;  // their types' names, in order
};

// Walks the chunks from start to end. It returns a value, so it can only use EXPECT checks, which
// do not leave the function; the loops test for a failure themselves and stop, since offsets after
// a misread mean nothing.
ReadAsDocumented ReadRecording(const std::string& file, const DocumentedLayout& layout) {
    ReadAsDocumented read;
    // The page's tables are keyed by name, but the file gives numbers, so they are turned round. A
    // number the page lacks yields an empty name, which ends in the last branch and fails there.
    std::map<uint8_t, std::string> chunkNames;
    for (const auto& [name, type] : layout.chunkTypes) {
        chunkNames[type] = name;
    }
    std::map<int, std::string> operationNames;
    for (const auto& [name, op] : layout.operations) {
        operationNames[op] = name;
    }
    EXPECT_EQ(
        file.compare(0, layout.magic.size(), std::string(layout.magic.begin(), layout.magic.end())),
        0);
    EXPECT_EQ(static_cast<uint8_t>(file[8]) | static_cast<uint8_t>(file[9]) << 8, layout.version);
    EXPECT_EQ(file[10] | file[11], 0);
    // Each place's arguments (kind, block length) in the previous frame, for calls that keep them.
    using Arguments = std::vector<std::pair<int, uint64_t>>;
    std::vector<Arguments> previous;
    // The header takes 12 bytes: eight of magic, two of version and two that must be zero.
    std::size_t at = 12;
    while (at < file.size() && !::testing::Test::HasFailure()) {
        // A chunk is a type byte, a varint length, the payload and a four-byte checksum; `at + 1`
        // steps over the type.
        Bytes header{file, at + 1, file.size()};
        const uint64_t length = header.Varint();
        const std::size_t payload = header.at;
        const std::size_t checksumAt = payload + length;
        EXPECT_LE(checksumAt + 4, file.size());
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first. The inner cast stops a negative `char` from spreading its sign
            // over the higher bits.
            stored |= static_cast<uint32_t>(static_cast<uint8_t>(file[checksumAt + i])) << (8 * i);
        }
        // The sum starts at `at`, so it covers the type and the length as well as the payload.
        EXPECT_EQ(stored, Crc32(file, at, checksumAt)) << "the chunk at " << at;
        const std::string type = chunkNames[static_cast<uint8_t>(file[at])];
        read.chunks.push_back(type);
        // Ends before the checksum, so a payload read that runs too far is reported instead of
        // taking checksum bytes.
        Bytes bytes{file, payload, checksumAt};
        if (type == "Start") {
            read.pluginVersion = bytes.Text();
            bytes.Byte();
            // The count is read once, when the loop starts, and the entries follow it directly.
            // The values are read only to move past them, so the order and kind of the reads must
            // match the page.
            for (uint64_t n = bytes.Varint(); n > 0; --n) {
                bytes.Text();
                bytes.Text();
                bytes.Text();
            }
            for (uint64_t n = bytes.Varint(); n > 0; --n) {
                bytes.Text();
                bytes.Varint();
            }
            for (uint64_t n = bytes.Varint(); n > 0; --n) {
                bytes.Text();
                bytes.Text();
            }
            for (uint64_t n = bytes.Varint(); n > 0; --n) {
                bytes.Varint();
                bytes.Byte();
                bytes.Varint();
                bytes.Varint();
            }
        } else if (type == "Frame") {
            std::vector<Arguments> places;
            std::vector<std::string> operations;
            while (bytes.at < bytes.end && !::testing::Test::HasFailure()) {
                const std::string op = operationNames[bytes.Byte()];
                operations.push_back(op);
                if (op == "Call") {
                    const uint8_t flags = bytes.Byte();
                    const std::size_t place = places.size();
                    // Starts from the call at the same place in the previous frame. When the
                    // arguments are not stored again, their kinds and block lengths are still
                    // needed to read the writes below.
                    Arguments kinds = place < previous.size() ? previous[place] : Arguments{};
                    // A set flag means the part is left out of the file; a clear one means its
                    // bytes follow. The same holds for the three flags after it.
                    if ((flags & layout.callFlags.at("hash")) == 0) {
                        bytes.Skip(8);
                    }
                    if ((flags & layout.callFlags.at("arguments")) == 0) {
                        kinds.assign(bytes.Byte(), {0, 0});
                        // Taken by reference, so what is read here stays in `kinds` for the writes
                        // and for the next frame.
                        for (auto& [kind, blockLength] : kinds) {
                            kind = bytes.Byte();
                            if (kind == layout.argumentKinds.at("value")) {
                                bytes.Varint();
                            } else if (kind == layout.argumentKinds.at("text")) {
                                bytes.Text();
                            } else {
                                blockLength = bytes.Varint();
                                uint64_t mask = bytes.Varint();
                                bytes.Changes(blockLength);
                                // One text follows for each set bit of the mask. Each step clears
                                // the lowest one: binary 1010 becomes 1000, then 0, so two texts
                                // are read.
                                for (; mask != 0; mask &= mask - 1) {
                                    bytes.Text();
                                }
                            }
                        }
                    }
                    if ((flags & layout.callFlags.at("result")) == 0) {
                        bytes.Varint();
                    }
                    if ((flags & layout.callFlags.at("writes")) == 0) {
                        for (const auto& [kind, blockLength] : kinds) {
                            // Other kinds of argument take no bytes here, so a wrong kind would
                            // put every later read out of step.
                            if (kind == layout.argumentKinds.at("block the game writes")) {
                                bytes.Changes(blockLength);
                            }
                        }
                    }
                    places.push_back(kinds);
                } else if (op == "Repeat") {
                    // Takes the next calls unchanged from the previous frame. After two calls, a
                    // Repeat of 3 fills places 2, 3 and 4, so the previous frame must have had at
                    // least five.
                    for (uint64_t n = bytes.Varint(); n > 0; --n) {
                        const std::size_t place = places.size();
                        EXPECT_LT(place, previous.size());
                        places.push_back(place < previous.size() ? previous[place] : Arguments{});
                    }
                } else if (op == "Random") {
                    bytes.Varint();
                    bytes.Skip(4);
                } else if (op == "Clock" || op == "Key") {
                    bytes.Varint();
                } else if (op == "SettingsFile") {
                    bytes.Byte();
                    // This length is stored as it is, without the extra one that `Text` takes off.
                    bytes.Skip(bytes.Varint());
                } else {
                    // ScriptStart has no data after its operation byte.
                    EXPECT_EQ(op, "ScriptStart") << "an operation the page does not name";
                }
            }
            read.callsPerFrame.push_back(places.size());
            read.operationsPerFrame.push_back(operations);
            // Replaced as a whole, so a call can lean only on the frame directly before it.
            previous = places;
        } else {
            EXPECT_EQ(type, "End") << "a chunk type the page does not name";
            bytes.Byte();
        }
        // Catches a payload longer than its fields, which the bounds checks in `Bytes` would not
        // notice.
        EXPECT_EQ(bytes.at, bytes.end) << "bytes the page does not account for, chunk at " << at;
        at = checksumAt + 4;
    }
    EXPECT_EQ(at, file.size());
    return read;
}

TEST(RecordingLayoutTest, APluginRecordingReadsAsTheFormatPageLaysItOut) {
    const DocumentedLayout layout = ReadDocumentedLayout();
    // These stop the test early, because `ReadRecording` relies on the magic's length and looks
    // flags and kinds up with `at`, which throws on a missing name.
    ASSERT_EQ(layout.magic.size(), 8U);
    ASSERT_EQ(layout.chunkTypes.size(), 3U);
    ASSERT_EQ(layout.callFlags.size(), 4U);
    ASSERT_EQ(layout.argumentKinds.size(), 4U);
    ASSERT_TRUE(layout.operations.count("ScriptStart") == 1 && layout.operations.count("Call"));

    const sim::Scenario scenario =
        sim::LoadScenarioFile(std::string(BRIMMALOCH_SCENARIO_DIR) + "/showcase.json");
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    sim::SimulatorOptions options;
    options.settingsText = "[Record]\nEnabled = true\n";
    sim::Simulator game(options);
    // The simulator's own count of calls for each played frame, held against what the recording
    // says.
    std::vector<std::size_t> calls;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     calls.push_back(frame.world.CallsOfFrame(frame.number).size());
                 }});
    // A story load: the host starts the script again.
    game.world.BeginFrame();
    // Run between `BeginFrame` and `EndFrame` so that the restart gets a frame of its own, the
    // last one in the recording.
    sim::ScriptFiber restart(game.RegisteredScript());
    restart.Resume();
    game.world.EndFrame();
    game.Detach();
    ASSERT_EQ(game.Folder().recordings.size(), 1U);

    const ReadAsDocumented read = ReadRecording(game.Folder().recordings[0], layout);
    ASSERT_FALSE(::testing::Test::HasFailure());
    EXPECT_EQ(read.pluginVersion, BRIMMALOCH_TEST_VERSION);
    // Three more than the played frames: the Start chunk, the story load's frame and the End
    // chunk. Ten played frames would give 13.
    ASSERT_EQ(read.chunks.size(), calls.size() + 3);
    EXPECT_EQ(read.chunks.front(), "Start");
    EXPECT_EQ(read.chunks.back(), "End");
    ASSERT_EQ(read.callsPerFrame.size(), calls.size() + 1);
    // The last frame is left out because `calls` was filled only while the scenario played, before
    // the story load.
    EXPECT_EQ(std::vector<std::size_t>(read.callsPerFrame.begin(), read.callsPerFrame.end() - 1),
              calls);
    const std::vector<std::string>& storyLoad = read.operationsPerFrame.back();
    ASSERT_GE(storyLoad.size(), 2U);
    EXPECT_EQ(storyLoad[0], "ScriptStart");
    EXPECT_EQ(storyLoad[1], "SettingsFile");
}

}  // namespace

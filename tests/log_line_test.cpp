// A log line reads back as the entry it was written from: the Wine tests read the stand-in host's
// log that way, so a line they misread would pass or fail them for the wrong entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/world/log_line.h"

namespace {

using Kind = sim::LogEntry::Kind;

TEST(LogLineTest, EveryKindReadsBackAsWritten) {
    const std::vector<sim::LogEntry> entries = {
        {Kind::Call, 30, "PlayAmbientSpeech(1, {line=\"GIDDY_UP_ESCALATED\"}) -> 1"},
        {Kind::Trace, 2, "horse sprint"},
        {Kind::Trace, 7, ""},                   // an empty trace line
        {Kind::Trace, 7, "[frame 9] trace x"},  // a line that looks like a log line itself
        {Kind::Host, 0, "scriptRegister"},
        {Kind::Draw, 123456789, "below 4 -> 1 (forced)"},
    };
    for (const sim::LogEntry& entry : entries) {
        const std::string line = sim::FormatLogLine(entry);
        SCOPED_TRACE(line);
        const std::optional<sim::LogEntry> read = sim::ParseLogLine(line);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->kind, entry.kind);
        EXPECT_EQ(read->frame, entry.frame);
        EXPECT_EQ(read->text, entry.text);
    }
    EXPECT_EQ(sim::FormatLogLine({Kind::Host, 0, "scriptWait(0)"}),
              "[frame 0] host  scriptWait(0)");
}

TEST(LogLineTest, OtherTextIsNoLogLine) {
    for (const char* text : {"", "horse sprint", "[frame ] call  x", "[frame x] call  x",
                             "[frame 1] cal   x", "[frame 1] call", "[frame 1] callx x",
                             "frame 1] call  x", "[frame 1234567890] call  x"}) {
        EXPECT_FALSE(sim::ParseLogLine(text).has_value()) << text;
    }
}

}  // namespace

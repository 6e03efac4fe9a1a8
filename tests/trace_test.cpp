// The debug trace as a console or a log catcher receives it: one line per message, each line
// flushed by itself, labels and values exactly as written.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include "catalogue/voice_line.h"
#include "sim/host/simulator.h"
#include "speech/playback.h"
#include "speech/trace.h"
#include "tests/forced_draws.h"

namespace {

// Stands in for the process's standard output while it lives: keeps what was written between
// two flushes as one chunk.
class FlushRecorder : public std::streambuf {
public:
    FlushRecorder() : previous_(std::cout.rdbuf(this)) {}
    ~FlushRecorder() override { std::cout.rdbuf(previous_); }
    FlushRecorder(const FlushRecorder&) = delete;
    FlushRecorder& operator=(const FlushRecorder&) = delete;

    // Text that went out with a flush, one entry per flush.
    std::vector<std::string> flushed;
    // Text written since the last flush.
    std::string pending;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            pending += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending.append(text, static_cast<size_t>(count));
        return count;
    }
    int sync() override {
        flushed.push_back(pending);
        pending.clear();
        return 0;
    }

private:
    std::streambuf* previous_;
};

TEST(TraceTest, EachMessageIsItsLabelItsValueAndANewlineFlushedAtOnce) {
    FlushRecorder out;
    TraceLine("Returned Random Number: ", int32_t{0});
    TraceLine("Varation ", int32_t{27});
    TraceLine("Greet Num that Ran: ", int32_t{-7});
    TraceLine("", int32_t{2147483647});
    TraceLine("", int32_t{-2147483647 - 1});
    TraceLine("PedInfo Size: ", uint64_t{3});
    // The record count is unsigned 64-bit: no wrap to a negative or 32-bit number.
    TraceLine("PedInfo Size: ", std::numeric_limits<uint64_t>::max());
    TraceLine("PedInfo Size: ", uint64_t{4294967296ULL});
    // The sprint latch goes out as the digit, never as a word.
    TraceLine("", false);
    TraceLine("", true);
    TraceLine("VoiceLine ", std::string("GIDDY_UP_ESCALATED"));
    TraceLine("VoiceName ", std::string("SADIE_ADLER_ES"));
    TraceLine("horse sprint");
    TraceLine("play sound ");
    TraceLine("antagonize ");
    TraceLine("stopped, time since last itneract: ", int32_t{5});

    const std::vector<std::string> expected = {
        "Returned Random Number: 0\n",
        "Varation 27\n",
        "Greet Num that Ran: -7\n",
        "2147483647\n",
        "-2147483648\n",
        "PedInfo Size: 3\n",
        "PedInfo Size: 18446744073709551615\n",
        "PedInfo Size: 4294967296\n",
        "0\n",
        "1\n",
        "VoiceLine GIDDY_UP_ESCALATED\n",
        "VoiceName SADIE_ADLER_ES\n",
        "horse sprint\n",
        "play sound \n",
        "antagonize \n",
        "stopped, time since last itneract: 5\n",
    };
    EXPECT_EQ(out.flushed, expected);
    EXPECT_EQ(out.pending, "");
}

TEST(TraceTest, APlaybackFlushesEachOfItsFourLinesByItself) {
    sim::SimulatorOptions options;
    options.attach = false;
    sim::Simulator game(options);
    game.world.ForceDraws({{2, 1}, {3, 2}});
    const CategoryList lines = {{"BUMP", "SADIE_ADLER_ES", {1, 2, 3}},
                                {"BUMP_PLAYER", "SADIE_ADLER_ES", {2, 3, 4}}};
    FlushRecorder out;
    PlayRandomLine(lines);
    const std::vector<std::string> expected = {
        "Returned Random Number: 1\n",
        "VoiceLine BUMP_PLAYER\n",
        "VoiceName SADIE_ADLER_ES\n",
        "Varation 4\n",
    };
    EXPECT_EQ(out.flushed, expected);
    EXPECT_EQ(out.pending, "");
    social::ExpectForcedDrawsUsed(game.world);
}

// The two labels that end in a blank keep it before the line end, as the running script writes
// them: the negative lock-on prompt, and the whoa line of a stop held at speed.
TEST(TraceTest, LabelsWithATrailingBlankKeepItInTheRunningScript) {
    sim::Simulator game;
    game.RunFrame();
    sim::Ped stranger;
    stranger.handle = 42;
    game.world.state.peds[42] = stranger;
    game.world.state.lockOn.entity = 42;
    game.world.state.controlsPressed = {"INPUT_INTERACT_LOCKON_NEG"};
    {
        FlushRecorder out;
        game.RunFrame();
        EXPECT_EQ(out.flushed, std::vector<std::string>{"antagonize \n"});
        EXPECT_EQ(out.pending, "");
    }

    game.world.state.lockOn.entity = 0;
    game.world.state.playerOnMount = true;
    game.world.state.mount = 7;
    game.world.state.mountSpeed = 10.5F;
    game.world.state.controlsHeld = {"INPUT_HORSE_STOP"};
    game.RunFrame();
    game.world.stepNanos = 251000000;
    game.world.ForceDraws({{2, 0}, {20, 0}});
    FlushRecorder out;
    game.RunFrame();
    const std::vector<std::string> expected = {
        "HI\n",
        "251\n",
        "play sound \n",
        "Returned Random Number: 0\n",
        "VoiceLine WHOA\n",
        "VoiceName SADIE_ADLER_ES\n",
        "Varation 1\n",
    };
    EXPECT_EQ(out.flushed, expected);
    social::ExpectForcedDrawsUsed(game.world);
}

}  // namespace

// The timeline picture of a run: every spoken line marked and labelled, the cool-downs and windows
// where the run shows them, each greeting's stage on its ped's lane, and text the SVG can hold.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "plugin/recorded_session.h"
#include "sim/command/timeline.h"
#include "sim/host/simulator.h"
#include "sim/run/scenario_run.h"
#include "sim/scenario/scenario.h"

namespace {

struct Drawn {
    std::string svg;
    std::vector<sim::SpokenLine> spoken;
    sim::Scenario scenario;
};

// Plays the scenario as brimmaloch-sim run --timeline does.
Drawn Draw(const sim::Scenario& scenario, double maxHeight = sim::kTimelineMaxHeight) {
    Drawn drawn;
    drawn.scenario = scenario;
    // Under the scenario's own settings, as the run reads them.
    sim::TimelineRecord record(sim::RunSettings(scenario.settings ? scenario.settings->text : ""));
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    run.putStartState = StartRecordedSession;
    sim::Simulator game;
    game.world.recordCalls = false;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     sim::TakeTimelineFrame(record, scenario, frame.world, frame.number);
                     drawn.spoken.insert(drawn.spoken.end(), frame.output.spoken.begin(),
                                         frame.output.spoken.end());
                 }});
    drawn.svg = sim::TimelineSvg(scenario, record, maxHeight);
    return drawn;
}

Drawn Draw(const std::string& text, double maxHeight = sim::kTimelineMaxHeight) {
    return Draw(sim::ParseScenario(text, "timeline.json"), maxHeight);
}

// How many spoken lines have their label written out as text beside their mark.
size_t LabelsWritten(const Drawn& drawn) {
    size_t written = 0;
    for (const sim::SpokenLine& spoken : drawn.spoken) {
        const std::string label = sim::DescribeSpoken(drawn.scenario, spoken);
        const std::string group = "<g class=\"spoken\"><title>frame " +
                                  std::to_string(spoken.frame) + ": " + label + "</title>\n";
        const size_t at = drawn.svg.find(group);
        const size_t end = drawn.svg.find("</g>", at);
        if (at != std::string::npos &&
            drawn.svg.substr(at, end - at).find(">" + label + "</text>") != std::string::npos) {
            ++written;
        }
    }
    return written;
}

double Attribute(const std::string& svg, const std::string& name) {
    std::smatch found;
    std::regex_search(svg, found, std::regex("<svg [^>]*" + name + "=\"([0-9.]+)\""));
    return found.size() == 2 ? std::stod(found[1]) : -1.0;
}

// A ten-minute run with a greeting every `every` frames.
std::string Greetings(int every) {
    std::string frames;
    for (int frame = 2; frame <= 36000; frame += every) {
        frames += std::string(frame > 2 ? ",\n" : "") + "{\"frame\": " + std::to_string(frame) +
                  ", \"inputs\": {\"events\": {\"Dutch\": [\"PlayerGreetedPed\"]}}}";
    }
    return R"({"seed": 5, "lastFrame": 36000,
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [{"frame": 1, "state": {"nearby": ["Dutch"]}},
)" + frames +
           "]}";
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The width of the rectangle whose tooltip is `title`, or -1.
double RectWidth(const std::string& svg, const std::string& title) {
    const std::regex rect("<rect x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"([0-9.]+)\"[^>]*><title>" +
                          title + "</title>");
    std::smatch found;
    return std::regex_search(svg, found, rect) ? std::stod(found[1]) : -1.0;
}

TEST(TimelineTest, EverySpokenLineOfTheShowcaseIsMarkedAndLabelled) {
    const Drawn drawn =
        Draw(sim::LoadScenarioFile(std::string(BRIMMALOCH_SCENARIO_DIR) + "/showcase.json"));
    ASSERT_EQ(drawn.spoken.size(), 8U);
    EXPECT_EQ(Count(drawn.svg, "<g class=\"spoken\">"), drawn.spoken.size());
    for (const sim::SpokenLine& spoken : drawn.spoken) {
        const std::string label = sim::DescribeSpoken(drawn.scenario, spoken);
        SCOPED_TRACE(label);
        EXPECT_NE(drawn.svg.find("<title>frame " + std::to_string(spoken.frame) + ": " + label +
                                 "</title>"),
                  std::string::npos);
        // Room enough in a short run: every label is written out, not only its tooltip.
        EXPECT_NE(drawn.svg.find(">" + label + "</text>"), std::string::npos);
    }
    EXPECT_EQ(drawn.svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0U);
    EXPECT_EQ(drawn.svg.substr(drawn.svg.size() - 7), "</svg>\n");
}

// Ten minutes with a greeting every half second: the labels take as many rows as they need, and
// every line keeps its mark, its tooltip and its written label.
TEST(TimelineTest, ATenMinuteRunLabelsEveryLine) {
    const Drawn drawn = Draw(Greetings(30));
    ASSERT_GT(drawn.spoken.size(), 1000U);
    EXPECT_EQ(Count(drawn.svg, "<g class=\"spoken\">"), drawn.spoken.size());
    EXPECT_EQ(LabelsWritten(drawn), drawn.spoken.size());
    EXPECT_EQ(drawn.svg.find("labels left out"), std::string::npos);
    // Wide enough to scroll through, small enough to open.
    EXPECT_GE(Attribute(drawn.svg, "width"), 20000.0);
    EXPECT_LE(Attribute(drawn.svg, "width"), 25000.0);
    EXPECT_LE(Attribute(drawn.svg, "height"), sim::kTimelineMaxHeight);
    EXPECT_LT(drawn.svg.size(), 8U * 1024 * 1024);
}

// Past the height the picture may take, labels are left out, and the picture says how many.
TEST(TimelineTest, LabelsPastTheHeightLimitAreCountedInThePicture) {
    const double maxHeight = 400.0;
    const Drawn drawn = Draw(Greetings(30), maxHeight);
    const size_t written = LabelsWritten(drawn);
    ASSERT_LT(written, drawn.spoken.size());
    EXPECT_GT(written, 0U);
    EXPECT_EQ(Count(drawn.svg, "<g class=\"spoken\">"), drawn.spoken.size());
    EXPECT_NE(drawn.svg.find(">" + std::to_string(drawn.spoken.size() - written) + " of " +
                             std::to_string(drawn.spoken.size()) + " labels left out"),
              std::string::npos);
    EXPECT_LE(Attribute(drawn.svg, "height"), maxHeight);
}

// Twenty seconds of riding, 1200 frames on 4800 pixels: 240 pixels a second.
TEST(TimelineTest, CooldownsAndTheQuietWindowLastAsLongAsThePlayerHearsThem) {
    const Drawn drawn = Draw(R"({"seed": 5, "lastFrame": 1200,
  "peds": {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01"},
           "202": {"name": "Horse", "model": "A_C_Horse_01", "human": false}},
  "frames": [
    {"frame": 1, "state": {"riding": true, "mountSpeed": 12}},
    {"frame": 61, "inputs": {"pressed": ["INPUT_HORSE_SPRINT"]}},
    {"frame": 121, "state": {"held": ["INPUT_HORSE_STOP"]}},
    {"frame": 181, "inputs": {"released": ["INPUT_HORSE_STOP"]}},
    {"frame": 241, "state": {"lockOn": "Stranger"}, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 301, "state": {"lockOn": "Horse"}, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 361, "state": {"lockOn": null}, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_ROB"]}}
  ]})");
    const double pixelsPerSecond = 240.0;
    EXPECT_NEAR(RectWidth(drawn.svg, "giddy-up cool-down 16 s from frame 61"),
                16.0 * pixelsPerSecond, 1.0);
    // The whoa line comes once the stop is held past 250 ms: 16 frames after the hold began.
    EXPECT_NEAR(RectWidth(drawn.svg, "whoa cool-down 6 s from frame 137"), 6.0 * pixelsPerSecond,
                1.0);
    // A positive prompt on a human ped opens the window though nothing is said; one on a horse
    // or on nothing does not.
    EXPECT_NEAR(RectWidth(drawn.svg, "quiet window after the prompt in frame 241"),
                6.0 * pixelsPerSecond, 1.0);
    EXPECT_EQ(Count(drawn.svg, "quiet window after the prompt"), 1U);
    // The stop-hold timer's threshold, and the held control with its press and release.
    EXPECT_NE(drawn.svg.find(">250</text>"), std::string::npos);
    EXPECT_NE(drawn.svg.find("<title>held, frames 121 to 180</title>"), std::string::npos);
    EXPECT_NE(drawn.svg.find("<title>released in frame 181</title>"), std::string::npos);
    EXPECT_NE(drawn.svg.find("<title>pressed in frame 61</title>"), std::string::npos);
}

// On foot, a stranger aimed at freely and then locked on, two positive prompts two seconds apart,
// then a fight: no riding lanes; free aim apart from lock-on; the first quiet window ends where
// the second begins; combat has its lane; the forced draw is marked.
TEST(TimelineTest, EachLaneShowsWhatTheRunHadAndNoLaneIsEmpty) {
    const Drawn drawn = Draw(R"({"seed": 5, "lastFrame": 700,
  "peds": {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Stranger"], "freeAim": "Stranger"}},
    {"frame": 100, "state": {"freeAim": null, "lockOn": "Stranger"},
     "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"], "draws": [{"bound": 3, "value": 1}]}},
    {"frame": 220, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 600, "state": {"lockOn": null, "inCombat": true, "ambientSpeech": true}}
  ]})");
    for (const char* absent : {">riding<", ">riding cool-downs<", ">stop hold<", "HORSE_"}) {
        EXPECT_EQ(drawn.svg.find(absent), std::string::npos) << absent;
    }
    for (const char* title :
         {"aimed at (free aim), frames 1 to 99", "locked on, frames 100 to 599",
          "quiet window after the prompt in frame 100, restarted in frame 220",
          "quiet window after the prompt in frame 220",
          "the player is in combat, frames 600 to 700",
          "frame 600: the game's ambient speech is cut", "below 3 -&gt; 1 (forced)"}) {
        EXPECT_NE(drawn.svg.find(std::string(title) + "</title>"), std::string::npos) << title;
    }
    // The restarted window ends where the next begins: 120 frames, 2 s of the 700 frames' 2800 px.
    EXPECT_NEAR(
        RectWidth(drawn.svg, "quiet window after the prompt in frame 100, restarted in frame 220"),
        120.0 * 4.0, 1.0);
    EXPECT_NE(drawn.svg.find(">random draws<"), std::string::npos);
    EXPECT_NE(drawn.svg.find(">combat<"), std::string::npos);
}

// A button combination of the scenario's settings is told by its role, as the keys are.
TEST(TimelineTest, AButtonCombinationsActionIsToldByItsRole) {
    const Drawn drawn = Draw(R"({"lastFrame": 60,
  "settings": "[General]\nToggleButtons = DPadDown + RS\nReloadButtons = LB + Y\n[Record]\nRecordButtons = Start\n",
  "frames": [
    {"frame": 10, "inputs": {"pressed": ["INPUT_FRONTEND_RS"]}},
    {"frame": 20, "state": {"held": ["INPUT_FRONTEND_DOWN"]},
     "inputs": {"pressed": ["INPUT_FRONTEND_RS"]}},
    {"frame": 21, "state": {"held": ["INPUT_FRONTEND_LB"]}},
    {"frame": 30, "inputs": {"pressed": ["INPUT_FRONTEND_Y"]}},
    {"frame": 40, "inputs": {"pressed": ["INPUT_FRONTEND_PAUSE"]}}
  ]})");
    for (const char* role : {"toggle buttons: Sadie off", "reload buttons: settings reloaded",
                             "record buttons: recording"}) {
        EXPECT_NE(drawn.svg.find(role), std::string::npos) << role;
    }
    for (const char* absent : {"toggle key", "reload key", "record key", "Sadie on"}) {
        EXPECT_EQ(drawn.svg.find(absent), std::string::npos) << absent;
    }
}

// Micah stands in the first nearby slot, Dutch in the second: the plugin answers Micah first, and
// each stage line goes to the ped it answered. A bump raises no stage.
TEST(TimelineTest, EachStageIsShownOnTheLaneOfThePedItBelongsTo) {
    const Drawn drawn = Draw(R"({"seed": 5,
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"},
           "102": {"name": "Micah", "model": "CS_MicahBell"}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Micah", "Dutch"]}},
    {"frame": 2, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    {"frame": 40, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"],
                                        "Micah": ["InsultedByPlayer"]}}},
    {"frame": 80, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"],
                                        "Micah": ["InsultedByPlayer"]}}},
    {"frame": 120, "inputs": {"events": {"Micah": ["Bump"], "Dutch": ["PlayerGreetedPed"]}}}
  ]})");
    for (const char* title :
         {"frame 2: Dutch greeted (greet 1)", "frame 40: Micah insulted (insult 1)",
          "frame 40: Dutch greeted (greet 1)", "frame 80: Micah insulted (insult 2)",
          "frame 80: Dutch greeted (greet 1)", "frame 120: Micah bumped",
          "frame 120: Dutch greeted (greet 1)"}) {
        EXPECT_NE(drawn.svg.find(std::string("<title>") + title + "</title>"), std::string::npos)
            << title;
    }
}

// A fight with the game's speech playing and a prompt on the lock-on, with and without
// QuietGameVoice: without it the plugin cuts nothing and opens no quiet window, and no caption,
// mark or word of the picture tells of one.
TEST(TimelineTest, TheCaptionsTellOnlyWhatTheSettingsLetHappen) {
    const std::string run = R"("seed": 5, "lastFrame": 400,
  "peds": {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Stranger"], "lockOn": "Stranger", "ambientSpeech": true}},
    {"frame": 100, "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}},
    {"frame": 300, "state": {"inCombat": true, "ambientSpeech": true}},
    {"frame": 350, "restart": true}
  ]})";
    const Drawn quiet = Draw("{" + run);
    // The plugin cuts the speech within the frame it begins: it is never seen playing.
    EXPECT_NE(quiet.svg.find(">cut, quiet window</text>"), std::string::npos);
    EXPECT_NE(quiet.svg.find(">the game's speech is cut</text>"), std::string::npos);
    EXPECT_NE(quiet.svg.find("<g class=\"cut\">"), std::string::npos);
    const Drawn loud = Draw(R"({"settings": "[Voice]\nQuietGameVoice = false\n", )" + run);
    EXPECT_NE(loud.svg.find(">playing</text>"), std::string::npos);
    for (const char* absent : {"cut", "quiet window"}) {
        EXPECT_EQ(loud.svg.find(absent), std::string::npos) << absent;
    }
    EXPECT_NE(loud.svg.find(">combat<"), std::string::npos);
    // A story load is shown under either setting, on Sadie's lane.
    for (const Drawn* drawn : {&quiet, &loud}) {
        EXPECT_NE(drawn->svg.find("<title>frame 350: the script starts again</title>"),
                  std::string::npos);
        EXPECT_NE(drawn->svg.find(">off; keys; restarts; lines unsaid<"), std::string::npos);
    }
}

// Sadie off from the start by the settings, and as the record key found her in a run that goes on
// from there: her lane shows her off from the first frame, and names Enabled = false only where
// the settings had her off.
TEST(TimelineTest, SadieOffFromTheStartIsToldByWhatPutHerOff) {
    const std::string run = R"("lastFrame": 40, "peds": {"101": {"name": "Dutch"}},
  "frames": [
    {"frame": 1, "state": {"nearby": ["Dutch"]}},
    {"frame": 20, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}}
  ]})";
    const Drawn byEnabled = Draw(R"({"settings": "[General]\nEnabled = false\n", )" + run);
    const Drawn byKey = Draw(R"({"startState": {"byKey": true, "values": {"sadieOn": 0}}, )" + run);
    for (const Drawn* drawn : {&byEnabled, &byKey}) {
        EXPECT_TRUE(drawn->spoken.empty());
        EXPECT_NE(drawn->svg.find("<title>Sadie is off, frames 1 to 40</title>"), std::string::npos)
            << drawn->svg;
    }
    EXPECT_NE(byEnabled.svg.find("Sadie off: [General] Enabled = false"), std::string::npos);
    EXPECT_EQ(byKey.svg.find("Enabled = false"), std::string::npos);
    EXPECT_NE(byKey.svg.find(">Sadie off<"), std::string::npos);
}

// Held for 6 s, then for 200 ms: the lane reaches the longest hold, above a break in its axis,
// and keeps the 250 ms threshold where it can be seen, half way up the even scale.
TEST(TimelineTest, TheStopHoldIsDrawnToItsEndWithTheThresholdInView) {
    const Drawn drawn = Draw(R"({"seed": 5, "lastFrame": 600,
  "frames": [
    {"frame": 1, "state": {"riding": true, "mountSpeed": 12}},
    {"frame": 10, "state": {"held": ["INPUT_HORSE_STOP"]}},
    {"frame": 370, "inputs": {"released": ["INPUT_HORSE_STOP"]}},
    {"frame": 400, "state": {"held": ["INPUT_HORSE_STOP"]}},
    {"frame": 412, "inputs": {"released": ["INPUT_HORSE_STOP"]}}
  ]})");
    // The lane's polylines, in drawing order: the long hold, then the short one.
    const std::regex polyline("<polyline points=\"([^\"]+)\" fill=\"none\" stroke=\"#c62828\"");
    std::vector<std::vector<double>> heights;
    for (std::sregex_iterator at(drawn.svg.begin(), drawn.svg.end(), polyline), end; at != end;
         ++at) {
        std::vector<double> ys;
        const std::string points = (*at)[1];
        const std::regex point("[0-9.]+,([0-9.]+)");
        for (std::sregex_iterator p(points.begin(), points.end(), point), stop; p != stop; ++p) {
            ys.push_back(std::stod((*p)[1]));
        }
        heights.push_back(ys);
    }
    ASSERT_EQ(heights.size(), 2U);
    const std::vector<double>& longHold = heights[0];
    // It rises to its last frame (up is a smaller y), on past 2 s held (120 frames, each two
    // points), where it once went flat.
    ASSERT_GT(longHold.size(), 2U * 120U);
    for (size_t at = 1; at < longHold.size(); ++at) {
        EXPECT_LE(longHold[at], longHold[at - 1]) << "point " << at;
    }
    EXPECT_LT(longHold.back(), longHold[2 * 120] - 5.0);
    std::smatch threshold;
    ASSERT_TRUE(std::regex_search(
        drawn.svg, threshold,
        std::regex("<line x1=\"[0-9.]+\" y1=\"([0-9.]+)\" x2=\"[0-9.]+\" y2=\"[0-9.]+\" "
                   "stroke=\"#9e9e9e\" stroke-dasharray=\"4,3\"")));
    const double thresholdY = std::stod(threshold[1]);
    const double zero = longHold.front() + 1.0;  // the first frame held about 0 ms
    EXPECT_GE(zero - thresholdY, 10.0);
    EXPECT_GE(thresholdY - *std::min_element(longHold.begin(), longHold.end()), 20.0);
    EXPECT_NE(drawn.svg.find(">500</text>"), std::string::npos);  // the break
    // The short hold stays below the threshold.
    EXPECT_GT(*std::min_element(heights[1].begin(), heights[1].end()), thresholdY);
    // The legend names what the picture holds, and nothing else.
    for (const char* held : {">mounted<", ">control held<", ">released<", ">line spoken<"}) {
        EXPECT_NE(drawn.svg.find(held), std::string::npos) << held;
    }
    for (const char* absent : {">ped near<", ">locked on<", ">free aim<", ">event reported<",
                               ">combat<", ">Sadie off<", ">pressed<"}) {
        EXPECT_EQ(drawn.svg.find(absent), std::string::npos) << absent;
    }
}

TEST(TimelineTest, NamesAreWrittenAsTextTheDocumentCanHold) {
    const Drawn drawn = Draw(R"({"seed": 5, "name": "Tom & \"Jerry\" <at the saloon>",
  "peds": {"101": {"name": "Tom & <Jerry>", "model": "A_M_M_valfarmer_01"}},
  "frames": [{"frame": 2, "state": {"nearby": [101]},
              "inputs": {"events": {"101": ["PlayerGreetedPed"]}}}]})");
    EXPECT_NE(drawn.svg.find("<title>Tom &amp; &quot;Jerry&quot; &lt;at the saloon&gt;</title>"),
              std::string::npos);
    EXPECT_NE(drawn.svg.find(">Tom &amp; &lt;Jerry&gt;</text>"), std::string::npos);
    EXPECT_EQ(drawn.svg.find("<Jerry>"), std::string::npos);
    EXPECT_EQ(drawn.svg.find("& "), std::string::npos);
}

// Control characters, which XML 1.0 takes in no form, are written visibly; a name too long for
// its place is cut short with an ellipsis and kept whole in its tooltip, and the picture keeps
// its size.
TEST(TimelineTest, ControlCharactersAndLongNamesLeaveADocumentOfItsOwnSize) {
    const std::string longName(100000, 'W');
    const Drawn drawn = Draw(R"({"seed": 5, "name": "nul \u0000 bell \u0007 del \u007f",
  "peds": {"101": {"name": "Esc\u001b[31mRed", "model": "A_M_M_valfarmer_01"},
           "102": {"name": ")" +
                             longName + R"(", "model": "A_M_M_valfarmer_01",
                   "testE33F98BD": 1}},
  "frames": [{"frame": 2, "state": {"nearby": [101, 102]},
              "inputs": {"events": {"101": ["PlayerGreetedPed"]}}},
             {"frame": 60, "inputs": {"events": {"102": ["PlayerGreetedPed"]}}},
             {"frame": 100, "state": {"lockOn": 102},
              "inputs": {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}}]})");
    for (size_t at = 0; at < drawn.svg.size(); ++at) {
        const auto byte = static_cast<unsigned char>(drawn.svg[at]);
        ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "a control character at byte " << at;
        ASSERT_NE(byte, 0x7F) << "at byte " << at;
    }
    EXPECT_NE(drawn.svg.find("<title>nul \\u0000 bell \\u0007 del \\u007f</title>"),
              std::string::npos);
    EXPECT_NE(drawn.svg.find(">Esc\\u001b[31mRed</text>"), std::string::npos);
    // The long name as its lane's name and as the listener of the line on the lock-on: each cut,
    // each with the whole name in its tooltip.
    EXPECT_GE(Count(drawn.svg, "<title>" + longName + "</title>"), 1U);
    EXPECT_EQ(Count(drawn.svg, longName + "</text>"), 0U);
    EXPECT_GE(Count(drawn.svg, "WWW\u2026</text>"), 2U);
    EXPECT_LT(Attribute(drawn.svg, "width"), 2000.0);
}

}  // namespace

// The timeline picture of a run: every spoken line marked and labelled, the cool-downs and windows
// where the run shows them, each greeting's stage on its ped's lane, and text the SVG can hold.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "sim/command/timeline.h"
#include "sim/host/simulator.h"
#include "sim/scenario/scenario.h"
#include "sim/scenario/scenario_run.h"

namespace {

struct Drawn {
    std::string svg;
    std::vector<sim::SpokenLine> spoken;
    sim::Scenario scenario;
};

// Plays the scenario as brimmaloch-sim run --timeline does.
Drawn Draw(const sim::Scenario& scenario) {
    Drawn drawn;
    drawn.scenario = scenario;
    sim::TimelineRecord record;
    sim::ScenarioRun run = sim::StartRun(scenario, 1);
    sim::Simulator game;
    game.world.recordCalls = false;
    sim::PlayRun(run, game.Core(), {[&](const sim::PlayedFrame& frame) {
                     sim::TakeTimelineFrame(record, scenario, frame.world, frame.number);
                     drawn.spoken.insert(drawn.spoken.end(), frame.output.spoken.begin(),
                                         frame.output.spoken.end());
                 }});
    drawn.svg = sim::TimelineSvg(scenario, record);
    return drawn;
}

Drawn Draw(const std::string& text) {
    return Draw(sim::ParseScenario(text, "timeline.json"));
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

// Ten minutes with a greeting every half second: more labels than there is room for. Each line
// keeps its mark and tooltip; only written labels are thinned.
TEST(TimelineTest, ATenMinuteRunThinsLabelsButKeepsEveryLine) {
    std::string frames;
    for (int frame = 2; frame <= 36000; frame += 30) {
        frames += std::string(frame > 2 ? ",\n" : "") + "{\"frame\": " + std::to_string(frame) +
                  ", \"inputs\": {\"events\": {\"Dutch\": [\"PlayerGreetedPed\"]}}}";
    }
    const Drawn drawn = Draw(R"({"seed": 5, "lastFrame": 36000,
  "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
  "frames": [{"frame": 1, "state": {"nearby": ["Dutch"]}},
)" + frames + "]}");
    ASSERT_GT(drawn.spoken.size(), 1000U);
    EXPECT_EQ(Count(drawn.svg, "<g class=\"spoken\">"), drawn.spoken.size());
    for (const sim::SpokenLine& spoken : drawn.spoken) {
        const std::string label = sim::DescribeSpoken(drawn.scenario, spoken);
        ASSERT_NE(drawn.svg.find("<title>frame " + std::to_string(spoken.frame) + ": " + label +
                                 "</title>"),
                  std::string::npos)
            << label;
    }
    const size_t written = Count(drawn.svg, "fill=\"#0d47a1\"");
    EXPECT_GT(written, drawn.spoken.size() / 4);
    EXPECT_LT(written, drawn.spoken.size());
    // Wide enough to scroll through, small enough to open.
    const std::smatch width = [&drawn] {
        std::smatch found;
        std::regex_search(drawn.svg, found, std::regex("<svg [^>]*width=\"([0-9.]+)\""));
        return found;
    }();
    ASSERT_EQ(width.size(), 2U);
    EXPECT_GE(std::stod(width[1]), 20000.0);
    EXPECT_LE(std::stod(width[1]), 25000.0);
    EXPECT_LT(drawn.svg.size(), 8U * 1024 * 1024);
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

}  // namespace

// A scenario written out as a scenario file: each field as its table's row reads it back, so that
// the file read again is the same scenario. `brimmaloch-sim import -o` writes recordings this way.
#include <string>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario.h"

namespace sim {
namespace {

using nlohmann::ordered_json;

// A double, so that dividing by it keeps the fraction: 16666667 nanoseconds are written as
// 0.016666667 seconds.
constexpr double kNanosPerSecond = 1e9;

// Only the number is written unconditionally; a frame with nothing else set comes out as {"frame":
// 12}.
ordered_json FrameJson(const ScenarioFrame& frame) {
    ordered_json entry = {{"frame", frame.number}};
    if (!frame.note.empty()) {
        entry["note"] = frame.note;
    }
    // Tests whether a clock is given, not its value, so a clock of 0 nanoseconds is still written.
    if (frame.clockNanos) {
        entry["time"] = static_cast<double>(*frame.clockNanos) / kNanosPerSecond;
    }
    if (frame.restart) {
        entry["restart"] = true;
    }
    for (const auto& [part, fields] :
         {std::pair{"state", &StateFields()}, std::pair{"inputs", &InputFields()}}) {
        // Each row's write gets the whole frame and adds its member to the object; a part to which
        // no row added anything is left out instead of standing as an empty object.
        ordered_json object = ordered_json::object();
        for (const FrameField& field : *fields) {
            field.write(frame, object);
        }
        if (!object.empty()) {
            entry[part] = std::move(object);
        }
    }
    return entry;
}

ordered_json ExpectationJson(const Scenario& scenario, const Expectation& expectation) {
    ordered_json entry = ordered_json::object();
    if (expectation.firstFrame == expectation.lastFrame) {
        entry["frame"] = expectation.firstFrame;
    } else {
        // Two numbers in braces become a JSON list, so frames 3 to 7 are written as [3, 7], both
        // ends named.
        entry["frames"] = {expectation.firstFrame, expectation.lastFrame};
    }
    if (expectation.trace) {
        entry["trace"] = *expectation.trace;
    }
    // A list that is given but empty is written as [], which differs from no list at all.
    if (expectation.spoken) {
        ordered_json spoken = ordered_json::array();
        for (const SpokenLine& line : *expectation.spoken) {
            spoken.push_back(DescribeSpoken(scenario, line));
        }
        entry["spoken"] = std::move(spoken);
    }
    return entry;
}

}  // namespace

// ordered_json keeps members in the order they are added, so the order of these statements is the
// order in the file.
std::string ScenarioJson(const Scenario& scenario) {
    ordered_json file = {{"$schema", "scenario.schema.json"}};
    if (!scenario.name.empty()) {
        file["name"] = scenario.name;
    }
    if (!scenario.description.empty()) {
        file["description"] = scenario.description;
    }
    if (scenario.seed) {
        file["seed"] = *scenario.seed;
    }
    // Compared with a default Scenario, so the default step is not repeated here as a number that
    // could drift from it.
    if (scenario.stepNanos != Scenario{}.stepNanos) {
        file["frameStep"] = static_cast<double>(scenario.stepNanos) / kNanosPerSecond;
    }
    if (scenario.nearbyLayout == NearbyLayout::Game64) {
        file["nearbyLayout"] = "game64";
    }
    if (scenario.settings) {
        file["settings"] = SettingsFileJson(*scenario.settings);
    }
    if (!scenario.objects.empty()) {
        ordered_json objects = ordered_json::object();
        for (const auto& [handle, name] : scenario.objects) {
            // JSON keys are texts; std::to_string gives the plain decimal that the reader's
            // OneSpelling insists on.
            objects[std::to_string(handle)] = name;
        }
        file["objects"] = std::move(objects);
    }
    ordered_json peds = ordered_json::object();
    for (const PedChange& ped : scenario.peds) {
        peds[std::to_string(ped.handle)] = PedChangeJson(ped);
    }
    // Written even when there are no peds, as {}, unlike the objects above.
    file["peds"] = std::move(peds);
    if (const std::optional<recording::StartRecord>& start = scenario.startState) {
        ordered_json state = ordered_json::object();
        if (start->startedByKey) {
            state["byKey"] = true;
        }
        ordered_json values = ordered_json::object();
        for (const auto& [name, value] : start->values) {
            values[name] = value;
        }
        ordered_json texts = ordered_json::object();
        for (const auto& [name, text] : start->texts) {
            texts[name] = text;
        }
        ordered_json records = ordered_json::array();
        // A list rather than an object keyed by handle, so the records keep their order and two
        // for one ped are both written.
        for (const recording::PedRecord& record : start->peds) {
            records.push_back({{"ped", record.ped},
                               {"flag", record.flag},
                               {"greetNum", record.greetNum},
                               {"antagonizeNum", record.antagonizeNum}});
        }
        state["values"] = std::move(values);
        state["texts"] = std::move(texts);
        state["peds"] = std::move(records);
        file["startState"] = std::move(state);
    }
    ordered_json frames = ordered_json::array();
    for (const ScenarioFrame& frame : scenario.frames) {
        frames.push_back(FrameJson(frame));
    }
    file["frames"] = std::move(frames);
    if (!scenario.expectations.empty()) {
        ordered_json expectations = ordered_json::array();
        for (const Expectation& expectation : scenario.expectations) {
            expectations.push_back(ExpectationJson(scenario, expectation));
        }
        file["expect"] = std::move(expectations);
    }
    file["lastFrame"] = scenario.lastFrame;
    // dump throws nlohmann's type_error when a text is not valid UTF-8, so the caller then gets an
    // exception and no text.
    return file.dump(2) + "\n";
}

}  // namespace sim

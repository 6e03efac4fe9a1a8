// The tables of the top level of a scenario file, its frame entries and its expectations.
#include <algorithm>
#include <cmath>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {
namespace {

using nlohmann::json;

void ReadFrameState(ScenarioReader& reader, const Where& at, const json& value,
                    ScenarioFrame& frame) {
    reader.ReadFields(at, value, StateFields(), frame);
}

void ReadFrameInputs(ScenarioReader& reader, const Where& at, const json& value,
                     ScenarioFrame& frame) {
    reader.ReadFields(at, value, InputFields(), frame);
}

const std::vector<Field<ScenarioFrame>>& FrameEntryFields() {
    static const std::vector<Field<ScenarioFrame>> fields = {
        {"frame", [](ScenarioReader& r, const Where& at, const json& v,
                     ScenarioFrame& f) { f.number = r.FrameNumber(at, v); }},
        {"note", [](ScenarioReader& r, const Where& at, const json& v,
                    ScenarioFrame& f) { f.note = r.Text(at, v); }},
        {"time",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             const double seconds = r.Number(at, v);
             if (!(seconds >= 0.0 && seconds <= 1e9)) {
                 r.Fail(at, "the time is the clock's reading in seconds, from 0 to 1000000000");
             }
             f.clockNanos = static_cast<int64_t>(std::llround(seconds * 1e9));
         }},
        {"state", ReadFrameState},
        {"inputs", ReadFrameInputs},
    };
    return fields;
}

void ReadFrames(ScenarioReader& reader, const Where& where, const json& value, Scenario& scenario) {
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        reader.OnlyFields(at, entry, FieldKeys(FrameEntryFields()));
        if (!entry.contains("frame")) {
            reader.Fail(at, "a frame entry needs \"frame\" (its number, counted from 1)");
        }
        ScenarioFrame frame;
        frame.fileLine = reader.LineOf(at);
        frame.number = reader.FrameNumber(at.Member("frame"), entry["frame"]);
        if (!scenario.frames.empty()) {
            const int previous = scenario.frames.back().number;
            if (frame.number == previous) {
                reader.Fail(at.Member("frame"),
                            "frame " + std::to_string(frame.number) +
                                " is given twice; say everything about a frame in one entry");
            }
            if (frame.number < previous) {
                reader.Fail(at.Member("frame"), "frame " + std::to_string(frame.number) +
                                                    " is out of order: it must come after frame " +
                                                    std::to_string(previous));
            }
        }
        reader.ReadFields(at, entry, FrameEntryFields(), frame);
        scenario.frames.push_back(std::move(frame));
    }
}

const std::vector<Field<Expectation>>& ExpectationFields() {
    static const std::vector<Field<Expectation>> fields = {
        {"frame",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             e.firstFrame = r.FrameNumber(at, v);
             e.lastFrame = e.firstFrame;
         }},
        {"frames",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             const json& range = r.List(at, v);
             if (range.size() != 2) {
                 r.Fail(at, "a range is [first, last]");
             }
             e.firstFrame = r.FrameNumber(at.Element(0), range[0]);
             e.lastFrame = r.FrameNumber(at.Element(1), range[1]);
             if (e.lastFrame < e.firstFrame) {
                 r.Fail(at, "the last frame comes before the first");
             }
         }},
        {"trace", [](ScenarioReader& r, const Where& at, const json& v,
                     Expectation& e) { e.trace = r.Lines(at, v); }},
        {"spoken", [](ScenarioReader& r, const Where& at, const json& v,
                      Expectation& e) { e.spoken = r.Lines(at, v); }},
        {"silent",  // after "spoken", which it may not stand beside
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             if (!r.Flag(at, v)) {
                 r.Fail(at, "only \"silent\": true means something; leave it out otherwise");
             }
             if (e.spoken) {
                 r.Fail(at, "\"silent\" and \"spoken\" together; \"silent\" is \"spoken\": []");
             }
             e.spoken = std::vector<std::string>{};
         }},
        {"note", [](ScenarioReader& r, const Where& at, const json& v,
                    Expectation& /*e*/) { r.Text(at, v); }},
    };
    return fields;
}

void ReadExpectations(ScenarioReader& reader, const Where& where, const json& value,
                      Scenario& scenario) {
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        reader.OnlyFields(at, entry, FieldKeys(ExpectationFields()));
        if (entry.contains("frame") == entry.contains("frames")) {
            reader.Fail(at, "an expectation needs either \"frame\" or \"frames\" [first, last]");
        }
        Expectation expectation;
        expectation.fileLine = reader.LineOf(at);
        reader.ReadFields(at, entry, ExpectationFields(), expectation);
        if (!expectation.trace && !expectation.spoken) {
            reader.Fail(at, "an expectation needs \"trace\", \"spoken\" or \"silent\"");
        }
        scenario.expectations.push_back(std::move(expectation));
    }
}

void ReadObjects(ScenarioReader& reader, const Where& where, const json& value,
                 Scenario& scenario) {
    reader.Object(where, value);
    for (const auto& member : value.items()) {
        const Where at = where.Member(member.key());
        const std::optional<int32_t> handle = ScenarioReader::HandleText(member.key());
        if (!handle || *handle == 0) {
            reader.Fail(at, "an entity is declared by its handle number, e.g. \"900\"");
        }
        const std::string name = reader.Text(at, member.value());
        reader.Name(at, name, *handle);
        reader.declared.insert(*handle);
        scenario.objects[*handle] = name;
    }
}

// The last frame that an entry or an expectation names.
int LastNamedFrame(const Scenario& scenario) {
    int last = 1;
    for (const ScenarioFrame& frame : scenario.frames) {
        last = std::max(last, frame.number);
    }
    for (const Expectation& expectation : scenario.expectations) {
        last = std::max(last, expectation.lastFrame);
    }
    return last;
}

// In the order they are read: entities before the peds, whose handles they may not take, and the
// last frame after the entries and expectations that it must cover.
const std::vector<Field<Scenario>>& TopLevelFields() {
    static const std::vector<Field<Scenario>> fields = {
        {"name", [](ScenarioReader& r, const Where& at, const json& v,
                    Scenario& s) { s.name = r.Text(at, v); }},
        {"description", [](ScenarioReader& r, const Where& at, const json& v,
                           Scenario& s) { s.description = r.Text(at, v); }},
        {"seed",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.seed =
                 static_cast<uint64_t>(r.Whole(at, v, 0, static_cast<int64_t>(kScenarioSeedMax)));
         }},
        {"frameStep",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const double seconds = r.Number(at, v);
             if (!(seconds >= 0.0001 && seconds <= 60.0)) {
                 r.Fail(at, "the frame step is in seconds, from 0.0001 to 60");
             }
             s.stepNanos = static_cast<int64_t>(std::llround(seconds * 1e9));
         }},
        {"nearbyLayout",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const std::string layout = r.Text(at, v);
             if (layout == "slots32") {
                 s.nearbyLayout = NearbyLayout::Slots32;
             } else if (layout == "game64") {
                 s.nearbyLayout = NearbyLayout::Game64;
             } else {
                 r.Fail(at, "unknown layout \"" + layout + "\"" +
                                Suggest(layout, {"slots32", "game64"}));
             }
         }},
        {"objects", ReadObjects},
        {"peds",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.peds = ReadPeds(r, at, v, true);
             for (const PedChange& ped : s.peds) {
                 if (s.objects.count(ped.handle) != 0) {
                     r.Fail(at.Member(std::to_string(ped.handle)),
                            "this handle is declared as an entity that is not a ped");
                 }
             }
         }},
        {"frames", ReadFrames},
        {"expect", ReadExpectations},
        {"lastFrame",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const int last = r.FrameNumber(at, v);
             const int named = LastNamedFrame(s);
             if (last < named) {
                 r.Fail(at, "frame " + std::to_string(named) +
                                " is described or expected, after the last frame " +
                                std::to_string(last));
             }
             s.lastFrame = last;
         }},
        {"$schema",  // the JSON Schema an editor checks the file with
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& /*s*/) { r.Text(at, v); }},
    };
    return fields;
}

}  // namespace

Scenario ReadScenarioDocument(ScenarioReader& reader) {
    const json& root = reader.Document().value;
    const Where top{"", ""};
    if (!root.is_object()) {
        reader.Fail(top, "a scenario is a JSON object, found " + reader.TypeName(top, root));
    }
    Scenario scenario;
    scenario.file = reader.File();
    reader.ReadFields(top, root, TopLevelFields(), scenario);
    if (!root.contains("lastFrame")) {
        scenario.lastFrame = LastNamedFrame(scenario);
    }
    return scenario;
}

std::vector<ObjectFields> ScenarioObjectFields() {
    return {
        {"scenario", FieldKeys(TopLevelFields())}, {"ped", FieldKeys(PedFields())},
        {"frame", FieldKeys(FrameEntryFields())},  {"state", FieldKeys(StateFields())},
        {"player", FieldKeys(PlayerFields())},     {"target", FieldKeys(TargetFields())},
        {"inputs", FieldKeys(InputFields())},      {"key", FieldKeys(KeyFields())},
        {"draw", FieldKeys(DrawFields())},         {"expectation", FieldKeys(ExpectationFields())},
    };
}

}  // namespace sim

// The tables of the top level of a scenario file, its frame entries and its expectations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {
namespace {

using nlohmann::json;

// The limits come from the nanosecond constants, and both the reader and the schema use them. The
// message in the "frameStep" row spells them out as 0.0001 and 60, so it has to be changed along
// with them.
constexpr double kFrameStepMin = static_cast<double>(kScenarioMinStepNanos) / 1e9;
constexpr double kFrameStepMax = static_cast<double>(kScenarioMaxStepNanos) / 1e9;
// A frame's time: the clock's reading in seconds (a machine up for thirty years).
constexpr double kFrameTimeMax = 1e9;
// The order counts: the "nearbyLayout" row takes index 0 as Slots32 and index 1 as Game64.
constexpr const char* kNearbyLayouts[] = {"slots32", "game64"};

// Seconds as a frame's "time" is written, to the nanosecond: "1000.25". Never negative here.
std::string SecondsText(int64_t nanos) {
    char text[48];
    // Nine padded digits keep the fraction's place: 1000250000000 becomes "1000.250000000", where
    // an unpadded remainder of 5 would read as half a second.
    std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(nanos / 1000000000),
                  static_cast<long long>(nanos % 1000000000));
    std::string seconds = text;
    // Cuts the zeros at the end, giving "1000.25". A whole second leaves "1000.", whose point goes
    // next; that point also keeps the zeros of the whole part from being cut.
    seconds.erase(seconds.find_last_not_of('0') + 1);
    if (seconds.back() == '.') {
        seconds.pop_back();
    }
    return seconds;
}

// Fills the same frame record as the entry itself, so a frame's state, its inputs and its own
// fields end up side by side in one ScenarioFrame.
void ReadFrameState(ScenarioReader& reader, const Where& at, const json& value,
                    ScenarioFrame& frame) {
    reader.ReadFields(at, value, StateFields(), frame);
}

void ReadFrameInputs(ScenarioReader& reader, const Where& at, const json& value,
                     ScenarioFrame& frame) {
    reader.ReadFields(at, value, InputFields(), frame);
}

// Why a read of Brimmaloch.ini gives no text, by the words a scenario file uses.
struct SettingsReadName {
    SettingsFileRead read;
    const char* name;
};
// Reading, writing and the schema all go through this table, so a new reason needs only a row
// here, apart from the messages that list the words. A read that succeeds has no row: it is
// written as the text itself.
constexpr SettingsReadName kSettingsReads[] = {
    {SettingsFileRead::Missing, "missing"},
    {SettingsFileRead::TooLarge, "tooLarge"},
    {SettingsFileRead::Unreadable, "unreadable"},
};
constexpr const char* kSettingsReadKey = "read";

}  // namespace

SettingsFile ReadSettingsFile(ScenarioReader& reader, const Where& at, const json& value) {
    SettingsFile file;
    // A plain string is the file's text, and `read` keeps its default. Only the object form names
    // a reason why there is no text.
    if (value.is_string()) {
        file.text = value.get<std::string>();
        return file;
    }
    reader.Object(at, value);
    reader.OnlyFields(at, value, {kSettingsReadKey});
    std::vector<std::string> names;
    // Gathered only for the suggestion that goes with an unknown word.
    for (const SettingsReadName& read : kSettingsReads) {
        names.emplace_back(read.name);
    }
    const auto given = value.find(kSettingsReadKey);
    if (given == value.end()) {
        // Fail must not return: the next lines follow `given`, which points at no member here, and
        // the end of this function has no value to give back.
        reader.Fail(at,
                    "Brimmaloch.ini is its text, or {\"read\": \"missing\"} (or \"tooLarge\", "
                    "\"unreadable\")");
    }
    const Where readAt = at.Member(kSettingsReadKey);
    const std::string name = reader.Text(readAt, *given);
    for (const SettingsReadName& read : kSettingsReads) {
        if (name == read.name) {
            file.read = read.read;
            return file;
        }
    }
    reader.Fail(readAt, "unknown read \"" + name + "\"" + Suggest(name, names));
}

nlohmann::ordered_json SettingsFileJson(const SettingsFile& file) {
    // The inverse of ReadSettingsFile: a reason found in the table becomes {"read": "missing"} or
    // its like, and whatever is not in the table is written as the text.
    for (const SettingsReadName& read : kSettingsReads) {
        if (file.read == read.read) {
            return {{kSettingsReadKey, read.name}};
        }
    }
    return file.text;
}

nlohmann::ordered_json SettingsFileSchema() {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    // The allowed words are taken from the table the reader searches, so an editor and the reader
    // accept the same ones.
    for (const SettingsReadName& read : kSettingsReads) {
        names.push_back(read.name);
    }
    return {{"description",
             "Brimmaloch.ini beside the plugin: its text, or why a read of it finds none."},
            {"oneOf",
             {schema::Text(),
              {{"type", "object"},
               {"additionalProperties", false},
               {"required", {kSettingsReadKey}},
               {"properties", {{kSettingsReadKey, {{"enum", names}}}}}}}}};
}

// Built on the first call and shared by reference afterwards. The lambdas capture nothing, which
// is what lets them stand as the plain function pointers of a Field.
const std::vector<Field<ScenarioFrame>>& FrameEntryFields() {
    static const std::vector<Field<ScenarioFrame>> fields = {
        {"frame",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             // ReadFrames has already read this number for its order checks; reading it again
             // through the row gives the same value.
             f.number = r.FrameNumber(at, v);
         },
         [] { return schema::Ref("frameNumber"); }, true},
        {"note",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.note = r.Text(at, v);
         },
         [] { return schema::Text(); }},
        {"time",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             const double seconds = r.Number(at, v);
             // Written as "not inside the range" so that a value that is not a number, for which
             // every comparison is false, is refused too.
             if (!(seconds >= 0.0 && seconds <= kFrameTimeMax)) {
                 r.Fail(at, "the time is the clock's reading in seconds, from 0 to 1000000000");
             }
             // Rounded, because a decimal fraction is seldom exact in binary and cutting it off
             // could lose a nanosecond. The largest time, 1e9 seconds, becomes 1e18, which still
             // fits in 64 bits.
             f.clockNanos = static_cast<int64_t>(std::llround(seconds * 1e9));
         },
         [] {
             // Static, so that the pointer handed to Number stays good after the lambda returns.
             // The start time is put in from the clock's constant, so the description follows it.
             static const std::string description =
                 "The monotonic clock's reading in this frame, in seconds, later than the clock "
                 "in the frame before: the clock reads " +
                 SecondsText(kWorldClockStartNanos) +
                 " s in frame 1 unless frame 1 gives its own time. Later frames go on from it by "
                 "frameStep.";
             return schema::Number(0.0, kFrameTimeMax, description.c_str());
         }},
        {"restart",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             // PlayRun looks at this flag before it sends the frame's keys, so a restart and keys
             // may stand in one entry.
             f.restart = r.Flag(at, v);
         },
         [] {
             return schema::Boolean(
                 "The host starts the script again from the top as this frame begins, as the "
                 "game does on a story load.");
         }},
        {"state", ReadFrameState, [] { return schema::Ref("state"); }},
        {"inputs", ReadFrameInputs, [] { return schema::Ref("inputs"); }},
    };
    return fields;
}

namespace {

void ReadFrames(ScenarioReader& reader, const Where& where, const json& value, Scenario& scenario) {
    reader.List(where, value);
    // Takes the step as it stands now, so "frameStep" has to be read before "frames", as the
    // top-level table orders them.
    ScenarioClock clock(scenario.stepNanos);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        reader.OnlyFields(at, entry, FieldKeys(FrameEntryFields()));
        // Has to come before entry["frame"] below: on a const JSON object that lookup requires the
        // key to be there.
        reader.RequireFields(at, entry, FrameEntryFields(),
                             "a frame entry needs \"frame\" (its number, counted from 1)");
        ScenarioFrame frame;
        frame.fileLine = reader.LineOf(at);
        // Read ahead of the other fields, because the order checks and the messages about the time
        // need the number.
        frame.number = reader.FrameNumber(at.Member("frame"), entry["frame"]);
        // Each entry is compared only with the one before it, which is enough because the accepted
        // ones always rise. After 3 and 7, another 7 is given twice and a 5 is out of order.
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
        if (frame.clockNanos) {
            // The time is held against the clock as the earlier entries leave it. With a step of
            // 0.5 s and frame 10 at 1200 s, the clock reads 1200.5 s in frame 11, so frame 12 must
            // give something later than that.
            if (!clock.Rises(frame.number, *frame.clockNanos)) {
                reader.Fail(at.Member("time"),
                            "frame " + std::to_string(frame.number) + " gives the time " +
                                SecondsText(*frame.clockNanos) +
                                " s, not after the clock in frame " +
                                std::to_string(frame.number - 1) + " (" +
                                SecondsText(clock.Before(frame.number)) +
                                " s): the time rises from frame to frame (the clock reads " +
                                SecondsText(kWorldClockStartNanos) +
                                " s in frame 1 unless frame 1 gives its own time)");
            }
            // Given to the clock only once accepted, so that later entries are measured from this
            // time.
            clock.Give(frame.number, *frame.clockNanos);
        }
        // Added last: the next entry's order check takes the back of this list as the previous
        // frame.
        scenario.frames.push_back(std::move(frame));
    }
}

// One expected spoken line, "LINE #VARIATION VOICE" with " to LISTENER" (a name or a handle)
// when the line is said to someone.
SpokenLine ReadSpokenLine(ScenarioReader& reader, const Where& at, const json& value) {
    const std::string text = reader.Text(at, value);
    std::vector<std::string> words;
    for (size_t start = 0;;) {
        const size_t blank = text.find(' ', start);
        // At the last word `blank` is npos and the count is huge; substr stops at the end of the
        // text.
        words.push_back(text.substr(start, blank - start));
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    const std::string form =
        "\"" + text +
        "\": a spoken line is written LINE #VARIATION VOICE, then \"to\" and the listener's "
        "name or handle if it has one, e.g. \"GET_AWAY_FROM_ME #5 SADIE_ADLER to Stranger\"";
    // Splitting at each single blank turns a doubled, leading or trailing one into an empty word,
    // which is refused here instead of being skipped over.
    const bool blanksRight = std::none_of(words.begin(), words.end(),
                                          [](const std::string& word) { return word.empty(); });
    // The variation: "#" and a whole number from 0, in plain decimal.
    int32_t variation = -1;
    // The sizes are tested first, so no missing word or character is read. "#5" gives 5; "#", "5"
    // and "#-0" leave -1, which is refused below.
    if (words.size() > 1 && words[1].size() > 1 && words[1][0] == '#' && words[1][1] != '-') {
        variation = ScenarioReader::HandleText(words[1].substr(1)).value_or(-1);
    }
    // Three words make a line said to no one, five or more one with a listener. Four words are
    // always refused: either "to" has no name after it, or a stray word follows the voice.
    if (!blanksRight || (words.size() != 3 && (words.size() < 5 || words[3] != "to")) ||
        variation < 0) {
        reader.Fail(at, form);
    }
    SpokenLine line;
    line.line = words[0];
    line.variation = variation;
    line.voice = words[2];
    if (words.size() >= 5) {  // "to" and the listener
        std::string listener = words[4];
        // A listener's name may have blanks in it: the words after "to" are joined again, so "to
        // Old Man" looks for "Old Man". Empty words were refused above, so single blanks give back
        // the name as written.
        for (size_t index = 5; index < words.size(); ++index) {
            listener += " " + words[index];
        }
        line.listener = reader.Reference(at, listener);
        // A handle of 0 stands for no listener in the SpokenLine, so writing it out would be a
        // second form of the same line.
        if (line.listener == 0) {
            reader.Fail(at, "\"" + text + "\": a line said to no one is written without \"to\"");
        }
        // Only a listener written as a number can get this warning; a name goes through Reference
        // alone. The line is kept either way, since the handle may still be what the plugin speaks
        // to.
        if (ScenarioReader::HandleText(listener) && reader.declared.count(line.listener) == 0) {
            reader.Warn(at, "the listener " + listener +
                                " is not a ped of this file; declare it in \"peds\"");
        }
    }
    return line;
}

std::vector<SpokenLine> ReadSpokenLines(ScenarioReader& reader, const Where& at,
                                        const json& value) {
    reader.List(at, value);
    // An empty list is a valid value and stays one: it is what "silent" stands for.
    std::vector<SpokenLine> lines;
    for (size_t index = 0; index < value.size(); ++index) {
        lines.push_back(ReadSpokenLine(reader, at.Element(index), value[index]));
    }
    return lines;
}

}  // namespace

const std::vector<Field<Expectation>>& ExpectationFields() {
    static const std::vector<Field<Expectation>> fields = {
        {"frame",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             e.firstFrame = r.FrameNumber(at, v);
             // One frame is kept as a range that begins and ends with it, so the code that uses an
             // expectation has a single form to handle.
             e.lastFrame = e.firstFrame;
         },
         [] { return schema::Ref("frameNumber"); }},
        {"frames",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             const json& range = r.List(at, v);
             if (range.size() != 2) {
                 r.Fail(at, "a range is [first, last]");
             }
             e.firstFrame = r.FrameNumber(at.Element(0), range[0]);
             e.lastFrame = r.FrameNumber(at.Element(1), range[1]);
             // A range of one frame, such as [5, 5], is allowed.
             if (e.lastFrame < e.firstFrame) {
                 r.Fail(at, "the last frame comes before the first");
             }
         },
         [] {
             // The schema can ask for two frame numbers but not that the second is no smaller, so
             // only the reader finds a reversed range.
             nlohmann::ordered_json range = schema::ListOf(schema::Ref("frameNumber"));
             range["minItems"] = 2;
             range["maxItems"] = 2;
             return range;
         }},
        {"trace",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             e.trace = r.Lines(at, v);
         },
         [] { return schema::ListOf(schema::Text()); }},
        {"spoken",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             e.spoken = ReadSpokenLines(r, at, v);
         },
         [] {
             // The pattern follows ReadSpokenLine's rules for words: single blanks, digits after
             // the "#", and a listener of one or more words after "to".
             return schema::ListOf(nlohmann::ordered_json{
                 {"description",
                  "LINE #VARIATION VOICE, then \"to\" and the listener's name or handle if it has "
                  "one."},
                 {"type", "string"},
                 {"pattern", "^[^ ]+ #[0-9]+ [^ ]+( to [^ ]+( [^ ]+)*)?$"}});
         }},
        {"silent",  // after "spoken", which it may not stand beside
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& e) {
             if (!r.Flag(at, v)) {
                 r.Fail(at, "only \"silent\": true means something; leave it out otherwise");
             }
             // Finds the clash only because the "spoken" row has been read by now; with the rows
             // the other way round, "spoken" would simply replace the empty list.
             if (e.spoken) {
                 r.Fail(at, "\"silent\" and \"spoken\" together; \"silent\" is \"spoken\": []");
             }
             // A list that is present but empty, which is not the same as leaving the field out:
             // ReadExpectations counts it as something expected.
             e.spoken = std::vector<SpokenLine>{};
         },
         [] {
             return nlohmann::ordered_json{{"const", true}};
         }},
        {"note",
         [](ScenarioReader& r, const Where& at, const json& v, Expectation& /*e*/) {
             // Read only to refuse a note that is not text; the words themselves are dropped.
             r.Text(at, v);
         },
         [] { return schema::Text(); }},
    };
    return fields;
}

namespace {

void ReadExpectations(ScenarioReader& reader, const Where& where, const json& value,
                      Scenario& scenario) {
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        reader.OnlyFields(at, entry, FieldKeys(ExpectationFields()));
        // True when both are given and when neither is, so one test refuses both cases. With both,
        // the row read later would overwrite the other's frames.
        if (entry.contains("frame") == entry.contains("frames")) {
            reader.Fail(at, "an expectation needs either \"frame\" or \"frames\" [first, last]");
        }
        Expectation expectation;
        expectation.fileLine = reader.LineOf(at);
        reader.ReadFields(at, entry, ExpectationFields(), expectation);
        // An entry with only its frame and a note would check nothing. "silent" has filled
        // `spoken` by now, so it counts.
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
        // 0 is no entity's handle. InHandleRange is asked first, ahead of the general message
        // about the form of a handle.
        if (!handle || *handle == 0) {
            reader.InHandleRange(at, member.key());
            reader.Fail(at, "an entity is declared by its handle number, e.g. \"900\"");
        }
        reader.OneSpelling(at, member.key(), *handle);
        const std::string name = reader.Text(at, member.value());
        reader.Name(at, name, *handle);
        // ReadSpokenLine looks in this set before it warns about a listener's number, so "objects"
        // has to be read before "expect".
        reader.declared.insert(*handle);
        scenario.objects[*handle] = name;
    }
}

// The last frame that an entry or an expectation names.
int LastNamedFrame(const Scenario& scenario) {
    // Starts at 1, so a file with neither entries nor expectations still plays one frame.
    int last = 1;
    for (const ScenarioFrame& frame : scenario.frames) {
        last = std::max(last, frame.number);
    }
    // Expectations are not held to any order, so all of them are looked at. Entries up to frame 40
    // and an expectation for [10, 55] give 55.
    for (const Expectation& expectation : scenario.expectations) {
        last = std::max(last, expectation.lastFrame);
    }
    return last;
}

}  // namespace

// In the order they are read: entities before the peds, whose handles they may not take, and the
// last frame after the entries and expectations that it must cover.
namespace {

// The plugin's state from before: its variables and texts by name, and its per-ped records.
void ReadStartState(ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
    r.Object(at, v);
    r.OnlyFields(at, v, {"byKey", "values", "texts", "peds"});
    // Filled apart and moved into the scenario at the end. Each part may be left out, and then
    // keeps the record's default.
    recording::StartRecord start;
    if (const auto byKey = v.find("byKey"); byKey != v.end()) {
        start.startedByKey = r.Flag(at.Member("byKey"), *byKey);
    }
    if (const auto values = v.find("values"); values != v.end()) {
        const Where valuesAt = at.Member("values");
        r.Object(valuesAt, *values);
        // The JSON object keeps its members sorted by key, so the values arrive in that order and
        // not as the file lists them; the same goes for the texts.
        for (const auto& member : values->items()) {
            start.values.emplace_back(member.key(), r.Whole(valuesAt.Member(member.key()),
                                                            member.value(), INT64_MIN, INT64_MAX));
        }
    }
    if (const auto texts = v.find("texts"); texts != v.end()) {
        const Where textsAt = at.Member("texts");
        r.Object(textsAt, *texts);
        for (const auto& member : texts->items()) {
            start.texts.emplace_back(member.key(),
                                     r.Text(textsAt.Member(member.key()), member.value()));
        }
    }
    // A list rather than an object keyed by handle, because the order of the records carries
    // meaning and an object would lose it.
    if (const auto peds = v.find("peds"); peds != v.end()) {
        const Where pedsAt = at.Member("peds");
        r.List(pedsAt, *peds);
        for (std::size_t index = 0; index < peds->size(); ++index) {
            const Where recordAt = pedsAt.Element(index);
            const json& entry = (*peds)[index];
            r.Object(recordAt, entry);
            r.OnlyFields(recordAt, entry, {"ped", "flag", "greetNum", "antagonizeNum"});
            if (!entry.contains("ped")) {
                r.Fail(recordAt, "a ped's record needs \"ped\"");
            }
            recording::PedRecord record;
            // May name a ped instead of giving its number, which is why "startState" stands after
            // "peds" in the table.
            record.ped = r.Reference(recordAt.Member("ped"), entry["ped"]);
            if (entry.contains("flag")) {
                record.flag = r.Flag(recordAt.Member("flag"), entry["flag"]);
            }
            // Pairs each key with the member it fills, so one loop reads both numbers. Another
            // number of the same kind needs a row here, its key in the OnlyFields list above and a
            // property in the schema.
            const std::pair<const char*, int32_t recording::PedRecord::*> stages[] = {
                {"greetNum", &recording::PedRecord::greetNum},
                {"antagonizeNum", &recording::PedRecord::antagonizeNum}};
            for (const auto& [key, member] : stages) {
                if (entry.contains(key)) {
                    // The cast loses nothing, as Whole is given the 32-bit limits.
                    record.*member = static_cast<int32_t>(
                        r.Whole(recordAt.Member(key), entry[key], INT32_MIN, INT32_MAX));
                }
            }
            start.peds.push_back(record);
        }
    }
    s.startState = std::move(start);
}

}  // namespace

const std::vector<Field<Scenario>>& TopLevelFields() {
    static const std::vector<Field<Scenario>> fields = {
        {"name",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.name = r.Text(at, v);
         },
         [] { return schema::Text("For people."); }},
        {"description",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.description = r.Text(at, v);
         },
         [] { return schema::Text("For people."); }},
        {"seed",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             // Whole works in signed 64-bit numbers; with 0 as the lowest, the change to unsigned
             // keeps the value.
             s.seed =
                 static_cast<uint64_t>(r.Whole(at, v, 0, static_cast<int64_t>(kScenarioSeedMax)));
         },
         [] {
             return schema::Whole(0, static_cast<int64_t>(kScenarioSeedMax),
                                  "Seeds every random draw; the --seed option wins.");
         }},
        {"frameStep",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const double seconds = r.Number(at, v);
             if (!(seconds >= kFrameStepMin && seconds <= kFrameStepMax)) {
                 r.Fail(at, "the frame step is in seconds, from 0.0001 to 60");
             }
             // 0.0001 s becomes 100000 ns and 60 s becomes 60000000000 ns, which is more than 32
             // bits hold.
             s.stepNanos = static_cast<int64_t>(std::llround(seconds * 1e9));
         },
         [] {
             return schema::Number(kFrameStepMin, kFrameStepMax,
                                   "Seconds between frames, default 1/60.");
         }},
        {"nearbyLayout",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const std::string layout = r.Text(at, v);
             if (layout == kNearbyLayouts[0]) {
                 s.nearbyLayout = NearbyLayout::Slots32;
             } else if (layout == kNearbyLayouts[1]) {
                 s.nearbyLayout = NearbyLayout::Game64;
             } else {
                 r.Fail(at, "unknown layout \"" + layout + "\"" +
                                Suggest(layout, {kNearbyLayouts[0], kNearbyLayouts[1]}));
             }
         },
         [] {
             return nlohmann::ordered_json{
                 {"enum", {kNearbyLayouts[0], kNearbyLayouts[1]}},
                 {"description", "How the game fills the nearby-peds block (default slots32)."}};
         }},
        {"settings",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.settings = ReadSettingsFile(r, at, v);
         },
         [] {
             nlohmann::ordered_json settings = SettingsFileSchema();
             // Replaces only the description from SettingsFileSchema; the two allowed forms stay
             // as they are.
             settings["description"] =
                 "Brimmaloch.ini at the start, as the plugin's first read finds it; a frame's "
                 "state may change it for later reads. A scenario that gives it is played "
                 "without --ini.";
             return settings;
         }},
        {"objects", ReadObjects,
         [] {
             return nlohmann::ordered_json{
                 {"type", "object"},
                 {"description",
                  "Entities that are not peds, keyed by handle, each with its name."},
                 {"propertyNames", schema::Ref("handleKey")},
                 {"additionalProperties", {{"type", "string"}, {"minLength", 1}}}};
         }},
        {"peds",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             s.peds = ReadPeds(r, at, v, true);
             // The clash is looked for here because ReadPeds is not given the scenario and so
             // cannot know its objects. It relies on "objects" having been read already.
             for (const PedChange& ped : s.peds) {
                 if (s.objects.count(ped.handle) != 0) {
                     r.Fail(at.Member(std::to_string(ped.handle)),
                            "this handle is declared as an entity that is not a ped");
                 }
             }
         },
         [] {
             return nlohmann::ordered_json{
                 {"type", "object"},
                 {"description", "The peds at the start, keyed by handle."},
                 {"propertyNames", schema::Ref("handleKey")},
                 {"additionalProperties", schema::Ref("ped")}};
         }},
        {"startState", ReadStartState,
         [] {
             // Only "ped" is required, as in ReadStartState. The properties are added one by one
             // below, and a key accepted there needs its entry here too.
             nlohmann::ordered_json record{
                 {"type", "object"}, {"additionalProperties", false}, {"required", {"ped"}}};
             record["properties"] = {{"ped", schema::Ref("handle")},
                                     {"flag", schema::Boolean()},
                                     {"greetNum", schema::Whole(INT32_MIN, INT32_MAX)},
                                     {"antagonizeNum", schema::Whole(INT32_MIN, INT32_MAX)}};
             nlohmann::ordered_json state{
                 {"type", "object"},
                 {"description",
                  "The plugin's state from before, as a recording begun in the middle of a game "
                  "starts with it: \"values\" the frame loop's variables by name (targetPed the "
                  "last target), \"texts\" its texts, \"peds\" the per-ped records in order of "
                  "first meeting, \"byKey\" begun by the record key (the loop goes on with the "
                  "values) rather than at the script's start."},
                 {"additionalProperties", false}};
             state["properties"] = {
                 {"byKey", schema::Boolean()},
                 {"values", {{"type", "object"}, {"additionalProperties", {{"type", "integer"}}}}},
                 {"texts", {{"type", "object"}, {"additionalProperties", {{"type", "string"}}}}},
                 {"peds", schema::ListOf(record)}};
             return state;
         }},
        {"frames", ReadFrames,
         [] {
             return schema::ListOf(schema::Ref("frame"),
                                   "Frame entries in increasing frame order.");
         }},
        {"expect", ReadExpectations, [] { return schema::ListOf(schema::Ref("expectation")); }},
        {"lastFrame",
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& s) {
             const int last = r.FrameNumber(at, v);
             const int named = LastNamedFrame(s);
             // With an expectation up to frame 55, a "lastFrame" of 50 is refused, since the run
             // would end before that frame could be checked. A larger number is fine and plays on
             // past the last entry.
             if (last < named) {
                 r.Fail(at, "frame " + std::to_string(named) +
                                " is described or expected, after the last frame " +
                                std::to_string(last));
             }
             s.lastFrame = last;
         },
         [] {
             return schema::Ref("frameNumber",
                                "Play to this frame (default: the last one any entry names).");
         }},
        {"$schema",  // the JSON Schema an editor checks the file with
         [](ScenarioReader& r, const Where& at, const json& v, Scenario& /*s*/) { r.Text(at, v); },
         [] { return schema::Text("This schema, for editors."); }},
    };
    return fields;
}

Scenario ReadScenarioDocument(ScenarioReader& reader) {
    const json& root = reader.Document().value;
    const Where top{"", ""};
    // Tested before any field is looked up, since the rows and the search for "lastFrame" below
    // expect an object.
    if (!root.is_object()) {
        reader.Fail(top, "a scenario is a JSON object, found " + reader.TypeName(top, root));
    }
    Scenario scenario;
    scenario.file = reader.File();
    reader.ReadFields(top, root, TopLevelFields(), scenario);
    // The "lastFrame" row runs only when the file gives the field, so the default is worked out
    // here, once all entries and expectations are in.
    if (!root.contains("lastFrame")) {
        scenario.lastFrame = LastNamedFrame(scenario);
    }
    return scenario;
}

std::vector<ObjectFields> ScenarioObjectFields() {
    // The names come from the tables the reader uses, so this list cannot differ from the fields
    // the reader knows. The small objects inside a frame's state and inputs are listed beside
    // their parents, not under them.
    return {
        {"scenario", FieldKeys(TopLevelFields())}, {"ped", FieldKeys(PedFields())},
        {"frame", FieldKeys(FrameEntryFields())},  {"state", FieldKeys(StateFields())},
        {"player", FieldKeys(PlayerFields())},     {"target", FieldKeys(TargetFields())},
        {"inputs", FieldKeys(InputFields())},      {"key", FieldKeys(KeyFields())},
        {"draw", FieldKeys(DrawFields())},         {"expectation", FieldKeys(ExpectationFields())},
    };
}

}  // namespace sim

// The tables of a frame entry's "state" (sticky: kept until a later frame changes it) and
// "inputs" (this frame only), in the order they are read, put into the world and told.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>

#include "plugin/key_names.h"
#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {

// Words a yes-or-no answer for the transcript. 0 gives whenFalse and 1 gives whenTrue. Another
// number counts as a yes but stays visible: 2 with "rides" becomes "rides (the game answers 2)",
// so a transcript never hides an odd answer behind a plain yes.
std::string YesNoWords(YesNo value, const char* whenTrue, const char* whenFalse) {
    if (value == 0 || value == 1) {
        return value == 1 ? whenTrue : whenFalse;
    }
    return std::string(whenTrue) + " (the game answers " + std::to_string(value) + ")";
}

// Turns 0 and 1 into false and true and keeps another number as it is, so the exact answer
// survives when a frame is written back. WriteRow uses it for the Flag rows; YesNoWords draws the
// same line for the transcript.
nlohmann::ordered_json YesNoJson(YesNo value) {
    if (value == 0 || value == 1) {
        return value == 1;
    }
    return value;
}

namespace {

using nlohmann::json;

// Shared by the reader and the schema of a key message, so both accept the same range. Its upper
// end fits the uint32_t that the reader casts to.
constexpr int64_t kKeyCodeMax = 0xFFFF;
constexpr int64_t kDrawBoundMax = kScenarioMaxDrawBound;

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        // The separator depends on whether any text has been gathered so far, not on the index:
        // {"a", "b"} with ", " gives "a, b", while empty parts at the front add neither text nor
        // separator.
        text += (text.empty() ? "" : separator) + part;
    }
    return text;
}

// Leaves the key out when the list is empty, so a frame that gave no such input is written back
// without it. The order of the values is kept.
void PutList(nlohmann::ordered_json& object, const char* key,
             const std::vector<std::string>& values) {
    if (!values.empty()) {
        object[key] = values;
    }
}

}  // namespace

namespace {

// The clock's two numbers, for a game that answers what "HH:MM" cannot show (hour 31, minute -1).
constexpr const char* kClockHours = "hours";
constexpr const char* kClockMinutes = "minutes";

// The one test of whether two numbers form a time of day. ClockJson and ClockWords both ask it, so
// the written file and the transcript switch to the raw numbers for the same clocks.
bool ClockShowable(int32_t hour, int32_t minute) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

// Accepts the two forms that ClockJson writes. An object carries two numbers without a range
// check, which is how hour 31 or minute -1 gets in; a string must be a real time of day. Each path
// sets both outputs, and the code after a Fail counts on it not returning.
void ReadClock(ScenarioReader& reader, const Where& at, const json& value, int32_t& hourRead,
               int32_t& minuteRead) {
    if (value.is_object()) {
        reader.OnlyFields(at, value, {kClockHours, kClockMinutes});
        // Both halves are demanded before either is read, because value is const: operator[] with
        // an absent key on a const json object is undefined.
        if (!value.contains(kClockHours) || !value.contains(kClockMinutes)) {
            reader.Fail(at, "the game's clock answers as an object need \"hours\" and \"minutes\"");
        }
        hourRead = reader.Handle(at.Member(kClockHours), value[kClockHours]);
        minuteRead = reader.Handle(at.Member(kClockMinutes), value[kClockMinutes]);
        return;
    }
    const std::string text = reader.Text(at, value);
    // The length is tested first, so the indexes 0 to 4 are in range when the later conditions
    // run. The casts to unsigned char are needed because isdigit is undefined for a negative char,
    // which a byte of non-ASCII text may be.
    const bool shaped = text.size() == 5 && text[2] == ':' &&
                        std::isdigit(static_cast<unsigned char>(text[0])) != 0 &&
                        std::isdigit(static_cast<unsigned char>(text[1])) != 0 &&
                        std::isdigit(static_cast<unsigned char>(text[3])) != 0 &&
                        std::isdigit(static_cast<unsigned char>(text[4])) != 0;
    // "07:05" gives 0 * 10 + 7 = 7 and 0 * 10 + 5 = 5. The -1 of a misshapen text is only a
    // filler, since !shaped alone leads to the Fail below.
    const int hour = shaped ? (text[0] - '0') * 10 + (text[1] - '0') : -1;
    const int minute = shaped ? (text[3] - '0') * 10 + (text[4] - '0') : -1;
    if (!shaped || hour > 23 || minute > 59) {
        reader.Fail(at,
                    "expected the game time as \"HH:MM\" (00:00 to 23:59), found \"" + text + "\"");
    }
    hourRead = hour;
    minuteRead = minute;
}

// The reverse of ReadClock: hour 7, minute 5 becomes the string "07:05", and hour 31, minute -1
// becomes {"hours": 31, "minutes": -1}. Either result can be read again to the same two numbers.
nlohmann::ordered_json ClockJson(int32_t hour, int32_t minute) {
    if (!ClockShowable(hour, minute)) {
        return {{kClockHours, hour}, {kClockMinutes, minute}};
    }
    // Five characters and the terminator fit, because the check above has already limited both
    // numbers to two digits without a sign. Moving the formatting before that check would let
    // longer numbers be cut off.
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(hour),
                  static_cast<int>(minute));
    return clock;
}

// A list of at most `most` handles or names, as the key's `words` say it in a message.
std::vector<int32_t> ReadHandles(ScenarioReader& reader, const Where& at, const json& value,
                                 size_t most, const char* words) {
    // The value must be known to be a list before its size means anything: size() of a json object
    // counts its members, and that of a string is 1. The limit is tested before any element is
    // resolved, so an overlong list is reported as such and not by its first bad entry.
    reader.List(at, value);
    if (value.size() > most) {
        reader.Fail(at, "at most " + std::to_string(most) + " " + words + ", found " +
                            std::to_string(value.size()));
    }
    std::vector<int32_t> handles;
    for (size_t index = 0; index < value.size(); ++index) {
        // Zeros and repeated handles are kept in the order given; TellHandles is what skips the
        // zeros, and only for the transcript.
        handles.push_back(reader.Reference(at.Element(index), value[index]));
    }
    return handles;
}

// Adds one phrase for the whole list. Zero handles are passed over, so a list holding only zeros
// reads like an empty one and gives whenNone. With handles 0 and 7 the phrase is whenSome, a colon
// and the short name of 7 alone.
void TellHandles(const Scenario& scenario, const std::vector<int32_t>& handles,
                 const char* whenSome, const char* whenNone, Words& words) {
    std::vector<std::string> names;
    for (int32_t handle : handles) {
        if (handle != 0) {
            names.push_back(scenario.ShortName(handle));
        }
    }
    words.push_back(names.empty() ? whenNone : std::string(whenSome) + ": " + Join(names, ", "));
}

// "07:05", or "31:-1" as the game answered; a frame that gives the clock gives both.
std::string ClockWords(int32_t hour, int32_t minute) {
    // Room for the widest case: two int32_t values of up to 11 characters each, the colon and the
    // terminator take 24 bytes.
    char clock[32];
    std::snprintf(clock, sizeof clock, ClockShowable(hour, minute) ? "%02d:%02d" : "%d:%d",
                  static_cast<int>(hour), static_cast<int>(minute));
    return clock;
}

// Uses the short form, a bare number, where nothing else needs saying. The object form appears
// only for a real entity whose slot stays unwritten; for entity 0 the flag is not written.
// ReadTarget accepts both forms.
nlohmann::ordered_json TargetJson(const Target& target) {
    if (target.writesSlot || target.entity == 0) {
        return target.entity;
    }
    return {{"entity", target.entity}, {"writesSlot", false}};
}

// Entity 0 means there is no target, so the text is the lost phrase alone and the slot is not
// mentioned. Otherwise the verb and the entity's description are joined, with the note on the
// unwritten slot added when writesSlot is false.
std::string TargetWords(const Scenario& scenario, const Target& target, const char* verb,
                        const char* lost) {
    if (target.entity == 0) {
        return lost;
    }
    std::string text = std::string(verb) + " " + scenario.Describe(target.entity);
    if (!target.writesSlot) {
        text += " (the game leaves the target slot unwritten)";
    }
    return text;
}

// The speeds JSON has no number for, by name, as the game may answer them.
constexpr const char* kNotANumber = "NaN";
// These names are shared by ReadSpeed, SpeedJson and the enum in RowSchema, so what is written
// back can be read again and passes the schema.
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";

// Takes a number or one of the three names. The names go through their own branch because the
// range check below would refuse the values they stand for.
float ReadSpeed(ScenarioReader& reader, const Where& at, const json& value) {
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (name == kNotANumber) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (name == kInfinity || name == kMinusInfinity) {
            return name == kInfinity ? std::numeric_limits<float>::infinity()
                                     : -std::numeric_limits<float>::infinity();
        }
        reader.Fail(at, "a speed is a number, or \"NaN\", \"Infinity\" or \"-Infinity\"");
    }
    const double speed = reader.Number(at, value);
    // The comparison is made in double, before the cast, since converting a double outside float's
    // range is undefined. Writing it as a negated <= also refuses a NaN, for which a plain > would
    // be false and let it through.
    if (!(std::fabs(speed) <= kMountSpeedMax)) {
        reader.Fail(at, "a speed beyond the largest float");
    }
    return static_cast<float>(speed);
}

// NaN and the infinities are written by name because the JSON library would otherwise dump them as
// null, and the speed would be lost. Finite speeds go through double, which holds each float
// exactly, so ReadSpeed casts back to the same value.
nlohmann::ordered_json SpeedJson(float speed) {
    if (std::isnan(speed)) {
        return kNotANumber;
    }
    if (std::isinf(speed)) {
        return speed > 0 ? kInfinity : kMinusInfinity;
    }
    return static_cast<double>(speed);
}

std::string SpeedWords(float speed) {
    char text[32];
    // %g keeps up to six significant digits and drops trailing zeros, so 3.5 is told as "3.5".
    // This is for the transcript only; SpeedJson keeps the full precision.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(speed));
    return text;
}

// Uses the event's own transcript phrase when the kind is in the table and falls back to
// "reported" with its name. The caller puts the ped's description in front, so both forms must
// read on from a subject.
std::string EventWords(int32_t kind) {
    const SocialEventWords* event = FindSocialEvent(kind);
    return event != nullptr ? event->transcript : "reported " + SocialEventName(kind);
}

// The player's speech that a stop ends, by its row's key; nullptr: none.
const WorldRow* StopRow(const std::string& key) {
    // Rows without hasStop are skipped even when their key matches, so the keys found here are the
    // same ones that ReadPlaysOnAfterStop admits.
    for (const WorldRow& row : kWorldRows) {
        if (row.hasStop && key == row.key) {
            return &row;
        }
    }
    return nullptr;
}

// AfterStop's words, in its order.
constexpr const char* kAfterStopWords[] = {"frame", "scenario"};

// Reads an object of speech keys, each with the word for how long that speech outlasts the stop.
// The allowed keys are gathered from the rows with hasStop, so a new such row is accepted here
// without a change.
void ReadPlaysOnAfterStop(ScenarioReader& reader, const Where& where, const json& value,
                          ScenarioFrame& frame) {
    reader.Object(where, value);
    std::vector<std::string> keys;
    for (const WorldRow& row : kWorldRows) {
        if (row.hasStop) {
            keys.emplace_back(row.key);
        }
    }
    // This check is what lets the transcript code use StopRow's result without testing for
    // nullptr: a key that gets past it belongs to a row with a stop.
    reader.OnlyFields(where, value, keys);
    for (const auto& member : value.items()) {
        const Where at = where.Member(member.key());
        const std::string words = reader.Text(at, member.value());
        if (words == kAfterStopWords[0]) {
            frame.playsOnAfterStop[member.key()] = AfterStop::Frame;
        } else if (words == kAfterStopWords[1]) {
            frame.playsOnAfterStop[member.key()] = AfterStop::Scenario;
        } else {
            reader.Fail(at, "\"" + words + "\" is neither \"frame\" nor \"scenario\"");
        }
    }
}

// Reads an object whose member names are peds and whose values are lists of event names. The
// events end up in frame.events under the ped's handle, in the order listed.
void ReadEvents(ScenarioReader& reader, const Where& where, const json& value,
                ScenarioFrame& frame) {
    reader.Object(where, value);
    const std::vector<std::string> known = SocialEventNames();
    for (const auto& member : value.items()) {
        const Where at = where.Member(member.key());
        const int32_t ped = reader.Reference(at, member.key());
        reader.List(at, member.value());
        // The entry is made on first use and appended to after that. Two members that resolve to
        // the same ped, one by name and one by handle, therefore add to one list instead of the
        // second replacing the first.
        std::vector<int32_t>& kinds = frame.events[ped];
        for (size_t index = 0; index < member.value().size(); ++index) {
            const Where eventAt = at.Element(index);
            const std::string name = reader.Text(eventAt, member.value()[index]);
            const std::optional<int32_t> kind = SocialEventByName(name);
            if (!kind) {
                // Fail must not return here, since the line after the check dereferences kind. The
                // list of known names is fetched once before the loop and serves only to suggest a
                // near match.
                reader.Fail(eventAt, "unknown event \"" + name + "\"" + Suggest(name, known));
            }
            kinds.push_back(*kind);
        }
        // Compares with reader.nearby, which ReadRow replaces whenever a frame gives the nearby
        // list and which otherwise stays from an earlier frame. A list in the same frame therefore
        // counts only if the state is read before the inputs. The event is kept either way; this
        // is a warning, not an error.
        if (std::find(reader.nearby.begin(), reader.nearby.end(), ped) == reader.nearby.end()) {
            reader.Warn(at, member.key() + " is not nearby in frame " +
                                std::to_string(frame.number) +
                                ", so the plugin does not hear its events; add it to the "
                                "state's \"nearby\"");
        }
    }
}

}  // namespace

// One table gives the reader and the schema of a keyboard message, so the two cannot drift apart
// in their keys. It is built on the first call and shared from then on. The true that ends an
// entry marks a field that must be present, which RequireFields checks.
const std::vector<Field<KeyMessage>>& KeyFields() {
    static const std::vector<Field<KeyMessage>> fields = {
        {"key",
         [](ScenarioReader& r, const Where& w, const json& v, KeyMessage& key) {
             key.key = static_cast<uint32_t>(r.Whole(w, v, 0, kKeyCodeMax));
         },
         [] { return schema::Whole(0, kKeyCodeMax, "The virtual key code."); }, true},
        {"alt",
         [](ScenarioReader& r, const Where& w, const json& v, KeyMessage& key) {
             // The flag is stored as 1 or 0 rather than as a bool, as are wasDown and up; the
             // transcript and the writer test these fields against 0.
             key.withAlt = r.Flag(w, v) ? 1 : 0;
         },
         [] { return schema::Boolean(); }},
        {"wasDown",
         [](ScenarioReader& r, const Where& w, const json& v, KeyMessage& key) {
             key.wasDownBefore = r.Flag(w, v) ? 1 : 0;
         },
         [] { return schema::Boolean(); }},
        {"up",
         [](ScenarioReader& r, const Where& w, const json& v, KeyMessage& key) {
             key.isUpNow = r.Flag(w, v) ? 1 : 0;
         },
         [] { return schema::Boolean(); }},
        {"lost",
         [](ScenarioReader& r, const Where& w, const json& v, KeyMessage& key) {
             key.lost = r.Flag(w, v);
         },
         [] {
             return schema::Boolean(
                 "The message never reaches the plugin, as a release while the game is in the "
                 "background.");
         }},
    };
    return fields;
}

namespace {

// Reads the messages in file order. Unknown fields are refused first, then the required one is
// checked, and only then are values read, so a misspelt field is reported under its own name.
void ReadKeys(ScenarioReader& reader, const Where& where, const json& value, ScenarioFrame& frame) {
    const std::vector<Field<KeyMessage>>& fields = KeyFields();
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        // Declared inside the loop so that each message starts from KeyMessage's defaults; a field
        // left out must not inherit the value of the message before it.
        KeyMessage key;
        reader.OnlyFields(at, entry, FieldKeys(fields));
        reader.RequireFields(at, entry, fields,
                             "a keyboard message needs \"key\" (the virtual key code)");
        reader.ReadFields(at, entry, fields, key);
        frame.keys.push_back(key);
    }
}

// Parses each name only to prove that it is a usable key, then stores the text itself. The
// transcript and the written file thus show the name as the scenario spelt it, and whoever
// delivers the press has to parse it again.
void ReadKeyPresses(ScenarioReader& reader, const Where& where, const json& value,
                    ScenarioFrame& frame) {
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const std::string name = reader.Text(at, value[index]);
        std::string problem;
        const std::optional<HotKey> key = ParseHotKey(name, problem);
        // Two cases fail: text that does not parse, and text that parses but yields key code 0.
        // The colon and reason are added only when the parser gave one.
        if (!key || key->key == 0) {
            reader.Fail(at, "\"" + name + "\" names no key" +
                                (problem.empty() ? std::string() : ": " + problem));
        }
        frame.keyPresses.push_back(name);
    }
}

}  // namespace

// The table of one forced draw, used for reading and for the schema. The order of its entries
// matters, because the range of "value" depends on the bound already read.
const std::vector<Field<ForcedDraw>>& DrawFields() {
    static const std::vector<Field<ForcedDraw>> fields = {
        {"bound",
         [](ScenarioReader& r, const Where& w, const json& v, ForcedDraw& draw) {
             draw.bound = static_cast<uint32_t>(r.Whole(w, v, 1, kDrawBoundMax));
         },
         [] { return schema::Whole(1, kDrawBoundMax); }, true},
        {"value",
         [](ScenarioReader& r, const Where& w, const json& v, ForcedDraw& draw) {
             // The upper limit is the bound of this same draw less one: with bound 6 the value may
             // be 0 to 5, and with bound 1 only 0. The bound must be in draw before this runs. The
             // cast to int64_t makes the subtraction signed.
             draw.value =
                 static_cast<uint32_t>(r.Whole(w, v, 0, static_cast<int64_t>(draw.bound) - 1));
         },
         [] { return schema::Whole(0, kDrawBoundMax - 1, "Below the bound."); }, true},
    };
    return fields;
}

namespace {

// Builds the frame's list of forced draws in file order, with the same sequence of checks as
// ReadKeys: unknown fields, required fields, then values.
void ReadDraws(ScenarioReader& reader, const Where& where, const json& value,
               ScenarioFrame& frame) {
    const std::vector<Field<ForcedDraw>>& fields = DrawFields();
    reader.List(where, value);
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const json& entry = reader.Object(at, value[index]);
        reader.OnlyFields(at, entry, FieldKeys(fields));
        reader.RequireFields(at, entry, fields, "a forced draw needs \"bound\" and \"value\"");
        ForcedDraw draw;
        // The frame number and the file line are taken from where the draw stands, not from its
        // fields, so that a draw can later be traced back to its place in the scenario. The writer
        // leaves them out because reading sets them anew.
        draw.frame = frame.number;
        draw.fileLine = reader.LineOf(at);
        reader.ReadFields(at, entry, fields, draw);
        frame.draws.push_back(draw);
    }
}

}  // namespace

// Describes the object form of a target. The bare forms, null and a plain reference, do not pass
// through this table; ReadTarget handles them itself.
const std::vector<Field<Target>>& TargetFields() {
    static const std::vector<Field<Target>> fields = {
        {"entity",
         [](ScenarioReader& r, const Where& w, const json& v, Target& target) {
             target.entity = r.Reference(w, v);
         },
         [] { return schema::Ref("reference"); }, true},
        {"writesSlot",
         [](ScenarioReader& r, const Where& w, const json& v, Target& target) {
             target.writesSlot = r.Flag(w, v);
         },
         [] { return schema::Boolean(); }},
    };
    return fields;
}

// Accepts three forms: null for no target, an object with "entity" and perhaps "writesSlot", or a
// bare handle or name. Null returns a default Target, and the bare form leaves writesSlot at its
// default, so only the object form can say that the slot stays unwritten.
Target ScenarioReader::ReadTarget(const Where& where, const json& value) {
    const std::vector<Field<Target>>& fields = TargetFields();
    Target target;
    if (value.is_null()) {
        return target;
    }
    if (value.is_object()) {
        OnlyFields(where, value, FieldKeys(fields));
        RequireFields(where, value, fields, "a target object needs \"entity\"");
        ReadFields(where, value, fields, target);
    } else {
        target.entity = Reference(where, value);
    }
    // Entity 0 names nothing and needs no declaration. An undeclared entity gets a warning and not
    // an error, so the target is still returned. The check relies on the peds and objects having
    // been entered in declared before this is called.
    if (target.entity != 0 && declared.count(target.entity) == 0) {
        Warn(where, "the target " + std::to_string(target.entity) +
                        " is not a ped or object of this file; declare it in \"peds\" or "
                        "\"objects\"");
    }
    return target;
}

namespace {

// The scenario's side of each kind of world field (sim/world/world_fields.h): how a row's value is
// read from a scenario, put into the world, told, described in the schema and written back.
void ReadRow(const WorldRow& row, ScenarioReader& reader, const Where& at, const json& value,
             ScenarioFrame& frame) {
    // A row holds pointers to members of WorldFields, and its kind decides which of them is in
    // use: number, other, speed, handles, target or controls. Each case must touch only the
    // pointers that its kind fills.
    WorldFields& values = frame.values;
    switch (row.kind) {
        case FieldKind::Handle:
            values.*row.number = reader.Handle(at, value);
            break;
        case FieldKind::Flag:
            values.*row.number = reader.TestValue(at, value);
            break;
        case FieldKind::Reference:
            values.*row.number = reader.Reference(at, value);
            break;
        case FieldKind::Speed:
            values.*row.speed = ReadSpeed(reader, at, value);
            break;
        case FieldKind::Clock:
            // The clock is the kind that fills two members with one value, number for the hour and
            // other for the minute. ClockWords and ClockJson take them in the same order.
            ReadClock(reader, at, value, values.*row.number, values.*row.other);
            break;
        case FieldKind::Handles:
            values.*row.handles = ReadHandles(reader, at, value, row.most, row.what);
            // Keeps the reader's own copy of the latest list, which ReadEvents consults to warn
            // about events from a ped that is not nearby.
            reader.nearby = values.*row.handles;
            break;
        case FieldKind::Target:
            values.*row.target = reader.ReadTarget(at, value);
            break;
        case FieldKind::Controls: {
            const std::vector<std::string> controls = reader.Controls(at, value);
            // Going through a set drops repeated controls and sorts the rest, so the transcript
            // and the written file list them in sorted order, not in the order of the scenario.
            values.*row.controls = std::set<std::string>(controls.begin(), controls.end());
            break;
        }
        case FieldKind::Ped:  // a ped's, in the state's "peds"
            break;
    }
    // Records that this frame gave the row. Applying, telling and writing all ask Gives first, so
    // a value stored without this bit would have no effect. It also keeps a given 0 or an empty
    // list apart from a row that was not mentioned.
    frame.given |= WorldRowBit(row);
}

// Copies the value only when this frame gives the row. Skipping the others is what makes the state
// sticky: world.state keeps what an earlier frame put there instead of being reset to this frame's
// defaults.
void ApplyRow(const WorldRow& row, const ScenarioFrame& frame, World& world) {
    if (frame.Gives(row)) {
        CopyRowValue(row, frame.values, world.state);
    }
}

// Adds at most one phrase for a row the frame gives, built from the row's told and toldNone.
// Handle and Reference rows add none here; for the player's handles TellPlayer adds a single
// phrase.
void TellRow(const WorldRow& row, const Scenario& scenario, const ScenarioFrame& frame,
             Words& words) {
    if (!frame.Gives(row)) {
        return;
    }
    const WorldFields& values = frame.values;
    switch (row.kind) {
        case FieldKind::Handle:  // told with the player's other handles
        case FieldKind::Reference:
            break;
        case FieldKind::Flag:
            words.push_back(YesNoWords(values.*row.number, row.told, row.toldNone));
            break;
        case FieldKind::Speed:
            words.push_back(std::string(row.told) + " " + SpeedWords(values.*row.speed));
            break;
        case FieldKind::Clock:
            if (frame.number > 1) {  // frame 1's clock is where the story starts
                words.push_back(std::string(row.told) + " " +
                                ClockWords(values.*row.number, values.*row.other));
            }
            break;
        case FieldKind::Handles:
            TellHandles(scenario, values.*row.handles, row.told, row.toldNone, words);
            break;
        case FieldKind::Target:
            words.push_back(TargetWords(scenario, values.*row.target, row.told, row.toldNone));
            break;
        case FieldKind::Controls: {
            const std::set<std::string>& controls = values.*row.controls;
            words.push_back(
                controls.empty()
                    ? row.toldNone
                    : std::string(row.told) + " " +
                          Join(std::vector<std::string>(controls.begin(), controls.end()), ", "));
            break;
        }
        case FieldKind::Ped:  // a ped's, in the state's "peds"
            break;
    }
}

// Must describe the same values that ReadRow accepts for each kind, since editors check a scenario
// against the schema while the run uses the reader. A change to one side belongs in the other as
// well.
nlohmann::ordered_json RowSchema(const WorldRow& row) {
    switch (row.kind) {
        case FieldKind::Handle:
            return schema::Ref("handle");
        case FieldKind::Flag:
            return schema::Ref("yesNo");
        case FieldKind::Reference:
            return schema::Ref("reference");
        case FieldKind::Speed:
            // A number within the range that ReadSpeed allows, or one of its three names. oneOf
            // fits because no value can be both a number and a string.
            return nlohmann::ordered_json{{"oneOf",
                                           {schema::Number(-kMountSpeedMax, kMountSpeedMax),
                                            {{"enum", {kNotANumber, kInfinity, kMinusInfinity}}}}}};
        case FieldKind::Clock:
            // The pattern allows the same times as ReadClock: the hour is 00 to 19 or 20 to 23 and
            // the minute 00 to 59, so "23:59" passes and "24:00" does not. The object form
            // requires both numbers and leaves their range open.
            return nlohmann::ordered_json{
                {"description", "HH:MM, or the game's two answers where they show no time of day."},
                {"oneOf",
                 {{{"type", "string"}, {"pattern", "^([01][0-9]|2[0-3]):[0-5][0-9]$"}},
                  {{"type", "object"},
                   {"additionalProperties", false},
                   {"required", {kClockHours, kClockMinutes}},
                   {"properties",
                    {{kClockHours, schema::Ref("handle")},
                     {kClockMinutes, schema::Ref("handle")}}}}}}};
        case FieldKind::Handles: {
            nlohmann::ordered_json list = schema::ListOf(schema::Ref("reference"));
            // The same limit that ReadHandles enforces through row.most, so a list that is too
            // long is caught by both.
            list["maxItems"] = row.most;
            return list;
        }
        case FieldKind::Target:
            return schema::Ref("target");
        case FieldKind::Controls:
            return schema::Ref("controls");
        case FieldKind::Ped:  // a ped's, in the state's "peds"
            break;
    }
    return {};
}

void WriteRow(const WorldRow& row, const ScenarioFrame& frame, nlohmann::ordered_json& object) {
    // Must come before the lookup below: operator[] on a json object creates the key, so a row the
    // frame did not give would otherwise appear in the file as null.
    if (!frame.Gives(row)) {
        return;
    }
    const WorldFields& values = frame.values;
    nlohmann::ordered_json& value = object[row.key];
    switch (row.kind) {
        case FieldKind::Handle:
        case FieldKind::Reference:
            value = values.*row.number;
            break;
        case FieldKind::Flag:
            value = YesNoJson(values.*row.number);
            break;
        case FieldKind::Speed:
            value = SpeedJson(values.*row.speed);
            break;
        case FieldKind::Clock:
            value = ClockJson(values.*row.number, values.*row.other);
            break;
        case FieldKind::Handles:
            value = values.*row.handles;
            break;
        case FieldKind::Target:
            value = TargetJson(values.*row.target);
            break;
        case FieldKind::Controls:
            value = std::vector<std::string>((values.*row.controls).begin(),
                                             (values.*row.controls).end());
            break;
        case FieldKind::Ped:  // a ped's, in the state's "peds"
            break;
    }
}

// Takes the row's index and not the row, because its callers walk kWorldRows by the indexes of a
// template pack.
bool IsHandle(std::size_t row) {
    return kWorldRows[row].kind == FieldKind::Handle;
}

// The player's handles, all in the state's "player" object.
void ReadPlayer(ScenarioReader& reader, const Where& at, const json& value, ScenarioFrame& frame) {
    reader.ReadFields(at, value, PlayerFields(), frame);
}

void ApplyPlayer(const ScenarioFrame& frame, World& world) {
    for (const WorldRow& row : kWorldRows) {
        if (row.kind == FieldKind::Handle) {
            ApplyRow(row, frame, world);
        }
    }
}

// Stops at the first handle the frame gives, so one phrase is added however many handles changed,
// and none if no handle was given.
void TellPlayer(const Scenario&, const ScenarioFrame& frame, Words& words) {
    for (const WorldRow& row : kWorldRows) {
        if (row.kind == FieldKind::Handle && frame.Gives(row)) {
            words.emplace_back(kPlayerWords);
            return;
        }
    }
}

void WritePlayer(const ScenarioFrame& frame, nlohmann::ordered_json& object) {
    // The handles are gathered in an object of their own first, so that the "player" key is added
    // only when at least one was written. A frame without handles leaves no empty object behind.
    nlohmann::ordered_json player = nlohmann::ordered_json::object();
    for (const WorldRow& row : kWorldRows) {
        if (row.kind == FieldKind::Handle) {
            WriteRow(row, frame, player);
        }
    }
    if (!player.empty()) {
        object[kPlayerKey] = std::move(player);
    }
}

// Builds the full table entry of one world row: key, read, apply, tell, schema, write. The row is
// a template argument, so the lambdas name it as a constant and need no capture; each row gets its
// own set of functions.
template <std::size_t Row>
FrameField WorldRowField() {
    return {kWorldRows[Row].key,
            [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
                ReadRow(kWorldRows[Row], r, at, v, f);
            },
            [](const ScenarioFrame& f, World& world) { ApplyRow(kWorldRows[Row], f, world); },
            [](const Scenario& scenario, const ScenarioFrame& f, Words& words) {
                TellRow(kWorldRows[Row], scenario, f, words);
            },
            [] { return RowSchema(kWorldRows[Row]); },
            [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
                WriteRow(kWorldRows[Row], f, object);
            }};
}

// The rows in table order; the player's handles as one "player" object where the first is.
template <std::size_t... Row>
void AddWorldRows(std::vector<FrameField>& fields, std::index_sequence<Row...> /*rows*/) {
    const FrameField player{kPlayerKey,
                            ReadPlayer,
                            ApplyPlayer,
                            TellPlayer,
                            [] { return ObjectSchema(PlayerFields()); },
                            WritePlayer};
    // Lets the whole group of handles enter the table once. With rows handle, flag, handle the
    // result is "player", flag: the first handle adds the player entry, the second adds nothing.
    bool playerAdded = false;
    const auto add = [&](std::size_t row, FrameField field) {
        if (IsPedField(kWorldRows[row])) {
            return;  // a ped's, in the state's "peds"
        }
        if (!IsHandle(row)) {
            fields.push_back(field);
        } else if (!playerAdded) {
            playerAdded = true;
            fields.push_back(player);
        }
    };
    (add(Row, WorldRowField<Row>()), ...);
}

// Appends the rows to the fields it is given, so those passed in keep their place at the front.
// StateFields relies on this to have "peds" come before every field that may use a ped's name.
std::vector<FrameField> WithWorldRows(std::vector<FrameField> fields) {
    AddWorldRows(fields, std::make_index_sequence<kWorldRowCount>());
    return fields;
}

// Builds the fields inside the "player" object from the same row entries. Only key, read and
// schema are taken, because ApplyPlayer, TellPlayer and WritePlayer do the other three jobs for
// all the handles together.
template <std::size_t... Row>
std::vector<Field<ScenarioFrame>> HandleFields(std::index_sequence<Row...> /*rows*/) {
    std::vector<Field<ScenarioFrame>> fields;
    const auto add = [&fields](std::size_t row, const FrameField& field) {
        if (IsHandle(row)) {
            fields.push_back({field.key, field.read, field.schema});
        }
    };
    (add(Row, WorldRowField<Row>()), ...);
    return fields;
}

}  // namespace

// The player's handles (sim/world/world_fields.h).
const std::vector<Field<ScenarioFrame>>& PlayerFields() {
    static const std::vector<Field<ScenarioFrame>> fields =
        HandleFields(std::make_index_sequence<kWorldRowCount>());
    return fields;
}

// The table of the sticky half of a frame, built once. "peds" and "settings" are spelled out here
// and the rest comes from kWorldRows, so a new world row of a known kind needs no entry in this
// function.
const std::vector<FrameField>& StateFields() {
    // After the peds and the settings: the player's handles, riding, the mount, its speed, a
    // fight, speech playing, the clock, the nearby peds, the two targets and the held controls
    // (sim/world/world_fields.h).
    static const std::vector<FrameField> fields = WithWorldRows({
        {"peds",  // first: a name given here may be used by the other fields of the same frame
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.peds = ReadPeds(r, at, v, false);
         },
         [](const ScenarioFrame& f, World& world) {
             for (const PedChange& ped : f.peds) {
                 // The changes are applied in the order in which ReadPeds returned them, each one
                 // on top of what world.state already holds.
                 ApplyPedChange(ped, world.state);
             }
         },
         [](const Scenario& scenario, const ScenarioFrame& f, Words& words) {
             for (const PedChange& ped : f.peds) {
                 words.push_back(DescribePedChange(scenario, ped));
             }
         },
         [] {
             return nlohmann::ordered_json{
                 {"type", "object"},
                 {"description", "Changes to peds, keyed by handle or name."},
                 {"additionalProperties", schema::Ref("ped")}};
         },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             for (const PedChange& ped : f.peds) {
                 // The key is the handle as text, even if the scenario used a name. The "peds"
                 // object comes into being with the first change, so a frame without any writes no
                 // such key.
                 object["peds"][std::to_string(ped.handle)] = PedChangeJson(ped);
             }
         }},
        {"settings",  // what a reload or a restart in this frame or later reads
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.settings = ReadSettingsFile(r, at, v);
         },
         [](const ScenarioFrame& f, World& world) {
             // Without this test a frame that does not mention the settings would clear the file
             // that an earlier frame had put in place.
             if (f.settings) {
                 world.state.settingsFile = f.settings;
             }
         },
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             if (f.settings) {
                 words.emplace_back("Brimmaloch.ini changes");
             }
         },
         SettingsFileSchema,
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             if (f.settings) {
                 object["settings"] = SettingsFileJson(*f.settings);
             }
         }},
    });
    return fields;
}

// The table of what holds for one frame only. The order of the entries counts for the controls: a
// release is applied before a release with a new hold. Some entries have nullptr for apply or
// tell, so a caller has to test for it before calling.
const std::vector<FrameField>& InputFields() {
    static const std::vector<FrameField> fields = {
        {"pressed",
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.pressed = r.Controls(at, v);
         },
         [](const ScenarioFrame& f, World& world) {
             world.state.controlsPressed.insert(f.pressed.begin(), f.pressed.end());
         },
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const std::string& control : f.pressed) {
                 words.push_back("presses " + control);
             }
         },
         [] { return schema::Ref("controls"); },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             PutList(object, "pressed", f.pressed);
         }},
        {"released",  // also taken out of the held set, as the game does
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.released = r.Controls(at, v);
         },
         [](const ScenarioFrame& f, World& world) {
             for (const std::string& control : f.released) {
                 world.state.controlsReleased.insert(control);
                 // The state's held controls must already be in the world when this runs;
                 // otherwise a control that this frame both lists as held and releases would end
                 // up held.
                 world.state.controlsHeld.erase(control);
             }
         },
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const std::string& control : f.released) {
                 words.push_back("releases " + control);
             }
         },
         [] { return schema::Ref("controls"); },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             PutList(object, "released", f.released);
         }},
        {"releasedAndHeld",  // a release and a new hold within the frame: held still
         [](ScenarioReader& r, const Where& at, const json& v, ScenarioFrame& f) {
             f.releasedAndHeld = r.Controls(at, v);
         },
         [](const ScenarioFrame& f, World& world) {
             for (const std::string& control : f.releasedAndHeld) {
                 world.state.controlsReleased.insert(control);
                 // The insert also makes a control count as held when it was not held before.
                 // Since this entry follows "released", a control named in both lists ends the
                 // frame held, with its release still reported.
                 world.state.controlsHeld.insert(control);
             }
         },
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const std::string& control : f.releasedAndHeld) {
                 words.push_back("releases " + control + " and holds it again");
             }
         },
         [] { return schema::Ref("controls"); },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             PutList(object, "releasedAndHeld", f.releasedAndHeld);
         }},
        {"playsOnAfterStop", ReadPlaysOnAfterStop,
         [](const ScenarioFrame& f, World& world) {
             world.state.playsOnAfterStop.insert(f.playsOnAfterStop.begin(),
                                                 f.playsOnAfterStop.end());
         },
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const auto& [key, after] : f.playsOnAfterStop) {
                 // Not tested for nullptr, because the keys come from ReadPlaysOnAfterStop, which
                 // admits only the keys that StopRow can find. Filling the map from elsewhere
                 // would have to keep to that rule.
                 const WorldRow* row = StopRow(key);
                 words.push_back(std::string(row->told) + " on after the plugin's stop, " +
                                 (after == AfterStop::Frame ? "until the frame ends"
                                                            : "until the scenario ends it"));
             }
         },
         [] {
             nlohmann::ordered_json properties = nlohmann::ordered_json::object();
             for (const WorldRow& row : kWorldRows) {
                 if (row.hasStop) {
                     // Gathers its keys from the rows with hasStop, as the reader does, and takes
                     // the two words from the same array, so the schema and the reader accept the
                     // same object.
                     properties[row.key] = {{"enum", {kAfterStopWords[0], kAfterStopWords[1]}}};
                 }
             }
             return nlohmann::ordered_json{
                 {"type", "object"},
                 {"description",
                  "The player's speech that the plugin's stop in this frame leaves playing: "
                  "\"frame\" until the frame ends, \"scenario\" until the state ends it."},
                 {"additionalProperties", false},
                 {"properties", properties}};
         },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             // Returns before the lookup below, which would otherwise create an empty
             // "playsOnAfterStop" in the written frame.
             if (f.playsOnAfterStop.empty()) {
                 return;
             }
             nlohmann::ordered_json& speech = object["playsOnAfterStop"];
             for (const auto& [key, after] : f.playsOnAfterStop) {
                 // Works only while the enum's values are the positions of their words in
                 // kAfterStopWords, with Frame at 0 and Scenario at 1.
                 speech[key] = kAfterStopWords[static_cast<std::size_t>(after)];
             }
         }},
        {"events", ReadEvents,
         [](const ScenarioFrame& f, World& world) {
             for (const auto& events : f.events) {
                 // Adds to what world.state already holds for this ped instead of replacing it.
                 world.state.events[events.first].insert(events.second.begin(),
                                                         events.second.end());
             }
         },
         [](const Scenario& scenario, const ScenarioFrame& f, Words& words) {
             for (const auto& events : f.events) {
                 for (int32_t kind : events.second) {
                     // One phrase for each event, made of the ped's description and the words from
                     // EventWords, so a ped with two events is named twice.
                     words.push_back(scenario.Describe(events.first) + " " + EventWords(kind));
                 }
             }
         },
         [] {
             return nlohmann::ordered_json{
                 {"type", "object"},
                 {"description", "Social events the game reports, per ped (handle or name)."},
                 {"additionalProperties", schema::ListOf(schema::Ref("event"))}};
         },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             for (const auto& events : f.events) {
                 // Peds are written by handle and events by the names that SocialEventByName looks
                 // up on reading, not by their numbers.
                 nlohmann::ordered_json& names = object["events"][std::to_string(events.first)];
                 for (int32_t kind : events.second) {
                     names.push_back(SocialEventName(kind));
                 }
             }
         }},
        {"keys", ReadKeys, nullptr,  // delivered to the keyboard handler by PlayRun
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const KeyMessage& key : f.keys) {
                 words.push_back("key " + std::to_string(key.key) +
                                 (key.isUpNow != 0 ? " up" : " down") +
                                 (key.lost ? " (lost)" : ""));
             }
         },
         [] { return schema::ListOf(schema::Ref("key")); },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             for (const KeyMessage& key : f.keys) {
                 // The code is written each time because the reader requires it. The flags follow
                 // only when set: a plain press of key 120 becomes {"key": 120}, and its release
                 // adds "up": true.
                 nlohmann::ordered_json message = {{"key", key.key}};
                 for (const auto& [name, value] :
                      {std::pair{"alt", key.withAlt}, std::pair{"wasDown", key.wasDownBefore},
                       std::pair{"up", key.isUpNow}}) {
                     if (value != 0) {
                         message[name] = true;
                     }
                 }
                 if (key.lost) {
                     message["lost"] = true;
                 }
                 object["keys"].push_back(std::move(message));
             }
         }},
        {"keyPresses", ReadKeyPresses, nullptr,  // delivered after "keys" by PlayRun
         [](const Scenario&, const ScenarioFrame& f, Words& words) {
             for (const std::string& name : f.keyPresses) {
                 words.push_back("presses the key " + name);
             }
         },
         [] {
             return schema::ListOf(
                 schema::Text(),
                 "Keys pressed by their names in Brimmaloch.ini (F9, Ctrl+R): each goes down and "
                 "up with its modifiers, after \"keys\".");
         },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             PutList(object, "keyPresses", f.keyPresses);
         }},
        {"draws", ReadDraws,
         [](const ScenarioFrame& f, World& world) { world.ForceDraws(f.draws); }, nullptr,
         [] { return schema::ListOf(schema::Ref("draw")); },
         [](const ScenarioFrame& f, nlohmann::ordered_json& object) {
             for (const ForcedDraw& draw : f.draws) {
                 // The first push_back turns the new null value into an array, so a frame without
                 // draws gets no "draws" key. The order must be kept as read, so that writing and
                 // reading again gives the same list.
                 object["draws"].push_back({{"bound", draw.bound}, {"value", draw.value}});
             }
         }},
    };
    return fields;
}

}  // namespace sim

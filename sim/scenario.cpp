/*
 * Turns the JSON text of a scenario into a checked Scenario and plays it into a World.
 * LoadScenarioFile reads the bytes and hands them to ParseScenario, which builds the document with
 * its line table and lets one Checker walk it from the root. The Checker stops at the first
 * mistake by throwing a ScenarioError with file and line, and it collects names on the way, so a
 * name must be read before it is used. ApplyScenarioStart then sets up the world, after which
 * ApplyScenarioFrame merges in the entry for the coming frame. Values that an entry leaves out
 * stay as they are in the world.
 */
#include "sim/scenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "behaviour/social_event_kind.h"
#include "sim/json_lines.h"

namespace sim {
namespace {

using nlohmann::json;

// A scenario longer than an hour of play at 60 frames a second is refused.
constexpr int kMaxFrames = 216000;
// The message in ReadState spells this limit out as 31, so change both together.
constexpr size_t kMaxNearby = 31;

// One row of the table that SocialEventByName and SocialEventName search in opposite directions.
struct EventName {
    const char* name;
    int32_t kind;
};

// A new event needs just a row here: the lookup by name, the lookup by kind and the suggestions in
// ReadEvents are all built from this table.
constexpr EventName kEvents[] = {
    {"PedGreetedPlayer", PedGreetedPlayer}, {"GroupGreet", GroupGreet},
    {"PlayerGreetedPed", PlayerGreetedPed}, {"DefusedByPlayer", DefusedByPlayer},
    {"InsultedByPlayer", InsultedByPlayer}, {"Bump", Bump},
    {"PlayerHogtiedPed", PlayerHogtiedPed},
};

// The controls the plugin asks about.
const std::vector<std::string> kControls = {
    "INPUT_HORSE_SPRINT",        "INPUT_HORSE_STOP",          "INPUT_INTERACT_LOCKON_ROB",
    "INPUT_INTERACT_LOCKON_POS", "INPUT_INTERACT_LOCKON_NEG",
};

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the usual table instead of the whole. Case counts as a difference. "Bmp" against
// "Bump" gives 1, and an empty text against a name gives the length of that name.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    // Row zero: reaching the first j characters of b from an empty text takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        // The cell up and to the left is saved here because the next line overwrites it, and the
        // first replacement in this row still needs it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Until it is assigned below, row[j] still holds the value of the previous row; it
            // becomes the diagonal of the next column.
            const size_t above = row[j];
            const size_t change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// ", did you mean "x"?" when one known name is close, else the list of known names.
std::string Suggest(const std::string& given, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    size_t bestDistance = std::numeric_limits<size_t>::max();
    for (const std::string& name : known) {
        const size_t distance = EditDistance(given, name);
        // The strict comparison keeps the first of several equally close names, so the order of
        // the known list decides ties.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &name;
        }
    }
    // Short names allow two edits and longer ones a quarter of their length: "INPUT_HORSE_SPRINT"
    // has 18 characters, so up to 18 / 4 = 4 edits still count as a slip. Anything further away
    // gets the full list. The null check covers an empty list of known names.
    if (best != nullptr && bestDistance <= std::max<size_t>(2, best->size() / 4)) {
        return "; did you mean \"" + *best + "\"?";
    }
    std::string list;
    for (const std::string& name : known) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return "; known: " + list;
}

// Words the found type for error messages, in the same terms that the Checker uses for the wanted
// type.
std::string TypeName(const json& value) {
    switch (value.type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::null:
            return "null";
        case json::value_t::number_float:
            return "a number with a fraction";
        // Signed and unsigned integers are separate types in the JSON library, and both end up
        // here.
        default:
            return "a whole number";
    }
}

// One place in the document: its path for the line table and its name for messages.
struct Where {
    // Both parts grow in step through Member and Element. For the third frame's clock the field
    // reads "frames[2].state.clock", while path is the key that LineOf takes.
    std::string path;
    std::string field;

    Where Member(const std::string& key) const {
        // At the root the field is empty, so a top-level key stands alone without a leading dot.
        return {JsonChildPath(path, key), field.empty() ? key : field + "." + key};
    }
    Where Element(size_t index) const {
        return {JsonChildPath(path, index), field + "[" + std::to_string(index) + "]"};
    }
};

// Walks one document and builds the Scenario from it. The small readers (Text, Flag, Whole,
// Reference and so on) either return a checked value or throw, so the larger ones need no error
// paths of their own. The names_ map is the state they share; use a fresh Checker for each
// document, or names carry over.
class Checker {
public:
    Checker(const JsonDocument& document, const std::string& file)
        : document_(document), file_(file) {}

    // Where every refusal of the Checker ends. The noreturn mark matters to Reference and to
    // similar code that has no return after its last call to Fail. The root has an empty field, so
    // its messages go straight from the line number to the text.
    [[noreturn]] void Fail(const Where& where, const std::string& what) const {
        std::string message = file_ + ":" + std::to_string(document_.LineOf(where.path)) + ": ";
        if (!where.field.empty()) {
            message += where.field + ": ";
        }
        throw ScenarioError(message + what);
    }

    // Throws through Fail in every case. Callers depend on that: they go on to read the value as
    // the wanted type without another test.
    void WrongType(const Where& where, const json& value, const std::string& wanted) const {
        Fail(where, "expected " + wanted + ", found " + TypeName(value));
    }

    // Refuses fields that the object may not have.
    void OnlyFields(const Where& where, const json& object,
                    const std::vector<std::string>& allowed) const {
        for (const auto& member : object.items()) {
            // The allowed list has to match the branches of the reader that passes it: a field
            // missing from the list is refused here before its branch can run.
            if (std::find(allowed.begin(), allowed.end(), member.key()) == allowed.end()) {
                Fail(where.Member(member.key()),
                     "unknown field \"" + member.key() + "\"" + Suggest(member.key(), allowed));
            }
        }
    }

    // Hands back the reference it was given, so a check can stand inside an expression, as in
    // ReadKeys. No copy is made, and the result lives as long as the document.
    const json& Object(const Where& where, const json& value) const {
        if (!value.is_object()) {
            WrongType(where, value, "an object");
        }
        return value;
    }

    const json& List(const Where& where, const json& value) const {
        if (!value.is_array()) {
            WrongType(where, value, "a list");
        }
        return value;
    }

    std::string Text(const Where& where, const json& value) const {
        if (!value.is_string()) {
            WrongType(where, value, "a text");
        }
        return value.get<std::string>();
    }

    bool Flag(const Where& where, const json& value) const {
        if (!value.is_boolean()) {
            WrongType(where, value, "true or false");
        }
        return value.get<bool>();
    }

    // Reads an integer within lowest and highest, both included. A number written with a fraction,
    // such as 1.0, is refused even when its value is whole. The highest bound must not be
    // negative, because it is cast to unsigned below.
    int64_t Whole(const Where& where, const json& value, int64_t lowest, int64_t highest) const {
        if (!value.is_number_integer() && !value.is_number_unsigned()) {
            WrongType(where, value, "a whole number");
        }
        // Large unsigned numbers have to be caught before the signed conversion:
        // 18446744073709551615 would turn into -1 there and could pass a range that allows
        // negatives.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(highest)) {
            Fail(where, "must be at most " + std::to_string(highest));
        }
        const int64_t number = value.get<int64_t>();
        // Numbers below the range are caught here, as are signed ones above it.
        if (number < lowest || number > highest) {
            Fail(where,
                 "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
        }
        return number;
    }

    // Takes whole numbers as well as fractions, so "frameStep": 1 is accepted. Range limits are
    // left to the caller.
    double Number(const Where& where, const json& value) const {
        if (!value.is_number()) {
            WrongType(where, value, "a number");
        }
        return value.get<double>();
    }

    // Accepts the full signed 32-bit range, with negative handles and 0 included. Callers for whom
    // 0 makes no sense must refuse it themselves, as ReadPeds does.
    int32_t Handle(const Where& where, const json& value) const {
        return static_cast<int32_t>(Whole(where, value, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
    }

    // A ped test's answer: a 32-bit number, or true/false for 1/0.
    int32_t TestValue(const Where& where, const json& value) const {
        // Must come before the number test, since the JSON library does not count true and false
        // as integers.
        if (value.is_boolean()) {
            return value.get<bool>() ? 1 : 0;
        }
        if (!value.is_number_integer()) {
            WrongType(where, value, "a whole number or true/false");
        }
        return Handle(where, value);
    }

    // A handle written as a text (an object key): decimal digits with an optional minus sign.
    std::optional<int32_t> HandleText(const std::string& text) const {
        // The longest handle, "-2147483648", has 11 characters. The limit also keeps std::stoll
        // below from throwing for overflow, because 11 digits always fit in 64 bits.
        if (text.empty() || text.size() > 11) {
            return std::nullopt;
        }
        size_t start = text[0] == '-' ? 1 : 0;
        // A lone minus sign has no digits, and std::stoll would throw on it.
        if (start == text.size()) {
            return std::nullopt;
        }
        for (size_t index = start; index < text.size(); ++index) {
            if (text[index] < '0' || text[index] > '9') {
                return std::nullopt;
            }
        }
        const long long value = std::stoll(text);
        // Eleven characters still leave room for numbers beyond 32 bits, such as "2147483648",
        // which is one too many. Leading zeros do pass, so "007" and "7" mean the same handle.
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(value);
    }

    // A ped or entity: its handle, or a name given to it earlier in the file.
    int32_t Reference(const Where& where, const std::string& text) const {
        // Names are tried before numbers. The two cannot clash, because Name refuses a name that
        // HandleText can read.
        const auto named = names_.find(text);
        if (named != names_.end()) {
            return named->second;
        }
        // A number is taken as it stands; nothing here demands that the handle was declared
        // before.
        if (const std::optional<int32_t> handle = HandleText(text)) {
            return *handle;
        }
        std::vector<std::string> known;
        // The map is sorted, so the names are listed alphabetically and the earlier one wins when
        // two are equally close.
        for (const auto& entry : names_) {
            known.push_back(entry.first);
        }
        Fail(where,
             "no ped or entity is named \"" + text + "\"" +
                 (known.empty() ? std::string("; give a handle number") : Suggest(text, known)));
    }

    // The same lookup for a value instead of an object key: a text may be a name or digits, and a
    // plain integer goes through the range check of Handle. Null is refused here, so ReadTarget
    // deals with it before calling.
    int32_t Reference(const Where& where, const json& value) const {
        if (value.is_string()) {
            return Reference(where, value.get<std::string>());
        }
        if (!value.is_number_integer()) {
            WrongType(where, value, "a handle number or a name");
        }
        return Handle(where, value);
    }

    // Records a name for later calls of Reference. Peds and other entities share one set of names.
    // One handle may collect several names, and repeating a name for its own handle is fine, but a
    // name cannot move to another handle.
    void Name(const Where& where, const std::string& name, int32_t handle) {
        if (name.empty()) {
            Fail(where, "a name may not be empty");
        }
        // Were "101" allowed as a name for ped 102, Reference would find the name first and send
        // the number to the wrong ped.
        if (HandleText(name)) {
            Fail(where, "a name may not be a number");
        }
        const auto existing = names_.find(name);
        if (existing != names_.end() && existing->second != handle) {
            Fail(where, "the name \"" + name + "\" is already given to " +
                            std::to_string(existing->second));
        }
        names_[name] = handle;
    }

    // Reads the fields of one ped into a change. A field that is not given stays unset, which
    // ApplyPedChange takes as "leave it alone", so "fleeing": false and no "fleeing" at all
    // differ. Not const, because a name given here is recorded at once.
    PedChange ReadPed(const Where& where, const json& value, int32_t handle) {
        Object(where, value);
        OnlyFields(where, value,
                   {"name", "model", "human", "fleeing", "onMount", "inVehicle", "inCombat",
                    "test57779B55", "testA454D234", "test331550B2", "test77525BBF", "test6D9F5FAA",
                    "testE33F98BD", "note"});
        PedChange ped;
        ped.handle = handle;
        for (const auto& member : value.items()) {
            const std::string& key = member.key();
            const Where at = where.Member(key);
            const json& field = member.value();
            if (key == "name") {
                ped.name = Text(at, field);
                // Registered during the reading, so peds and fields read after this one can
                // already use the name.
                Name(at, *ped.name, handle);
            } else if (key == "model") {
                ped.model = Text(at, field);
            } else if (key == "human") {
                ped.human = Flag(at, field);
            } else if (key == "fleeing") {
                ped.fleeing = Flag(at, field);
            } else if (key == "onMount") {
                ped.onMount = Flag(at, field);
            } else if (key == "inVehicle") {
                ped.inVehicle = Flag(at, field);
            } else if (key == "inCombat") {
                ped.inCombat = Flag(at, field);
            } else if (key == "test57779B55") {
                ped.test57779B55 = TestValue(at, field);
            } else if (key == "testA454D234") {
                ped.testA454D234 = TestValue(at, field);
            } else if (key == "test331550B2") {
                ped.test331550B2 = TestValue(at, field);
            } else if (key == "test77525BBF") {
                ped.test77525BBF = TestValue(at, field);
            } else if (key == "test6D9F5FAA") {
                ped.test6D9F5FAA = TestValue(at, field);
            } else if (key == "testE33F98BD") {
                ped.testE33F98BD = TestValue(at, field);
            } else {
                // OnlyFields has let through nothing else, so this branch is reached by the note
                // alone. Its type is checked and the text is dropped. A field added to the list
                // above needs a branch of its own, or it would be checked as a text here.
                Text(at, field);  // note
            }
        }
        return ped;
    }

    // Serves both the list at the start, where declaring is true and keys must be numbers, and the
    // list in a frame, where a key may also be a name known by then. A frame may mention a numeric
    // handle that was not declared at the start.
    std::vector<PedChange> ReadPeds(const Where& where, const json& value, bool declaring) {
        Object(where, value);
        std::vector<PedChange> peds;
        for (const auto& member : value.items()) {
            const Where at = where.Member(member.key());
            int32_t handle = 0;
            if (declaring) {
                const std::optional<int32_t> number = HandleText(member.key());
                if (!number) {
                    Fail(at, "a ped is declared by its handle number, e.g. \"101\"");
                }
                handle = *number;
            } else {
                handle = Reference(at, member.key());
            }
            // Tested after both ways of finding the handle, since "0" and "-0" are valid numbers
            // for HandleText and Reference.
            if (handle == 0) {
                Fail(at, "handle 0 means no ped");
            }
            peds.push_back(ReadPed(at, member.value(), handle));
        }
        return peds;
    }

    // Checks each name against kControls, with upper and lower case distinct. Order and repeats
    // are kept here; they disappear when ApplyScenarioFrame puts the held controls in a set.
    std::vector<std::string> Controls(const Where& where, const json& value) const {
        List(where, value);
        std::vector<std::string> controls;
        for (size_t index = 0; index < value.size(); ++index) {
            const Where at = where.Element(index);
            const std::string name = Text(at, value[index]);
            if (std::find(kControls.begin(), kControls.end(), name) == kControls.end()) {
                Fail(at, "unknown control \"" + name + "\"" + Suggest(name, kControls));
            }
            controls.push_back(name);
        }
        return controls;
    }

    Target ReadTarget(const Where& where, const json& value) const {
        Target target;
        // Null is a statement of its own: ReadState stores the default Target, which replaces the
        // world's target when the frame is applied. Leaving the field out keeps the target of
        // earlier frames.
        if (value.is_null()) {
            return target;
        }
        if (value.is_object()) {
            OnlyFields(where, value, {"entity", "writesSlot"});
            // Needed before the lookup below, because reading a missing key from a const JSON
            // object is undefined in the library.
            if (!value.contains("entity")) {
                Fail(where, "a target object needs \"entity\"");
            }
            target.entity = Reference(where.Member("entity"), value["entity"]);
            if (value.contains("writesSlot")) {
                target.writesSlot = Flag(where.Member("writesSlot"), value["writesSlot"]);
            }
            return target;
        }
        // The short form: a bare handle or name, with writesSlot left at its default.
        target.entity = Reference(where, value);
        return target;
    }

    void ReadClock(const Where& where, const json& value, ScenarioFrame& frame) const {
        const std::string text = Text(where, value);
        // The length test comes first so that the fixed positions below exist. Both hour digits
        // are required: "07:45" is accepted and "7:45" is not.
        const bool shaped = text.size() == 5 && text[2] == ':' &&
                            std::isdigit(static_cast<unsigned char>(text[0])) != 0 &&
                            std::isdigit(static_cast<unsigned char>(text[1])) != 0 &&
                            std::isdigit(static_cast<unsigned char>(text[3])) != 0 &&
                            std::isdigit(static_cast<unsigned char>(text[4])) != 0;
        // For "07:45" this gives 0 * 10 + 7 = 7, and the minutes 4 * 10 + 5 = 45. A misshaped text
        // gives -1, which is never stored because the test below refuses it.
        const int hour = shaped ? (text[0] - '0') * 10 + (text[1] - '0') : -1;
        const int minute = shaped ? (text[3] - '0') * 10 + (text[4] - '0') : -1;
        if (!shaped || hour > 23 || minute > 59) {
            Fail(where,
                 "expected the game time as \"HH:MM\" (00:00 to 23:59), found \"" + text + "\"");
        }
        frame.hour = hour;
        frame.minute = minute;
    }

    // Reads what is true of the world from this frame on. A field that is absent stays unset and
    // leaves the world alone, while an empty "held" or "nearby" list replaces the earlier one with
    // nothing.
    void ReadState(const Where& where, const json& value, ScenarioFrame& frame) {
        Object(where, value);
        OnlyFields(where, value,
                   {"player", "riding", "mount", "mountSpeed", "inCombat", "ambientSpeech",
                    "scriptedSpeech", "clock", "held", "nearby", "lockOn", "freeAim", "peds"});
        // Peds first: a name given here may be used by the other fields of the same frame.
        if (value.contains("peds")) {
            frame.peds = ReadPeds(where.Member("peds"), value["peds"], false);
        }
        // The library's default objects run in key order, not in the order of the file, so "mount"
        // would come before "peds". When "peds" comes up here it matches no branch, as it has been
        // read already.
        for (const auto& member : value.items()) {
            const std::string& key = member.key();
            const Where at = where.Member(key);
            const json& field = member.value();
            if (key == "player") {
                Object(at, field);
                OnlyFields(at, field, {"ped", "id"});
                if (field.contains("ped")) {
                    // The player's ped and id take numbers only; names are not looked up for them.
                    frame.playerPed = Handle(at.Member("ped"), field["ped"]);
                }
                if (field.contains("id")) {
                    frame.playerId = Handle(at.Member("id"), field["id"]);
                }
            } else if (key == "riding") {
                frame.riding = Flag(at, field);
            } else if (key == "mount") {
                frame.mount = Reference(at, field);
            } else if (key == "mountSpeed") {
                const double speed = Number(at, field);
                // Written as a negated test so that a value that compares false with everything is
                // refused too. The limit applies before the value is narrowed to float.
                if (!(std::fabs(speed) <= 1.0e6)) {
                    Fail(at, "a speed from -1000000 to 1000000");
                }
                frame.mountSpeed = static_cast<float>(speed);
            } else if (key == "inCombat") {
                frame.playerInCombat = Flag(at, field);
            } else if (key == "ambientSpeech") {
                frame.ambientSpeech = Flag(at, field);
            } else if (key == "scriptedSpeech") {
                frame.scriptedSpeech = Flag(at, field);
            } else if (key == "clock") {
                ReadClock(at, field, frame);
            } else if (key == "held") {
                frame.held = Controls(at, field);
            } else if (key == "nearby") {
                List(at, field);
                // Counted before the entries are resolved, so an overlong list is reported as such
                // even if it also holds an unknown name.
                if (field.size() > kMaxNearby) {
                    Fail(at, "at most 31 nearby peds, found " + std::to_string(field.size()));
                }
                std::vector<int32_t> nearby;
                for (size_t index = 0; index < field.size(); ++index) {
                    nearby.push_back(Reference(at.Element(index), field[index]));
                }
                frame.nearby = nearby;
            } else if (key == "lockOn") {
                frame.lockOn = ReadTarget(at, field);
            } else if (key == "freeAim") {
                frame.freeAim = ReadTarget(at, field);
            }
        }
    }

    // Reads what happens in this one frame, as opposed to the lasting state. Being const, it can
    // use names but not add them, so the names have to come from earlier parts or from the state
    // of the same frame.
    void ReadInputs(const Where& where, const json& value, ScenarioFrame& frame) const {
        Object(where, value);
        OnlyFields(where, value, {"pressed", "released", "events", "keys", "draws"});
        for (const auto& member : value.items()) {
            const std::string& key = member.key();
            const Where at = where.Member(key);
            const json& field = member.value();
            if (key == "pressed") {
                frame.pressed = Controls(at, field);
            } else if (key == "released") {
                frame.released = Controls(at, field);
            } else if (key == "events") {
                ReadEvents(at, field, frame);
            } else if (key == "keys") {
                ReadKeys(at, field, frame);
            } else if (key == "draws") {
                ReadDraws(at, field, frame);
            }
        }
    }

    void ReadEvents(const Where& where, const json& value, ScenarioFrame& frame) const {
        Object(where, value);
        std::vector<std::string> known;
        for (const EventName& event : kEvents) {
            known.emplace_back(event.name);
        }
        for (const auto& member : value.items()) {
            const Where at = where.Member(member.key());
            const int32_t ped = Reference(at, member.key());
            List(at, member.value());
            // The list belongs to the handle, not to the key: events given once under a ped's name
            // and once under its number are gathered together.
            std::vector<int32_t>& kinds = frame.events[ped];
            for (size_t index = 0; index < member.value().size(); ++index) {
                const Where eventAt = at.Element(index);
                const std::string name = Text(eventAt, member.value()[index]);
                // Shares kEvents with the known list above, so a suggested name is one that this
                // lookup accepts.
                const std::optional<int32_t> kind = SocialEventByName(name);
                if (!kind) {
                    Fail(eventAt, "unknown event \"" + name + "\"" + Suggest(name, known));
                }
                kinds.push_back(*kind);
            }
        }
    }

    void ReadKeys(const Where& where, const json& value, ScenarioFrame& frame) const {
        List(where, value);
        for (size_t index = 0; index < value.size(); ++index) {
            const Where at = where.Element(index);
            const json& entry = Object(at, value[index]);
            OnlyFields(at, entry, {"key", "alt", "wasDown", "up"});
            if (!entry.contains("key")) {
                Fail(at, "a keyboard message needs \"key\" (the virtual key code)");
            }
            KeyMessage key;
            key.key = static_cast<uint32_t>(Whole(at.Member("key"), entry["key"], 0, 0xFFFF));
            if (entry.contains("alt")) {
                // The message fields are numbers, hence the change from true or false to 1 or 0. A
                // flag that is left out keeps the default of KeyMessage.
                key.withAlt = Flag(at.Member("alt"), entry["alt"]) ? 1 : 0;
            }
            if (entry.contains("wasDown")) {
                key.wasDownBefore = Flag(at.Member("wasDown"), entry["wasDown"]) ? 1 : 0;
            }
            if (entry.contains("up")) {
                key.isUpNow = Flag(at.Member("up"), entry["up"]) ? 1 : 0;
            }
            frame.keys.push_back(key);
        }
    }

    // Reads the draws to be forced in this frame. It copies frame.number, so ReadFrame must have
    // set the number before the inputs are read.
    void ReadDraws(const Where& where, const json& value, ScenarioFrame& frame) const {
        List(where, value);
        for (size_t index = 0; index < value.size(); ++index) {
            const Where at = where.Element(index);
            const json& entry = Object(at, value[index]);
            OnlyFields(at, entry, {"bound", "value"});
            if (!entry.contains("bound") || !entry.contains("value")) {
                Fail(at, "a forced draw needs \"bound\" and \"value\"");
            }
            ForcedDraw draw;
            draw.frame = frame.number;
            // Kept with the draw so that the draw can still be traced to its line once the
            // document is gone.
            draw.fileLine = document_.LineOf(at.path);
            // The bound is read first because it limits the value: a bound of 6 allows 0 to 5, and
            // a bound of 1 allows 0 alone. Its minimum of 1 also keeps the upper limit passed to
            // Whole from going negative.
            draw.bound = static_cast<uint32_t>(Whole(at.Member("bound"), entry["bound"], 1, 1000));
            draw.value = static_cast<uint32_t>(
                Whole(at.Member("value"), entry["value"], 0, static_cast<int64_t>(draw.bound) - 1));
            frame.draws.push_back(draw);
        }
    }

    // Reads one entry of "frames". The previous argument is the number of the entry before it, or
    // 0 for the first.
    ScenarioFrame ReadFrame(const Where& where, const json& value, int previous) {
        Object(where, value);
        OnlyFields(where, value, {"frame", "note", "state", "inputs"});
        if (!value.contains("frame")) {
            Fail(where, "a frame entry needs \"frame\" (its number, counted from 1)");
        }
        ScenarioFrame frame;
        frame.fileLine = document_.LineOf(where.path);
        frame.number =
            static_cast<int>(Whole(where.Member("frame"), value["frame"], 1, kMaxFrames));
        // Numbers must rise strictly, because FrameEntry searches the list by halving. After frame
        // 5 another 5 is refused, while 9 is fine; the gap just means nothing is described for 6
        // to 8.
        if (frame.number <= previous) {
            Fail(where.Member("frame"), "frame " + std::to_string(frame.number) +
                                            " is out of order: it must come after frame " +
                                            std::to_string(previous));
        }
        if (value.contains("note")) {
            frame.note = Text(where.Member("note"), value["note"]);
        }
        // State goes before inputs so that an event can use a ped name first given in this frame's
        // "peds".
        if (value.contains("state")) {
            ReadState(where.Member("state"), value["state"], frame);
        }
        if (value.contains("inputs")) {
            ReadInputs(where.Member("inputs"), value["inputs"], frame);
        }
        return frame;
    }

    std::vector<std::string> Lines(const Where& where, const json& value) const {
        List(where, value);
        std::vector<std::string> lines;
        for (size_t index = 0; index < value.size(); ++index) {
            lines.push_back(Text(where.Element(index), value[index]));
        }
        return lines;
    }

    // Reads what is expected over a span of frames, both ends included. The trace and spoken lists
    // stay unset when absent, which is different from an empty list: "spoken": [] expects silence,
    // no "spoken" expects nothing about speech.
    Expectation ReadExpectation(const Where& where, const json& value) const {
        Object(where, value);
        OnlyFields(where, value, {"frame", "frames", "trace", "spoken", "silent", "note"});
        Expectation expectation;
        expectation.fileLine = document_.LineOf(where.path);
        // Equal answers mean both fields or neither, and each case is refused. From here on
        // exactly one of the two is present.
        if (value.contains("frame") == value.contains("frames")) {
            Fail(where, "an expectation needs either \"frame\" or \"frames\" [first, last]");
        }
        if (value.contains("frame")) {
            expectation.firstFrame =
                static_cast<int>(Whole(where.Member("frame"), value["frame"], 1, kMaxFrames));
            // A single frame is stored as a range of length one, so "frame": 7 becomes 7 to 7.
            expectation.lastFrame = expectation.firstFrame;
        } else {
            const Where at = where.Member("frames");
            const json& range = List(at, value["frames"]);
            if (range.size() != 2) {
                Fail(at, "a range is [first, last]");
            }
            expectation.firstFrame =
                static_cast<int>(Whole(at.Element(0), range[0], 1, kMaxFrames));
            expectation.lastFrame = static_cast<int>(Whole(at.Element(1), range[1], 1, kMaxFrames));
            if (expectation.lastFrame < expectation.firstFrame) {
                Fail(at, "the last frame comes before the first");
            }
        }
        if (value.contains("trace")) {
            expectation.trace = Lines(where.Member("trace"), value["trace"]);
        }
        if (value.contains("spoken")) {
            expectation.spoken = Lines(where.Member("spoken"), value["spoken"]);
        }
        if (value.contains("silent")) {
            const Where at = where.Member("silent");
            if (!Flag(at, value["silent"])) {
                Fail(at, "only \"silent\": true means something; leave it out otherwise");
            }
            // Both fields write to the same list, so together they would contradict or repeat each
            // other. "spoken" must be read before this test.
            if (expectation.spoken) {
                Fail(at, "\"silent\" and \"spoken\" together; \"silent\" is \"spoken\": []");
            }
            expectation.spoken = std::vector<std::string>{};
        }
        // Looks at whether a list was given, not at its length, so an empty "trace" is a valid
        // expectation.
        if (!expectation.trace && !expectation.spoken) {
            Fail(where, "an expectation needs \"trace\", \"spoken\" or \"silent\"");
        }
        if (value.contains("note")) {
            // Called for the type check alone; the text of an expectation's note is not kept.
            Text(where.Member("note"), value["note"]);
        }
        return expectation;
    }

    // Reads the root in a fixed order, whatever the order in the file: objects, then peds, then
    // frames. Each step may use the names of the steps before it, so moving a block would break
    // references. Call it once for each Checker.
    Scenario ReadScenario() {
        const json& root = document_.value;
        const Where top{"", ""};
        if (!root.is_object()) {
            Fail(top, "a scenario is a JSON object, found " + TypeName(root));
        }
        OnlyFields(top, root,
                   {"name", "description", "seed", "frameStep", "nearbyLayout", "peds", "objects",
                    "frames", "expect", "lastFrame"});
        Scenario scenario;
        scenario.file = file_;
        if (root.contains("name")) {
            scenario.name = Text(top.Member("name"), root["name"]);
        }
        if (root.contains("description")) {
            scenario.description = Text(top.Member("description"), root["description"]);
        }
        if (root.contains("seed")) {
            const Where at = top.Member("seed");
            // The seed is held as unsigned but checked as signed, so the largest one that can be
            // given is 9223372036854775807.
            scenario.seed = static_cast<uint64_t>(
                Whole(at, root["seed"], 0, std::numeric_limits<int64_t>::max()));
        }
        if (root.contains("frameStep")) {
            const Where at = top.Member("frameStep");
            const double seconds = Number(at, root["frameStep"]);
            // The lower limit keeps the step from rounding to zero nanoseconds: 0.0001 seconds is
            // 100000 of them. The upper limit gives 60000000000, far inside 64 bits.
            if (!(seconds >= 0.0001 && seconds <= 60.0)) {
                Fail(at, "the frame step is in seconds, from 0.0001 to 60");
            }
            // Rounds instead of cutting off, since a decimal fraction is seldom exact in binary;
            // 0.016 becomes 16000000.
            scenario.stepNanos = static_cast<int64_t>(std::llround(seconds * 1e9));
        }
        if (root.contains("nearbyLayout")) {
            const Where at = top.Member("nearbyLayout");
            const std::string layout = Text(at, root["nearbyLayout"]);
            if (layout == "slots32") {
                scenario.nearbyLayout = NearbyLayout::Slots32;
            } else if (layout == "game64") {
                scenario.nearbyLayout = NearbyLayout::Game64;
            } else {
                Fail(at,
                     "unknown layout \"" + layout + "\"" + Suggest(layout, {"slots32", "game64"}));
            }
        }
        if (root.contains("objects")) {
            const Where at = top.Member("objects");
            Object(at, root["objects"]);
            for (const auto& member : root["objects"].items()) {
                const Where objectAt = at.Member(member.key());
                const std::optional<int32_t> handle = HandleText(member.key());
                if (!handle || *handle == 0) {
                    Fail(objectAt, "an entity is declared by its handle number, e.g. \"900\"");
                }
                const std::string name = Text(objectAt, member.value());
                // Entity names go into the same map as ped names, so a ped cannot take the name of
                // an object with another handle.
                Name(objectAt, name, *handle);
                scenario.objects[*handle] = name;
            }
        }
        if (root.contains("peds")) {
            scenario.peds = ReadPeds(top.Member("peds"), root["peds"], true);
            for (const PedChange& ped : scenario.peds) {
                // ShortName and Describe look among the objects first, so a handle in both lists
                // would hide the ped's own name and model.
                if (scenario.objects.count(ped.handle) != 0) {
                    Fail(top.Member("peds").Member(std::to_string(ped.handle)),
                         "this handle is declared as an entity that is not a ped");
                }
            }
        }
        if (root.contains("frames")) {
            const Where at = top.Member("frames");
            const json& frames = List(at, root["frames"]);
            // Frame numbers start at 1, so 0 lets the first entry have any valid number.
            int previous = 0;
            for (size_t index = 0; index < frames.size(); ++index) {
                scenario.frames.push_back(ReadFrame(at.Element(index), frames[index], previous));
                previous = scenario.frames.back().number;
            }
        }
        if (root.contains("expect")) {
            const Where at = top.Member("expect");
            const json& expect = List(at, root["expect"]);
            for (size_t index = 0; index < expect.size(); ++index) {
                scenario.expectations.push_back(ReadExpectation(at.Element(index), expect[index]));
            }
        }
        // The run must reach the last described frame and the end of the last expected range. With
        // entries up to 120 and an expectation up to 300, lastFrame becomes 300.
        for (const ScenarioFrame& frame : scenario.frames) {
            scenario.lastFrame = std::max(scenario.lastFrame, frame.number);
        }
        for (const Expectation& expectation : scenario.expectations) {
            scenario.lastFrame = std::max(scenario.lastFrame, expectation.lastFrame);
        }
        if (root.contains("lastFrame")) {
            const Where at = top.Member("lastFrame");
            const int last = static_cast<int>(Whole(at, root["lastFrame"], 1, kMaxFrames));
            // An explicit "lastFrame" can lengthen the run but not cut it short: with 300 needed
            // as above, 600 is taken and 200 is refused.
            if (last < scenario.lastFrame) {
                Fail(at, "frame " + std::to_string(scenario.lastFrame) +
                             " is described or expected, after the last frame " +
                             std::to_string(last));
            }
            scenario.lastFrame = last;
        }
        return scenario;
    }

private:
    // Held by reference, so the document must outlive the Checker; ParseScenario keeps both as
    // locals in that order.
    const JsonDocument& document_;
    std::string file_;
    // Filled by Name and read by Reference. It only grows, so a name stays usable in later frames
    // once it has been given.
    std::map<std::string, int32_t> names_;
};

// Merges one change into the world. The lookup by handle adds the ped at its first mention, after
// which just the given fields are written over it. Applying changes in order therefore lets a
// later one win field by field.
void ApplyPedChange(const PedChange& change, WorldState& state) {
    Ped& ped = state.peds[change.handle];
    ped.handle = change.handle;
    // Writes a field when the optional holds a value, so false and 0 are written and an absent
    // value is skipped.
    const auto set = [](auto& field, const auto& value) {
        if (value) {
            field = *value;
        }
    };
    set(ped.name, change.name);
    set(ped.model, change.model);
    set(ped.human, change.human);
    set(ped.fleeing, change.fleeing);
    set(ped.onMount, change.onMount);
    set(ped.inVehicle, change.inVehicle);
    set(ped.inCombat, change.inCombat);
    set(ped.test57779B55, change.test57779B55);
    set(ped.testA454D234, change.testA454D234);
    set(ped.test331550B2, change.test331550B2);
    set(ped.test77525BBF, change.test77525BBF);
    set(ped.test6D9F5FAA, change.test6D9F5FAA);
    set(ped.testE33F98BD, change.testE33F98BD);
}

}  // namespace

// Returns the list itself, not a copy; it lives until the program ends.
const std::vector<std::string>& KnownControlNames() {
    return kControls;
}

// Needs the exact spelling and case of the table and returns nothing for any other text.
// ReadEvents turns that into an error with a suggestion.
std::optional<int32_t> SocialEventByName(const std::string& name) {
    for (const EventName& event : kEvents) {
        if (name == event.name) {
            return event.kind;
        }
    }
    return std::nullopt;
}

std::string SocialEventName(int32_t kind) {
    for (const EventName& event : kEvents) {
        if (kind == event.kind) {
            return event.name;
        }
    }
    // Gives a readable text for a kind outside the table as well, though SocialEventByName does
    // not accept that form back.
    return "event " + std::to_string(kind);
}

// Finds the entry for one frame by binary search, which needs frames in rising order; ReadFrame
// ensures this for parsed scenarios. The pointer goes into the frames list, so it is invalid once
// that list changes.
const ScenarioFrame* Scenario::FrameEntry(int number) const {
    const auto found = std::lower_bound(
        frames.begin(), frames.end(), number,
        [](const ScenarioFrame& frame, int wanted) { return frame.number < wanted; });
    // The search stops at the first entry not below the number. With entries 1, 5 and 9, asking
    // for 6 lands on 9, and the comparison turns that into null.
    return found != frames.end() && found->number == number ? &*found : nullptr;
}

// Gives the name of an entity or ped, or its bare number. The search covers the whole scenario and
// not just the frames played so far, so a name first given in frame 50 is also used for frame 3.
std::string Scenario::ShortName(int32_t handle) const {
    const auto object = objects.find(handle);
    if (object != objects.end()) {
        return object->second;
    }
    std::string given;
    for (const PedChange& ped : peds) {
        // The first name found wins, with the start list before the frames; a later name for the
        // same handle does not replace it.
        if (ped.handle == handle && ped.name && given.empty()) {
            given = *ped.name;
        }
    }
    for (const ScenarioFrame& frame : frames) {
        for (const PedChange& ped : frame.peds) {
            if (ped.handle == handle && ped.name && given.empty()) {
                given = *ped.name;
            }
        }
    }
    return given.empty() ? std::to_string(handle) : given;
}

// The longer form for messages. A named ped 101 with a model reads "guard (model)", an unnamed one
// "ped 101 (model)", and an object "name (entity 900)".
std::string Scenario::Describe(int32_t handle) const {
    const auto object = objects.find(handle);
    if (object != objects.end()) {
        return object->second + " (entity " + std::to_string(handle) + ")";
    }
    std::string given;
    std::string model;
    // Name and model are searched separately, so they may come from different entries. The first
    // of each is kept.
    const auto look = [&](const std::vector<PedChange>& changes) {
        for (const PedChange& ped : changes) {
            if (ped.handle == handle) {
                if (ped.name && given.empty()) {
                    given = *ped.name;
                }
                if (ped.model && model.empty()) {
                    model = *ped.model;
                }
            }
        }
    };
    look(peds);
    for (const ScenarioFrame& frame : frames) {
        look(frame.peds);
    }
    std::string text = given.empty() ? "ped " + std::to_string(handle) : given;
    if (!model.empty()) {
        text += " (" + model + ")";
    }
    return text;
}

// Parses text that is already in memory; fileName serves for messages and for Scenario::file, and
// nothing is opened. Syntax errors and errors of content both reach the caller as ScenarioError.
Scenario ParseScenario(std::string_view text, const std::string& fileName) {
    // Declared outside the try block because the Checker refers to it until the scenario has been
    // read.
    JsonDocument document;
    try {
        document = ReadJsonWithLines(text);
    } catch (const JsonSyntaxError& error) {
        throw ScenarioError(fileName + ":" + std::to_string(error.line) + ":" +
                            std::to_string(error.column) + ": not valid JSON: " + error.what());
    }
    Checker checker(document, fileName);
    return checker.ReadScenario();
}

// Reads a whole file and parses it, taking the path as UTF-8. The tests run from the general to
// the specific, so each kind of failure gets its own message, and the size is known before any
// memory is set aside.
Scenario LoadScenarioFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::u8path(path);
    // The forms that take an error code are used so that a failed lookup becomes a ScenarioError
    // here instead of a filesystem exception.
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status)) {
        throw ScenarioError(path + ": no such file");
    }
    if (fs::is_directory(status)) {
        throw ScenarioError(path + ": is a directory, not a scenario file");
    }
    if (!fs::is_regular_file(status)) {
        throw ScenarioError(path + ": not a regular file");
    }
    const uintmax_t size = fs::file_size(file, error);
    if (error) {
        throw ScenarioError(path + ": cannot be read");
    }
    if (size == 0) {
        throw ScenarioError(path + ": the file is empty");
    }
    // Refused before the buffer below is allocated. The message names 16 MiB in words, so it must
    // follow any change of the constant.
    if (size > kScenarioMaxBytes) {
        throw ScenarioError(path + ": the file is larger than 16 MiB (" + std::to_string(size) +
                            " bytes); a scenario is far smaller");
    }
    // Binary mode stops line endings from being translated, so the bytes read match the size
    // measured above.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScenarioError(path + ": cannot be opened");
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was taken. Cutting the buffer to the bytes really
    // read keeps trailing zero bytes out of the JSON, and the next test covers a file that has
    // become empty.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.empty()) {
        throw ScenarioError(path + ": the file is empty");
    }
    return ParseScenario(text, path);
}

// Puts the start of the scenario into the world and belongs before the first ApplyScenarioFrame,
// whose changes build on it. The seed is not applied here.
void ApplyScenarioStart(const Scenario& scenario, World& world) {
    world.stepNanos = scenario.stepNanos;
    world.state.nearbyLayout = scenario.nearbyLayout;
    // A mount already set in the world is kept. A frame can still replace it with "mount", since
    // frames are applied later.
    if (world.state.mount == 0) {
        world.state.mount = 900;  // the player's horse, unless the scenario names another
    }
    for (const auto& object : scenario.objects) {
        // The world receives the handles alone; the names stay in the scenario, where ShortName
        // and Describe look them up.
        world.state.objects.insert(object.first);
    }
    for (const PedChange& ped : scenario.peds) {
        ApplyPedChange(ped, world.state);
    }
}

// Applies the entry of the coming frame and returns its keyboard messages, which the caller has to
// deliver. Call it before the world's frame counter moves on: with world.frame at 0 it applies
// entry 1.
std::vector<KeyMessage> ApplyScenarioFrame(const Scenario& scenario, World& world) {
    const ScenarioFrame* frame = scenario.FrameEntry(world.frame + 1);
    // A frame without an entry leaves the world untouched, so the state of the last entry goes on.
    if (frame == nullptr) {
        return {};
    }
    WorldState& state = world.state;
    // Peds are changed one after another, so if a frame mentions the same handle under two keys,
    // the later change wins.
    for (const PedChange& ped : frame->peds) {
        ApplyPedChange(ped, state);
    }
    const auto set = [](auto& field, const auto& value) {
        if (value) {
            field = *value;
        }
    };
    set(state.playerPed, frame->playerPed);
    set(state.playerId, frame->playerId);
    set(state.playerOnMount, frame->riding);
    set(state.mount, frame->mount);
    set(state.mountSpeed, frame->mountSpeed);
    set(state.playerInCombat, frame->playerInCombat);
    set(state.ambientSpeechPlaying, frame->ambientSpeech);
    set(state.scriptedSpeechPlaying, frame->scriptedSpeech);
    set(state.hour, frame->hour);
    set(state.minute, frame->minute);
    set(state.nearby, frame->nearby);
    set(state.lockOn, frame->lockOn);
    set(state.freeAim, frame->freeAim);
    if (frame->held) {
        // "held" states the full set, so a control missing from the new list is let go. Without
        // the field the earlier set remains.
        state.controlsHeld = std::set<std::string>(frame->held->begin(), frame->held->end());
    }
    // Pressing does not add the control to the held set; a scenario that wants it held must say so
    // in "held".
    state.controlsPressed.insert(frame->pressed.begin(), frame->pressed.end());
    for (const std::string& control : frame->released) {
        state.controlsReleased.insert(control);
        // Comes after the held set has been replaced, so a control listed under both "held" and
        // "released" ends the frame as released and not held.
        state.controlsHeld.erase(control);
    }
    for (const auto& events : frame->events) {
        // Adds to the events already present for the ped instead of replacing them.
        state.events[events.first].insert(events.second.begin(), events.second.end());
    }
    // Called even when the frame forces no draws, in which case the list is empty.
    world.ForceDraws(frame->draws);
    return frame->keys;
}

// Formats a spoken line as line, "#" with the variation, and voice, for example "HELLO #2 VOICE to
// guard". The listener is named through ShortName, so naming a ped in the scenario changes this
// text from a number to that name.
std::string DescribeSpoken(const Scenario& scenario, const SpokenLine& spoken) {
    std::string text = spoken.line + " #" + std::to_string(spoken.variation) + " " + spoken.voice;
    // Listener 0 means that nobody is addressed, so the "to" part is left out.
    if (spoken.listener != 0) {
        text += " to " + scenario.ShortName(spoken.listener);
    }
    return text;
}

}  // namespace sim

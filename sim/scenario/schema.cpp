// The editors' schema of scenario files, built from the field tables: each row gives its field's
// schema and whether it is required, and the controls and event kinds come from the game's lists.
// scenarios/scenario.schema.json is this schema as brimmaloch-schema prints it.
#include <cstdint>
#include <limits>

#include "game/controls.h"
#include "game/social_events.h"
#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {

using nlohmann::ordered_json;

namespace {

// An empty description adds no member. The pointer is dereferenced at once, so it must not be
// null.
ordered_json Described(ordered_json value, const char* description) {
    if (*description != '\0') {
        value["description"] = description;
    }
    return value;
}

// A handle as an object key: plain decimal, one spelling per handle.
constexpr const char* kHandleKeyPattern = "^(0|-?[1-9][0-9]{0,9})$";
// What a ped's name may not look like: a handle, however written.
constexpr const char* kHandleLikePattern = "^-?[0-9]{1,10}$";

ordered_json PedFieldSchema(const PedField& field) {
    switch (field.ped) {
        case PedKind::Name:
            // The pattern refuses names such as "12", "-12" and "007" but allows "ped7", in
            // keeping with the reader's Name, which refuses a text that reads as a handle.
            return Described(
                {{"type", "string"}, {"minLength", 1}, {"not", {{"pattern", kHandleLikePattern}}}},
                field.description);
        case PedKind::Text:
        case PedKind::Note:
            return schema::Text(field.description);
        case PedKind::Flag:
            return schema::Ref("yesNo", field.description);
        case PedKind::Test:
            return schema::Ref("testAnswer", field.description);
    }
    // Reached only by a kind that the switch does not list; an empty schema accepts any value.
    return ordered_json::object();
}

// With additionalProperties false an editor marks a key that has no row in the table.
ordered_json PedSchema() {
    ordered_json properties = ordered_json::object();
    for (const PedField& field : PedFields()) {
        properties[field.key] = PedFieldSchema(field);
    }
    return {{"type", "object"}, {"additionalProperties", false}, {"properties", properties}};
}

// oneOf wants exactly one match. Null, a reference (a number or a text) and an object are
// different JSON types, so no value can match two of them.
ordered_json TargetSchema() {
    return {
        {"description",
         "A ped or entity, 0 or null for none, or an object for a game that reports a target "
         "without writing its slot."},
        {"oneOf", {{{"type", "null"}}, schema::Ref("reference"), ObjectSchema(TargetFields())}}};
}

// An expectation names one frame or a range, and what must come out there.
ordered_json ExpectationSchema() {
    ordered_json object = ObjectSchema(ExpectationFields());
    // Copied before the erase and put back last, so that the short rules stand ahead of the long
    // list of properties. ordered_json keeps the order of insertion; the meaning of the schema
    // does not depend on it.
    const ordered_json properties = object["properties"];
    object.erase("properties");
    // Each branch asks for one key and forbids the other, so an entry with both matches neither
    // branch, and so does an entry with neither.
    object["oneOf"] = {{{"required", {"frame"}}, {"not", {{"required", {"frames"}}}}},
                       {{"required", {"frames"}}, {"not", {{"required", {"frame"}}}}}};
    // At least one outcome must be given; several may be, such as trace together with silent.
    object["anyOf"] = {
        {{"required", {"trace"}}}, {{"required", {"spoken"}}}, {{"required", {"silent"}}}};
    // The inner rule holds only when both keys are present, so this refuses the pair and leaves
    // each key usable alone.
    object["not"] = {{"required", {"silent", "spoken"}}};
    object["properties"] = properties;
    return object;
}

// Expects a list. An enum matches exact spelling, capitals included.
ordered_json NamesSchema(const ordered_json& names) {
    return {{"enum", names}};
}

// The same list that ScenarioReader::Controls checks against, so the editor and the reader accept
// the same control names.
ordered_json ControlNames() {
    ordered_json names = ordered_json::array();
    for (const std::string& name : KnownControlNames()) {
        names.push_back(name);
    }
    return names;
}

ordered_json EventNames() {
    ordered_json names = ordered_json::array();
    for (const SocialEventEntry& event : kSocialEvents) {
        names.push_back(event.name);
    }
    return names;
}

}  // namespace

namespace schema {

ordered_json Boolean(const char* description) {
    return Described({{"type", "boolean"}}, description);
}

ordered_json Text(const char* description) {
    return Described({{"type", "string"}}, description);
}

// The definition must be a key under "definitions" in ScenarioSchema, spelled the same: "handle"
// becomes "#/definitions/handle". Nothing here checks it, so a renamed definition leaves a
// dangling reference. Draft-07 validators ignore what stands beside $ref, so the description there
// informs the reader and constrains nothing.
ordered_json Ref(const char* definition, const char* description) {
    return Described({{"$ref", std::string("#/definitions/") + definition}}, description);
}

// Both limits are part of the allowed range, as they are in ScenarioReader::Whole. Draft-07 also
// counts 1.0 as an integer, which the reader refuses.
ordered_json Whole(int64_t lowest, int64_t highest, const char* description) {
    return Described({{"type", "integer"}, {"minimum", lowest}, {"maximum", highest}}, description);
}

// Both limits are allowed values, and whole numbers match too.
ordered_json Number(double lowest, double highest, const char* description) {
    return Described({{"type", "number"}, {"minimum", lowest}, {"maximum", highest}}, description);
}

// The one schema given applies to every element; an empty list matches as well.
ordered_json ListOf(ordered_json items, const char* description) {
    return Described({{"type", "array"}, {"items", std::move(items)}}, description);
}

}  // namespace schema

ordered_json ScenarioSchema() {
    ordered_json root = {
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"$id", "https://brimmaloch.invalid/scenario.schema.json"},
        {"title", "Brimmaloch scenario"},
    };
    // update merges the members of the object schema into the root, so the top-level fields are
    // described by the root itself. A member of the same name would replace the one set above.
    root.update(ObjectSchema(
        TopLevelFields(),
        "A simulated game written down frame by frame for brimmaloch-sim, and what the plugin "
        "must print or say. README.md, section \"Scenario files\", explains every field."));
    // The targets of every Ref, gathered in one place so that a shape used by several fields is
    // written once. The ranges of frameNumber and handle are those that FrameNumber and Handle
    // enforce. Where oneOf offers a handle beside a text or a boolean, the types are distinct, so
    // a value matches at most one choice. Adding a field whose schema refers to a new name means
    // adding that name here.
    root["definitions"] = {
        {"frameNumber", schema::Whole(1, kScenarioMaxFrames)},
        {"handle",
         schema::Whole(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())},
        {"handleKey",
         {{"description", "A handle in plain decimal: no leading zero, one spelling."},
          {"pattern", kHandleKeyPattern}}},
        {"reference",
         {{"description",
           "A ped or entity: its handle, or a name given to it earlier in the file."},
          {"oneOf", {schema::Ref("handle"), {{"type", "string"}, {"minLength", 1}}}}}},
        {"testAnswer",
         {{"description",
           "What the game's unnamed ped test answers: a whole number, or true/false for 1/0."},
          {"oneOf", {schema::Ref("handle"), schema::Boolean()}}}},
        {"yesNo",
         {{"description",
           "A yes or no: true or false, or the number the game answers where it answers neither "
           "1 nor 0."},
          {"oneOf", {schema::Boolean(), schema::Ref("handle")}}}},
        {"control", NamesSchema(ControlNames())},
        {"controls", schema::ListOf(schema::Ref("control"))},
        {"event", NamesSchema(EventNames())},
        {"ped", PedSchema()},
        {"frame", ObjectSchema(FrameEntryFields())},
        {"target", TargetSchema()},
        {"state",
         ObjectSchema(StateFields(),
                      "Sticky: set when the frame starts, kept until a later frame changes it.")},
        {"inputs", ObjectSchema(InputFields(), "This frame only.")},
        {"key", ObjectSchema(KeyFields())},
        {"draw", ObjectSchema(DrawFields())},
        {"expectation", ExpectationSchema()},
    };
    return root;
}

// Members keep their order of insertion, so the same tables give the same text each time, and a
// stored copy can be compared with it directly.
std::string ScenarioSchemaText() {
    return ScenarioSchema().dump(2) + "\n";
}

}  // namespace sim

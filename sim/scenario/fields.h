// The scenario format as data: one table of fields per object of a scenario file. A row names a
// field's key and how it is read and checked; the rows of a ped and of a frame's state and inputs
// also say where the value lands in the world and how the transcript tells it. The tables drive
// the unknown-field check and its suggestions, the reading, the applying and the describing; to
// add a field, add a row with its schema (a ped's or a frame state's world field: its row in
// sim/world/world_fields.h), and print scenarios/scenario.schema.json again with
// brimmaloch-schema (a test compares them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/scenario/scenario.h"
#include "sim/world/world.h"

namespace sim {

class ScenarioReader;
struct Where;

// The transcript's words for what one frame makes happen, in order.
using Words = std::vector<std::string>;

// What the editors' schema says of one field's value (sim/scenario/schema.cpp builds it).
using FieldSchema = nlohmann::ordered_json (*)();

// A field that is only read into its record. A required field is refused when missing, in the
// words of the object's own message.
template <class Record>
struct Field {
    const char* key = nullptr;
    void (*read)(ScenarioReader& reader, const Where& at, const nlohmann::json& value,
                 Record& record) = nullptr;
    FieldSchema schema = nullptr;
    bool required = false;
};

// A field of a frame's state (sticky) or inputs (this frame only).
struct FrameField {
    const char* key;
    void (*read)(ScenarioReader& reader, const Where& at, const nlohmann::json& value,
                 ScenarioFrame& frame);
    // Puts the frame's value into the world, when the frame gives one; nullptr: nothing to put.
    void (*apply)(const ScenarioFrame& frame, World& world);
    // Adds the transcript's words for the frame's value, when it gives one; nullptr: untold.
    void (*describe)(const Scenario& scenario, const ScenarioFrame& frame, Words& words);
    FieldSchema schema;
    // Writes the frame's value under `key` into the state or inputs object, when the frame gives
    // one, as `read` reads it back.
    void (*write)(const ScenarioFrame& frame, nlohmann::ordered_json& object);
    static constexpr bool required = false;  // a frame's state and inputs give what changes
};

// A field of a ped: its row in sim/world/world_fields.h (a Ped kind).
using PedField = WorldRow;

const std::vector<Field<Scenario>>& TopLevelFields();
const std::vector<Field<ScenarioFrame>>& FrameEntryFields();
const std::vector<Field<Expectation>>& ExpectationFields();
const std::vector<PedField>& PedFields();
const std::vector<FrameField>& StateFields();
const std::vector<FrameField>& InputFields();
// The small objects inside a frame's state and inputs.
const std::vector<Field<ScenarioFrame>>& PlayerFields();
const std::vector<Field<Target>>& TargetFields();
const std::vector<Field<KeyMessage>>& KeyFields();
const std::vector<Field<ForcedDraw>>& DrawFields();

// Reads the ped fields of `peds` (keyed by handle when `declaring`, else by handle or name).
std::vector<PedChange> ReadPeds(ScenarioReader& reader, const Where& where,
                                const nlohmann::json& value, bool declaring);
void ApplyPedChange(const PedChange& change, WorldState& state);
// "Dutch (CS_dutch) is on a mount, testE33F98BD 1", or "... arrives" when nothing is given.
std::string DescribePedChange(const Scenario& scenario, const PedChange& change);
// The bit of PedChange::given that marks the field.
uint32_t PedFieldBit(const PedField& field);
// The change's given fields as a scenario file writes them.
nlohmann::ordered_json PedChangeJson(const PedChange& change);

// Values as a scenario file writes them, each read back by the reader as it was.
// A yes or no: true, false, or the game's other number.
nlohmann::ordered_json YesNoJson(YesNo value);
// A yes or no in words; another number the game answered is told with them.
std::string YesNoWords(YesNo value, const char* whenTrue, const char* whenFalse);
// Brimmaloch.ini: its text, or {"read": "missing"} (or "tooLarge", "unreadable").
nlohmann::ordered_json SettingsFileJson(const SettingsFile& file);
SettingsFile ReadSettingsFile(ScenarioReader& reader, const Where& at, const nlohmann::json& value);
nlohmann::ordered_json SettingsFileSchema();

// The schema's words for a value, for the tables' rows.
namespace schema {
nlohmann::ordered_json Boolean(const char* description = "");
nlohmann::ordered_json Text(const char* description = "");
// A reference to one of the schema's definitions: "frameNumber", "handle", "ped", ...
nlohmann::ordered_json Ref(const char* definition, const char* description = "");
nlohmann::ordered_json Whole(int64_t lowest, int64_t highest, const char* description = "");
nlohmann::ordered_json Number(double lowest, double highest, const char* description = "");
nlohmann::ordered_json ListOf(nlohmann::ordered_json items, const char* description = "");
}  // namespace schema

// An object of the format whose fields are the table's rows: no other fields, the required ones
// required.
template <class Row>
nlohmann::ordered_json ObjectSchema(const std::vector<Row>& rows, const char* description = "") {
    nlohmann::ordered_json object{{"type", "object"}};
    if (*description != '\0') {
        object["description"] = description;
    }
    object["additionalProperties"] = false;
    nlohmann::ordered_json required = nlohmann::ordered_json::array();
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    for (const Row& row : rows) {
        if (row.required) {
            required.push_back(row.key);
        }
        properties[row.key] = row.schema();
    }
    if (!required.empty()) {
        object["required"] = required;
    }
    object["properties"] = properties;
    return object;
}

// The editors' schema of the whole format (scenarios/scenario.schema.json is this, printed by
// brimmaloch-schema).
nlohmann::ordered_json ScenarioSchema();
std::string ScenarioSchemaText();

// Every object of the format with its field names, in table order: the top level ("scenario"),
// "ped", "frame", "state", "player", "target", "inputs", "key", "draw" and "expectation".
struct ObjectFields {
    std::string object;
    std::vector<std::string> keys;
};
std::vector<ObjectFields> ScenarioObjectFields();

}  // namespace sim

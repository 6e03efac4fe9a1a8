// The scenario format as data: one table of fields per object of a scenario file. A row names a
// field's key and how it is read and checked; the rows of a ped and of a frame's state and inputs
// also say where the value lands in the world and how the transcript tells it. The tables drive
// the unknown-field check and its suggestions, the reading, the applying and the describing; to
// add a field, add a row (and the field to scenarios/scenario.schema.json, which a test compares).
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

// A field that is only read into its record.
template <class Record>
struct Field {
    const char* key;
    void (*read)(ScenarioReader& reader, const Where& at, const nlohmann::json& value,
                 Record& record);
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
};

// A field of a ped: a kind of value, the member of sim::Ped it lands in, and its words; one per
// row of sim/world/ped_fields.h.
enum class PedValue { Name, Text, Flag, TestAnswer, Note };
struct PedField {
    const char* key = nullptr;
    PedValue kind = PedValue::Note;
    std::string Ped::*text = nullptr;  // Name, Text
    bool Ped::*flag = nullptr;         // Flag
    int32_t Ped::*answer = nullptr;    // TestAnswer
    const char* whenTrue = nullptr;    // a flag's words; a text's prefix ("model CS_dutch")
    const char* whenFalse = nullptr;
    const char* description = "";  // for the schema; empty: none
};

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

// Every object of the format with its field names, in table order: the top level ("scenario"),
// "ped", "frame", "state", "player", "target", "inputs", "key", "draw" and "expectation".
struct ObjectFields {
    std::string object;
    std::vector<std::string> keys;
};
std::vector<ObjectFields> ScenarioObjectFields();

}  // namespace sim

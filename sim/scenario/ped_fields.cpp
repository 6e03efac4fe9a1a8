// The ped table: every property of a ped that a scenario may set, the ped rows of
// sim/world/world_fields.h.
#include <cstddef>
#include <string>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {
namespace {

using nlohmann::json;

// The ped rows of the table, one bit of a change's given fields each.
std::vector<PedField> PedRows() {
    // The rows keep the order of kWorldRows, and that order settles which bit of PedChange::given
    // each ped field gets.
    std::vector<PedField> rows;
    for (const WorldRow& row : kWorldRows) {
        if (IsPedField(row)) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The bit is the row's place in the vector of PedFields(), found by pointer difference: the first
// row gives 1, the third 1U << 2 = 4. So `field` must refer to an element of that vector; a copy
// of a row would give a meaningless place. The mask has 32 bits, so the table can hold at most 32
// ped rows.
uint32_t Bit(const PedField& field) {
    return 1U << static_cast<uint32_t>(&field - PedFields().data());
}

// The first text of `kind` that the change gives.
const std::string* Given(const PedChange& change, PedKind kind) {
    // The pointer returned leads into `change` itself, so it is good only while the change lives.
    for (const PedField& field : PedFields()) {
        if (field.ped == kind && (change.given & Bit(field)) != 0) {
            return &(change.values.*field.pedText);
        }
    }
    return nullptr;
}

// Calls `visit` with each field the change gives, in table order, by the kind of its value: the
// member of sim::Ped for a text, a yes or no or a test's answer.
template <class Text, class Flag, class Answer>
void ForEachGiven(const PedChange& change, Text text, Flag flag, Answer answer) {
    for (const PedField& field : PedFields()) {
        if ((change.given & Bit(field)) == 0) {
            continue;
        }
        // A note matches none of these branches: its bit is set, yet no visitor hears of it.
        if (field.ped == PedKind::Name || field.ped == PedKind::Text) {
            text(field, field.pedText);
        } else if (field.ped == PedKind::Flag) {
            flag(field, field.pedNumber);
        } else if (field.ped == PedKind::Test) {
            answer(field, field.pedNumber);
        }
    }
}

}  // namespace

const std::vector<PedField>& PedFields() {
    // Built on the first call and not changed afterwards, so the rows keep their addresses, which
    // Bit counts on.
    static const std::vector<PedField> fields = PedRows();
    return fields;
}

const std::string* PedChange::GivenName() const {
    return Given(*this, PedKind::Name);
}

// The model is the first given row of kind Text, so the order of the table decides which text
// counts as the model.
const std::string* PedChange::GivenModel() const {
    return Given(*this, PedKind::Text);
}

std::vector<PedChange> ReadPeds(ScenarioReader& reader, const Where& where, const json& value,
                                bool declaring) {
    reader.Object(where, value);
    const std::vector<std::string> keys = FieldKeys(PedFields());
    std::vector<PedChange> peds;
    for (const auto& member : value.items()) {
        const Where pedAt = where.Member(member.key());
        PedChange ped;
        if (declaring) {
            const std::optional<int32_t> number = ScenarioReader::HandleText(member.key());
            if (!number) {
                reader.InHandleRange(pedAt, member.key());
                // Fail has to end the reading here, since *number is used below without another
                // test.
                reader.Fail(pedAt, "a ped is declared by its handle number, e.g. \"101\"");
            }
            reader.OneSpelling(pedAt, member.key(), *number);
            ped.handle = *number;
        } else {
            ped.handle = reader.Reference(pedAt, member.key());
        }
        // Stands after both branches, so that it covers a declaration and a frame's change alike.
        if (ped.handle == 0) {
            reader.Fail(pedAt, "handle 0 means no ped");
        }
        reader.Object(pedAt, member.value());
        reader.OnlyFields(pedAt, member.value(), keys);
        // The walk follows the table, not the file, so the order of the members in the JSON does
        // not matter.
        for (const PedField& field : PedFields()) {
            const auto given = member.value().find(field.key);
            if (given == member.value().end()) {
                continue;
            }
            const Where at = pedAt.Member(field.key);
            if (field.ped == PedKind::Name) {
                ped.values.*field.pedText = reader.Text(at, *given);
                reader.Name(at, ped.values.*field.pedText, ped.handle);
            } else if (field.ped == PedKind::Text) {
                ped.values.*field.pedText = reader.Text(at, *given);
            } else if (field.ped == PedKind::Flag || field.ped == PedKind::Test) {
                ped.values.*field.pedNumber = reader.TestValue(at, *given);
            } else {
                // The text that comes back is dropped: a note survives only as its bit in `given`.
                reader.Text(at, *given);  // a note
            }
            ped.given |= Bit(field);
        }
        reader.declared.insert(ped.handle);
        peds.push_back(ped);
    }
    return peds;
}

uint32_t PedFieldBit(const PedField& field) {
    return Bit(field);
}

// The handle is not part of the object, so the caller has to supply it. Notes are left out, and a
// change that gives nothing else becomes an empty object.
nlohmann::ordered_json PedChangeJson(const PedChange& change) {
    nlohmann::ordered_json ped = nlohmann::ordered_json::object();
    const Ped& values = change.values;
    ForEachGiven(
        change,
        [&](const PedField& field, std::string Ped::*text) { ped[field.key] = values.*text; },
        [&](const PedField& field, YesNo Ped::*flag) { ped[field.key] = YesNoJson(values.*flag); },
        [&](const PedField& field, int32_t Ped::*answer) { ped[field.key] = values.*answer; });
    return ped;
}

void ApplyPedChange(const PedChange& change, WorldState& state) {
    // The lookup makes the ped on its first mention and finds the same one later, so fields not
    // given keep what they had. A change without any fields still brings the ped into the world.
    Ped& ped = state.peds[change.handle];
    ped.handle = change.handle;
    const Ped& values = change.values;
    const auto copy = [&](const PedField& /*field*/, auto Ped::*member) {
        ped.*member = values.*member;
    };
    ForEachGiven(change, copy, copy, copy);
}

std::string DescribePedChange(const Scenario& scenario, const PedChange& change) {
    std::string changes;
    const auto add = [&changes](const std::string& words) {
        changes += (changes.empty() ? "" : ", ") + words;
    };
    const Ped& values = change.values;
    ForEachGiven(
        change,
        [&](const PedField& field, std::string Ped::*text) {
            if (field.ped == PedKind::Text) {  // a name is how the ped is told, not a change
                add(std::string(field.told) + " " + values.*text);
            }
        },
        [&](const PedField& field, YesNo Ped::*flag) {
            add(YesNoWords(values.*flag, field.told, field.toldNone));
        },
        [&](const PedField& field, int32_t Ped::*answer) {
            add(std::string(field.told) + " " + std::to_string(values.*answer));
        });
    const std::string who = scenario.Describe(change.handle);
    // A change that gives only a name, only a note or nothing leaves `changes` empty and reads as
    // an arrival, for example "Dutch arrives".
    return changes.empty() ? who + " arrives" : who + " is " + changes;
}

}  // namespace sim

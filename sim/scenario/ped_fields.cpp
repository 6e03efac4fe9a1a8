// The ped table: every property of a ped that a scenario may set, one row per row of
// sim/world/ped_fields.h.
#include <cstddef>
#include <string>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {
namespace {

using nlohmann::json;

PedField NameField(const char* key, std::string Ped::*member, const char* description) {
    PedField field{key, PedValue::Name};
    field.text = member;
    field.description = description;
    return field;
}

PedField TextField(const char* key, std::string Ped::*member, const char* words,
                   const char* description) {
    PedField field{key, PedValue::Text};
    field.text = member;
    field.whenTrue = words;
    field.description = description;
    return field;
}

PedField FlagField(const char* key, YesNo Ped::*member, const char* whenTrue, const char* whenFalse,
                   const char* description) {
    PedField field{key, PedValue::Flag};
    field.flag = member;
    field.whenTrue = whenTrue;
    field.whenFalse = whenFalse;
    field.description = description;
    return field;
}

// The answers of the game's six unnamed ped tests, told by their key.
PedField TestAnswerField(const char* key, int32_t Ped::*member) {
    PedField field{key, PedValue::TestAnswer};
    field.answer = member;
    field.whenTrue = key;
    return field;
}

PedField NoteField(const char* key, const char* description) {
    PedField field{key, PedValue::Note};
    field.description = description;
    return field;
}

// One enumerator per row, then the count.
enum PedRowNumber : std::size_t {
#define BRIMMALOCH_PED_ROW_NUMBER(member, ...) kPedRow_##member,
    BRIMMALOCH_PED_FIELDS(BRIMMALOCH_PED_ROW_NUMBER, BRIMMALOCH_PED_ROW_NUMBER,
                          BRIMMALOCH_PED_ROW_NUMBER, BRIMMALOCH_PED_ROW_NUMBER,
                          BRIMMALOCH_PED_ROW_NUMBER)
#undef BRIMMALOCH_PED_ROW_NUMBER
        kPedFieldCount
};
static_assert(sizeof(PedChange::given) * 8 >= kPedFieldCount, "one bit per ped field");

uint32_t Bit(const PedField& field) {
    return 1U << static_cast<uint32_t>(&field - PedFields().data());
}

// The first text of `kind` that the change gives.
const std::string* Given(const PedChange& change, PedValue kind) {
    for (const PedField& field : PedFields()) {
        if (field.kind == kind && (change.given & Bit(field)) != 0) {
            return &(change.values.*field.text);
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
        switch (field.kind) {
            case PedValue::Name:
            case PedValue::Text:
                text(field, field.text);
                break;
            case PedValue::Flag:
                flag(field, field.flag);
                break;
            case PedValue::TestAnswer:
                answer(field, field.answer);
                break;
            case PedValue::Note:
                break;
        }
    }
}

}  // namespace

const std::vector<PedField>& PedFields() {
#define BRIMMALOCH_NAME_ROW(member, description) NameField(#member, &Ped::member, description),
#define BRIMMALOCH_TEXT_ROW(member, native, words, description) \
    TextField(#member, &Ped::member, words, description),
#define BRIMMALOCH_FLAG_ROW(member, byDefault, native, player, whenTrue, whenFalse, description) \
    FlagField(#member, &Ped::member, whenTrue, whenFalse, description),
#define BRIMMALOCH_ANSWER_ROW(member, native) TestAnswerField(#member, &Ped::member),
#define BRIMMALOCH_NOTE_ROW(member, description) NoteField(#member, description),
    static const std::vector<PedField> fields = {
        BRIMMALOCH_PED_FIELDS(BRIMMALOCH_NAME_ROW, BRIMMALOCH_TEXT_ROW, BRIMMALOCH_FLAG_ROW,
                              BRIMMALOCH_ANSWER_ROW, BRIMMALOCH_NOTE_ROW)};
#undef BRIMMALOCH_NAME_ROW
#undef BRIMMALOCH_TEXT_ROW
#undef BRIMMALOCH_FLAG_ROW
#undef BRIMMALOCH_ANSWER_ROW
#undef BRIMMALOCH_NOTE_ROW
    return fields;
}

const std::string* PedChange::GivenName() const {
    return Given(*this, PedValue::Name);
}

const std::string* PedChange::GivenModel() const {
    return Given(*this, PedValue::Text);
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
                reader.Fail(pedAt, "a ped is declared by its handle number, e.g. \"101\"");
            }
            reader.OneSpelling(pedAt, member.key(), *number);
            ped.handle = *number;
        } else {
            ped.handle = reader.Reference(pedAt, member.key());
        }
        if (ped.handle == 0) {
            reader.Fail(pedAt, "handle 0 means no ped");
        }
        reader.Object(pedAt, member.value());
        reader.OnlyFields(pedAt, member.value(), keys);
        for (const PedField& field : PedFields()) {
            const auto given = member.value().find(field.key);
            if (given == member.value().end()) {
                continue;
            }
            const Where at = pedAt.Member(field.key);
            switch (field.kind) {
                case PedValue::Name:
                    ped.values.*field.text = reader.Text(at, *given);
                    reader.Name(at, ped.values.*field.text, ped.handle);
                    break;
                case PedValue::Text:
                    ped.values.*field.text = reader.Text(at, *given);
                    break;
                case PedValue::Flag:
                    ped.values.*field.flag = reader.TestValue(at, *given);
                    break;
                case PedValue::TestAnswer:
                    ped.values.*field.answer = reader.TestValue(at, *given);
                    break;
                case PedValue::Note:
                    reader.Text(at, *given);
                    break;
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
            if (field.kind == PedValue::Text) {  // a name is how the ped is told, not a change
                add(std::string(field.whenTrue) + " " + values.*text);
            }
        },
        [&](const PedField& field, YesNo Ped::*flag) {
            add(YesNoWords(values.*flag, field.whenTrue, field.whenFalse));
        },
        [&](const PedField& field, int32_t Ped::*answer) {
            add(std::string(field.whenTrue) + " " + std::to_string(values.*answer));
        });
    const std::string who = scenario.Describe(change.handle);
    return changes.empty() ? who + " arrives" : who + " is " + changes;
}

}  // namespace sim

// The ped table: every property of a ped that a scenario may set.
#include <string>

#include "sim/scenario/fields.h"
#include "sim/scenario/scenario_reader.h"

namespace sim {
namespace {

using nlohmann::json;

PedField NameField(const char* key, std::string Ped::*member) {
    PedField field{key, PedValue::Name};
    field.text = member;
    return field;
}

PedField TextField(const char* key, std::string Ped::*member, const char* words) {
    PedField field{key, PedValue::Text};
    field.text = member;
    field.whenTrue = words;
    return field;
}

PedField FlagField(const char* key, bool Ped::*member, const char* whenTrue,
                   const char* whenFalse) {
    PedField field{key, PedValue::Flag};
    field.flag = member;
    field.whenTrue = whenTrue;
    field.whenFalse = whenFalse;
    return field;
}

// The answers of the game's six unnamed ped tests (see README.md for what each decides).
PedField TestAnswerField(const char* key, int32_t Ped::*member) {
    PedField field{key, PedValue::TestAnswer};
    field.answer = member;
    field.whenTrue = key;
    return field;
}

PedField NoteField(const char* key) {
    return PedField{key, PedValue::Note};
}

uint32_t Bit(const PedField& field) {
    return 1U << static_cast<uint32_t>(&field - PedFields().data());
}

const std::string* Given(const PedChange& change, PedValue kind, std::string Ped::*member) {
    for (const PedField& field : PedFields()) {
        if (field.kind == kind && field.text == member && (change.given & Bit(field)) != 0) {
            return &(change.values.*member);
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<PedField>& PedFields() {
    static const std::vector<PedField> fields = {
        NameField("name", &Ped::name),
        TextField("model", &Ped::model, "model"),
        FlagField("human", &Ped::human, "human", "not human"),
        FlagField("fleeing", &Ped::fleeing, "fleeing", "not fleeing"),
        FlagField("onMount", &Ped::onMount, "on a mount", "on foot"),
        FlagField("inVehicle", &Ped::inVehicle, "in a vehicle", "out of any vehicle"),
        FlagField("inCombat", &Ped::inCombat, "in combat", "out of combat"),
        TestAnswerField("test57779B55", &Ped::test57779B55),
        TestAnswerField("testA454D234", &Ped::testA454D234),
        TestAnswerField("test331550B2", &Ped::test331550B2),
        TestAnswerField("test77525BBF", &Ped::test77525BBF),
        TestAnswerField("test6D9F5FAA", &Ped::test6D9F5FAA),
        TestAnswerField("testE33F98BD", &Ped::testE33F98BD),
        NoteField("note"),
    };
    static_assert(sizeof(PedChange::given) * 8 >= 14, "one bit per ped field");
    return fields;
}

const std::string* PedChange::GivenName() const {
    return Given(*this, PedValue::Name, &Ped::name);
}

const std::string* PedChange::GivenModel() const {
    return Given(*this, PedValue::Text, &Ped::model);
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
                    ped.values.*field.flag = reader.Flag(at, *given);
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

void ApplyPedChange(const PedChange& change, WorldState& state) {
    Ped& ped = state.peds[change.handle];
    ped.handle = change.handle;
    for (const PedField& field : PedFields()) {
        if ((change.given & Bit(field)) == 0) {
            continue;
        }
        switch (field.kind) {
            case PedValue::Name:
            case PedValue::Text:
                ped.*field.text = change.values.*field.text;
                break;
            case PedValue::Flag:
                ped.*field.flag = change.values.*field.flag;
                break;
            case PedValue::TestAnswer:
                ped.*field.answer = change.values.*field.answer;
                break;
            case PedValue::Note:
                break;
        }
    }
}

std::string DescribePedChange(const Scenario& scenario, const PedChange& change) {
    std::string changes;
    const auto add = [&changes](const std::string& words) {
        changes += (changes.empty() ? "" : ", ") + words;
    };
    for (const PedField& field : PedFields()) {
        if ((change.given & Bit(field)) == 0) {
            continue;
        }
        switch (field.kind) {
            case PedValue::Text:
                add(std::string(field.whenTrue) + " " + change.values.*field.text);
                break;
            case PedValue::Flag:
                add(change.values.*field.flag ? field.whenTrue : field.whenFalse);
                break;
            case PedValue::TestAnswer:
                add(std::string(field.whenTrue) + " " +
                    std::to_string(change.values.*field.answer));
                break;
            case PedValue::Name:
            case PedValue::Note:
                break;
        }
    }
    const std::string who = scenario.Describe(change.handle);
    return changes.empty() ? who + " arrives" : who + " is " + changes;
}

}  // namespace sim

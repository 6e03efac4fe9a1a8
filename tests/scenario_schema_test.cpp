// The editors' schema (scenarios/scenario.schema.json) and the reader's field tables name the
// same fields for every object of the format, so that an editor completes what the reader takes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/scenario/fields.h"

namespace {

using nlohmann::json;

// The directory is a macro that must be defined when the test is built. If the file can't be read
// or parsed, the parser throws and the calling test fails.
json ReadSchema() {
    std::ifstream in(std::string(BRIMMALOCH_SCENARIO_DIR) + "/scenario.schema.json");
    return json::parse(in);
}

// Collects names into a set, so the order of the fields in the schema does not matter. An object
// without "properties" makes at() throw.
std::set<std::string> PropertyNames(const json& object) {
    std::set<std::string> names;
    for (const auto& property : object.at("properties").items()) {
        names.insert(property.key());
    }
    return names;
}

TEST(ScenarioSchemaTest, NamesTheFieldsOfEveryObjectAsTheReaderDoes) {
    const json schema = ReadSchema();
    const json& definitions = schema.at("definitions");
    // The pointers refer into the schema above, which must outlive this map. The player is nested
    // inside the state, and the target's fields stand in the third alternative of its "oneOf".
    const std::map<std::string, const json*> inSchema = {
        {"scenario", &schema},
        {"ped", &definitions.at("ped")},
        {"frame", &definitions.at("frame")},
        {"state", &definitions.at("state")},
        {"player", &definitions.at("state").at("properties").at("player")},
        {"target", &definitions.at("target").at("oneOf").at(2)},
        {"inputs", &definitions.at("inputs")},
        {"key", &definitions.at("key")},
        {"draw", &definitions.at("draw")},
        {"expectation", &definitions.at("expectation")},
    };
    const std::vector<sim::ObjectFields> objects = sim::ScenarioObjectFields();
    // Together with the lookup in the loop, this catches an object that one side has and the other
    // lacks.
    ASSERT_EQ(objects.size(), inSchema.size());
    for (const sim::ObjectFields& object : objects) {
        const auto found = inSchema.find(object.object);
        ASSERT_NE(found, inSchema.end()) << object.object;
        const std::set<std::string> keys(object.keys.begin(), object.keys.end());
        EXPECT_EQ(PropertyNames(*found->second), keys) << object.object;
        // JSON Schema allows extra fields unless told otherwise, so a missing entry reads as true
        // and fails here.
        EXPECT_EQ(found->second->value("additionalProperties", true), false) << object.object;
    }
}

TEST(ScenarioSchemaTest, KnowsTheControlsAndEventsTheReaderKnows) {
    const json definitions = ReadSchema().at("definitions");
    // Lists are compared, not sets, so the order must match the reader's too.
    EXPECT_EQ(definitions.at("control").at("enum").get<std::vector<std::string>>(),
              sim::KnownControlNames());
    EXPECT_EQ(definitions.at("event").at("enum").get<std::vector<std::string>>(),
              sim::SocialEventNames());
}

}  // namespace

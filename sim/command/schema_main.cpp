// brimmaloch-schema: prints the editors' schema of scenario files, as the field tables make it.
// scenarios/scenario.schema.json is its output; a test compares them:
//   build/dev/sim/brimmaloch-schema > scenarios/scenario.schema.json
#include <cstdio>
#include <string>

#include "sim/scenario/fields.h"

int main() {
    const std::string text = sim::ScenarioSchemaText();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

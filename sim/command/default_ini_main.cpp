// brimmaloch-default-ini: prints Brimmaloch.ini with every key at its default and its comment, as
// the settings' table makes it. docs/Brimmaloch.ini (the zip's Brimmaloch.default.ini) and the
// fuzzer's seed fuzz/settings_corpus/shipped.ini are its output; a test compares them:
//   build/dev/sim/brimmaloch-default-ini > docs/Brimmaloch.ini
#include <cstdio>
#include <string>

#include "plugin/settings.h"

int main() {
    const std::string text = DefaultSettingsFile();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}

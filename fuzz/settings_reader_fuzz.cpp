// libFuzzer target: the Brimmaloch.ini reader on arbitrary bytes, as a damaged file or one from
// any editor may hold them. Beyond a crash, a hang or a leak, these are faults: more problems named
// than the log takes, a problem line that is not one line of valid UTF-8, and settings that do
// not read back as they are shown in the log. Seed files: fuzz/settings_corpus/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/settings.h"
#include "plugin/settings_text.h"

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The settings as a file of their own, each key as the log shows its value.
std::string AsFile(const Settings& settings) {
    std::string text;
    std::string_view section;
    for (const SettingEntry& entry : SettingEntries(settings)) {
        if (section != entry.section) {
            section = entry.section;
            text += "[" + std::string(section) + "]\n";
        }
        text += std::string(entry.key) + " = " + entry.value + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxSettingsFileBytes) {
        return 0;  // the plugin reads no larger file
    }
    Settings inForce;
    inForce.voice[VoiceKind::Riding] = false;
    inForce.toggleKey = HotKey{0x78};
    const SettingsRead read =
        ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), inForce);
    if (read.problems.size() > kNamedSettingsProblems) {
        Fault("more problems named than the log takes");
    }
    for (const SettingsProblem& problem : read.problems) {
        const std::string line = DescribeProblem(problem);
        if (line.find_first_of("\r\n") != std::string::npos || !IsValidUtf8(line)) {
            Fault("not one line of UTF-8: " + ShownText(line, 200));
        }
    }
    const std::string shown = AsFile(read.settings);
    const SettingsRead again = ParseSettings(shown, Settings{});
    // The notes a good file can get: Sadie off with no key to switch her on, and a button
    // combination kept although one of its controls also speaks.
    const std::string_view kept = "; kept";
    for (const SettingsProblem& problem : again.problems) {
        const std::string_view text = problem.problem;
        const bool keptWithANote =
            text.size() >= kept.size() && text.substr(text.size() - kept.size()) == kept;
        if (problem.key != "[General] Enabled" && !keptWithANote) {
            Fault("the settings shown are not a good file: " + DescribeProblem(problem));
        }
    }
    if (AsFile(again.settings) != shown) {
        Fault("the settings do not read back as shown:\n" + shown);
    }
    return 0;
}

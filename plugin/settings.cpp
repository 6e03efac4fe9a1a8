#include "plugin/settings.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <optional>

// The library converts nothing: the file is read as the bytes it holds, on every platform alike.
// Debian's header holds the library's definitions only when asked; this is the one file that
// uses it.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "plugin/edit_distance.h"

namespace {

// One key of the file: where it stands, and which setting it holds (one of the three kinds).
struct SettingKey {
    const char* section = nullptr;
    const char* name = nullptr;
    bool Settings::*flag = nullptr;
    HotKey Settings::*key = nullptr;
    std::string Settings::*voice = nullptr;
    int Settings::*megabytes = nullptr;
};

const SettingKey kKeys[] = {
    {"General", "Enabled", &Settings::enabled},
    {"General", "ToggleKey", nullptr, &Settings::toggleKey},
    {"General", "ReloadKey", nullptr, &Settings::reloadKey},
    {"General", "OffVoice", nullptr, nullptr, &Settings::offVoice},
    {"Voice", "Riding", &Settings::riding},
    {"Voice", "Greetings", &Settings::greetings},
    {"Voice", "Reactions", &Settings::reactions},
    {"Voice", "LockOnPrompts", &Settings::lockOnPrompts},
    {"Voice", "QuietGameVoice", &Settings::quietGameVoice},
    {"Log", "File", &Settings::logFile},
    {"Log", "Trace", &Settings::logTrace},
    {"Record", "Enabled", &Settings::recordEnabled},
    {"Record", "RecordKey", nullptr, &Settings::recordKey},
    {"Record", "MaxMegabytes", nullptr, nullptr, nullptr, &Settings::recordMaxMegabytes},
};

// A recording's size limit: a whole number of megabytes, from 1 to 1024.
std::optional<int> Megabytes(std::string_view value) {
    if (value.empty() || value.size() > 4 || !std::all_of(value.begin(), value.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    const int megabytes = std::stoi(std::string(value));
    if (megabytes < 1 || megabytes > 1024) {
        return std::nullopt;
    }
    return megabytes;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool SameLetters(std::string_view left, std::string_view right) {
    return Lower(left) == Lower(right);
}

std::optional<bool> Flag(std::string_view value) {
    const std::string lower = Lower(value);
    if (lower == "true" || lower == "yes" || lower == "on" || lower == "1") {
        return true;
    }
    if (lower == "false" || lower == "no" || lower == "off" || lower == "0") {
        return false;
    }
    return std::nullopt;
}

// The game's voice names are short identifiers ("arthur", "john_marston").
bool IsVoiceName(std::string_view value) {
    return !value.empty() && value.size() <= 63 &&
           std::all_of(value.begin(), value.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
           });
}

// Takes `value` into the key's setting, or says why it cannot.
bool ReadValue(const SettingKey& key, std::string_view value, Settings& settings,
               std::string& problem) {
    if (key.flag != nullptr) {
        const std::optional<bool> flag = Flag(value);
        if (!flag) {
            problem = "not true or false";
            return false;
        }
        settings.*key.flag = *flag;
    } else if (key.key != nullptr) {
        const std::optional<HotKey> hotKey = ParseHotKey(value, problem);
        if (!hotKey) {
            return false;
        }
        settings.*key.key = *hotKey;
    } else if (key.megabytes != nullptr) {
        const std::optional<int> megabytes = Megabytes(value);
        if (!megabytes) {
            problem = "not a whole number of megabytes from 1 to 1024";
            return false;
        }
        settings.*key.megabytes = *megabytes;
    } else {
        if (!IsVoiceName(value)) {
            problem = "not a voice name (letters, digits and _, as arthur)";
            return false;
        }
        settings.*key.voice = std::string(value);
    }
    return true;
}

std::string ShowValue(const SettingKey& key, const Settings& settings) {
    if (key.flag != nullptr) {
        return settings.*key.flag ? "true" : "false";
    }
    if (key.key != nullptr) {
        return HotKeyName(settings.*key.key);
    }
    if (key.megabytes != nullptr) {
        return std::to_string(settings.*key.megabytes);
    }
    return settings.*key.voice;
}

constexpr const char* kSections[] = {"General", "Voice", "Log", "Record"};

// Letters to change, add or drop to turn one name into the other, in any case.
size_t EditDistanceInAnyCase(std::string_view from, std::string_view to) {
    return EditDistance(Lower(from), Lower(to));
}

// A near miss of a known name: at most two letters off, and not most of a short name.
template <typename Names, typename NameOf>
std::string Nearest(std::string_view name, const Names& names, NameOf nameOf) {
    std::string best;
    size_t bestDistance = 3;
    for (const auto& candidate : names) {
        const std::string_view known = nameOf(candidate);
        const size_t distance = EditDistanceInAnyCase(name, known);
        if (distance < bestDistance && distance * 2 < known.size()) {
            best = std::string(known);
            bestDistance = distance;
        }
    }
    return best;
}

const SettingKey* FindKey(std::string_view section, std::string_view name) {
    for (const SettingKey& key : kKeys) {
        if (SameLetters(section, key.section) && SameLetters(name, key.name)) {
            return &key;
        }
    }
    return nullptr;
}

const char* FindSection(std::string_view section) {
    for (const char* known : kSections) {
        if (SameLetters(section, known)) {
            return known;
        }
    }
    return nullptr;
}

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Where each section and key stands in the file (the library keeps no line numbers), and the
// lines that are no setting at all.
struct LineScan {
    struct Place {
        std::string section;  // lower case
        std::string key;      // lower case; "" for the section's own line
        int line;
    };
    std::vector<Place> places;
    std::vector<std::pair<int, std::string>> strayLines;

    std::vector<int> LinesOf(std::string_view section, std::string_view key) const {
        std::vector<int> lines;
        const std::string lowerSection = Lower(section);
        const std::string lowerKey = Lower(key);
        for (const Place& place : places) {
            if (place.section == lowerSection && place.key == lowerKey) {
                lines.push_back(place.line);
            }
        }
        return lines;
    }
};

LineScan ScanLines(std::string_view text) {
    LineScan scan;
    std::string section;
    int number = 0;
    while (!text.empty() || number == 0) {
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            const size_t close = line.find(']');
            section = Lower(Trimmed(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            scan.places.push_back({section, "", number});
        } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
            scan.places.push_back({section, Lower(Trimmed(line.substr(0, equals))), number});
        } else {
            scan.strayLines.emplace_back(number, std::string(line.substr(0, 40)));
        }
    }
    return scan;
}

// Bytes that no text editor writes: the file is something else.
std::optional<int> FirstBinaryLine(std::string_view text) {
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            ++line;
        } else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) {
            return line;
        }
    }
    return std::nullopt;
}

int FirstOr(const std::vector<int>& lines, size_t index) {
    return index < lines.size() ? lines[index] : 0;
}

void CheckUnknownSection(const std::string& section, const LineScan& scan,
                         std::vector<SettingsProblem>& problems) {
    SettingsProblem problem;
    problem.line = FirstOr(scan.LinesOf(section, ""), 0);
    problem.value = "[" + section + "]";
    const std::string nearest =
        Nearest(section, kSections, [](const char* known) { return std::string_view(known); });
    problem.problem = "unknown section" +
                      (nearest.empty() ? std::string() : " (did you mean [" + nearest + "]?)") +
                      "; its keys are ignored";
    problems.push_back(problem);
}

void CheckUnknownKey(const std::string& section, const std::string& name, const LineScan& scan,
                     const std::string& value, std::vector<SettingsProblem>& problems) {
    SettingsProblem problem;
    problem.line = FirstOr(scan.LinesOf(section, name), 0);
    problem.key = section.empty() ? name : "[" + section + "] " + name;
    problem.value = value;
    // The same key in another section is the likelier slip than a typing error.
    for (const SettingKey& key : kKeys) {
        if (SameLetters(name, key.name)) {
            problem.problem = std::string("belongs under [") + key.section + "]; ignored";
            problems.push_back(problem);
            return;
        }
    }
    std::vector<const SettingKey*> inSection;
    for (const SettingKey& key : kKeys) {
        if (SameLetters(section, key.section)) {
            inSection.push_back(&key);
        }
    }
    const std::string nearest =
        Nearest(name, inSection, [](const SettingKey* key) { return std::string_view(key->name); });
    problem.problem = "unknown key" +
                      (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
                      "; ignored";
    problems.push_back(problem);
}

}  // namespace

SettingsRead ParseSettings(std::string_view text, const Settings& base) {
    SettingsRead read{base, {}};
    // Notepad may begin the file with the UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    if (const std::optional<int> line = FirstBinaryLine(text)) {
        read.problems.push_back(
            {*line, "", "", "the file holds binary data, not text; none of it is used"});
        return read;
    }
    const LineScan scan = ScanLines(text);
    for (const auto& [line, stray] : scan.strayLines) {
        read.problems.push_back({line, "", stray, "not a setting (key = value); ignored"});
    }

    CSimpleIniA ini(false, true, false);
    if (ini.LoadData(text.data(), text.size()) < 0) {
        read.problems.push_back({0, "", "", "the file cannot be read as INI; none of it is used"});
        return read;
    }
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const CSimpleIniA::Entry& sectionEntry : sections) {
        const std::string section = sectionEntry.pItem;
        CSimpleIniA::TNamesDepend names;
        ini.GetAllKeys(sectionEntry.pItem, names);
        names.sort(CSimpleIniA::Entry::LoadOrder());
        const bool knownSection = FindSection(section) != nullptr;
        if (!knownSection && !section.empty()) {
            CheckUnknownSection(section, scan, read.problems);
            continue;
        }
        for (const CSimpleIniA::Entry& nameEntry : names) {
            const std::string name = nameEntry.pItem;
            CSimpleIniA::TNamesDepend values;
            ini.GetAllValues(sectionEntry.pItem, nameEntry.pItem, values);
            values.sort(CSimpleIniA::Entry::LoadOrder());
            const std::string value = values.empty() ? "" : values.front().pItem;
            const SettingKey* key = FindKey(section, name);
            if (key == nullptr) {
                CheckUnknownKey(section, name, scan, value, read.problems);
                continue;
            }
            const std::string fullName = std::string("[") + key->section + "] " + key->name;
            const std::vector<int> lines = scan.LinesOf(section, name);
            if (values.size() > 1) {
                read.problems.push_back({FirstOr(lines, 1), fullName, values.back().pItem,
                                         "set more than once (first on line " +
                                             std::to_string(FirstOr(lines, 0)) +
                                             "); none of them is used, the value in force stays"});
                continue;
            }
            std::string problem;
            if (!ReadValue(*key, value, read.settings, problem)) {
                read.problems.push_back(
                    {FirstOr(lines, 0), fullName, value, problem + "; the value in force stays"});
            }
        }
    }
    return read;
}

std::vector<std::string> DescribeSettings(const Settings& settings) {
    std::vector<std::string> lines;
    for (const char* section : kSections) {
        std::string line = std::string("[") + section + "]";
        for (const SettingKey& key : kKeys) {
            if (std::string_view(key.section) == section) {
                line += std::string(" ") + key.name + "=" + ShowValue(key, settings);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<SettingEntry> SettingEntries(const Settings& settings) {
    std::vector<SettingEntry> entries;
    for (const SettingKey& key : kKeys) {
        entries.push_back(SettingEntry{key.section, key.name, ShowValue(key, settings)});
    }
    return entries;
}

std::string DescribeProblem(const SettingsProblem& problem) {
    std::string line = "settings problem: ";
    if (problem.line > 0) {
        line += "line " + std::to_string(problem.line) + ": ";
    }
    if (!problem.key.empty()) {
        line += problem.key + " = \"" + problem.value + "\": ";
    } else if (!problem.value.empty()) {
        line += "\"" + problem.value + "\": ";
    }
    return line + problem.problem;
}

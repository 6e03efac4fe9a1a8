/*
 * Reads the settings file's text into a Settings, and writes settings out again as log lines,
 * recording entries and the default file. Both directions go by one table, kKeys, whose rows tie a
 * section and a key name to a place in Settings; ReadValue, CopyValue and ShowValue switch on a
 * row's kind to reach that place. ParseSettings first turns away UTF-16 and binary data, then
 * SettingsReader goes through the lines, falling back to the settings in force for a value it
 * cannot use, and checks the keys against each other only after the last line.
 */
#include "plugin/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "behaviour/voice_switch_rows.h"
#include "game/controls.h"
#include "plugin/edit_distance.h"
#include "plugin/settings_text.h"

namespace {

// The file's sections, in its order, each with the comment that opens it ("" for none).
struct SectionRow {
    const char* name;
    const char* comment;
};
// The reader keeps its place as an index into this table, and both the log lines and the default
// file are laid out by walking it. A row of kKeys whose section is not spelled exactly as here,
// case included, would be neither read from the file, described in the log nor written to the
// default file.
constexpr SectionRow kSections[] = {
    {"General", ""},
    {"Voice",
     "Each kind of line Sadie says. false silences that kind and nothing else: Brimmaloch still "
     "follows the game as always, so switching a kind back on resumes exactly where the game is."},
    {"Log", ""},
    {"Record", ""},
};
constexpr size_t kSectionCount = sizeof kSections / sizeof kSections[0];

// Tells which member pointer of a SettingKey is filled in, and so which branch ReadValue,
// CopyValue and ShowValue take. A new kind needs a branch in each of the three; Flag and
// VoiceSwitch share one, as both end in a bool.
enum class Kind : uint8_t { Flag, VoiceSwitch, Key, Buttons, VoiceName, Megabytes };

// One key of the file: where it stands, which setting it holds, and what the shipped file says of
// it. A comment of "" puts the key right under the one before, which the comment there also
// speaks for.
struct SettingKey {
    const char* section = nullptr;
    const char* name = nullptr;
    // At most one of these five pointers is set, the one that `kind` stands for. The others stay
    // null, and reading a Settings through a null member pointer is undefined. A [Voice] row sets
    // none of them and goes by voiceSwitch instead.
    bool Settings::*flag = nullptr;
    HotKey Settings::*key = nullptr;
    ButtonCombination Settings::*buttons = nullptr;
    std::string Settings::*voice = nullptr;
    int Settings::*megabytes = nullptr;
    const char* comment = "";
    Kind kind = Kind::Flag;
    VoiceKind voiceSwitch = VoiceKind::Riding;
};

// A key's kind follows from its member: a yes or no, a key, a button combination, a voice's name
// or a size in megabytes.
template <class Member>
constexpr SettingKey Row(const char* section, const char* name, Member Settings::*member,
                         const char* comment) {
    // The member's type is known at compile time, so a row made here cannot have a kind that
    // disagrees with its pointer, and a setting of a new type stops the build at the static_assert
    // until it has a branch.
    SettingKey row{section, name};
    row.comment = comment;
    if constexpr (std::is_same_v<Member, bool>) {
        row.kind = Kind::Flag;
        row.flag = member;
    } else if constexpr (std::is_same_v<Member, HotKey>) {
        row.kind = Kind::Key;
        row.key = member;
    } else if constexpr (std::is_same_v<Member, ButtonCombination>) {
        row.kind = Kind::Buttons;
        row.buttons = member;
    } else if constexpr (std::is_same_v<Member, std::string>) {
        row.kind = Kind::VoiceName;
        row.voice = member;
    } else {
        static_assert(std::is_same_v<Member, int>, "a setting of a kind the file has no row for");
        row.kind = Kind::Megabytes;
        row.megabytes = member;
    }
    return row;
}

const char kFileComment[] =
    "The settings of Brimmaloch (Sadie Adler's voice for the player character), each at its "
    "default.\n"
    "\n"
    "The zip brings this file as Brimmaloch.default.ini, which Brimmaloch never reads: it needs no "
    "file for its defaults. To change a setting, copy this file to Brimmaloch.ini, beside "
    "Brimmaloch.asi in the game's folder, and change the copy. An update brings a new "
    "Brimmaloch.default.ini and never writes over your Brimmaloch.ini.\n"
    "\n"
    "Brimmaloch reads Brimmaloch.ini when its script starts (when a story is loaded) and again "
    "whenever you press the reload key, each time from the defaults: every value below is the "
    "default, so deleting the file, or any line of it, changes nothing.\n"
    "\n"
    "true or false may also be written yes/no, on/off or 1/0. A value Brimmaloch cannot use, or a "
    "key it does not know, keeps the value in force; Brimmaloch.log says which and why.\n"
    "Comments go on lines of their own, starting with ; or #.";

// The order of the rows is the order of the keys in the default file, the log and a recording's
// entries. It also decides which section a misplaced key is said to belong under when two sections
// share its name: Enabled put under [Log] is reported as belonging under [General], the first one
// found, though [Record] has an Enabled too.
constexpr SettingKey kGeneralKeys[] = {
    Row("General", "Enabled", &Settings::enabled,
        "false: Sadie starts switched off. The title card still shows at the start, and then "
        "Brimmaloch asks the game nothing (only whether you press a button combination set "
        "below) and says nothing until you press the toggle key."),
    Row("General", "ToggleKey", &Settings::toggleKey,
        "A key that switches Sadie off and on in the game; a title card says which. Switching "
        "her off hands your character's own voice back (OffVoice below). Empty: no key.\n"
        "Key names: F1 to F24, A to Z, 0 to 9, NumPad0 to NumPad9, Insert, Delete, Home, End, "
        "PageUp, PageDown, Up, Down, Left, Right, Space, Enter, Tab, Backspace, Escape, Pause, "
        "ScrollLock and the like, in any case, optionally after Ctrl+, Shift+ and Alt+ (for "
        "example Ctrl+F9 or Shift+NumPad5)."),
    Row("General", "ReloadKey", &Settings::reloadKey,
        "A key that reads this file again, so that a change takes effect without leaving the "
        "game. A title card says \"settings reloaded\". Empty: no key."),
    Row("General", "ToggleButtons", &Settings::toggleButtons,
        "The toggle and reload keys' actions on a controller, each with the same title "
        "card: one button, or two joined by + (hold the first, press the last). Empty: "
        "none, and Brimmaloch asks the game nothing about the controller.\n"
        "Buttons: A, B, X, Y, LB, RB, LT, RT, LS, RS (the sticks pressed in), DPadUp, "
        "DPadDown, DPadLeft, DPadRight, Menu (or Start), View (or Back); or Cross, Circle, "
        "Square, Triangle, L1, R1, L2, R2, L3, R3, Options, Share; or one of the game's "
        "control names, such as INPUT_FRONTEND_RS.\n"
        "Suggested: ToggleButtons = DPadDown + RS. In free roam the D-pad down alone only "
        "zooms the radar and the right stick alone looks behind; but the game still sees "
        "both buttons: while you aim, RS is Dead Eye, and LS + RS is Eagle Eye. Not yet "
        "tried in the game: if it clashes with something there, choose another."),
    Row("General", "ReloadButtons", &Settings::reloadButtons, ""),
    Row("General", "OffVoice", &Settings::offVoice,
        "The voice your character's own ambient speech gets back when the toggle key "
        "switches Sadie off: arthur for Arthur Morgan. (While Sadie is on, Brimmaloch "
        "sets it to sadie_adler, and to arthur while you target someone.)"),
};

constexpr SettingKey kLogAndRecordKeys[] = {
    Row("Log", "File", &Settings::logFile,
        "Writes Brimmaloch.log beside the .asi (in %LOCALAPPDATA%\\Brimmaloch if the game folder "
        "cannot be written): the version, the settings read and any problem with them, each start, "
        "toggle and reload. Send it with every bug report. With false, no log is made at all."),
    Row("Log", "Trace", &Settings::logTrace,
        "Also copies Brimmaloch's whole debug trace into the log: every decision and line, "
        "many lines a minute, until the log reaches 64 MB. Switch it on only to report a bug."),
    Row("Record", "Enabled", &Settings::recordEnabled,
        "Records the session into Brimmaloch-recordings\\ beside the .asi, one new file each "
        "time (<date>_<time>.bmrec; an earlier recording is never written over), for a bug "
        "report: send it with Brimmaloch.log. A recording holds Brimmaloch's calls to the game "
        "and the game's answers about you and the people nearby, the game clock, Brimmaloch's "
        "settings, Brimmaloch's own keys pressed while it records and whether a button "
        "combination's buttons were pressed. Nothing else: no other typing, no screen, no "
        "other file. Delete the folder to remove them.\n"
        "true: record from the script's start until the game closes."),
    Row("Record", "RecordKey", &Settings::recordKey,
        "A key that starts and stops a recording in the game; a title card says which. Empty: "
        "no key."),
    Row("Record", "RecordButtons", &Settings::recordButtons,
        "The record key's action on a controller, as ToggleButtons above. Empty: none."),
    Row("Record", "MaxMegabytes", &Settings::recordMaxMegabytes,
        "A recording stops, with a line in Brimmaloch.log, when its file reaches this "
        "size in megabytes (1 to 1024). An idle minute at 60 frames a second takes about "
        "55 KB."),
};

constexpr size_t kGeneralKeyCount = sizeof kGeneralKeys / sizeof kGeneralKeys[0];
constexpr size_t kKeyCount =
    kGeneralKeyCount + kVoiceSwitchCount + sizeof kLogAndRecordKeys / sizeof kLogAndRecordKeys[0];

// Every key in the file's order: [General], the [Voice] switches as voice_switches.h declares
// them, then [Log] and [Record].
constexpr std::array<SettingKey, kKeyCount> AllKeys() {
    std::array<SettingKey, kKeyCount> keys{};
    // `at` runs on across the three loops. As kKeys is constexpr, a row too many for kKeyCount
    // would index past the array during constant evaluation and fail the build; a row too few
    // would leave an empty one with null names at the end.
    size_t at = 0;
    for (const SettingKey& key : kGeneralKeys) {
        keys[at++] = key;
    }
    for (const VoiceSwitchRow& row : kVoiceSwitches) {
        SettingKey key{"Voice", row.key};
        key.kind = Kind::VoiceSwitch;
        key.voiceSwitch = row.kind;
        key.comment = row.comment;
        keys[at++] = key;
    }
    for (const SettingKey& key : kLogAndRecordKeys) {
        keys[at++] = key;
    }
    return keys;
}
constexpr std::array<SettingKey, kKeyCount> kKeys = AllKeys();

// A recording's size limit: a whole number of megabytes, from 1 to 1024, leading zeros and all
// ("0064", as some players pad their numbers).
std::optional<int> Megabytes(std::string_view value) {
    // Digits only, so a sign, a space inside or a unit is refused: "-5", "+5" and "64 MB" all give
    // nothing. The cast to unsigned char is needed because isdigit is undefined for a negative
    // char.
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return std::nullopt;
    }
    // "0064" has its first nonzero digit at index 2 and becomes "64". "000" has none, so its last
    // 0 is kept and stoi still has a digit to read; the range check then refuses it.
    const size_t firstDigit = value.find_first_not_of('0');
    value = firstDigit == std::string_view::npos ? value.substr(value.size() - 1)
                                                 : value.substr(firstDigit);
    // With at most four digits left the number is 9999 or less, so stoi cannot go out of range and
    // throw on a long row of digits.
    if (value.size() > 4) {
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

// There are three answers: true, false, or nothing for other text, the empty one included.
// "Enabled =" is therefore a problem to report and not a false.
std::optional<bool> Flag(std::string_view value) {
    for (const char* yes : {"true", "yes", "on", "1"}) {
        if (SameLetters(value, yes)) {
            return true;
        }
    }
    for (const char* no : {"false", "no", "off", "0"}) {
        if (SameLetters(value, no)) {
            return false;
        }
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

// The switch a flag or a [Voice] key holds.
bool& FlagOf(const SettingKey& key, Settings& settings) {
    // Callers have to pass a row of kind Flag or VoiceSwitch: another kind would fall to the
    // second branch and reach whichever voice switch its unused voiceSwitch names.
    return key.kind == Kind::Flag ? settings.*key.flag : settings.voice[key.voiceSwitch];
}
bool FlagOf(const SettingKey& key, const Settings& settings) {
    return key.kind == Kind::Flag ? settings.*key.flag : settings.voice[key.voiceSwitch];
}

// Takes `value` into the key's setting, or says why it cannot.
bool ReadValue(const SettingKey& key, std::string_view value, Settings& settings,
               std::string& problem) {
    // `settings` is written only after the value has parsed, so on false it is as it was and
    // `problem` holds the reason; ReadKnownKey then puts in the value in force. For keys and
    // combinations the parser words the reason itself. An empty key parses as no key, so
    // "ToggleKey =" takes the key away and is no error.
    switch (key.kind) {
        case Kind::Flag:
        case Kind::VoiceSwitch: {
            const std::optional<bool> flag = Flag(value);
            if (!flag) {
                problem = "not true or false";
                return false;
            }
            FlagOf(key, settings) = *flag;
            return true;
        }
        case Kind::Key: {
            const std::optional<HotKey> hotKey = ParseHotKey(value, problem);
            if (!hotKey) {
                return false;
            }
            settings.*key.key = *hotKey;
            return true;
        }
        case Kind::Buttons: {
            const std::optional<ButtonCombination> buttons = ParseButtonCombination(value, problem);
            if (!buttons) {
                return false;
            }
            settings.*key.buttons = *buttons;
            return true;
        }
        case Kind::Megabytes: {
            const std::optional<int> megabytes = Megabytes(value);
            if (!megabytes) {
                problem = "not a whole number of megabytes from 1 to 1024";
                return false;
            }
            settings.*key.megabytes = *megabytes;
            return true;
        }
        case Kind::VoiceName:
            if (!IsVoiceName(value)) {
                problem = "not a voice name (letters, digits and _, as arthur)";
                return false;
            }
            settings.*key.voice = std::string(value);
            return true;
    }
    return false;
}

void CopyValue(const SettingKey& key, const Settings& from, Settings& to) {
    switch (key.kind) {
        case Kind::Flag:
        case Kind::VoiceSwitch:
            FlagOf(key, to) = FlagOf(key, from);
            break;
        case Kind::Key:
            to.*key.key = from.*key.key;
            break;
        case Kind::Buttons:
            to.*key.buttons = from.*key.buttons;
            break;
        case Kind::Megabytes:
            to.*key.megabytes = from.*key.megabytes;
            break;
        case Kind::VoiceName:
            to.*key.voice = from.*key.voice;
            break;
    }
}

std::string ShowValue(const SettingKey& key, const Settings& settings) {
    // Gives the value as it would be written in the file; the log, the recording's entries and the
    // default file all take it from here. A key that is not set comes out empty, which
    // DefaultSettingsFile writes as a bare "ToggleKey =".
    switch (key.kind) {
        case Kind::Flag:
        case Kind::VoiceSwitch:
            return FlagOf(key, settings) ? "true" : "false";
        case Kind::Key:
            return HotKeyName(settings.*key.key);
        case Kind::Buttons:
            return ButtonCombinationName(settings.*key.buttons);
        case Kind::Megabytes:
            return std::to_string(settings.*key.megabytes);
        case Kind::VoiceName:
            return settings.*key.voice;
    }
    return "";
}

// A button combination is named in the log and kept in a recording only when set: it has no
// default of its own to show, and a session with none reads as it did before there were any.
bool Shown(const SettingKey& key, const Settings& settings) {
    return key.kind != Kind::Buttons || (settings.*key.buttons).IsSet();
}

std::string FullName(const SettingKey& key) {
    return std::string("[") + key.section + "] " + key.name;
}

// A near miss of a known name: at most two letters off, and not most of a short name. A name
// three or more letters longer or shorter is no near miss, whatever it holds, so a long line
// costs no more than a short one.
template <typename Names, typename NameOf>
std::string Nearest(std::string_view name, const Names& names, NameOf nameOf) {
    std::string best;
    // Starting at 3 lets distances of 0 to 2 through, and each better match lowers the bar, so on
    // a tie the name earlier in the table stays. The second test below guards short names: for
    // Log, one letter off passes (2 < 3) but two do not (4 is not below 3). "Voise" is one letter
    // from Voice (2 < 5), so Voice is offered.
    size_t bestDistance = 3;
    for (const auto& candidate : names) {
        const std::string_view known = nameOf(candidate);
        const size_t longer = std::max(name.size(), known.size());
        // A difference in length is already that many letters to add or take away, so such a name
        // is dropped before EditDistance is paid for. Sizes are unsigned, hence the larger minus
        // the smaller.
        if (longer - std::min(name.size(), known.size()) >= bestDistance) {
            continue;
        }
        const size_t distance = EditDistance(Lower(name), Lower(known));
        if (distance < bestDistance && distance * 2 < known.size()) {
            best = std::string(known);
            bestDistance = distance;
        }
    }
    return best;
}

// Bytes that no text editor writes in a UTF-8 or ANSI file: the file is something else.
std::optional<int> FirstBinaryLine(std::string_view text) {
    int line = 1;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            // Tab and CR pass, LF counts the line, and the other control bytes end the search.
            // Bytes from 0x80 up pass as well: whether they are valid UTF-8 is asked later, value
            // by value, in ReadKnownKey, so one badly encoded value does not cost the whole file.
            ++line;
        } else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7F) {
            return line;
        }
    }
    return std::nullopt;
}

// Notepad's "Unicode" is UTF-16 (little-endian, with its byte order mark); other editors write it
// without the mark, or big-endian. Settings text is ASCII, so every second byte is then 0.
bool IsUtf16(std::string_view text) {
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        return true;
    }
    // At most the first 64 bytes are looked at, rounded down to an even number so that both places
    // of a pair are counted equally often: 7 bytes give 6.
    const size_t looked = std::min<size_t>(text.size() / 2 * 2, 64);
    if (looked < 2) {
        return false;
    }
    size_t zeroAtEven = 0;
    size_t zeroAtOdd = 0;
    for (size_t index = 0; index < looked; ++index) {
        if (text[index] == '\0') {
            ++(index % 2 == 0 ? zeroAtEven : zeroAtOdd);
        }
    }
    // Plain Latin letters have their zero in the same half of each pair. "[G" in little-endian
    // UTF-16 is 5B 00 47 00: no zero at even places, two at odd ones, and 2 * 2 >= 2 pairs. Half
    // of the pairs is enough, so some letters with a nonzero high byte do not hide the encoding.
    // Zeros in both places fit neither byte order and are left to FirstBinaryLine.
    const size_t pairs = looked / 2;
    return (zeroAtEven == 0 && zeroAtOdd * 2 >= pairs) ||
           (zeroAtOdd == 0 && zeroAtEven * 2 >= pairs);
}

// A read in one pass over the lines. Each line is named at most once, in the file's order, and
// only the first problems are spelled out: the rest are counted.
class SettingsReader {
public:
    // Holds a reference, so `inForce` has to outlive the reader. read_.settings starts from the
    // defaults and not as a copy of `inForce`: a key missing from the file gets its default, and
    // only a key given badly, or more than once, takes the value in force.
    explicit SettingsReader(const Settings& inForce) : inForce_(inForce) {}

    SettingsRead Read(std::string_view text) {
        size_t at = 0;
        int number = 0;
        while (at < text.size()) {
            ++number;
            // A line ends at LF, CR LF or a lone CR.
            const size_t end = text.find_first_of("\r\n", at);
            if (end == std::string_view::npos) {
                ReadLine(Trimmed(text.substr(at)), number);
                break;
            }
            ReadLine(Trimmed(text.substr(at, end - at)), number);
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            at = end + (crlf ? 2 : 1);
        }
        // The checks from here on run only when all lines are read, as a clash can be between two
        // lines far apart and the line of each is needed to tell which came first. Their problems
        // therefore follow those of the lines.
        SettleClashes(&Settings::toggleKey, &Settings::reloadKey, &Settings::recordKey);
        SettleClashes(&Settings::toggleButtons, &Settings::reloadButtons, &Settings::recordButtons);
        WarnOfButtonsThePluginAnswers();
        AdviseWhenSadieCannotBeSwitchedOn();
        return std::move(read_);
    }

private:
    // Both values are below 0, so section_ >= 0 is the test for a usable index into kSections. The
    // two are kept apart because keys before the first section are reported themselves, while keys
    // in an unknown section are passed over, its own line having been reported.
    static constexpr int kNoSection = -1;       // before the first section
    static constexpr int kUnknownSection = -2;  // a section the file should not have

    struct Seen {
        int line = 0;  // the first line that gives the key; 0: the file does not
        int times = 0;
    };

    // One problem, made by `make` only while there is room for it: past the first ones a bad
    // line costs a count.
    template <typename Make>
    void Name(const Make& make) {
        // `make` is run at once or not at all and is not kept, so it may hold references to the
        // caller's locals. That also saves building strings for problems that are only counted.
        if (read_.problems.size() < kNamedSettingsProblems) {
            read_.problems.push_back(make());
        } else {
            ++read_.problemsNotNamed;
        }
    }

    // A problem with the whole line, as the file has it.
    void NameLine(int number, std::string_view line, const char* problem) {
        Name([&] { return SettingsProblem{number, "", ShownText(line), problem}; });
    }

    void ReadLine(std::string_view line, int number) {
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            return;
        }
        if (line[0] == '[') {
            ReadSectionLine(line, number);
        } else if (unclosedLine_ != 0) {
            Name([&] {
                return SettingsProblem{number, "", ShownText(line),
                                       "under the unclosed section on line " +
                                           std::to_string(unclosedLine_) + "; ignored"};
            });
        } else if (section_ != kUnknownSection) {
            ReadKeyLine(line, number);
        }
    }

    void ReadSectionLine(std::string_view line, int number) {
        const size_t close = line.find(']');
        if (close == std::string_view::npos) {
            const std::string_view name = Trimmed(line.substr(1));
            // A lone [ or a second [ makes this a stray line and not a section: section_ stays as
            // it is, and the lines after it still belong to the section before.
            if (name.empty() || name.find('[') != std::string_view::npos) {
                NameLine(number, line,
                         "not a setting (key = value) or a section ([Name]); ignored");
                return;
            }
            // What follows was meant for the section; taken into the one before, its keys would
            // be reported as misplaced, or worse, taken.
            NameLine(number, line,
                     "the section is not closed with ]; it and its lines up to the next section "
                     "are ignored");
            unclosedLine_ = number;
            section_ = kUnknownSection;
            return;
        }
        unclosedLine_ = 0;
        const std::string_view name = Trimmed(line.substr(1, close - 1));
        // Set before the search, so that a name not found leaves the section unknown and the lines
        // below it are not taken into the section before.
        section_ = kUnknownSection;
        for (size_t index = 0; index < kSectionCount; ++index) {
            if (SameLetters(name, kSections[index].name)) {
                section_ = static_cast<int>(index);
            }
        }
        if (section_ == kUnknownSection) {
            Name([&] {
                const std::string nearest = Nearest(name, kSections, [](const SectionRow& known) {
                    return std::string_view(known.name);
                });
                return SettingsProblem{
                    number, "", ShownText(line.substr(0, close + 1)),
                    "unknown section" +
                        (nearest.empty() ? std::string() : " (did you mean [" + nearest + "]?)") +
                        "; its keys are ignored"};
            });
        }
        const std::string_view rest = Trimmed(line.substr(close + 1));
        if (!rest.empty() && rest[0] != ';' && rest[0] != '#') {
            NameLine(number, rest,
                     "text after the section's ] is ignored (a setting goes on a line of its "
                     "own)");
        }
    }

    bool InSection(const SettingKey& key) const {
        return section_ >= 0 && std::string_view(key.section) == kSections[section_].name;
    }

    void ReadKeyLine(std::string_view line, int number) {
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            NameLine(number, line, "not a setting (key = value); ignored");
            return;
        }
        const std::string_view name = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (name.empty()) {
            NameLine(number, line, "not a setting: no key before the =; ignored");
            return;
        }
        // A key is known only inside its own section, since a name may stand in two of them:
        // Enabled is in [General] and in [Record].
        for (size_t index = 0; index < kKeyCount; ++index) {
            const SettingKey& key = kKeys[index];
            if (InSection(key) && SameLetters(name, key.name)) {
                ReadKnownKey(index, value, number);
                return;
            }
        }
        NameUnknownKey(name, value, number);
    }

    void ReadKnownKey(size_t index, std::string_view value, int number) {
        const SettingKey& key = kKeys[index];
        Seen& seen = seen_[index];
        // Bad values count as well, so a good line after a bad one is also a repeat. The copy
        // undoes what the first line put in: MaxMegabytes = 64 and later MaxMegabytes = 128 leave
        // neither, but the limit in force.
        if (++seen.times > 1) {
            // The same key twice: neither is taken, as a player cannot tell which one counts.
            CopyValue(key, inForce_, read_.settings);
            Name([&] {
                return SettingsProblem{number, FullName(key), ShownText(value),
                                       "set more than once (first on line " +
                                           std::to_string(seen.line) +
                                           "); none of them is used, the value in force stays"};
            });
            return;
        }
        seen.line = number;
        std::string problem;
        if (!IsValidUtf8(value)) {
            problem = "not valid text (save the file as UTF-8)";
        } else if (ReadValue(key, value, read_.settings, problem)) {
            return;
        }
        // At this point the setting still holds its default. If F8 is in force and the file says
        // ToggleKey = Foo, the copy makes it F8 again, so a slip in the file does not change the
        // key at a reload.
        CopyValue(key, inForce_, read_.settings);
        Name([&] {
            return SettingsProblem{number, FullName(key), ShownText(value),
                                   problem + "; the value in force stays"};
        });
    }

    void NameUnknownKey(std::string_view name, std::string_view value, int number) {
        Name([&] { return UnknownKey(name, value, number); });
    }

    SettingsProblem UnknownKey(std::string_view name, std::string_view value, int number) const {
        SettingsProblem problem{number, "", ShownText(value), ""};
        problem.key = section_ >= 0 ? std::string("[") + kSections[section_].name + "] " : "";
        problem.key += ShownText(name);
        // The same key in another section is the likelier slip than a typing error.
        for (const SettingKey& key : kKeys) {
            if (SameLetters(name, key.name)) {
                problem.problem = std::string("belongs under [") + key.section + "]; ignored";
                return problem;
            }
        }
        std::vector<const SettingKey*> inSection;
        for (const SettingKey& key : kKeys) {
            if (InSection(key)) {
                inSection.push_back(&key);
            }
        }
        const std::string nearest = Nearest(
            name, inSection, [](const SettingKey* key) { return std::string_view(key->name); });
        problem.problem = "unknown key" +
                          (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
                          "; ignored";
        return problem;
    }

    static bool Holds(const SettingKey& key, bool Settings::*member) {
        return key.kind == Kind::Flag && key.flag == member;
    }
    static bool Holds(const SettingKey& key, HotKey Settings::*member) {
        return key.kind == Kind::Key && key.key == member;
    }
    static bool Holds(const SettingKey& key, ButtonCombination Settings::*member) {
        return key.kind == Kind::Buttons && key.buttons == member;
    }
    template <typename Member>
    static size_t IndexOf(Member member) {
        size_t index = 0;
        // Has no end test: a member passed in must have its row in kKeys, or the search runs past
        // the array.
        while (!Holds(kKeys[index], member)) {
            ++index;
        }
        return index;
    }

    // A key, or a combination, as the clash check takes it.
    static HotKey Settings::*MemberOf(const SettingKey& key, HotKey Settings::* /*kind*/) {
        // The second argument is not read: its type alone picks the overload, which lets
        // SettleClashes be written once for keys and combinations.
        return key.key;
    }
    static ButtonCombination Settings::*MemberOf(const SettingKey& key,
                                                 ButtonCombination Settings::* /*kind*/) {
        return key.buttons;
    }
    static bool IsGiven(const HotKey& key) { return key.key != 0; }
    static bool IsGiven(const ButtonCombination& buttons) { return buttons.IsSet(); }
    static bool Same(const HotKey& left, const HotKey& right) { return left == right; }
    static bool Same(const ButtonCombination& left, const ButtonCombination& right) {
        return SameControls(left, right);
    }
    static std::string Shown(const HotKey& key) { return HotKeyName(key); }
    static std::string Shown(const ButtonCombination& buttons) {
        return ButtonCombinationName(buttons);
    }

    // One key, or one combination, given to two actions: a press would do both. The action given
    // first in the file keeps it; the later one has none.
    template <typename Value>
    void SettleClashes(Value Settings::*toggle, Value Settings::*reload, Value Settings::*record) {
        size_t actions[] = {IndexOf(toggle), IndexOf(reload), IndexOf(record)};
        std::sort(std::begin(actions), std::end(actions), [this](size_t left, size_t right) {
            return seen_[left].line < seen_[right].line;
        });
        for (size_t later = 1; later < 3; ++later) {
            const SettingKey& key = kKeys[actions[later]];
            Value& given = read_.settings.*MemberOf(key, toggle);
            // Two empty values are no clash, and a value cleared below ends this loop at once.
            // With F9 given to all three actions, the second and the third are each compared with
            // the first and cleared, which makes two problems and not three.
            for (size_t earlier = 0; earlier < later && IsGiven(given); ++earlier) {
                const SettingKey& first = kKeys[actions[earlier]];
                if (Same(given, read_.settings.*MemberOf(first, toggle))) {
                    Name([&] {
                        const std::string name = Shown(given);
                        return SettingsProblem{seen_[actions[later]].line, FullName(key), name,
                                               name + " is already the " + first.name + " (line " +
                                                   std::to_string(seen_[actions[earlier]].line) +
                                                   "); ignored, no " + key.name};
                    });
                    // Cleared only after Name has run, as the lambda reads `given` for its text.
                    given = Value{};
                }
            }
        }
    }

    // A combination with a control that the plugin answers itself is kept: pressing it also
    // speaks, which the player may want, or not.
    void WarnOfButtonsThePluginAnswers() {
        // Taken by reference and not by copy: the address of `key` is what gives its index in
        // seen_ below.
        for (const SettingKey& key : kKeys) {
            if (key.kind != Kind::Buttons) {
                continue;
            }
            const ButtonCombination& given = read_.settings.*key.buttons;
            // A single button has a null held.control, which the test below has to catch before a
            // string_view is made of it.
            for (const PadButton& button : {given.held, given.pressed}) {
                for (size_t answered = 0; answered < std::size(kControlNames); ++answered) {
                    if (button.control == nullptr ||
                        std::string_view(button.control) != kControlNames[answered]) {
                        continue;
                    }
                    Name([&] {
                        return SettingsProblem{
                            seen_[static_cast<size_t>(&key - kKeys.data())].line, FullName(key),
                            ButtonCombinationName(given),
                            std::string(button.control) + " is also " + kControlAnswers[answered] +
                                ", which Brimmaloch answers: pressing it also speaks; kept"};
                    });
                }
            }
        }
    }

    // Off from the start with no key to switch her on, Sadie would stay silent for good.
    void AdviseWhenSadieCannotBeSwitchedOn() {
        const Settings& settings = read_.settings;
        if (settings.enabled || settings.toggleKey.key != 0 || settings.toggleButtons.IsSet()) {
            return;
        }
        // The way out depends on what is set: the reload key by its name if there is one, else a
        // story load, when StartScript reads the file again.
        const std::string reload =
            settings.reloadKey.key != 0
                ? "press the reload key (" + HotKeyName(settings.reloadKey) + ")"
                : std::string("load a save (the file is read at every story load)");
        Name([&] {
            return SettingsProblem{seen_[IndexOf(&Settings::enabled)].line, "[General] Enabled",
                                   "false",
                                   "Sadie stays off, and no [General] ToggleKey can switch her "
                                   "on: set Enabled = true or give a ToggleKey, then " +
                                       reload};
        });
    }

    const Settings& inForce_;
    SettingsRead read_;
    Seen seen_[kKeyCount];
    int section_ = kNoSection;
    int unclosedLine_ = 0;  // the line of the unclosed section whose lines are ignored
};

}  // namespace

SettingsRead ParseSettings(std::string_view text, const Settings& inForce) {
    // Notepad may begin the file with the UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // Asked before the binary check, because UTF-16 of plain letters is full of zero bytes and
    // would be called binary, which hides the remedy. In both cases the settings in force are
    // returned whole with the last field true, from which ReadSettingsFile knows that nothing in
    // the file was used.
    if (IsUtf16(text)) {
        return {inForce,
                {{0, "", "",
                  "the file is saved as UTF-16 (Notepad's \"Unicode\"): save it as UTF-8; none "
                  "of it is used, the settings in force stay"}},
                0,
                true};
    }
    if (const std::optional<int> line = FirstBinaryLine(text)) {
        return {inForce,
                {{*line, "", "",
                  "the file holds binary data, not text; none of it is used, the settings in "
                  "force stay"}},
                0,
                true};
    }
    return SettingsReader(inForce).Read(text);
}

std::vector<std::string> DescribeSettings(const Settings& settings) {
    std::vector<std::string> lines;
    for (const SectionRow& section : kSections) {
        // There is one line for each section, even if none of its keys is shown. Unset button
        // combinations are left out, so a line may read "[Record] Enabled=true RecordKey=F7
        // MaxMegabytes=64".
        std::string line = std::string("[") + section.name + "]";
        for (const SettingKey& key : kKeys) {
            if (std::string_view(key.section) == section.name && Shown(key, settings)) {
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
        if (Shown(key, settings)) {
            entries.push_back(SettingEntry{key.section, key.name, ShowValue(key, settings)});
        }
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

std::string DescribeProblemsNotNamed(const SettingsRead& read) {
    if (read.problemsNotNamed == 0) {
        return "";
    }
    return "settings problem: " + std::to_string(read.problemsNotNamed) +
           " more problems in the file are not listed; the first " +
           std::to_string(kNamedSettingsProblems) + " are above";
}

std::vector<SettingEntry> DefaultSettingEntries() {
    const Settings defaults;
    std::vector<SettingEntry> entries;
    entries.reserve(std::size(kKeys));
    for (const SettingKey& key : kKeys) {
        // Unlike SettingEntries this does not ask Shown, so a combination that is not set is
        // listed too, with an empty value.
        entries.push_back(SettingEntry{key.section, key.name, ShowValue(key, defaults)});
    }
    return entries;
}

namespace {

// The lines of a comment in the file, each after "; " and at most kCommentWidth long, broken
// between words; its own line breaks stay, and an empty line of it is ";" alone.
constexpr size_t kCommentWidth = 96;

std::string CommentLines(std::string_view comment) {
    std::string lines;
    while (true) {
        const size_t end = comment.find('\n');
        std::string_view paragraph = comment.substr(0, end);
        // An empty comment would also come here and give one ";" line, which is why
        // DefaultSettingsFile tests for "" before it calls.
        if (paragraph.empty()) {
            lines += ";\n";
        }
        while (!paragraph.empty()) {
            size_t cut = paragraph.size();
            // The 2 is for the "; " in front. A paragraph of 94 characters just fits in 96; for a
            // longer one the last space at index 94 or before is the break, which leaves at most
            // 94 characters ahead of it.
            if (2 + cut > kCommentWidth) {
                cut = paragraph.rfind(' ', kCommentWidth - 2);
                // A word longer than the line stays whole.
                cut = cut == std::string_view::npos ? paragraph.find(' ') : cut;
                cut = cut == std::string_view::npos ? paragraph.size() : cut;
            }
            lines += "; " + std::string(paragraph.substr(0, cut)) + "\n";
            paragraph = cut == paragraph.size() ? std::string_view() : paragraph.substr(cut + 1);
        }
        if (end == std::string_view::npos) {
            return lines;
        }
        comment.remove_prefix(end + 1);
    }
}

}  // namespace

std::string DefaultSettingsFile() {
    const Settings defaults;
    std::string text = CommentLines(kFileComment);
    for (const SectionRow& section : kSections) {
        text += std::string("\n[") + section.name + "]\n";
        // `first` is true until something stands under the header. It keeps the blank line away
        // from a commented key right below the header, while later comments get one to set them
        // off; a key without a comment goes directly under the key before.
        bool first = true;
        if (*section.comment != '\0') {
            text += CommentLines(section.comment);
            first = false;
        }
        for (const SettingKey& key : kKeys) {
            if (std::string_view(key.section) != section.name) {
                continue;
            }
            if (*key.comment != '\0') {
                text += (first ? "" : "\n") + CommentLines(key.comment);
            }
            first = false;
            const std::string value = ShowValue(key, defaults);
            text += std::string(key.name) + (value.empty() ? " =" : " = " + value) + "\n";
        }
    }
    return text;
}

/*
 * Turns a key's text into a Windows virtual-key code with its modifiers, and such a value back
 * into text. ParseHotKey takes the modifiers off the front, one + at a time, then hands what is
 * left to KeyCode, which works out letters, digits, F and NumPad keys by arithmetic and looks the
 * rest up in kNamedKeys. HotKeyName goes through the same ranges and the same table the other way,
 * so a key added to one side must be known to the other for its name to be read back.
 */
#include "plugin/key_names.h"

#include <cctype>
#include <cstddef>

#include "plugin/settings_text.h"

namespace {

// The table is searched both ways: by name to parse, by code to print. Where two names share a
// code, the earlier row gives the printed name, so "Esc" is read but shown as "Escape", and
// "Return" is shown as "Enter".
struct NamedKey {
    const char* name;
    uint8_t key;  // the Windows virtual-key code
};

// The keys that have names of their own (letters, digits, F and NumPad keys are made up below).
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 0x08},    {"Tab", 0x09},         {"Enter", 0x0D},       {"Return", 0x0D},
    {"Pause", 0x13},        {"CapsLock", 0x14},    {"Escape", 0x1B},      {"Esc", 0x1B},
    {"Space", 0x20},        {"PageUp", 0x21},      {"PageDown", 0x22},    {"End", 0x23},
    {"Home", 0x24},         {"Left", 0x25},        {"Up", 0x26},          {"Right", 0x27},
    {"Down", 0x28},         {"PrintScreen", 0x2C}, {"Insert", 0x2D},      {"Delete", 0x2E},
    {"Multiply", 0x6A},     {"Add", 0x6B},         {"Subtract", 0x6D},    {"Decimal", 0x6E},
    {"Divide", 0x6F},       {"NumLock", 0x90},     {"ScrollLock", 0x91},  {"Semicolon", 0xBA},
    {"Equals", 0xBB},       {"Comma", 0xBC},       {"Minus", 0xBD},       {"Period", 0xBE},
    {"Slash", 0xBF},        {"Backquote", 0xC0},   {"LeftBracket", 0xDB}, {"Backslash", 0xDC},
    {"RightBracket", 0xDD}, {"Quote", 0xDE},
};

// The codes of F1 to F24 run on from here without a gap, so F9 is 0x70 + 9 - 1 = 0x78.
constexpr uint8_t kF1 = 0x70;
constexpr uint8_t kNumPad0 = 0x60;

// A number of one or two digits from `low` to `high`, the whole text.
std::optional<int> SmallNumber(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 2) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // A leading zero is refused so that a key has one spelling: F5 is read, F05 is not. A lone 0
    // passes when `low` allows it, as for NumPad0.
    if (value < low || value > high || (text.size() == 2 && text[0] == '0')) {
        return std::nullopt;
    }
    return value;
}

std::optional<uint8_t> KeyCode(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return static_cast<uint8_t>(c);  // letters and digits are their own codes
        }
        return std::nullopt;
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        if (const std::optional<int> number = SmallNumber(name.substr(1), 1, 24)) {
            return static_cast<uint8_t>(kF1 + *number - 1);
        }
    }
    if (name.size() == 7 && SameLetters(name.substr(0, 6), "NumPad")) {
        if (const std::optional<int> number = SmallNumber(name.substr(6), 0, 9)) {
            return static_cast<uint8_t>(kNumPad0 + *number);
        }
    }
    for (const NamedKey& named : kNamedKeys) {
        if (SameLetters(name, named.name)) {
            return named.key;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<HotKey> ParseHotKey(std::string_view text, std::string& problem) {
    HotKey hotKey;
    text = Trimmed(text);
    // Empty text succeeds with key 0, so a setting left blank means no key; only a failed parse
    // gives nullopt.
    if (text.empty()) {
        return hotKey;
    }
    for (;;) {
        const size_t plus = text.find('+');
        // A '+' at the very end is no separator: "Ctrl+" names no key.
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string_view modifier = Trimmed(text.substr(0, plus));
        // Points at the flag this modifier sets, so that one check below catches a repeat of any
        // of them. Ctrl and Control share a flag, so Ctrl+Control+A is refused.
        bool* held = SameLetters(modifier, "Ctrl") || SameLetters(modifier, "Control")
                         ? &hotKey.ctrl
                     : SameLetters(modifier, "Shift") ? &hotKey.shift
                     : SameLetters(modifier, "Alt")   ? &hotKey.alt
                                                      : nullptr;
        if (held == nullptr) {
            problem = "\"" + ShownText(modifier) + "\" is not Ctrl, Shift or Alt";
            return std::nullopt;
        }
        if (*held) {
            problem = std::string(modifier) + " is named twice";
            return std::nullopt;
        }
        *held = true;
        text = Trimmed(text.substr(plus + 1));
    }
    if (text.empty()) {
        problem = "a key must follow the last +";
        return std::nullopt;
    }
    if (SameLetters(text, "Ctrl") || SameLetters(text, "Control") || SameLetters(text, "Shift") ||
        SameLetters(text, "Alt")) {
        problem = std::string(text) + " alone is no key: give it with one, as Ctrl+F9";
        return std::nullopt;
    }
    const std::optional<uint8_t> code = KeyCode(text);
    if (!code) {
        problem = "\"" + ShownText(text) +
                  "\" names no key (F1 to F24, A to Z, 0 to 9, NumPad0 to NumPad9, Insert, "
                  "Home, PageUp and the like)";
        return std::nullopt;
    }
    hotKey.key = *code;
    return hotKey;
}

std::string HotKeyName(const HotKey& key) {
    if (key.key == 0) {
        return "";
    }
    std::string name;
    // Modifiers are written in a fixed order, whatever order they were read in: Alt+Ctrl+R comes
    // back as Ctrl+Alt+R.
    name += key.ctrl ? "Ctrl+" : "";
    name += key.shift ? "Shift+" : "";
    name += key.alt ? "Alt+" : "";
    if ((key.key >= 'A' && key.key <= 'Z') || (key.key >= '0' && key.key <= '9')) {
        return name + static_cast<char>(key.key);
    }
    if (key.key >= kF1 && key.key < kF1 + 24) {
        return name + "F" + std::to_string(key.key - kF1 + 1);
    }
    if (key.key >= kNumPad0 && key.key <= kNumPad0 + 9) {
        return name + "NumPad" + std::to_string(key.key - kNumPad0);
    }
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key.key) {
            return name + named.name;
        }
    }
    // The codes that KeyCode can return have been answered above. This covers a HotKey filled in
    // some other way, and the text it gives does not parse.
    return name + "key " + std::to_string(key.key);
}

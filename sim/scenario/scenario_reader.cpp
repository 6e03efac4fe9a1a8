/*
 * Turns the bytes of a scenario file into a checked Scenario. LoadScenarioFile vets the path and
 * reads the bytes; ParseScenario turns away UTF-16 and UTF-32, parses the JSON and passes a
 * ScenarioReader to ReadScenarioDocument. The reader's value methods take a place and a JSON value
 * and either return a plain C++ value or throw ScenarioError through Fail, so the first mistake
 * ends the read, while warnings gather until the end. Names are shared state: Reference finds
 * those that Name has already stored, so the order in which fields are read matters.
 */
#include "sim/scenario/scenario_reader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "plugin/edit_distance.h"

namespace sim {

using nlohmann::json;

std::string Suggest(const std::string& given, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    size_t bestDistance = std::numeric_limits<size_t>::max();
    // The strict comparison keeps the first of several equally close names, so the order of the
    // known names decides a tie.
    for (const std::string& name : known) {
        const size_t distance = EditDistance(given, name);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &name;
        }
    }
    // The allowance grows with the known name: up to 11 letters it is 2 edits, at 16 letters 16 /
    // 4 = 4. Anything further off gets the whole list instead of a misleading guess.
    if (best != nullptr && bestDistance <= std::max<size_t>(2, best->size() / 4)) {
        return "; did you mean \"" + *best + "\"?";
    }
    std::string list;
    for (const std::string& name : known) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return "; known: " + list;
}

// The line is looked up from the path, while the message shows the field name. At the top of the
// document that name is empty and is left out with its colon.
void ScenarioReader::Fail(const Where& where, const std::string& what) const {
    std::string message = file_ + ":" + std::to_string(LineOf(where)) + ": ";
    if (!where.field.empty()) {
        message += where.field + ": ";
    }
    throw ScenarioError(message + what);
}

// Unlike Fail this returns, so reading goes on; the text waits in warnings_ until TakeWarnings
// moves it out.
void ScenarioReader::Warn(const Where& where, const std::string& what) {
    warnings_.push_back(file_ + ":" + std::to_string(LineOf(where)) + ": " + where.field + ": " +
                        what);
}

// A whole number too large for 64 bits is held as a floating one, so its type alone would call it
// a fraction. The document's record of such paths tells 99999999999999999999 from 1.5, and Whole
// can then complain of the range, not the type. A plain 1.0 is not whole here.
bool ScenarioReader::IsWhole(const Where& where, const json& value) const {
    return value.is_number_integer() ||
           (value.is_number_float() && document_.wholeNumbersOutOfRange.count(where.path) != 0);
}

std::string ScenarioReader::TypeName(const Where& where, const json& value) const {
    switch (value.type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::null:
            return "null";
        case json::value_t::number_float:
            return IsWhole(where, value) ? "a whole number" : "a number with a fraction";
        // Signed and unsigned integers both end here.
        default:
            return "a whole number";
    }
}

void ScenarioReader::WrongType(const Where& where, const json& value,
                               const std::string& wanted) const {
    Fail(where, "expected " + wanted + ", found " + TypeName(where, value));
}

// The value must already be known to be an object, as ReadFields makes sure by calling Object
// first. nlohmann::json keeps keys sorted, so of two unknown fields the one first in key order is
// reported, not the one first in the file. The place given is that of the unknown member itself.
void ScenarioReader::OnlyFields(const Where& where, const json& object,
                                const std::vector<std::string>& allowed) const {
    for (const auto& member : object.items()) {
        if (std::find(allowed.begin(), allowed.end(), member.key()) == allowed.end()) {
            Fail(where.Member(member.key()),
                 "unknown field \"" + member.key() + "\"" + Suggest(member.key(), allowed));
        }
    }
}

// Returns the very value passed in, not a copy, so the result lives no longer than the document it
// came from.
const json& ScenarioReader::Object(const Where& where, const json& value) const {
    if (!value.is_object()) {
        WrongType(where, value, "an object");
    }
    return value;
}

const json& ScenarioReader::List(const Where& where, const json& value) const {
    if (!value.is_array()) {
        WrongType(where, value, "a list");
    }
    return value;
}

std::string ScenarioReader::Text(const Where& where, const json& value) const {
    if (!value.is_string()) {
        WrongType(where, value, "a text");
    }
    return value.get<std::string>();
}

bool ScenarioReader::Flag(const Where& where, const json& value) const {
    if (!value.is_boolean()) {
        WrongType(where, value, "true or false");
    }
    return value.get<bool>();
}

// Both bounds are inclusive. The highest bound may not be negative: it is cast to unsigned for the
// comparison, where -1 would become the largest number and let everything through.
int64_t ScenarioReader::Whole(const Where& where, const json& value, int64_t lowest,
                              int64_t highest) const {
    if (!IsWhole(where, value)) {
        WrongType(where, value, "a whole number");
    }
    // Beyond 64 bits nlohmann-json keeps a whole number as a number with a fraction, and from
    // 2^63 on as an unsigned one.
    const bool outOfRange =
        value.is_number_float() ||
        (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(highest));
    // The 0 is a placeholder that is not returned, since the next test refuses every out-of-range
    // value. Converting 9223372036854775808 to int64_t instead would give a wrong, negative
    // number.
    const int64_t number = outOfRange ? 0 : value.get<int64_t>();
    if (outOfRange || number < lowest || number > highest) {
        Fail(where, "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return number;
}

// Whole numbers are accepted too, so 3 reads as 3.0. No range is checked here; a field with limits
// has to test the result itself.
double ScenarioReader::Number(const Where& where, const json& value) const {
    if (!value.is_number()) {
        WrongType(where, value, "a number");
    }
    return value.get<double>();
}

int32_t ScenarioReader::Handle(const Where& where, const json& value) const {
    // The bounds given to Whole make the narrowing cast lossless.
    return static_cast<int32_t>(Whole(where, value, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
}

int32_t ScenarioReader::TestValue(const Where& where, const json& value) const {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    // Handle would refuse a wrong type too, but its message would not mention true/false as a
    // choice.
    if (!IsWhole(where, value)) {
        WrongType(where, value, "a whole number or true/false");
    }
    return Handle(where, value);
}

// Frames count from 1, so 0 is refused; the upper limit fits an int, so the cast loses nothing.
int ScenarioReader::FrameNumber(const Where& where, const json& value) const {
    return static_cast<int>(Whole(where, value, 1, kScenarioMaxFrames));
}

std::vector<std::string> ScenarioReader::Lines(const Where& where, const json& value) const {
    List(where, value);
    std::vector<std::string> lines;
    // Each element gets its own place, counted from 0, so a bad third line is reported with [2]
    // after the field.
    for (size_t index = 0; index < value.size(); ++index) {
        lines.push_back(Text(where.Element(index), value[index]));
    }
    return lines;
}

// Returns the controls in the order of their first mention: the names A, B, A give A, B. The
// repeat is dropped only after its spelling has been checked.
std::vector<std::string> ScenarioReader::Controls(const Where& where, const json& value) const {
    List(where, value);
    const std::vector<std::string>& known = KnownControlNames();
    std::vector<std::string> controls;
    for (size_t index = 0; index < value.size(); ++index) {
        const Where at = where.Element(index);
        const std::string name = Text(at, value[index]);
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            Fail(at, "unknown control \"" + name + "\"" + Suggest(name, known));
        }
        // A control named twice in a frame is pressed or released once, as the game tells it.
        if (std::find(controls.begin(), controls.end(), name) == controls.end()) {
            controls.push_back(name);
        }
    }
    return controls;
}

// Leading zeros pass, so "007" gives 7; OneSpelling is what refuses them. A plus sign, a space or
// a fraction gives no handle.
std::optional<int32_t> ScenarioReader::HandleText(const std::string& text) {
    // 11 characters are the length of "-2147483648", the longest plain handle. The limit also
    // keeps std::stoll below from overflowing, which would throw.
    if (text.empty() || text.size() > 11) {
        return std::nullopt;
    }
    const size_t start = text[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits, and std::stoll would throw on it.
    if (start == text.size()) {
        return std::nullopt;
    }
    for (size_t index = start; index < text.size(); ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return std::nullopt;
        }
    }
    const long long value = std::stoll(text);
    // Up to 11 digits still reach past 32 bits, for instance 4000000000, so the range is tested
    // before the cast.
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// Looks at the digits without a length limit, so that a long number is told apart from a name. A
// text that is not a number passes silently and is left to the caller.
void ScenarioReader::InHandleRange(const Where& where, const std::string& text) const {
    const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool digits =
        start < text.size() && text.find_first_not_of("0123456789", start) == std::string::npos;
    if (digits && !HandleText(text)) {
        Fail(where, "the handle " + text +
                        " is out of range: a handle is a 32-bit number, from -2147483648 to "
                        "2147483647");
    }
}

// Names are tried first. Name refuses any text that HandleText can read, so a name cannot hide a
// handle.
int32_t ScenarioReader::Reference(const Where& where, const std::string& text) const {
    const auto named = names_.find(text);
    if (named != names_.end()) {
        return named->second;
    }
    // Has to come before the search for similar names: "2147483648" would otherwise be reported as
    // an unknown name instead of a handle out of range.
    InHandleRange(where, text);
    if (const std::optional<int32_t> handle = HandleText(text)) {
        OneSpelling(where, text, *handle);
        return *handle;
    }
    std::vector<std::string> known;
    for (const auto& entry : names_) {
        known.push_back(entry.first);
    }
    Fail(where, "no ped or entity is named \"" + text + "\"" +
                    (known.empty() ? std::string("; give a handle number") : Suggest(text, known)));
}

// A text goes through the names and the spelling check, a number straight to Handle, so 101 and
// "101" mean the same ped unless they are refused.
int32_t ScenarioReader::Reference(const Where& where, const json& value) const {
    if (value.is_string()) {
        return Reference(where, value.get<std::string>());
    }
    if (!IsWhole(where, value)) {
        WrongType(where, value, "a handle number or a name");
    }
    return Handle(where, value);
}

void ScenarioReader::OneSpelling(const Where& where, const std::string& text,
                                 int32_t handle) const {
    // Writing the number back and comparing catches every variant at once: "0101" comes back as
    // "101", "-0" as "0".
    const std::string plain = std::to_string(handle);
    if (text != plain) {
        Fail(where, "the handle \"" + text + "\" is written \"" + plain +
                        "\": a handle is written in plain decimal, one way only");
    }
}

void ScenarioReader::Name(const Where& where, const std::string& name, int32_t handle) {
    if (name.empty()) {
        Fail(where, "a name may not be empty");
    }
    if (HandleText(name)) {
        Fail(where, "a name may not be a number");
    }
    const auto existing = names_.find(name);
    // Giving the same name to the same handle again is harmless and accepted; only a second handle
    // for it is refused. One handle may carry several names.
    if (existing != names_.end() && existing->second != handle) {
        Fail(where,
             "the name \"" + name + "\" is already given to " + std::to_string(existing->second));
    }
    names_[name] = handle;
}

Scenario ParseScenario(std::string_view text, const std::string& fileName) {
    // Windows editors save as UTF-16 when asked for "Unicode": with its byte-order mark, or with
    // a zero byte beside the first character.
    const auto byte = [&text](size_t at) {
        // Past the end this gives 1, which is neither zero nor part of a byte-order mark, so a
        // text of one or two bytes is not mistaken for a wide encoding.
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 1U;
    };
    // UTF-32 first, whose little-endian byte-order mark begins as UTF-16's does: with its mark,
    // or with three zero bytes beside the first character.
    const bool bigEndian32 =
        byte(0) == 0 && byte(1) == 0 &&
        ((byte(2) == 0xFE && byte(3) == 0xFF) || (byte(2) == 0 && byte(3) != 0));
    const bool littleEndian32 =
        byte(2) == 0 && byte(3) == 0 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) != 0 && byte(1) == 0));
    if (bigEndian32 || littleEndian32) {
        throw ScenarioError(fileName + ":1: the file is in UTF-32 (" +
                            (bigEndian32 ? "big" : "little") + "-endian); save it as UTF-8");
    }
    // An opening brace is 00 7B or 7B 00 here. Valid UTF-8 JSON contains no zero byte and no FE or
    // FF, so it cannot be caught by this.
    const bool bigEndian = (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) != 0);
    const bool littleEndian =
        (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) != 0 && byte(1) == 0);
    if (bigEndian || littleEndian) {
        throw ScenarioError(fileName + ":1: the file is in UTF-16 (" +
                            (bigEndian ? "big" : "little") + "-endian); save it as UTF-8");
    }
    JsonDocument document;
    // Rethrown as ScenarioError, so a syntax mistake reaches the caller as the same type as a
    // mistake in a field, with the column added.
    try {
        document = ReadJsonDocument(text);
    } catch (const JsonSyntaxError& error) {
        throw ScenarioError(fileName + ":" + std::to_string(error.line) + ":" +
                            std::to_string(error.column) + ": not valid JSON: " + error.what());
    }
    // The reader keeps a reference to the document, which must therefore outlive it.
    ScenarioReader reader(document, fileName);
    Scenario scenario = ReadScenarioDocument(reader);
    // Taken after the whole read, because warnings are added during it and TakeWarnings empties
    // the reader's list.
    scenario.warnings = reader.TakeWarnings();
    return scenario;
}

Scenario LoadScenarioFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The path is taken as UTF-8 on every platform; on Windows a plain narrow string would be read
    // in the system's code page.
    const fs::path file = fs::u8path(path);
    // Follows symbolic links and reports failure through error instead of throwing. A missing file
    // may show in the type, in the error or in both, hence the double test, made before the
    // general one for errors.
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found ||
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        throw ScenarioError(path + ": no such file");
    }
    if (error == std::errc::too_many_symbolic_link_levels) {
        throw ScenarioError(path + ": cannot be resolved: a loop of symbolic links");
    }
    if (error || !fs::exists(status)) {
        throw ScenarioError(path + ": cannot be resolved: " + error.message());
    }
    if (fs::is_directory(status)) {
        throw ScenarioError(path + ": is a directory, not a scenario file");
    }
    // A pipe or a device has no dependable size and could block the read.
    if (!fs::is_regular_file(status)) {
        throw ScenarioError(path + ": not a regular file");
    }
    const uintmax_t size = fs::file_size(file, error);
    if (error) {
        throw ScenarioError(path + ": cannot be read");
    }
    if (size == 0) {
        throw ScenarioError(path + ": the file is empty");
    }
    // Tested before the buffer is allocated, so a huge file costs no memory.
    if (size > kScenarioMaxBytes) {
        throw ScenarioError(path + ": the file is larger than 16 MiB (" + std::to_string(size) +
                            " bytes); a scenario is far smaller");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScenarioError(path + ": cannot be opened");
    }
    // Binary mode keeps the bytes read in step with the size. If the file shrank since it was
    // measured, gcount cuts off the unread zeros, and nothing may be left, so emptiness is tested
    // again.
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.empty()) {
        throw ScenarioError(path + ": the file is empty");
    }
    return ParseScenario(text, path);
}

}  // namespace sim

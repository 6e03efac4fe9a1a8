// The scenario reader: reads the values of a JSON document as the scenario format means them,
// checks them, and names every mistake by file, line and field. The field tables (fields.h) say
// which fields each object has; the reader knows how to read one value of each kind.
//
// Plain standard C++ and nlohmann-json only: the Windows stand-in host reads scenarios with it too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/scenario/json_document.h"
#include "sim/scenario/scenario.h"

namespace sim {

// A scenario longer than an hour of play at 60 frames a second is refused.
constexpr int kScenarioMaxFrames = 216000;

// One place in the document: its path for the line table and its name for messages.
struct Where {
    std::string path;
    std::string field;

    Where Member(const std::string& key) const {
        return {JsonChildPath(path, key), field.empty() ? key : field + "." + key};
    }
    Where Element(size_t index) const {
        return {JsonChildPath(path, index), field + "[" + std::to_string(index) + "]"};
    }
};

// The keys of a table of fields, in table order.
template <class Row>
std::vector<std::string> FieldKeys(const std::vector<Row>& rows) {
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const Row& row : rows) {
        keys.emplace_back(row.key);
    }
    return keys;
}

// "; did you mean "x"?" when one known name is close, else "; known: " and the list.
std::string Suggest(const std::string& given, const std::vector<std::string>& known);

class ScenarioReader {
public:
    ScenarioReader(const JsonDocument& document, const std::string& file)
        : document_(document), file_(file) {}

    const JsonDocument& Document() const { return document_; }
    const std::string& File() const { return file_; }
    int LineOf(const Where& where) const { return document_.LineOf(where.path); }

    [[noreturn]] void Fail(const Where& where, const std::string& what) const;
    // Something that is probably a mistake, said with the same file, line and field.
    void Warn(const Where& where, const std::string& what);
    std::vector<std::string> TakeWarnings() { return std::move(warnings_); }

    // Reads the fields of an object from a table of rows with `key` and `read`: refuses a field
    // the table does not have, with a suggestion, then reads the given ones in table order.
    template <class Row, class Record>
    void ReadFields(const Where& where, const nlohmann::json& value, const std::vector<Row>& rows,
                    Record& record) {
        Object(where, value);
        OnlyFields(where, value, FieldKeys(rows));
        for (const Row& row : rows) {
            const auto member = value.find(row.key);
            if (member != value.end()) {
                row.read(*this, where.Member(row.key), *member, record);
            }
        }
    }

    // Refuses an object that lacks a field its table requires, with the object's `message`.
    template <class Row>
    void RequireFields(const Where& where, const nlohmann::json& object,
                       const std::vector<Row>& rows, const std::string& message) const {
        for (const Row& row : rows) {
            if (row.required && !object.contains(row.key)) {
                Fail(where, message);
            }
        }
    }

    // One value of each kind, or a refusal naming what was expected and what was found.
    void OnlyFields(const Where& where, const nlohmann::json& object,
                    const std::vector<std::string>& allowed) const;
    const nlohmann::json& Object(const Where& where, const nlohmann::json& value) const;
    const nlohmann::json& List(const Where& where, const nlohmann::json& value) const;
    std::string Text(const Where& where, const nlohmann::json& value) const;
    bool Flag(const Where& where, const nlohmann::json& value) const;
    int64_t Whole(const Where& where, const nlohmann::json& value, int64_t lowest,
                  int64_t highest) const;
    double Number(const Where& where, const nlohmann::json& value) const;
    int32_t Handle(const Where& where, const nlohmann::json& value) const;
    // A ped test's answer: a 32-bit number, or true/false for 1/0.
    int32_t TestValue(const Where& where, const nlohmann::json& value) const;
    int FrameNumber(const Where& where, const nlohmann::json& value) const;
    std::vector<std::string> Lines(const Where& where, const nlohmann::json& value) const;
    std::vector<std::string> Controls(const Where& where, const nlohmann::json& value) const;
    Target ReadTarget(const Where& where, const nlohmann::json& value);

    // A ped or entity: its handle, or a name given to it earlier in the file.
    int32_t Reference(const Where& where, const std::string& text) const;
    int32_t Reference(const Where& where, const nlohmann::json& value) const;
    // A handle written as a text (an object key): decimal digits with an optional minus sign.
    static std::optional<int32_t> HandleText(const std::string& text);
    // Refuses a text of decimal digits that no 32-bit handle has ("2147483648"), saying so.
    void InHandleRange(const Where& where, const std::string& text) const;
    // Refuses a handle written otherwise than in plain decimal ("0101", "-0"): two spellings of
    // one handle would read as two peds to whoever reads the file.
    void OneSpelling(const Where& where, const std::string& text, int32_t handle) const;
    // Gives `handle` the name `name`, for the rest of the file.
    void Name(const Where& where, const std::string& name, int32_t handle);

    // What the reader has seen so far, for the warnings: the peds and entities declared, and the
    // peds nearby in the frame being read.
    std::set<int32_t> declared;
    std::vector<int32_t> nearby;

    // "a list", "a whole number", ... as the messages name what they found.
    std::string TypeName(const Where& where, const nlohmann::json& value) const;

private:
    bool IsWhole(const Where& where, const nlohmann::json& value) const;
    [[noreturn]] void WrongType(const Where& where, const nlohmann::json& value,
                                const std::string& wanted) const;

    const JsonDocument& document_;
    std::string file_;
    std::map<std::string, int32_t> names_;
    std::vector<std::string> warnings_;
};

// The whole file (file_fields.cpp): the top level and everything below it.
Scenario ReadScenarioDocument(ScenarioReader& reader);

}  // namespace sim

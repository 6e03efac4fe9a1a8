// A JSON document that remembers on which line every value stands, so that a mistake in a
// scenario file can be named by its line. nlohmann-json reads it (through its SAX interface); the
// lines come from how far it has read when it reports each value.
//
// Plain standard C++ and nlohmann-json only: the Windows stand-in host reads scenarios with it too.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim {

// nlohmann::json's implicit members are not marked noexcept.
struct JsonDocument {  // NOLINT(bugprone-exception-escape)
    nlohmann::json value;
    // Path of each value ("" for the whole document, "/frames/2/inputs" and so on) -> the line
    // of its key in an object, or of the value itself in an array.
    std::map<std::string, int> lines;
    // Paths of whole numbers written with more digits than 64 bits hold: nlohmann-json keeps them
    // as numbers with a fraction, but the file says a whole number.
    std::set<std::string> wholeNumbersOutOfRange;

    // The line of a path, or of its nearest enclosing value that has one.
    int LineOf(const std::string& path) const;
};

struct JsonSyntaxError : std::runtime_error {
    JsonSyntaxError(int lineNumber, int columnNumber, const std::string& what)
        : std::runtime_error(what), line(lineNumber), column(columnNumber) {}
    int line;
    int column;
};

// Nesting deeper than this is refused rather than followed.
constexpr int kJsonMaxDepth = 64;
// So are more values than a scenario file of 16 MiB can hold (each value with the comma after it
// takes at least two bytes): a file within the size limit is never refused for its values.
constexpr size_t kJsonMaxValues = size_t{8} * 1024 * 1024;

// Reads one JSON document (RFC 8259, in UTF-8, with or without a byte-order mark; duplicate keys
// are refused). Throws JsonSyntaxError.
JsonDocument ReadJsonDocument(std::string_view text);

// The path of a member or element below `parent`, as JsonDocument::lines spells it.
std::string JsonChildPath(const std::string& parent, const std::string& key);
std::string JsonChildPath(const std::string& parent, size_t index);

}  // namespace sim

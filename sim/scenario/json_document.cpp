#include "sim/scenario/json_document.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace sim {
namespace {

using nlohmann::json;

// Hands nlohmann-json the text one byte at a time and counts how many it has taken: when the
// parser reports a value, that count says where the value ends. A NUL byte, which the parser
// would take for the end of the text, is handed over as another byte no JSON text may hold.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    CountingIterator(const char* at, size_t* taken) : at_(at), taken_(taken) {}

    char operator*() const { return *at_ == '\0' ? '\x01' : *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*taken_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    size_t* taken_;
};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Builds the document from nlohmann-json's SAX events, recording the line of every value, and
// words the parser's complaints as the rest of the scenario reader speaks.
class DocumentBuilder {
public:
    DocumentBuilder(std::string_view text, JsonDocument& document)
        : text_(text), document_(document) {
        for (size_t offset = 0; offset < text.size(); ++offset) {
            if (text[offset] == '\n') {
                lineBreaks_.push_back(offset);
            }
        }
    }

    size_t* Taken() { return &taken_; }

    // The SAX interface.
    bool null() { return Add(nullptr, taken_) != nullptr; }
    bool boolean(bool value) { return Add(value, taken_) != nullptr; }
    bool number_integer(json::number_integer_t value) { return Add(value, NumberEnd()) != nullptr; }
    bool number_unsigned(json::number_unsigned_t value) {
        return Add(value, NumberEnd()) != nullptr;
    }
    bool number_float(json::number_float_t value, const json::string_t& written) {
        const size_t end = NumberEnd();
        const bool whole = written.find_first_of(".eE") == std::string::npos;
        Add(value, end);
        if (whole) {
            document_.wholeNumbersOutOfRange.insert(lastPath_);
        }
        return true;
    }
    bool string(json::string_t& value) { return Add(std::move(value), taken_) != nullptr; }
    bool binary(json::binary_t& /*value*/) { return true; }  // JSON text holds none
    bool start_object(size_t /*elements*/) { return Open(json::object()); }
    bool start_array(size_t /*elements*/) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& name) {
        Container& object = open_.back();
        if (object.value->contains(name)) {
            Fail(taken_, "field \"" + name + "\" appears twice");
        }
        object.key = std::move(name);
        document_.lines[JsonChildPath(object.path, object.key)] = LineAt(taken_);
        return true;
    }
    bool parse_error(size_t position, const std::string& lastToken, const json::exception& error) {
        Complain(position, lastToken, error);
        return false;
    }

private:
    struct Container {
        json* value;
        std::string path;
        std::string key;  // of the member being read, in an object
    };

    int LineAt(size_t offset) const {
        return static_cast<int>(std::lower_bound(lineBreaks_.begin(), lineBreaks_.end(), offset) -
                                lineBreaks_.begin()) +
               1;
    }

    [[noreturn]] void Fail(size_t offset, const std::string& what) const {
        offset = std::min(offset, text_.size());
        const auto before = std::lower_bound(lineBreaks_.begin(), lineBreaks_.end(), offset);
        const size_t lineStart = before == lineBreaks_.begin() ? 0 : *(before - 1) + 1;
        throw JsonSyntaxError(LineAt(offset), static_cast<int>(offset - lineStart) + 1, what);
    }

    // The parser has read one byte past a number to see that it ended.
    size_t NumberEnd() const { return taken_ > 0 && taken_ <= text_.size() ? taken_ - 1 : taken_; }

    json* Add(json value, size_t end) {
        if (open_.size() > static_cast<size_t>(kJsonMaxDepth)) {
            Fail(end, "nested too deeply");
        }
        if (++valueCount_ > kJsonMaxValues) {
            Fail(end, "more than " + std::to_string(kJsonMaxValues) +
                          " values, more than a scenario file of 16 MiB can hold");
        }
        if (open_.empty()) {
            document_.value = std::move(value);
            lastPath_.clear();
            return &document_.value;
        }
        Container& parent = open_.back();
        if (parent.value->is_array()) {
            lastPath_ = JsonChildPath(parent.path, parent.value->size());
            document_.lines[lastPath_] = LineAt(end);
            parent.value->push_back(std::move(value));
            return &parent.value->back();
        }
        lastPath_ = JsonChildPath(parent.path, parent.key);
        json& member = (*parent.value)[parent.key];
        member = std::move(value);
        return &member;
    }

    bool Open(json container) {
        json* value = Add(std::move(container), taken_ > 0 ? taken_ - 1 : 0);
        open_.push_back({value, lastPath_, {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // Where the token the parser stopped at begins: it has read up to and including `last`.
    // After a text, `token` is that text as the parser read it; after a word or a mark it also
    // holds what came before, so those are looked for in the text instead.
    size_t TokenStart(size_t last, const std::string& token) const {
        if (last >= text_.size()) {
            return text_.size();
        }
        const char c = text_[last];
        if (c == '"' && token.size() <= last + 1) {
            return last + 1 - token.size();
        }
        // A number ends with a digit. The parser reads "01" as the number 0 and a stray 1: the
        // number is taken to begin at the 0.
        if (c >= '0' && c <= '9') {
            size_t at = last;
            while (at > 0 && std::string_view("0123456789.-+eE").find(text_[at - 1]) !=
                                 std::string_view::npos) {
                --at;
            }
            return at;
        }
        for (const std::string_view word : {"false", "true", "null"}) {
            if (last + 1 >= word.size() &&
                text_.substr(last + 1 - word.size(), word.size()) == word) {
                return last + 1 - word.size();
            }
        }
        return last;
    }

    // Turns the parser's complaint into the reader's words, at the byte it concerns.
    [[noreturn]] void Complain(size_t position, const std::string& token,
                               const json::exception& error) const {
        const std::string what = error.what();
        // The parser counts the byte it has read last, or one past the end.
        const size_t last = position == 0 ? 0 : std::min(position - 1, text_.size());
        if (error.id == 406) {
            Fail(position, "a number too large");
        }
        std::string lexer;
        const size_t lexerAt = what.find(" - ");
        const size_t lastRead = what.find("; last read: '");
        if (lexerAt != std::string::npos && lastRead != std::string::npos) {
            lexer = what.substr(lexerAt + 3, lastRead - lexerAt - 3);
        }
        const bool atEnd = last >= text_.size();
        if (StartsWith(lexer, "invalid string: control character")) {
            Fail(last,
                 "a text may not hold a line break or control character; write it as an escape");
        }
        if (StartsWith(lexer, "invalid string: missing closing quote")) {
            Fail(last, "unexpected end of the file in a text");
        }
        if (StartsWith(lexer, "invalid string: '\\u' must be followed by 4 hex digits")) {
            Fail(last, atEnd ? "unexpected end of the file in a \\u escape"
                             : "a \\u escape needs four hex digits");
        }
        if (StartsWith(lexer, "invalid string: surrogate")) {
            const bool afterDigits =
                !atEnd && std::isxdigit(static_cast<unsigned char>(text_[last])) != 0;
            Fail(afterDigits ? last + 1 : last, "a lone surrogate in a \\u escape");
        }
        if (StartsWith(lexer, "invalid string: forbidden character after backslash")) {
            if (atEnd) {
                Fail(last, "unexpected end of the file in an escape");
            }
            Fail(last + 1, std::string("unknown escape \\") + text_[last]);
        }
        if (StartsWith(lexer, "invalid string: ill-formed UTF-8 byte")) {
            Fail(last, "a text that is not valid UTF-8; save the file as UTF-8");
        }
        if (StartsWith(lexer, "invalid number; expected digit after '-'")) {
            Fail(last, "a number needs digits");
        }
        if (StartsWith(lexer, "invalid number; expected digit after '.'")) {
            Fail(last, "a number needs digits after its decimal point");
        }
        if (StartsWith(lexer, "invalid number; expected")) {
            Fail(last, "a number needs digits in its exponent");
        }
        const bool invalidLiteral = StartsWith(lexer, "invalid");
        const size_t start = invalidLiteral ? LiteralStart(last) : TokenStart(last, token);
        // The parser reads "01" as the number 0 followed by a stray 1.
        const size_t digits = start < text_.size() && text_[start] == '-' ? start + 1 : start;
        if (digits + 1 < text_.size() && text_[digits] == '0' && text_[digits + 1] >= '0' &&
            text_[digits + 1] <= '9') {
            Fail(digits + 1, "a number may not start with 0");
        }
        const bool atEndOfText = start >= text_.size();
        if (what.find("; expected end of input") != std::string::npos) {
            Fail(start, "unexpected text after the JSON value");
        }
        if (what.find("while parsing object key") != std::string::npos) {
            Fail(start, "expected a field name in double quotes");
        }
        if (what.find("while parsing object separator") != std::string::npos) {
            Fail(start, "expected ':' after the field name");
        }
        if (what.find("while parsing object ") != std::string::npos) {
            Fail(start, atEndOfText ? "unexpected end of the file: an object is not closed"
                                    : "expected ',' or '}'");
        }
        if (what.find("while parsing array ") != std::string::npos) {
            Fail(start, atEndOfText ? "unexpected end of the file: an array is not closed"
                                    : "expected ',' or ']'");
        }
        if (atEndOfText) {
            const bool blank = text_.find_first_not_of(" \t\n\r") == std::string_view::npos;
            Fail(start, blank ? "the file holds no JSON value" : "unexpected end of the file");
        }
        Fail(start, "expected a JSON value");
    }

    // Where a word the parser could not read begins: "tru" of "tru}", or the byte itself.
    size_t LiteralStart(size_t last) const {
        for (const std::string_view word : {"false", "true", "null"}) {
            for (size_t length = word.size() - 1; length >= 1; --length) {
                if (last >= length &&
                    text_.substr(last - length, length) == word.substr(0, length)) {
                    return last - length;
                }
            }
        }
        return last;
    }

    std::string_view text_;
    JsonDocument& document_;
    std::vector<size_t> lineBreaks_;
    std::vector<Container> open_;
    std::string lastPath_;
    size_t taken_ = 0;
    size_t valueCount_ = 0;
};

}  // namespace

std::string JsonChildPath(const std::string& parent, const std::string& key) {
    return parent + "/" + key;
}

std::string JsonChildPath(const std::string& parent, size_t index) {
    return parent + "/" + std::to_string(index);
}

int JsonDocument::LineOf(const std::string& path) const {
    std::string current = path;
    for (;;) {
        const auto found = lines.find(current);
        if (found != lines.end()) {
            return found->second;
        }
        const size_t slash = current.rfind('/');
        if (slash == std::string::npos || current.empty()) {
            return 1;
        }
        current.erase(slash);
    }
}

JsonDocument ReadJsonDocument(std::string_view text) {
    // Editors on Windows may begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    JsonDocument document;
    document.lines[""] = 1;
    DocumentBuilder builder(text, document);
    const CountingIterator first(text.data(), builder.Taken());
    const CountingIterator last(text.data() + text.size(), builder.Taken());
    json::sax_parse(first, last, &builder);
    return document;
}

}  // namespace sim

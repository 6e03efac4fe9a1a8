/*
 * Parses JSON text into an nlohmann::json tree and notes the line of each object field and array
 * element under a slash-separated path, so that a later complaint about a value can name its line.
 * The parser is a single forward pass: ReadValue picks a reader by the first character, and
 * objects and arrays call it again for their children. Each reader leaves the position just behind
 * what it read. The first syntax error throws, so the caller gets either a whole document or none.
 */
#include "sim/json_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace sim {
namespace {

// Reads one document and is then used up, as the position and counters are not reset. It keeps a
// view of the text and a reference to the document, so both must outlive it.
class Reader {
public:
    Reader(std::string_view text, JsonDocument& document) : text_(text), document_(document) {}

    void ReadDocument() {
        SkipBlanks();
        if (AtEnd()) {
            Fail("the file holds no JSON value");
        }
        document_.value = ReadValue("", 0);
        SkipBlanks();
        if (!AtEnd()) {
            Fail("unexpected text after the JSON value");
        }
    }

private:
    bool AtEnd() const { return position_ >= text_.size(); }
    // Callers check AtEnd first, as the view is indexed without a range check.
    char Peek() const { return text_[position_]; }

    // The column counts bytes from 1. In {"a":x the x is at offset 5 of its line, so the error
    // names column 6.
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonSyntaxError(line_, static_cast<int>(position_ - lineStart_) + 1, what);
    }

    // Lines are counted here alone, so whatever may step over a line break must go through here.
    // Only \n counts, which makes \r\n one break.
    void Advance() {
        if (text_[position_] == '\n') {
            ++line_;
            lineStart_ = position_ + 1;
        }
        ++position_;
    }

    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            Advance();
        }
    }

    void Expect(char wanted, const char* what) {
        SkipBlanks();
        if (AtEnd() || Peek() != wanted) {
            Fail(std::string("expected ") + what);
        }
        Advance();
    }

    nlohmann::json ReadValue(const std::string& path, int depth) {
        SkipBlanks();
        if (AtEnd()) {
            Fail("unexpected end of the file");
        }
        // The root has depth 0 and each enclosing object or array adds 1. The check comes before
        // any further recursion and so bounds the stack; a value at exactly kJsonMaxDepth still
        // passes.
        if (depth > kJsonMaxDepth) {
            Fail("nested too deeply");
        }
        // The count runs over the whole document and includes the objects and arrays themselves,
        // not only the values inside them.
        if (++valueCount_ > kJsonMaxValues) {
            Fail("too many values for a scenario");
        }
        const char c = Peek();
        if (c == '{') {
            return ReadObject(path, depth);
        }
        if (c == '[') {
            return ReadArray(path, depth);
        }
        if (c == '"') {
            return ReadString();
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            return ReadNumber();
        }
        if (ReadWord("true")) {
            return true;
        }
        if (ReadWord("false")) {
            return false;
        }
        if (ReadWord("null")) {
            return nullptr;
        }
        Fail("expected a JSON value");
    }

    // Moves on only if the whole word matches, so a failed try leaves the position for the next
    // one. Near the end substr returns a shorter piece, which cannot match. Skipping Advance is
    // fine because the words passed in hold no line break.
    bool ReadWord(std::string_view word) {
        if (text_.substr(position_, word.size()) != word) {
            return false;
        }
        position_ += word.size();
        return true;
    }

    nlohmann::json ReadObject(const std::string& path, int depth) {
        nlohmann::json object = nlohmann::json::object();
        Advance();  // {
        SkipBlanks();
        if (!AtEnd() && Peek() == '}') {
            Advance();
            return object;
        }
        for (;;) {
            SkipBlanks();
            // This also rejects a trailing comma: after the comma in {"a":1,} a quote must follow.
            if (AtEnd() || Peek() != '"') {
                Fail("expected a field name in double quotes");
            }
            // Taken before the key is read, so the field's line is that of its name even when the
            // value starts further down.
            const int keyLine = line_;
            const std::string key = ReadString();
            if (object.contains(key)) {
                Fail("field \"" + key + "\" appears twice");
            }
            Expect(':', "':' after the field name");
            const std::string childPath = JsonChildPath(path, key);
            document_.lines[childPath] = keyLine;
            object[key] = ReadValue(childPath, depth + 1);
            SkipBlanks();
            if (AtEnd()) {
                Fail("unexpected end of the file: an object is not closed");
            }
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == '}') {
                Advance();
                return object;
            }
            Fail("expected ',' or '}'");
        }
    }

    nlohmann::json ReadArray(const std::string& path, int depth) {
        nlohmann::json array = nlohmann::json::array();
        Advance();  // [
        SkipBlanks();
        if (!AtEnd() && Peek() == ']') {
            Advance();
            return array;
        }
        for (;;) {
            SkipBlanks();
            // The size before the push is the index of the coming element: the first child of "/a"
            // is "/a/0". Blanks are skipped beforehand, so line_ is the line on which the element
            // itself starts.
            const std::string childPath = JsonChildPath(path, array.size());
            document_.lines[childPath] = line_;
            // After a trailing comma, as in [1,], ReadValue meets the ']' and fails.
            array.push_back(ReadValue(childPath, depth + 1));
            SkipBlanks();
            if (AtEnd()) {
                Fail("unexpected end of the file: an array is not closed");
            }
            if (Peek() == ',') {
                Advance();
                continue;
            }
            if (Peek() == ']') {
                Advance();
                return array;
            }
            Fail("expected ',' or ']'");
        }
    }

    // Reads exactly four digits, the highest first, so 00e9 gives 0xE9 and the result never
    // exceeds 0xFFFF.
    uint32_t ReadHex4() {
        uint32_t value = 0;
        for (int digit = 0; digit < 4; ++digit) {
            if (AtEnd()) {
                Fail("unexpected end of the file in a \\u escape");
            }
            const char c = Peek();
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                Fail("a \\u escape needs four hex digits");
            }
            Advance();
        }
        return value;
    }

    // The first byte shows the length and each later byte carries six bits. 0x20AC takes the
    // three-byte branch and becomes E2 82 AC. The caller has already joined or refused surrogates,
    // so the code is at most 0x10FFFF and four bytes are enough.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Starts on the opening quote and serves both field names and values. Bytes outside escapes
    // are copied unchanged, so UTF-8 in the text passes through without being checked.
    std::string ReadString() {
        std::string out;
        Advance();  // opening quote
        for (;;) {
            if (AtEnd()) {
                Fail("unexpected end of the file in a text");
            }
            const char c = Peek();
            if (c == '"') {
                Advance();
                return out;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail(
                    "a text may not hold a line break or control character; write it as an escape");
            }
            if (c != '\\') {
                out += c;
                Advance();
                continue;
            }
            Advance();
            if (AtEnd()) {
                Fail("unexpected end of the file in an escape");
            }
            const char escape = Peek();
            // Steps past the escape letter now, so that ReadHex4 starts on the first digit.
            Advance();
            switch (escape) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t code = ReadHex4();
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (!ReadWord("\\u")) {
                            Fail("a lone surrogate in a \\u escape");
                        }
                        const uint32_t low = ReadHex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            Fail("a lone surrogate in a \\u escape");
                        }
                        // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        Fail("a lone surrogate in a \\u escape");
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default:
                    Fail(std::string("unknown escape \\") + escape);
            }
        }
    }

    bool DigitAhead() const { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; }

    // First walks the text by JSON's own grammar, which is stricter than the C functions that
    // convert it afterwards. Without a fraction or exponent the result is a 64-bit integer if it
    // fits, otherwise a double.
    nlohmann::json ReadNumber() {
        const size_t start = position_;
        bool integral = true;
        if (Peek() == '-') {
            Advance();
        }
        if (!DigitAhead()) {
            Fail("a number needs digits");
        }
        if (Peek() == '0') {
            Advance();
            // A zero must stand alone before the point: 0.5 passes and 01 fails.
            if (DigitAhead()) {
                Fail("a number may not start with 0");
            }
        } else {
            while (DigitAhead()) {
                Advance();
            }
        }
        if (!AtEnd() && Peek() == '.') {
            integral = false;
            Advance();
            if (!DigitAhead()) {
                Fail("a number needs digits after its decimal point");
            }
            while (DigitAhead()) {
                Advance();
            }
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            integral = false;
            Advance();
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
                Advance();
            }
            if (!DigitAhead()) {
                Fail("a number needs digits in its exponent");
            }
            while (DigitAhead()) {
                Advance();
            }
        }
        // The C functions need a terminated string, which a view into the text does not give.
        const std::string digits(text_.substr(start, position_ - start));
        errno = 0;
        if (integral) {
            char* end = nullptr;
            const long long value = std::strtoll(digits.c_str(), &end, 10);
            // A whole number outside the 64-bit range falls through to the double:
            // 9223372036854775807 stays an integer, while 9223372036854775808 does not.
            if (errno == 0) {
                return static_cast<int64_t>(value);
            }
            errno = 0;
        }
        const double value = std::strtod(digits.c_str(), nullptr);
        // ERANGE can also mean a number too close to zero, so only an infinite result is refused:
        // 1e400 fails, 1e-400 does not.
        if (errno == ERANGE && std::isinf(value)) {
            Fail("a number too large");
        }
        return value;
    }

    std::string_view text_;
    JsonDocument& document_;
    size_t position_ = 0;
    // Offset of the current line's first character, from which Fail works out the column.
    size_t lineStart_ = 0;
    int line_ = 1;
    size_t valueCount_ = 0;
};

}  // namespace

// The root's path is empty, so its field "a" becomes "/a".
std::string JsonChildPath(const std::string& parent, const std::string& key) {
    return parent + "/" + key;
}

std::string JsonChildPath(const std::string& parent, size_t index) {
    return parent + "/" + std::to_string(index);
}

// Looks for the path itself and then for ever shorter parents, so a missing field gets the line of
// what should hold it. If "/a/2/b" has no entry, "/a/2" is tried next, then "/a".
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

JsonDocument ReadJsonWithLines(std::string_view text) {
    JsonDocument document;
    // ReadValue's callers note lines only for children, so the root needs its entry here.
    document.lines[""] = 1;
    Reader reader(text, document);
    reader.ReadDocument();
    return document;
}

}  // namespace sim

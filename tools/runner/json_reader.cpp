#include "json_reader.h"

#include <cstdlib>
#include <cstring>

namespace {

const JsonValue kNull;

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    bool parseDocument(JsonValue& value, std::string& error) {
        const bool ok = parseValue(value, 0) && (skipSpace(), at_ == text_.size());
        if (!ok) error = "malformed JSON near byte " + std::to_string(at_);
        return ok;
    }

private:
    static constexpr int kMaxDepth = 64;

    void skipSpace() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
    }
    bool consume(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool literal(const char* word) {
        const size_t n = std::strlen(word);
        if (text_.compare(at_, n, word) != 0) return false;
        at_ += n;
        return true;
    }

    bool parseString(std::string& out) {
        if (!consume('"')) return false;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c == '\\') {
                if (at_ >= text_.size()) return false;
                c = text_[at_++];
                switch (c) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case '"': case '\\': case '/': out += c; break;
                    case 'u': {
                        if (at_ + 4 > text_.size()) return false;
                        char* end = nullptr;
                        const std::string hex = text_.substr(at_, 4);
                        const long code = std::strtol(hex.c_str(), &end, 16);
                        if (*end != '\0') return false;
                        at_ += 4;
                        // Kept as UTF-8 for the basic plane; surrogates are not joined.
                        if (code < 0x80) {
                            out += char(code);
                        } else if (code < 0x800) {
                            out += char(0xC0 | (code >> 6));
                            out += char(0x80 | (code & 0x3F));
                        } else {
                            out += char(0xE0 | (code >> 12));
                            out += char(0x80 | ((code >> 6) & 0x3F));
                            out += char(0x80 | (code & 0x3F));
                        }
                        break;
                    }
                    default: return false;
                }
            } else {
                out += c;
            }
        }
        return consume('"');
    }

    bool parseValue(JsonValue& value, int depth) {
        if (depth > kMaxDepth) return false;
        skipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') {
            ++at_;
            value.type = JsonValue::Type::Object;
            if (consume('}')) return true;
            do {
                std::string name;
                skipSpace();
                if (!parseString(name) || !consume(':')) return false;
                if (!parseValue(value.members[name], depth + 1)) return false;
            } while (consume(','));
            return consume('}');
        }
        if (c == '[') {
            ++at_;
            value.type = JsonValue::Type::Array;
            if (consume(']')) return true;
            do {
                value.items.emplace_back();
                if (!parseValue(value.items.back(), depth + 1)) return false;
            } while (consume(','));
            return consume(']');
        }
        if (c == '"') {
            value.type = JsonValue::Type::String;
            return parseString(value.text);
        }
        if (literal("true")) {
            value.type = JsonValue::Type::Bool;
            value.boolean = true;
            return true;
        }
        if (literal("false")) {
            value.type = JsonValue::Type::Bool;
            return true;
        }
        if (literal("null")) return true;
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        value.number = std::strtod(start, &end);
        if (end == start || !(c == '-' || (c >= '0' && c <= '9'))) return false;
        value.type = JsonValue::Type::Number;
        at_ += size_t(end - start);
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
    if (type != Type::Object) return kNull;
    const auto found = members.find(name);
    return found == members.end() ? kNull : found->second;
}

bool parseJson(const std::string& text, JsonValue& value, std::string& error) {
    value = JsonValue();
    return Parser(text).parseDocument(value, error);
}

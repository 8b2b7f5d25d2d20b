/*
 * Turns JSON text into a tree of JsonValue. parseJson lets nlohmann::json parse the text, then
 * convert copies the parsed tree into JsonValue, refusing nesting beyond a limit and any number
 * that is not finite. Lookups by name return one shared null value for anything missing, so
 * callers can chain lookups such as value["a"]["b"] without checking each step.
 */
#include "json_reader.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace {

// Returned by reference for every missing member, so it has to live as long as the program.
const JsonValue kNull;

// Deeper than any file the runner writes; the copy below recurses.
constexpr int kMaxDepth = 64;

bool convert(const nlohmann::json& from, JsonValue& to, int depth, std::string& error) {
    // The top value has depth 0 and each array or object level adds one. A value at depth 65 fails
    // before any of its contents are copied.
    if (depth > kMaxDepth) {
        error = "JSON nested more than " + std::to_string(kMaxDepth) + " deep";
        return false;
    }
    switch (from.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: to.type = JsonValue::Type::Null; return true;
        case nlohmann::json::value_t::boolean:
            to.type = JsonValue::Type::Bool;
            to.boolean = from.get<bool>();
            return true;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            // Integers, unsigned and floating numbers all become one double, so callers see a
            // single number type.
            to.type = JsonValue::Type::Number;
            to.number = from.get<double>();
            // 1e999 and the like: no finite double holds them.
            if (!std::isfinite(to.number)) {
                error = "a number out of range (" + from.dump() + ")";
                return false;
            }
            return true;
        case nlohmann::json::value_t::string:
            to.type = JsonValue::Type::String;
            to.text = from.get<std::string>();
            return true;
        case nlohmann::json::value_t::array:
            to.type = JsonValue::Type::Array;
            // Items are sized first and then filled in place. The first item that fails stops the
            // copy with its error, and the items after it stay default.
            to.items.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i)
                if (!convert(from[i], to.items[i], depth + 1, error)) return false;
            return true;
        case nlohmann::json::value_t::object:
            to.type = JsonValue::Type::Object;
            for (const auto& [name, member] : from.items())
                if (!convert(member, to.members[name], depth + 1, error)) return false;
            return true;
        // Binary values come only from binary formats, never from parsed text, and end at the
        // error below.
        case nlohmann::json::value_t::binary: break;
    }
    error = "a value JSON text cannot hold";
    return false;
}

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
    if (type != Type::Object) return kNull;
    const auto found = members.find(name);
    return found == members.end() ? kNull : found->second;
}

bool parseJson(const std::string& text, JsonValue& value, std::string& error) {
    // Reset here and again after a failed copy, so a false result always leaves a plain null
    // value.
    value = JsonValue();
    nlohmann::json parsed;
    try {
        // Strict JSON: no NaN, infinities, hex numbers, comments or trailing commas.
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& failure) {
        error = "malformed JSON near byte " + std::to_string(failure.byte);
        return false;
    } catch (const nlohmann::json::out_of_range&) {
        error = "a number out of range in the JSON";
        return false;
    } catch (const std::exception& failure) {
        error = std::string("unreadable JSON: ") + failure.what();
        return false;
    }
    if (!convert(parsed, value, 0, error)) {
        value = JsonValue();
        return false;
    }
    return true;
}

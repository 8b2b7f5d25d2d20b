#pragma once
// JSON text as plain values: strict JSON only (no NaN, infinities or hex), finite numbers.
#include <map>
#include <string>
#include <vector>

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // The member of this name, or a null value when it is missing or this is no object.
    const JsonValue& operator[](const std::string& name) const;
    bool isNumber() const { return type == Type::Number; }
};

// Parses the whole text; on malformed input returns false with the place in error.
bool parseJson(const std::string& text, JsonValue& value, std::string& error);

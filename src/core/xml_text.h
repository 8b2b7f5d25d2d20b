#pragma once
// Text for an XML attribute or element (the JUnit reports of validation and the runner):
// the five special characters escaped, other control characters but newline and tab, which
// XML 1.0 does not allow, as spaces.
#include <string>

inline std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' ? ' ' : c;
        }
    }
    return out;
}

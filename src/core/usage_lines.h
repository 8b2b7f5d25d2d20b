#pragma once
// The option lines of a usage text, shared by the program and the runner: the option at the
// left, its help from a fixed column, wrapped so that no line passes 80 columns.
#include <string>

inline std::string usageEntry(const std::string& left, const std::string& help, size_t column) {
    constexpr size_t kWidth = 80;
    const std::string indent(column, ' ');
    // A long option gets its help on the next line.
    std::string out = left.size() + 2 > column ? left + "\n" + indent : left + std::string(column - left.size(), ' ');
    size_t length = column;
    bool lineEmpty = true;
    size_t start = 0;
    while (start < help.size()) {
        const size_t end = help.find_first_of(" \n", start);
        const std::string word = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? help.size() : end + 1;
        if (word.empty()) continue;
        if (!lineEmpty && length + 1 + word.size() > kWidth) {
            out += "\n" + indent;
            length = column;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++length;
        }
        out += word;
        length += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

#pragma once
// The program's one form for what it says on standard error: "dozar: <text>" for an error,
// "dozar: warning: <text>" for a warning, each one line (the newline is added).
[[gnu::format(printf, 1, 2)]] void printError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void printWarning(const char* format, ...);

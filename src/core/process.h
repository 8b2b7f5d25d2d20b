#pragma once
// Ends the program with exit status 0 (quit button, Escape on the main menu, closed window).
[[noreturn]] void endProcess();

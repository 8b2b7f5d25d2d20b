#pragma once
// Who the program is: its version, command name, window title and window class. The runner,
// the installer (CMake reads DOZAR_VERSION from here) and the program all read this file.

#define DOZAR_VERSION "1.3"

inline constexpr char kVersion[] = DOZAR_VERSION;
inline constexpr char kProgramName[] = "dozar";
inline constexpr char kRunnerName[] = "dozar-run";
inline constexpr char kWindowTitle[] = "QOR DOZAR v" DOZAR_VERSION " by Ostrel.K";
// WM_CLASS: instance name and class name; the desktop entry's StartupWMClass is the class.
inline constexpr char kWindowInstanceName[] = "dozar";
inline constexpr char kWindowClassName[] = "QorDozar";

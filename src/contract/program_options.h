#pragma once
// The program's options that another process passes to it, named once (without the leading
// "--") for the program's option table, the runner's command lines and validation's
// reference side.
#include <string>

inline constexpr char kOffscreenOption[] = "offscreen";
inline constexpr char kSizeOption[] = "size";
inline constexpr char kPicturesOption[] = "pictures";
inline constexpr char kMomentsPerSceneOption[] = "moments-per-scene";
inline constexpr char kReferenceSideOption[] = "software-moments";
inline constexpr char kStressOption[] = "stress";
inline constexpr char kStressDirOption[] = "stress-dir";
inline constexpr char kSensorRootOption[] = "sensor-root";
inline constexpr char kWindowOption[] = "window";

// An option as it stands on a command line: "--" and its name.
inline std::string optionArgument(const char* name) { return std::string("--") + name; }

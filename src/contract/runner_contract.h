#pragma once
// What the program writes and the runner reads: the score file, the program's words when it
// cannot keep a record or find its pictures, the record's lines, and the frame log's
// variable and header. Both sides include this header, so that a change reaches both.

// ---- score.txt, in the program's working directory ----
inline constexpr char kScoreFileName[] = "score.txt";
// The program's lines on standard error when a record could not be kept; the runner fails
// the run with the program's own words when it finds one.
inline constexpr char kScoreOpenError[] = "There was an error opening score.txt";
inline constexpr char kScoreWriteError[] = "There was an error writing score.txt";  // then ": <reason>"
// The start of the one line printed when pictures are missing; the runner looks for it.
inline constexpr char kMissingPicturesPrefix[] = "dozar: pictures missing";

// ---- One record ----
// A date line in English whatever the locale ("Www Mmm dd hh:mm:ss yyyy"), then the lines of
// kRecordBodyFormat (width, height, average FPS, score) and an empty line.
inline constexpr const char* kRecordDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* kRecordMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr char kRecordBodyFormat[] = "Resolution %d x %d\nAverage FPS %.1f\nScore %d\n\n";
// The date line and kRecordBodyFormat as a regular expression (ECMAScript); the digits are
// bounded so that they fit an int (sizes) and a long (score).
inline constexpr char kRecordPattern[] =
    "([^\n]*)\nResolution (\\d{1,9}) x (\\d{1,9})\nAverage FPS (\\d+\\.\\d)\nScore (\\d{1,18})\n\n";

// ---- The frame log ----
// Names the file the program writes its frame log to (see contract/frame_log_file.h for the format).
inline constexpr char kFrameLogVariable[] = "DOZAR_FRAME_LOG";
// The first line: "<kFrameLogMagic> <kFrameLogVersion>".
inline constexpr char kFrameLogMagic[] = "dozar-frame-log";
inline constexpr int kFrameLogVersion = 1;

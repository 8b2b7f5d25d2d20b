#pragma once
// One record of score.txt: a date line, the resolution, the average frame rate and the score,
// then an empty line.
#include <string>

struct ScoreRecord {
    std::string date;         // without its newline
    int width = 0, height = 0;
    std::string averageFps;   // as written, one decimal
    long score = 0;
    std::string text;         // the record's lines as they stand in the file
};

enum class RecordState { Incomplete, Complete, Malformed };

// Reads the first record in text (the part of score.txt appended by one run). A record still
// being written is Incomplete; anything else that is not a record is Malformed.
RecordState parseScoreRecord(const std::string& text, ScoreRecord& record);

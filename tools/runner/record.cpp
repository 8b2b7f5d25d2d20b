#include "record.h"

#include <regex>

RecordState parseScoreRecord(const std::string& text, ScoreRecord& record) {
    static const std::regex complete(
        "([^\n]*)\nResolution (\\d{1,9}) x (\\d{1,9})\nAverage FPS (\\d+\\.\\d)\nScore (\\d{1,18})\n\n");
    static const std::regex date("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                 "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                 "\\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}");
    // The digits are bounded so that stoi and stol cannot overflow.
    std::smatch m;
    if (!std::regex_search(text, m, complete, std::regex_constants::match_continuous)) {
        // The four lines and the empty line are written at once on close; until the empty
        // line is there, a prefix of a record may still grow into one.
        return text.find("\n\n") != std::string::npos ? RecordState::Malformed : RecordState::Incomplete;
    }
    if (!std::regex_match(m[1].str(), date)) return RecordState::Malformed;
    record.date = m[1].str();
    record.width = std::stoi(m[2].str());
    record.height = std::stoi(m[3].str());
    record.averageFps = m[4].str();
    record.score = std::stol(m[5].str());
    record.text = m[0].str();
    return RecordState::Complete;
}

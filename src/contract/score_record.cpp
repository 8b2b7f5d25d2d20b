#include "contract/score_record.h"

#include <regex>

#include "contract/runner_contract.h"

namespace {

// "(Sun|Mon|...) (Jan|Feb|...) dd hh:mm:ss yyyy"
std::string datePattern() {
    std::string days, months;
    for (const char* day : kRecordDays) days += (days.empty() ? "" : "|") + std::string(day);
    for (const char* month : kRecordMonths) months += (months.empty() ? "" : "|") + std::string(month);
    return "(" + days + ") (" + months + ") \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}";
}

}  // namespace

RecordState parseScoreRecord(const std::string& text, ScoreRecord& record) {
    static const std::regex complete(kRecordPattern);
    static const std::regex date(datePattern());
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

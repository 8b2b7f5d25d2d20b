#include "results.h"

#include <cstdio>

#include "stats.h"

namespace {

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::vector<long> scoresOf(const std::vector<RunResult>& runs) {
    std::vector<long> scores;
    for (const RunResult& run : runs) scores.push_back(run.record.score);
    return scores;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

std::string formatCsv(const std::vector<RunResult>& runs) {
    std::string out = "run,date,width,height,average_fps,score,seconds\n";
    int n = 0;
    for (const RunResult& run : runs) {
        const ScoreRecord& r = run.record;
        out += std::to_string(++n) + "," + r.date + "," + std::to_string(r.width) + "," + std::to_string(r.height) +
               "," + r.averageFps + "," + std::to_string(r.score) + "," + format("%.2f", run.seconds) + "\n";
    }
    return out;
}

std::string formatJson(const std::string& resolution, const std::vector<RunResult>& runs) {
    const ScoreStatistics s = summarizeScores(scoresOf(runs));
    std::string out = "{\n  \"resolution\": " + jsonString(resolution) + ",\n  \"runs\": [";
    int n = 0;
    for (const RunResult& run : runs) {
        const ScoreRecord& r = run.record;
        out += n == 0 ? "\n" : ",\n";
        out += "    {\"run\": " + std::to_string(++n) +
               ", \"date\": " + jsonString(r.date) + ", \"width\": " + std::to_string(r.width) +
               ", \"height\": " + std::to_string(r.height) + ", \"average_fps\": " + r.averageFps +
               ", \"score\": " + std::to_string(r.score) + ", \"seconds\": " + format("%.2f", run.seconds) + "}";
    }
    out += "\n  ],\n";
    out += "  \"mean\": " + format("%.1f", s.mean) + ",\n";
    out += "  \"median\": " + format("%.1f", s.median) + ",\n";
    out += "  \"relative_standard_deviation_percent\": " + format("%.2f", s.relativeStandardDeviation) + "\n}\n";
    return out;
}

std::string formatSummary(const std::vector<RunResult>& runs) {
    const ScoreStatistics s = summarizeScores(scoresOf(runs));
    std::string out = "Scores:";
    for (const RunResult& run : runs) out += " " + std::to_string(run.record.score);
    out += "\nMean: " + format("%.1f", s.mean) + "\nMedian: " + format("%.1f", s.median) +
           "\nRelative standard deviation: " + format("%.2f", s.relativeStandardDeviation) + " %\n";
    return out;
}

#pragma once
// Runs a test inside a fresh temporary working directory, where score.txt is written,
// and goes back to the previous one afterwards.
#include <string>

class ScoreDir {
public:
    ScoreDir();
    ~ScoreDir();
    ScoreDir(const ScoreDir&) = delete;
    ScoreDir& operator=(const ScoreDir&) = delete;

    const std::string& path() const { return path_; }
    bool exists() const;
    std::string read() const;  // the whole of score.txt, "" when missing

private:
    std::string path_;
    std::string previous_;
};

/*
 * Puts a test into a new temporary directory for its lifetime: the constructor remembers the
 * current directory and moves into the new one; the destructor moves back, then finishes the
 * directory.
 */
#include "score_dir.h"

#include "temp_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScoreDir::ScoreDir() {
    previous_ = std::filesystem::current_path().string();
    path_ = makeTempDir("dozar-score");
    std::filesystem::current_path(path_);
}

ScoreDir::~ScoreDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    finishTempDir(path_);
}

bool ScoreDir::exists() const { return std::filesystem::exists(path_ + "/score.txt"); }

std::string ScoreDir::read() const {
    std::ifstream file(path_ + "/score.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

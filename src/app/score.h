#pragma once
// Frame-rate digits once a second, the score digits, and the score file.
#include <ctime>
#include <string>

// 1 / 107.5 s, the fixed length of a benchmark run.
constexpr double kAverageFpsFactor = 0.009302325581395349;

void fpsTimerTick(int value);
void computeScoreDigits();
void writeScoreFile();

// "Www Mmm dd hh:mm:ss yyyy\n" with English names whatever the locale.
std::string formatScoreDate(const std::tm& local);

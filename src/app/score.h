#pragma once
// Frame-rate digits once a second, the score digits, and the score file.
#include <ctime>
#include <string>

#include "contract/film_length.h"

// Frames per second from the score: one over the run's fixed length in seconds.
constexpr double kAverageFpsFactor = 1000.0 / kFilmLengthMs;

void fpsTimerTick(int value);
void computeScoreDigits();
void writeScoreFile();
// Whether a benchmark run's end appends its record to score.txt: yes, but not for a stress
// run's passes, whose figures go to its log.
void keepScoreRecords(bool keep);

// "Www Mmm dd hh:mm:ss yyyy\n" with English names whatever the locale.
std::string formatScoreDate(const std::tm& local);

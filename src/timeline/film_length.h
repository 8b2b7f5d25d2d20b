#pragma once
// The film's length in ms of run time: the last scene ends there and the run ends on the
// first tick past it.
constexpr int kFilmLengthMs = 107500;

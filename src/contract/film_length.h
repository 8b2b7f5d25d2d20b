#pragma once
// The film's timing in ms of run time. Each scene is over on the first tick past its end;
// the last scene ends with the film, and the run ends on the first tick past that.
constexpr int kFilmLengthMs = 107500;

constexpr int kSceneCount = 9;
// Scene 1 at index 0.
constexpr int kSceneEndMs[kSceneCount] = {18100, 28400, 48000, 51000, 57000, 65500, 90000, 104000, kFilmLengthMs};

// The film's script played with a fake clock ticking every 5 ms from the click.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "contract/film_length.h"
#include "logic_fixture.h"
#include "score_dir.h"

namespace {

constexpr int kClickTime = 10000;  // ms since the toolkit started

// Tolerances allow for the 5 ms lost on each tick that lands exactly on a bound; a wrong
// rate, a wrong sign or a missing phase misses by far more.
struct Checkpoint {
    int runTime;            // ms after the click
    const char* what;
    const float* field;
    double expected;
    double tolerance;
};

const Checkpoint checkpoints[] = {
    // Scene 1: the take-off roll, then the climb.
    {7500, "runway x after the roll", &sceneryPos[0], 404.0, 1.0},
    {9500, "gear still down", nullptr, 1, 0},
    {9505, "gear up", nullptr, 0, 0},
    {18100, "runway x at the end of scene 1", &sceneryPos[0], -974.0, 4.0},
    {18100, "fighter pitch", &drakenRot[2], 78.6, 0.5},
    {18100, "fighter height", &drakenPos[1], 24.0, 0.3},
    {18100, "ground height", &sceneryPos[1], -50.3, 0.3},
    // Scene 3: closing in from above, the cut, the turn.
    {35000, "camera z before the cut", &cameraPos[2], -50.8, 0.1},
    {35005, "camera z after the cut", &cameraPos[2], -60.0, 0.0},
    {48000, "camera tilt at the end of scene 3", &cameraRot[0], -46.25, 0.3},
    // Scene 5: the bomber draws closer in three steps.
    {53000, "bomber x", &tu95Pos[0], 110.0, 0.2},
    {55000, "bomber x", &tu95Pos[0], 80.0, 0.5},
    {57000, "bomber x", &tu95Pos[0], 60.0, 0.5},
    // Scene 6: the fighter passes.
    {62000, "fighter x", &drakenPos[0], -20.0, 0.5},
    {65500, "fighter x", &drakenPos[0], 32.5, 0.5},
    // Scene 7: the cut's picture, then the camera circles.
    {74505, "camera tilt at the cut", &cameraRot[0], 55.0, 0.0},
    {74505, "camera turn at the cut", &cameraRot[1], 220.0, 0.0},
    {74505, "camera z at the cut", &cameraPos[2], -80.0, 0.0},
    {74505, "fighter bank at the cut", &drakenRot[0], 0.0, 0.0},
    {74505, "fighter x at the cut", &drakenPos[0], 10.0, 0.0},
    {74505, "fighter y at the cut", &drakenPos[1], -7.0, 0.0},
    {74505, "fighter z at the cut", &drakenPos[2], -35.0, 0.0},
    {74505, "bomber x at the cut", &tu95Pos[0], 0.0, 0.0},
    {74505, "bomber z at the cut", &tu95Pos[2], 15.0, 0.0},
    {90000, "camera tilt at the end of scene 7", &cameraRot[0], 1.6, 0.1},
    {90000, "camera z at the end of scene 7", &cameraPos[2], -64.8, 0.1},
    // Scene 8: the bomber's turn.
    {104000, "bomber x", &tu95Pos[0], -18.5, 0.2},
    {104000, "bomber y", &tu95Pos[1], 8.0, 0.0},
    {104000, "bomber z", &tu95Pos[2], 31.8, 0.2},
    {104000, "bomber bank", &tu95Rot[0], 16.8, 0.1},
    {104000, "bomber turn", &tu95Rot[1], -25.0, 0.1},
    {104000, "bomber pitch", &tu95Rot[2], 5.95, 0.05},
    {104000, "camera z at the end of scene 8", &cameraPos[2], -77.5, 0.1},
    // Scene 9: the break-away.
    {107500, "fighter bank", &drakenRot[0], -57.5, 0.5},
    {107500, "fighter pitch", &drakenRot[2], 10.5, 0.1},
    {107500, "fighter y", &drakenPos[1], 20.0, 0.2},
    {107500, "fighter z", &drakenPos[2], -74.0, 0.8},
};

class FilmTest : public LogicTest {
protected:
    void click(int demo = 0) {
        tickAt(kClickTime - 5);
        enterScene1(demo);
        tickAt(kClickTime);
    }
    // Ticks every 5 ms up to and including run time `until`, calling `after` each tick.
    void playUntil(int until, const std::function<void(int)>& after = nullptr) {
        for (int t = fakeGlut().elapsedMs - kClickTime + 5; t <= until; t += 5) {
            tickAt(kClickTime + t);
            if (after) after(t);
        }
    }
    ScoreDir scoreDir;
};

TEST_F(FilmTest, CheckpointsOfARunWithRegularTicks) {
    click();
    size_t next = 0;
    playUntil(107500, [&next](int t) {
        for (; next < std::size(checkpoints) && checkpoints[next].runTime == t; ++next) {
            const Checkpoint& c = checkpoints[next];
            const double actual = c.field != nullptr ? double(*c.field) : double(drakenGearDown);
            EXPECT_NEAR(actual, c.expected, c.tolerance) << c.what << " at t = " << t;
        }
    });
    EXPECT_EQ(next, std::size(checkpoints));
}

TEST_F(FilmTest, ClickStartsTheRunInTheSameTick) {
    drakenContrailParticles[3] = 500;
    dozarFrameCount = 77;
    click();
    EXPECT_EQ(runStartTime, kClickTime);
    EXPECT_EQ(dozarFrameCount, 0);
    EXPECT_EQ(drakenGearDown, 1);
    EXPECT_EQ(drakenFlameOn, 1);
    EXPECT_EQ(drakenPos[0], 0.0f);
    for (int i = 0; i < kContrailPuffs; ++i) {
        EXPECT_EQ(drakenContrailParticles[i], float(3 * i));
        EXPECT_EQ(tu95ContrailParticles[i], float(3 * i));
    }
    EXPECT_EQ(lightPosition[1], 10000.0f);
    // The first phase already moved the runway with this tick's 5 ms step.
    EXPECT_LT(sceneryPos[0], 980.0f);
    EXPECT_GT(sceneryPos[0], 979.9f);
}

TEST_F(FilmTest, TakeoffRollKeepsDoublePrecisionSpeedAndOneTwentyFirstInSinglePrecision) {
    click();
    // One tick by hand: speed 0.3 + 0.00035 * 5, used before rounding.
    const double speed = double(0.3f) + 0.00035 * 5.0;
    const float expectedAfterFirst = float(980.0 - speed * double(1.0f / 21.0f) * 5.0);
    EXPECT_EQ(sceneryPos[0], expectedAfterFirst);
    EXPECT_EQ(takeoffSpeed, float(speed));
}

TEST_F(FilmTest, ScenesAreEnteredInOrderOnePastEachEnd) {
    struct Change {
        int runTime;
        int scene;
    };
    const Change changes[] = {{18105, 2}, {28405, 3}, {48005, 4}, {51005, 5}, {57005, 6},
                              {65505, 7}, {90005, 8}, {104005, 9}};
    click();
    int previousScene = 1;
    size_t next = 0;
    playUntil(107500, [&](int t) {
        if (sceneNumber != previousScene) {
            ASSERT_LT(next, std::size(changes));
            EXPECT_EQ(t, changes[next].runTime);
            EXPECT_EQ(sceneNumber, changes[next].scene);
            EXPECT_EQ(sceneReady, 0);
            previousScene = sceneNumber;
            ++next;
        }
    });
    EXPECT_EQ(next, std::size(changes));
}

TEST(FilmDrawing, EachSceneDrawsItsObjectsOnceSetUpOrAtOnce) {
    // By scene number, 0 the menus. Columns: plain sky, runway, terrain, cloud sky, fighter,
    // bomber. r: only once the scene is set up; y: also before; -: never.
    const char* const rows[] = {"------", "rr--r-", "--r-y-", "---r-r", "---yy-",
                                "---yyy", "---yyy", "---yyy", "---y-y", "---yyy"};
    ASSERT_EQ(std::size(rows), filmScript.size() + 1) << "one row per scene";
    const auto expectRow = [](int scene, const char* row) {
        const SceneDrawing& d = sceneDrawing(scene);
        const Shown columns[6] = {d.sky1, d.runway, d.terrain, d.sky2, d.draken, d.tu95};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(isShown(columns[i], 0), row[i] == 'y') << "scene " << scene << ", column " << i << ", not set up";
            EXPECT_EQ(isShown(columns[i], 1), row[i] != '-') << "scene " << scene << ", column " << i << ", set up";
        }
    };
    for (size_t scene = 0; scene < std::size(rows); ++scene) expectRow(int(scene), rows[scene]);
    // Numbers outside the film draw nothing.
    expectRow(-1, rows[0]);
    expectRow(int(filmScript.size()) + 1, rows[0]);
}

// Each scene's phases tile its span without gaps or overlaps, the scenes follow one another
// and the last one ends with the film; only the film's first phase has no lower bound.
TEST(FilmScript, PhasesAndScenesFollowOneAnotherUpToTheFilmsEnd) {
    // The runner splits a run's frames by the same count and ends.
    ASSERT_EQ(filmScript.size(), size_t(kSceneCount));
    int sceneStart = kNoLowerBound;
    for (size_t i = 0; i < filmScript.size(); ++i) {
        const SceneScript& scene = filmScript[i];
        ASSERT_FALSE(scene.phases.empty()) << "scene " << i + 1;
        int phaseStart = sceneStart;
        for (const Phase& phase : scene.phases) {
            EXPECT_EQ(phase.from, phaseStart) << "scene " << i + 1;
            EXPECT_GT(phase.to, phase.from) << "scene " << i + 1;
            phaseStart = phase.to;
        }
        EXPECT_EQ(phaseStart, scene.endTime) << "scene " << i + 1;
        sceneStart = scene.endTime;
    }
    EXPECT_EQ(sceneStart, kFilmLengthMs);
}

TEST_F(FilmTest, TerrainSwitchesToTheFarSetAfter22Seconds) {
    click();
    playUntil(22000);
    EXPECT_EQ(terrainSet, 1);
    playUntil(22005);
    EXPECT_EQ(terrainSet, 0);
    playUntil(28400);
    EXPECT_EQ(terrainSet, 0);
}

TEST_F(FilmTest, TicksExactlyOnBoundsApplyNoPhase) {
    click();
    struct Bound {
        int runTime;
        const float* field;
    };
    // The runway rolls, the camera closes in, the camera turns: each stands still on the
    // tick that lands exactly on its bound.
    const Bound bounds[] = {{7500, &sceneryPos[0]}, {35000, &cameraPos[2]}, {35500, &cameraRot[1]}};
    for (const Bound& b : bounds) {
        playUntil(b.runTime - 5);
        const float before = *b.field;
        playUntil(b.runTime);
        EXPECT_EQ(*b.field, before) << "t = " << b.runTime;
    }
    playUntil(107500);
    EXPECT_EQ(sceneNumber, 9);
    EXPECT_FALSE(scoreDir.exists());
    playUntil(107505);
    EXPECT_EQ(sceneNumber, 0);
    EXPECT_TRUE(scoreDir.exists());
}

TEST_F(FilmTest, LateTickInScene4LeavesItAndScene5StartsInItsSecondPhase) {
    click();
    playUntil(49000);
    ASSERT_EQ(sceneNumber, 4);
    tickAt(kClickTime + 54000);
    EXPECT_EQ(sceneNumber, 5);
    EXPECT_EQ(sceneReady, 0);
    tickAt(kClickTime + 54005);
    EXPECT_EQ(sceneReady, 1);
    // Set up at 150, then phase 53000 < t < 55000 with a 5 ms step.
    EXPECT_FLOAT_EQ(tu95Pos[0], 150.0f - 0.015f * 5);
    EXPECT_FLOAT_EQ(cameraRot[1], 90.0f + 0.007f * 5);
}

TEST_F(FilmTest, Scene7CutSkippedWhenNoTickFallsInside) {
    click();
    playUntil(74495);
    const float fighterBank = drakenRot[0];
    const float bomberX = tu95Pos[0];
    tickAt(kClickTime + 74800);
    // Phase 6 turned the camera from where phase 3 put it, with the whole 305 ms step.
    EXPECT_FLOAT_EQ(cameraRot[1], 10.0f + 0.023f * 305);
    EXPECT_FLOAT_EQ(cameraRot[0], 25.0f - 0.0035f * 305);
    EXPECT_FLOAT_EQ(cameraPos[2], -70.0f + 0.001f * 305);
    EXPECT_EQ(drakenRot[0], fighterBank);
    EXPECT_EQ(tu95Pos[0], bomberX);
    EXPECT_NE(drakenPos[0], 10.0f);
}

TEST_F(FilmTest, SetUpsLeaveUnnamedFieldsAlone) {
    click();
    tu95Pos[0] = 123;  // scenes 1 and 2 do not touch the bomber
    playUntil(28400);
    EXPECT_EQ(tu95Pos[0], 123.0f);
    playUntil(90000);
    const float fighterX = drakenPos[0];
    playUntil(90010);  // scene 8 keeps the fighter of scene 7
    ASSERT_EQ(sceneNumber, 8);
    EXPECT_EQ(drakenPos[0], fighterX);
}

TEST_F(FilmTest, DemoRunStartsOverAfterScene9) {
    click(1);
    playUntil(107505);
    EXPECT_EQ(sceneNumber, 1);
    EXPECT_EQ(menuScreen, 0);
    dozarFrameCount = 500;
    playUntil(107510);
    EXPECT_EQ(runStartTime, kClickTime + 107510);
    EXPECT_EQ(dozarFrameCount, 0);
    EXPECT_EQ(sceneryPos[0], float(980.0 - (double(0.3f) + 0.00035 * 5.0) * double(1.0f / 21.0f) * 5.0));
    EXPECT_FALSE(scoreDir.exists());
}

}  // namespace

// Frames of the film as the program draws them (its frame routine, its generated pictures,
// the timeline stepped by the program's own stepped driver), written to previews/ in the
// working directory for people to look at, and checked for the cloud sky that encloses the
// camera.
#include <filesystem>
#include <string>

#include "app/frame.h"
#include "app/offscreen.h"
#include "app/startup.h"
#include "app/tick.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "fake_glut.h"
#include "render_fixture.h"
#include "timeline/timeline.h"

namespace {

class FilmFramesTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        useOffscreenToolkit(kWidth, kHeight, true);
        prepareOffscreenFilm();
    }
    void TearDown() override {
        useToolkit(nullptr);
        RenderTest::TearDown();
    }
};

TEST_F(FilmFramesTest, CloudSkyEnclosesTheCameraWhereverTheFilmTakesIt) {
    const struct {
        int runTime;  // ms
        int scene;
        const char* name;
    } moments[] = {
        {5, 1, "s1_takeoff_start"},  {12000, 1, "s1_level_12s"},  {17000, 1, "s1_climb_17s"},
        {18500, 2, "s2_near_18_5s"}, {21900, 2, "s2_near_21_9s"}, {22100, 2, "s2_far_22_1s"},
        {26000, 2, "s2_far_26s"},    {30000, 3, "s3_down_30s"},   {42000, 3, "s3_orbit_42s"},
        {49500, 4, "s4_cross"},      {54000, 5, "s5_forward"},    {61000, 6, "s6_passing"},
        {80000, 7, "s7_orbit"},      {97000, 8, "s8_turn"},       {105700, 9, "s9_break"},
    };
    std::filesystem::create_directories("previews");
    startSteppedRun(kWidth, kHeight);
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        stepFilmTo(m.runTime);
        ASSERT_EQ(sceneNumber, m.scene);
        displayFrame();
        saveFramePng(std::string("previews/film_") + m.name + ".png", kWidth, kHeight);
        // The plain sky of scene 1 is open at the top and scene 2 draws only the ground; the
        // cloud sky of the later scenes is a closed box round the camera, so the clear colour
        // shows nowhere there (a missing or culled wall would show it).
        if (m.scene < 3) continue;
        const int clearPixels = kWidth * kHeight - pixelsDifferingFrom(kClearColour, 0, kWidth, kHeight);
        EXPECT_EQ(clearPixels, 0);
    }
}

}  // namespace

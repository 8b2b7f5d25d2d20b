// The key table: rows tried from the top, the first whose condition holds acts.
#include "app/input.h"
#include "logic_fixture.h"

namespace {

// Fields are positional: name, key, demo, fullScreen, scene, menu, index, then expectScene,
// expectMenu, expectIndex, expectFullScreen, expectCall.
struct KeyCase {
    const char* name;
    unsigned char key;
    // state before the key
    int demo, fullScreen, scene, menu, index;
    // expected afterwards
    int expectScene, expectMenu, expectIndex, expectFullScreen;
    const char* expectCall;  // last window call made, or "" for none
};

// Worked row: EscapeLeavesFullScreenDemo presses 27 in demo, full screen, scene 4, index 7.
// Afterwards scene 4 is kept, the index is 2, the window is no longer full screen, and the last
// call moves it to the saved 30, 40. FEntersFullScreenInDemo goes from 4 to 7 with a fullscreen
// call, so 7 is the full-screen index, and PlusAtLargestDoesNothing shows that 6 is the largest
// windowed one.
const KeyCase keyCases[] = {
    {"EscapeAbortsFullScreenBenchmark", 27, 0, 1, 4, 0, 7, 0, 1, 7, 1, ""},
    {"EscapeLeavesFullScreenDemo", 27, 1, 1, 4, 0, 7, 4, 0, 2, 0, "position 30 40"},
    {"EscapeAbortsWindowedRun", 27, 1, 0, 6, 0, 3, 0, 1, 3, 0, ""},
    {"EscapeLeavesSettings", 27, 0, 0, 0, 2, 4, 0, 1, 4, 0, ""},
    {"FEntersFullScreenInDemo", 'f', 1, 0, 2, 0, 4, 2, 0, 7, 1, "fullscreen"},
    {"FLeavesFullScreenInDemo", 'f', 1, 1, 2, 0, 7, 2, 0, 2, 0, "position 30 40"},
    {"FDoesNothingInBenchmark", 'f', 0, 0, 2, 0, 4, 2, 0, 4, 0, ""},
    {"FDoesNothingInMenus", 'f', 0, 0, 0, 1, 4, 0, 1, 4, 0, ""},
    {"UpperCaseFIsIgnored", 'F', 1, 0, 2, 0, 4, 2, 0, 4, 0, ""},
    {"PlusStepsUpInDemo", '+', 1, 0, 2, 0, 4, 2, 0, 5, 0, "reshape 1024 768"},
    {"PlusAtLargestDoesNothing", '+', 1, 0, 2, 0, 6, 2, 0, 6, 0, ""},
    {"PlusInBenchmarkDoesNothing", '+', 0, 0, 2, 0, 4, 2, 0, 4, 0, ""},
    {"PlusInMenusDoesNothing", '+', 0, 0, 0, 1, 4, 0, 1, 4, 0, ""},
    {"PlusInFullScreenDoesNothing", '+', 1, 1, 2, 0, 7, 2, 0, 7, 1, ""},
    {"MinusStepsDownInDemo", '-', 1, 0, 2, 0, 4, 2, 0, 3, 0, "reshape 640 480"},
    {"MinusAtSmallestDoesNothing", '-', 1, 0, 2, 0, 0, 2, 0, 0, 0, ""},
    {"MinusInFullScreenDoesNothing", '-', 1, 1, 2, 0, 7, 2, 0, 7, 1, ""},
    {"OtherKeysDoNothing", 'q', 1, 0, 2, 0, 4, 2, 0, 4, 0, ""},
};

class KeyTableTest : public LogicTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, ActsAsTheFirstMatchingRowSays) {
    const KeyCase& c = GetParam();
    demoMode = c.demo;
    isFullScreen = c.fullScreen;
    sceneNumber = c.scene;
    menuScreen = c.menu;
    resolutionIndex = c.index;
    // The saved place 30, 40 is what the rows that leave full screen expect in their position
    // call.
    savedWindowX = 30;
    savedWindowY = 40;
    // Marker values: an abort must clear them, and every other row must leave the frame count at
    // 777.
    dozarFrameCount = 777;
    scoreDigits[0] = 5;
    scoreDigits[1] = 4;

    keyboardHandler(c.key, 10, 10);

    EXPECT_EQ(sceneNumber, c.expectScene);
    EXPECT_EQ(menuScreen, c.expectMenu);
    EXPECT_EQ(resolutionIndex, c.expectIndex);
    EXPECT_EQ(isFullScreen, c.expectFullScreen);
    const std::vector<std::string>& calls = fakeGlut().calls;
    // An empty call list compares as "", so rows that expect no window call match.
    EXPECT_EQ(calls.empty() ? std::string() : calls.back(), std::string(c.expectCall));
    // An abort is a row that starts inside a run (scene above 0) and ends at scene 0.
    // EscapeLeavesSettings starts at scene 0, so it is not one.
    const bool aborted = c.scene > 0 && c.expectScene == 0;
    if (aborted) {
        // An abort shows 0 on the menu and keeps no frame count.
        EXPECT_EQ(dozarFrameCount, 0);
        EXPECT_EQ(scoreDigits[0], 0);
        EXPECT_EQ(scoreDigits[1], kBlankDigit);
    } else {
        EXPECT_EQ(dozarFrameCount, 777);
    }
}

// Each row's name becomes the test name, so names must be unique and usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

using KeyboardTest = LogicTest;

// The handler ends the process here, so EXPECT_EXIT runs it in a death-test child and checks for
// status 0.
TEST_F(KeyboardTest, EscapeOnMainMenuEndsTheProgramWithStatusZero) {
    EXPECT_EXIT(keyboardHandler(27, 0, 0), ::testing::ExitedWithCode(0), "");
}

// The first f stores the window's place 120, 90 before going full screen. The second f returns to
// index 2, 512 x 384, at that stored place.
TEST_F(KeyboardTest, FTwiceInDemoLeavesIndexTwoInAWindowAtTheSavedPlace) {
    enterScene1(1);
    fakeGlut().windowX = 120;
    fakeGlut().windowY = 90;
    keyboardHandler('f', 0, 0);
    EXPECT_EQ(savedWindowX, 120);
    EXPECT_EQ(savedWindowY, 90);
    keyboardHandler('f', 0, 0);
    EXPECT_EQ(resolutionIndex, 2);
    EXPECT_EQ(isFullScreen, 0);
    EXPECT_EQ(fakeGlut().windowWidth, 512);
    EXPECT_EQ(fakeGlut().windowHeight, 384);
    EXPECT_EQ(fakeGlut().windowX, 120);
    EXPECT_EQ(fakeGlut().windowY, 90);
}

// In a full-screen demo the first Escape only returns to a window at index 2. The second one
// aborts to the main menu.
TEST_F(KeyboardTest, EscapeInFullScreenDemoFirstReturnsToAWindowThenAborts) {
    enterScene1(1);
    keyboardHandler('f', 0, 0);
    ASSERT_EQ(isFullScreen, 1);
    keyboardHandler(27, 0, 0);
    EXPECT_EQ(sceneNumber, 1);
    EXPECT_EQ(isFullScreen, 0);
    EXPECT_EQ(resolutionIndex, 2);
    keyboardHandler(27, 0, 0);
    EXPECT_EQ(sceneNumber, 0);
    EXPECT_EQ(menuScreen, 1);
}

// Only the left button changes state. A press records its position, and a release clears
// clickHandled and zeroes the position; a middle release leaves clickHandled alone.
TEST_F(KeyboardTest, MouseRecordsOnlyTheLeftButtonAndReleaseClearsTheClick) {
    mouseHandler(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 6);
    EXPECT_EQ(leftButtonDown, 0);
    mouseHandler(GLUT_LEFT_BUTTON, GLUT_DOWN, 40, 300);
    EXPECT_EQ(leftButtonDown, 1);
    EXPECT_EQ(mouseX, 40);
    EXPECT_EQ(mouseY, 300);
    clickHandled = 1;
    mouseHandler(GLUT_MIDDLE_BUTTON, GLUT_UP, 1, 1);
    EXPECT_EQ(clickHandled, 1);
    mouseHandler(GLUT_LEFT_BUTTON, GLUT_UP, 41, 301);
    EXPECT_EQ(clickHandled, 0);
    EXPECT_EQ(leftButtonDown, 0);
    EXPECT_EQ(mouseX, 0);
    EXPECT_EQ(mouseY, 0);
}

TEST_F(KeyboardTest, ApplyResolutionSizesTheWindowOrEntersFullScreen) {
    // Index 0 is 320 x 240. The global size follows at once, together with a reshape call.
    resolutionIndex = 0;
    applyResolution();
    EXPECT_EQ(windowWidth, 320);
    EXPECT_EQ(windowHeight, 240);
    EXPECT_EQ(fakeGlut().calls.back(), "reshape 320 240");

    fakeGlut().windowX = 200;
    fakeGlut().windowY = 150;
    // Index 7 stores the window's current place before going full screen.
    resolutionIndex = 7;
    applyResolution();
    EXPECT_EQ(isFullScreen, 1);
    EXPECT_EQ(savedWindowX, 200);
    EXPECT_EQ(savedWindowY, 150);
    EXPECT_EQ(fakeGlut().calls.back(), "fullscreen");
    // The size is left to the next frame, which reads the real one.
    EXPECT_EQ(windowWidth, 320);

    const size_t callsBefore = fakeGlut().calls.size();
    // Index 9 is outside the table and makes no toolkit call at all.
    resolutionIndex = 9;
    applyResolution();
    EXPECT_EQ(fakeGlut().calls.size(), callsBefore);
}

}  // namespace

namespace {

// rfind with position 0 matches only at the start, so this keeps only the calls beginning with
// "place".
std::vector<std::string> placements() {
    std::vector<std::string> found;
    for (const std::string& call : fakeGlut().calls)
        if (call.rfind("place", 0) == 0) found.push_back(call);
    return found;
}

TEST_F(KeyboardTest, AChangeOfFullScreenIsFollowedByAPlacementCheckUntilTheWindowStays) {
    // With movesBack 0 a single placement is enough. With 3 the fake toolkit keeps moving the
    // window back, and three placements are logged.
    const struct {
        const char* what;
        const char* keys;
        int movesBack;  // placements that find the window moved back again
        std::vector<std::string> expected;
    } cases[] = {
        {"entering full screen", "f", 0, {"place full screen"}},
        {"leaving it for the saved place", "ff", 0, {"place 80 50 512 384"}},
        {"checked again while the toolkit moves it back", "f", 3,
         {"place full screen", "place full screen", "place full screen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // State is reset inside the loop because all the cases share one fixture.
        resetDozarState();
        resetFakeGlut();
        enterScene1(1);
        tickAt(1000);
        // Keys are fed one at a time, so "ff" enters full screen and then leaves it.
        for (const char* key = c.keys; *key != '\0'; ++key) keyboardHandler(static_cast<unsigned char>(*key), 0, 0);
        fakeGlut().placementsToSettle = c.movesBack;
        // Nothing before the toolkit has had time for the change.
        tickAt(1020);
        EXPECT_TRUE(placements().empty());
        // Ticks every 5 ms up to 1500 give the placement checks time to settle.
        for (int ms = 1050; ms <= 1500; ms += 5) tickAt(ms);
        EXPECT_EQ(placements(), c.expected);
    }
}

// Going full screen and then aborting with Escape must leave no placement over 500 ms of ticks.
TEST_F(KeyboardTest, NoPlacementOnceTheRunWasAbortedToTheMenu) {
    enterScene1(0);
    resolutionIndex = kFullScreenIndex;
    applyResolution();
    keyboardHandler(27, 0, 0);
    for (int ms = 0; ms <= 500; ms += 5) tickAt(ms);
    EXPECT_TRUE(placements().empty());
}

}  // namespace

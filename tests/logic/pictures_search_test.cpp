// Where the program finds its pictures, what it says when they are missing, and its own
// command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "contract/runner_contract.h"
#include "fake_glut.h"
#include "logic_fixture.h"
#include "scenery/pictures.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary directory under base, which is handed to finishTempDir in
// TearDown.
class PictureSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = makeTempDir("dozar-picture-search");
    }
    void TearDown() override { finishTempDir(base.string()); }

    // A candidate root (ending in '/') holding textures/ with every picture but those listed.
    std::string root(const std::string& name, const std::vector<PictureId>& without = {}) {
        const fs::path dir = base / name;
        // Parent directories are created for every picture, including the omitted ones. So a
        // textures/ tree exists even when files are missing, and only the files themselves decide
        // completeness.
        for (const PictureInfo& picture : kPictures) {
            const fs::path file = dir / "textures" / picture.path;
            fs::create_directories(file.parent_path());
            // Each present picture is a two-byte file. The search checks for regular files, not
            // their contents.
            if (std::find(without.begin(), without.end(), picture.id) == without.end()) std::ofstream(file) << "BM";
        }
        // The trailing '/' lets the candidate be used as a prefix in front of "textures/".
        return dir.string() + "/";
    }

    fs::path base;
};

// The first candidate with nothing missing wins. Otherwise the search takes the one with the
// fewest missing, and the earlier one on a tie. missing holds paths relative to textures/.
// "nothing" is never created, so it misses all 32 pictures.
TEST_F(PictureSearchTest, TakesTheFirstCompleteCandidateElseTheFullest) {
    const std::string complete = root("complete");
    const std::string oneMissing = root("one-missing", {PictureId::Sun});
    const std::string twoMissing = root("two-missing", {PictureId::Digits, PictureId::Tu95Contrail});
    const std::string nothing = (base / "nothing/").string();
    // A directory where a picture should be is not a picture.
    const std::string directoryInstead = root("directory-instead", {PictureId::Check});
    // The path exists but is a directory, so check.bmp still counts as missing.
    fs::create_directory(fs::path(directoryInstead) / "textures/menu/check.bmp");

    const struct {
        const char* name;
        std::vector<std::string> candidates;
        std::string root;
        size_t missingCount;
        std::string firstMissing;
    } cases[] = {
        {"first complete wins", {complete, oneMissing}, complete, 0, ""},
        {"later complete beats earlier partial", {nothing, oneMissing, complete}, complete, 0, ""},
        {"fullest when none is complete", {twoMissing, oneMissing, nothing}, oneMissing, 1, "sky2/sun.bmp"},
        {"the earlier of two equally empty", {nothing, nothing + "x/"}, nothing, 32, "menu/digits.bmp"},
        {"directories are not pictures", {directoryInstead}, directoryInstead, 1, "menu/check.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureSearch search = findPictures(c.candidates);
        EXPECT_EQ(search.root, c.root);
        ASSERT_EQ(search.missing.size(), c.missingCount);
        if (c.missingCount > 0) {
            EXPECT_EQ(search.missing[0], c.firstMissing);
        }
    }
}

// The message gives the count, the chosen root's textures/ path and the missing files separated by
// spaces. It then lists each candidate once, in order, without its trailing slash, with ", "
// between them. empty appears twice in the candidates but once in the message.
TEST_F(PictureSearchTest, MessageNamesTheMissingFilesAndEveryPlaceOnce) {
    const std::string partial = root("partial", {PictureId::MainMenu, PictureId::FarGround4});
    const std::string empty = (base / "empty/").string();
    const std::vector<std::string> candidates = {empty, partial, empty, "/opt/data/"};
    const PictureSearch search = findPictures(candidates);
    EXPECT_EQ(missingPicturesMessage(search, candidates),
              std::string(kMissingPicturesPrefix) + ": 2 of 32 under " + base.string() +
                  "/partial/textures/: menu/main.bmp ground3/ground3_4.bmp (looked in " + base.string() + "/empty, " +
                  base.string() + "/partial, /opt/data)\n");

    // When the chosen root holds no picture, the message drops the root and file list and says
    // none of the 32 were found.
    const PictureSearch none = findPictures({empty});
    EXPECT_EQ(missingPicturesMessage(none, {empty}),
              std::string(kMissingPicturesPrefix) + ": none of the 32 pictures under textures/ (looked in " +
                  base.string() + "/empty)\n");
}

// "" means paths relative to the working directory. The program's own directory comes from
// /proc/self/exe, which assumes a Linux /proc.
TEST(PictureRootCandidates, WorkingDirectoryThenBesideTheProgramThenInstalled) {
    const std::vector<std::string> candidates = pictureRootCandidates();
    const std::string beside = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    ASSERT_EQ(candidates.size(), 4u);
    EXPECT_EQ(candidates[0], "");
    EXPECT_EQ(candidates[1], beside);
    EXPECT_EQ(candidates[2], beside + "../share/qor-dozar/");
    EXPECT_EQ(candidates[3].back(), '/');
    EXPECT_NE(candidates[3].find("/share/qor-dozar/"), std::string::npos);
}

// A strict parse refuses unknown options and stray words with the message shown, and leaves error
// empty on success. A non-strict parse skips what it does not know, including -display, --bogus
// and --help=yes, but still sets --version and --help. Window-less options are refused unless a
// window-less job is named anywhere on the line, even after them. --window is accepted only with
// --stress.
TEST(ProgramCommandLine, OwnOptionsAndTheRest) {
    const struct {
        std::vector<const char*> args;
        bool strict;
        bool ok;
        bool help, version;
        const char* error;
    } cases[] = {
        {{}, true, true, false, false, ""},
        {{"--help"}, true, true, true, false, ""},
        {{"--version"}, true, true, false, true, ""},
        {{"--bogus"}, true, false, false, false, "unknown option --bogus"},
        {{"--bogus=3"}, true, false, false, false, "unknown option --bogus"},
        {{"-x"}, true, false, false, false, "unknown option -x"},
        {{"800x600"}, true, false, false, false, "unexpected argument 800x600"},
        {{"--help=yes"}, true, false, false, false, "--help takes no value"},
        // Before the toolkit has taken its options, anything else is left for later.
        {{"-display", ":3", "--version", "--bogus"}, false, true, false, true, ""},
        {{"--help=yes", "--help"}, false, true, true, false, ""},
        // The options of the runs without a window, wherever the front end is named.
        {{"--size", "640x480"}, true, false, false, false,
         "--size is for the runs without a window (--offscreen, --validate, --moments, --stress)"},
        {{"--reference-pictures", "r", "--pictures", "p"}, true, false, false, false,
         "--reference-pictures is for the runs without a window (--offscreen, --validate, --moments, --stress)"},
        {{"--stress-dir", "out"}, true, false, false, false,
         "--stress-dir is for the runs without a window (--offscreen, --validate, --moments, --stress)"},
        {{"--stress-dir", "out", "--sensor-root", "tree", "--stress", "1m"}, true, true, false, false, ""},
        // A stress run in the window takes the stress run's options, not the surface's.
        {{"--stress", "1m", "--window", "--stress-dir", "out", "--max-off", "1"}, true, true, false, false, ""},
        {{"--stress", "1m", "--window", "--size", "64x48"}, true, false, false, false,
         "--size is for the runs without a window: leave out --window"},
        {{"--window"}, true, false, false, false, "--window goes with --stress DURATION"},
        {{"--offscreen", "--window"}, true, false, false, false, "--window goes with --stress DURATION"},
        {{"--size", "640x480", "--egl-device", "0", "--offscreen"}, true, true, false, false, ""},
        {{"--size", "64x48", "--moments", "shots"}, true, true, false, false, ""},
        {{"--pictures", "p"}, true, true, false, false, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"dozar"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The trace names only the first argument, which identifies each row in this table.
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "no arguments");
        CommandLine options;
        std::string error;
        EXPECT_EQ(parseCommandLine(int(argv.size()), argv.data(), c.strict, options, error), c.ok);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(error, c.error);
    }
    // Also pins the exact version text and that the usage text lists --version.
    EXPECT_EQ(programVersion(), "dozar 1.3\n");
    EXPECT_NE(programUsage().find("  --version"), std::string::npos);
}

// The X toolkit's options and their values are left out for a strict parse before the
// toolkit has taken them; a value that looks like one of ours stays a value.
TEST(ProgramCommandLine, WithoutToolkitOptions) {
    const char* argv[] = {"dozar", "-display", ":3", "--size", "1x1", "-sync", "-geometry", "--offscreen", "-iconic",
                          "--moments"};
    // -display consumes its value ":3", and -sync and -iconic stand alone. -geometry consumes the
    // next word, so "--offscreen" is dropped as its value while "--size 1x1" and "--moments" stay.
    const std::vector<const char*> rest = withoutToolkitOptions(10, argv);
    EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.end()),
              (std::vector<std::string>{"dozar", "--size", "1x1", "--moments"}));
}

using ProgramArguments = LogicTest;

// --pictures DIR chooses the pictures of the program in a window too.
TEST_F(ProgramArguments, PicturesFolderServesTheWindowToo) {
    char name[] = "dozar";
    char option[] = "--pictures";
    char folder[] = "/nonexistent/pictures";
    // runDozar takes char* like main, so the words are writable arrays and argv ends with nullptr.
    char* argv[] = {name, option, folder, nullptr};
    const std::string before = pictureRoot();
    testing::internal::CaptureStderr();
    // The run ends with status 0 even though the folder holds no pictures, and the
    // missing-pictures message goes to stderr.
    EXPECT_EQ(runDozar(3, argv), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // The folder gets a trailing '/' as a root, but is shown without it in the "looked in" list.
    EXPECT_EQ(pictureRoot(), "/nonexistent/pictures/");
    EXPECT_NE(said.find("(looked in /nonexistent/pictures)"), std::string::npos) << said;
    // The picture root is process-wide, so it is restored for the tests that follow.
    setPictureRoot(before);
}

// What the toolkit leaves that is not ours ends the program before any window.
TEST_F(ProgramArguments, UnknownArgumentEndsWithStatus2BeforeTheWindow) {
    char name[] = "dozar";
    char bad[] = "--fullscreen";
    char* argv[] = {name, bad, nullptr};
    testing::internal::CaptureStderr();
    // The status is 2 and the exact message points to --help. Only "init" reached fake GLUT, so
    // the toolkit took its options and no window was made.
    EXPECT_EQ(runDozar(2, argv), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "dozar: unknown option --fullscreen; see dozar --help\n");
    EXPECT_EQ(fakeGlut().calls, std::vector<std::string>{"init"});
}

}  // namespace

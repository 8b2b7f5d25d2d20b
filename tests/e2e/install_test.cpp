// An installation into a temporary prefix, used as an installed program is: the launcher
// started from an unrelated directory draws its menu with its pictures, starts a benchmark
// run on a click, aborts it and quits with status 0, keeping its score file in the user's
// data directory; the desktop entry, metainfo and man pages pass their tools.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "fast_clock.h"
#include "run_runner.h"
#include "x11_session.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

bool haveTool(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

class InstallEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = makeTempDir("dozar-install-test");
        prefix_ = root_ + "/prefix";
        const std::string command = std::string(DOZAR_CMAKE) + " --install " + DOZAR_BUILD_DIR + " --prefix " +
                                    prefix_ + " >" + root_ + "/install.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readWholeFile(root_ + "/install.log");
    }
    static void TearDownTestSuite() { finishTempDir(root_); }

    static std::string root_, prefix_;
};
std::string InstallEndToEnd::root_, InstallEndToEnd::prefix_;

TEST_F(InstallEndToEnd, LauncherFromAnUnrelatedDirectoryRunsAndAbortsABenchmark) {
    const std::string elsewhere = root_ + "/elsewhere", data = root_ + "/xdg-data";
    fs::create_directories(elsewhere);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    DozarProcess program(prefix_ + "/bin", elsewhere, "qor-dozar");
    unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(program.waitForWindow(15000)) << program.standardError();
    ASSERT_TRUE(program.waitForSize(512, 384, 5000));
    sleepMs(400);
    EXPECT_EQ(program.standardError(), "");
    EXPECT_TRUE(fs::is_directory(data + "/qor-dozar"));

    // With its pictures the menu has many colours; without them it is white quads. A busy
    // machine may show the window before its first frame, so look again for a while.
    std::set<int> colours;
    long white = 0;
    Screenshot menu;
    for (int attempt = 0; attempt < 50 && colours.size() <= 200u; ++attempt) {
        if (attempt > 0) sleepMs(200);
        menu = program.screenshot();
        colours.clear();
        white = 0;
        for (size_t i = 0; i + 2 < menu.rgb.size(); i += 3) {
            colours.insert(menu.rgb[i] << 16 | menu.rgb[i + 1] << 8 | menu.rgb[i + 2]);
            white += menu.rgb[i] > 245 && menu.rgb[i + 1] > 245 && menu.rgb[i + 2] > 245;
        }
    }
    EXPECT_GT(colours.size(), 200u);
    EXPECT_LT(white, long(menu.rgb.size() / 3 / 4));

    program.click(100, 300);  // the benchmark button
    EXPECT_TRUE(program.waitForSize(800, 600, 5000));
    program.pressKey(XK_Escape);  // aborts the run
    EXPECT_TRUE(program.waitForSize(512, 384, 5000));
    sleepMs(300);
    program.pressKey(XK_Escape);  // quits from the main menu
    int status = -1;
    ASSERT_TRUE(program.waitForExit(5000, status));
    EXPECT_EQ(status, 0);
    // An aborted run writes no record, and nothing lands where it was started.
    EXPECT_FALSE(fs::exists(data + "/qor-dozar/score.txt"));
    EXPECT_FALSE(fs::exists(elsewhere + "/score.txt"));
}

TEST_F(InstallEndToEnd, InstalledCommandsAnswerFromAnyDirectory) {
    const struct {
        const char* program;
        const char* out;
    } cases[] = {{"dozar", "dozar 1.3\n"}, {"dozar-run", "dozar-run 1.3\n"}, {"qor-dozar", "dozar 1.3\n"}};
    for (const auto& c : cases) {
        const RunnerOutcome o = runCommand(prefix_ + "/bin/" + c.program, root_, {"--version"}, true, "/");
        EXPECT_EQ(o.status, 0) << c.program;
        EXPECT_EQ(o.out, c.out) << c.program;
    }
    for (const char* size : {"16x16", "48x48", "256x256"})
        EXPECT_TRUE(fs::is_regular_file(prefix_ + "/share/icons/hicolor/" + size + "/apps/qor-dozar.png")) << size;
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/share/qor-dozar/textures/sky2/sun.bmp"));
}

TEST_F(InstallEndToEnd, DesktopEntryMetainfoAndManPagesPassTheirTools) {
    const struct {
        const char* tool;
        std::string command;
    } checks[] = {
        {"desktop-file-validate", "desktop-file-validate " + prefix_ + "/share/applications/qor-dozar.desktop"},
        {"appstreamcli",
         "appstreamcli validate --no-net " + prefix_ + "/share/metainfo/org.qordozar.QorDozar.metainfo.xml"},
    };
    for (const auto& c : checks) {
        if (!haveTool(c.tool)) {
            std::printf("%s is not installed; not checked\n", c.tool);
            continue;
        }
        EXPECT_EQ(std::system((c.command + " >" + root_ + "/check.log 2>&1").c_str()), 0)
            << readWholeFile(root_ + "/check.log");
    }
    if (!haveTool("man")) GTEST_SKIP() << "man is not installed";
    const struct {
        const char* page;
        const char* mentions;
    } pages[] = {{"dozar", "--version"}, {"dozar-run", "--version"}, {"qor-dozar", "XDG_DATA_HOME"}};
    for (const auto& p : pages) {
        const std::string out = root_ + "/" + p.page + ".txt", err = root_ + "/" + p.page + ".err";
        const std::string command = std::string("MANWIDTH=80 man -l --warnings ") + prefix_ + "/share/man/man1/" +
                                    p.page + ".1.gz >" + out + " 2>" + err;
        EXPECT_EQ(std::system(command.c_str()), 0) << p.page;
        EXPECT_EQ(readWholeFile(err), "") << p.page;
        EXPECT_NE(readWholeFile(out).find(p.mentions), std::string::npos) << p.page;
    }
}

namespace {

// The option names ("--name") of a usage text's option lines, and whether each takes a
// folder or a file (=DIR, =FILE).
struct UsageOption {
    std::string name;
    bool path;
};
std::vector<UsageOption> usageOptions(const std::string& usage) {
    std::vector<UsageOption> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        const size_t dashes = line.find("--");
        // An option line has its name at the left, after the indent and a short form;
        // the lines of help that follow are indented much further.
        if (dashes == std::string::npos || dashes > 8 || line.find_first_not_of(' ') < 2) continue;
        const size_t end = line.find_first_of("= ", dashes);
        const std::string value =
            end != std::string::npos && line[end] == '=' ? line.substr(end + 1, line.find(' ', end) - end - 1) : "";
        options.push_back({line.substr(dashes, end - dashes), value == "DIR" || value == "FILE"});
    }
    return options;
}

// How many entries of a man page's OPTIONS (the line after each .TP) name each option.
std::map<std::string, int> manEntries(std::string page) {
    for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    std::map<std::string, int> entries;
    const std::regex option("--[a-z][a-z-]*");
    for (size_t at = page.find(".TP\n"); at != std::string::npos; at = page.find(".TP\n", at + 1)) {
        const size_t start = at + 4;
        const std::string line = page.substr(start, page.find('\n', start) - start);
        std::smatch found;
        if (std::regex_search(line, found, option)) ++entries[found.str()];
    }
    return entries;
}

}  // namespace

// Every option that --help lists has one entry in the man page, and the page none that
// --help does not list; the launcher's page names every option whose relative folder or
// file it rewrites, and it rewrites every such option of the program.
TEST_F(InstallEndToEnd, ManPagesDescribeEveryOptionOfTheUsageOnce) {
    for (const char* program : {"dozar", "dozar-run"}) {
        SCOPED_TRACE(program);
        const RunnerOutcome usage = runCommand(prefix_ + "/bin/" + program, root_, {"--help"}, true);
        const std::vector<UsageOption> options = usageOptions(usage.out);
        std::map<std::string, int> entries = manEntries(readWholeFile(std::string(DOZAR_SOURCE_DIR) + "/docs/man/" + program + ".1"));
        for (const UsageOption& option : options) {
            EXPECT_EQ(entries[option.name], 1) << option.name << " in " << program << ".1";
            entries.erase(option.name);
        }
        for (const auto& [name, count] : entries) ADD_FAILURE() << name << " has an entry but is not in --help";
        EXPECT_GT(options.size(), 8u);
    }

    const std::string launcher = readWholeFile(std::string(DOZAR_SOURCE_DIR) + "/data/qor-dozar");
    std::string page = readWholeFile(std::string(DOZAR_SOURCE_DIR) + "/docs/man/qor-dozar.1");
    for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    const RunnerOutcome usage = runCommand(prefix_ + "/bin/qor-dozar", root_, {"--help"}, true);
    EXPECT_EQ(usage.out, runCommand(prefix_ + "/bin/dozar", root_, {"--help"}, true).out);
    size_t rewritten = 0;
    for (const UsageOption& option : usageOptions(usage.out)) {
        SCOPED_TRACE(option.name);
        // Both spellings: "--name DIR" and "--name=DIR".
        const bool separate = launcher.find(option.name + "|") != std::string::npos ||
                              launcher.find(option.name + ")") != std::string::npos;
        const bool joined = launcher.find(option.name + "=?*") != std::string::npos;
        EXPECT_EQ(separate, option.path) << "the launcher's rewritten options";
        EXPECT_EQ(joined, option.path) << "the launcher's rewritten options";
        if (!option.path) continue;
        ++rewritten;
        EXPECT_TRUE(page.find(option.name + " ") != std::string::npos || page.find(option.name + "\n") != std::string::npos)
            << "not in qor-dozar.1";
    }
    EXPECT_GE(rewritten, 7u);
}

// The launcher takes relative folders from where it was started, not from its data directory.
TEST_F(InstallEndToEnd, LauncherTakesRelativeFoldersFromWhereItWasStarted) {
    const std::string elsewhere = root_ + "/started-here", data = root_ + "/xdg-moments";
    fs::create_directories(elsewhere);
    const struct {
        std::vector<std::string> args;
        const char* written;  // relative to where the launcher was started
    } cases[] = {
        {{"--moments", "shots", "--size", "64x48"}, "shots"},
        {{"--validate=checks", "--junit", "report.xml", "--size", "64x48", "--moments-per-scene", "1"}, "report.xml"},
        {{"--stress", "1s", "--size", "64x48", "--no-reference-check", "--moments-per-scene", "1", "--stress-dir",
          "stress"},
         "stress"},
    };
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const RunnerOutcome o = runCommand(prefix_ + "/bin/qor-dozar", root_, c.args, true, elsewhere);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(fs::exists(elsewhere + "/" + c.written)) << o.out << o.err;
        EXPECT_FALSE(fs::exists(data + "/qor-dozar/" + c.written));
    }
    // Without --stress-dir the log stays in the data directory, and the program says so in full.
    const RunnerOutcome o = runCommand(prefix_ + "/bin/qor-dozar", root_,
                                       {"--stress", "1s", "--size", "64x48", "--no-reference-check", "--moments-per-scene", "1"},
                                       true, elsewhere);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("The log is " + fs::canonical(data).string() + "/qor-dozar/"), std::string::npos) << o.out;
    unsetenv("XDG_DATA_HOME");
}

// The Debian package built from this tree, as lintian sees it: no error, no warning, and
// none of the pedantic or hardening findings either.
TEST_F(InstallEndToEnd, DebianPackageIsLintianClean) {
    const std::string cpack = (fs::path(DOZAR_CMAKE).parent_path() / "cpack").string();
    for (const std::string& tool : {cpack, std::string("lintian"), std::string("dpkg-shlibdeps")})
        if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string packages = root_ + "/deb";
    const std::string build = cpack + " -G DEB --config " + DOZAR_BUILD_DIR + "/CPackConfig.cmake -B " + packages +
                              " >" + root_ + "/cpack.log 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << readWholeFile(root_ + "/cpack.log");
    std::string deb;
    for (const auto& entry : fs::directory_iterator(packages))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_NE(deb, "") << readWholeFile(root_ + "/cpack.log");
    const std::string lint = "lintian --pedantic --display-info --tag-display-limit 0 " + deb + " >" + root_ +
                             "/lintian.log 2>&1";
    // Its status says nothing of the pedantic and informational findings; its words do.
    (void)!std::system(lint.c_str());
    const std::string said = readWholeFile(root_ + "/lintian.log");
    std::string findings;
    size_t start = 0;
    for (size_t end = said.find('\n'); end != std::string::npos; start = end + 1, end = said.find('\n', start)) {
        const std::string line = said.substr(start, end - start);
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 || line.rfind("P: ", 0) == 0 ||
            line.find("hardening-") != std::string::npos)
            findings += line + "\n";
    }
    EXPECT_EQ(findings, "") << said;
}

}  // namespace

namespace {

// scripts/run on a machine without a display: one whole benchmark (on a fast clock) through
// dozar-run, its record appended to build/score.txt, and --json taken from the caller's
// directory.
TEST(ScriptsRunHeadless, KeepsTheRecordInBuildScoreTxt) {
    const fs::path build = fs::path(DOZAR_SOURCE_DIR) / "build";
    if (!fs::exists(build) || !fs::equivalent(build, DOZAR_BUILD_DIR))
        GTEST_SKIP() << "scripts/run builds in " << build << ", not in this build directory";
    const std::string caller = makeTempDir("dozar-scripts-run");
    const std::string scores = (build / "score.txt").string();
    const std::string before = readWholeFile(scores);

    const FastClock clock;
    const RunnerOutcome o =
        runCommand(std::string(DOZAR_SOURCE_DIR) + "/scripts/run", caller, {"--json", "out.json"}, true, caller);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Score: "), std::string::npos) << o.out;
    const std::string after = readWholeFile(scores);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "earlier records kept";
    EXPECT_NE(after.find("\nScore ", before.size()), std::string::npos) << after.substr(before.size());
    EXPECT_TRUE(fs::is_regular_file(caller + "/out.json"));
    EXPECT_FALSE(fs::exists(build / "out.json"));
    finishTempDir(caller);
}

}  // namespace

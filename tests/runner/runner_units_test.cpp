// The runner's pure pieces: statistics of repeated runs, the score record, the command line
// and the result files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <vector>

#include "ab_session.h"
#include "contract/score_record.h"
#include "core/resolutions.h"
#include "options.h"
#include "platform/output_path.h"
#include "results.h"
#include "run_runner.h"
#include "session.h"
#include "stats.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct StatsCase {
    const char* name;
    std::vector<long> scores;
    double mean, median, deviation, relative;
};

// Each case runs summarizeScores and checks the count, mean and median exactly and both spreads to
// within 1e-9. The expected deviation divides by n - 1: for 300, 100, 200 the mean is 200, the
// squared gaps sum to 20000, 20000 / 2 = 10000 and its root is 100, which is 50 % of the mean.
TEST(ScoreStatistics, KnownScores) {
    const StatsCase cases[] = {
        {"single run", {12345}, 12345.0, 12345.0, 0.0, 0.0},
        {"odd count, unsorted", {300, 100, 200}, 200.0, 200.0, 100.0, 50.0},
        {"even count takes the middle pair", {4, 1, 3, 2}, 2.5, 2.5, std::sqrt(5.0 / 3.0), 100.0 * std::sqrt(5.0 / 3.0) / 2.5},
        {"equal scores", {9000, 9000, 9000}, 9000.0, 9000.0, 0.0, 0.0},
        {"all zero has no relative spread", {0, 0}, 0.0, 0.0, 0.0, 0.0},
        {"large scores keep their precision", {99999998, 100000002}, 100000000.0, 100000000.0, std::sqrt(8.0),
         100.0 * std::sqrt(8.0) / 1e8},
    };
    // The even case sorts to 1, 2, 3, 4, so its median is (2 + 3) / 2 = 2.5, and its squared gaps
    // 2.25 + 0.25 + 0.25 + 2.25 = 5 give sqrt(5 / 3). The all-zero case expects 0 where deviation
    // over mean would be 0 / 0.
    for (const StatsCase& c : cases) {
        // SCOPED_TRACE tags every failure inside this iteration with the case's name, so a failing
        // row can be told apart from the others.
        SCOPED_TRACE(c.name);
        const ScoreStatistics s = summarizeScores(c.scores);
        EXPECT_EQ(s.count, int(c.scores.size()));
        EXPECT_DOUBLE_EQ(s.mean, c.mean);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        // The expected spreads come from std::sqrt and divisions, so they are compared with a
        // tolerance and not bit for bit.
        EXPECT_NEAR(s.standardDeviation, c.deviation, 1e-9);
        EXPECT_NEAR(s.relativeStandardDeviation, c.relative, 1e-9);
    }
}

// An empty list must give a count of 0 and zero figures, so nothing may divide by the count when
// there are no scores.
TEST(ScoreStatistics, NoScoresGivesZeros) {
    const ScoreStatistics s = summarizeScores({});
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.mean, 0.0);
    EXPECT_EQ(s.relativeStandardDeviation, 0.0);
}

// A whole score record as text: the date with a zero-padded day, the resolution, the average FPS
// with one decimal, the score, then an empty line that ends the record. runsWithScores reuses it
// as well.
const char* const kRecord = "Sat Dec 05 17:30:05 2026\nResolution 800 x 600\nAverage FPS 114.8\nScore 12345\n\n";

// Besides the parsed fields, text keeps the record's own characters, closing empty line included.
TEST(ScoreRecordParsing, ReadsACompleteRecord) {
    ScoreRecord r;
    ASSERT_EQ(parseScoreRecord(kRecord, r), RecordState::Complete);
    EXPECT_EQ(r.date, "Sat Dec 05 17:30:05 2026");
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    EXPECT_EQ(r.averageFps, "114.8");
    EXPECT_EQ(r.score, 12345);
    EXPECT_EQ(r.text, kRecord);
}

// Three outcomes are told apart. A prefix that more text could still complete is Incomplete: the
// last 5 characters of kRecord are "345\n\n", so cutting them leaves "Score 12". Once the empty
// line is there the record is Complete, even with another record after it. Text that no further
// input can mend is Malformed.
TEST(ScoreRecordParsing, TellsUnfinishedFromBrokenText) {
    const std::string full = kRecord;
    const struct {
        const char* name;
        std::string text;
        RecordState state;
    } cases[] = {
        {"nothing yet", "", RecordState::Incomplete},
        {"cut before the empty line", full.substr(0, full.size() - 1), RecordState::Incomplete},
        {"cut inside the score", full.substr(0, full.size() - 5), RecordState::Incomplete},
        {"a later record follows", full + full, RecordState::Complete},
        {"space-padded day", "Sat Dec  5 17:30:05 2026\nResolution 800 x 600\nAverage FPS 114.8\nScore 12345\n\n",
         RecordState::Malformed},
        {"missing resolution", "Sat Dec 05 17:30:05 2026\nAverage FPS 114.8\nScore 12345\n\n", RecordState::Malformed},
        {"two decimals", "Sat Dec 05 17:30:05 2026\nResolution 800 x 600\nAverage FPS 114.84\nScore 12345\n\n",
         RecordState::Malformed},
        // Numbers past an int or a long once ended the run with an exception from stoi.
        {"a width past an int", "Sat Dec 05 17:30:05 2026\nResolution 99999999999 x 600\nAverage FPS 114.8\nScore 12345\n\n",
         RecordState::Malformed},
        {"a score past a long",
         "Sat Dec 05 17:30:05 2026\nResolution 800 x 600\nAverage FPS 114.8\nScore 99999999999999999999\n\n",
         RecordState::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each case, so no field parsed by an earlier case can carry over.
        ScoreRecord r;
        EXPECT_EQ(parseScoreRecord(c.text, r), c.state);
    }
}

// parseOptions takes argc/argv, so the helper puts a program name in front as argv[0]. The vector
// is taken by value, so the caller's list stays as it was. The char pointers must stay valid for
// the whole call.
bool parse(std::vector<const char*> args, RunnerOptions& options, std::string& error) {
    args.insert(args.begin(), "dozar-run");
    return parseOptions(int(args.size()), args.data(), options, error);
}

// With no arguments, the expectations are resolution index 4, one repetition, neither demo nor
// offscreen, and a time-out of 167.5.
TEST(RunnerOptionsParsing, AcceptsTheDocumentedForms) {
    RunnerOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.resolutionIndex, 4);
    EXPECT_EQ(o.repeat, 1);
    EXPECT_FALSE(o.demo);
    EXPECT_FALSE(o.offscreen);
    EXPECT_DOUBLE_EQ(effectiveTimeout(o), 167.5);

    RunnerOptions offscreen;
    ASSERT_TRUE(parse({"--offscreen", "--resolution", "1024x768", "--repeat", "2", "--json", "o.json"}, offscreen, error))
        << error;
    EXPECT_TRUE(offscreen.offscreen);
    EXPECT_EQ(offscreen.width, 1024);
    EXPECT_EQ(offscreen.repeat, 2);

    // Every size the program offers, named from its own table, and the three spellings.
    for (int i = 0; i <= kFullScreenIndex; ++i) {
        // The name of each size is built from resolutionTable itself, so the test follows the
        // table if it changes. The full-screen index is named "fullscreen" and expects width 0.
        const std::string name = i == kFullScreenIndex ? "fullscreen"
                                                       : std::to_string(resolutionTable[i].width) + "x" +
                                                             std::to_string(resolutionTable[i].height);
        // Four spellings are tried: the value as its own word, after "=", after -r as its own
        // word, and joined straight onto -r.
        for (const std::vector<std::string>& form :
             {std::vector<std::string>{"--resolution", name}, {"--resolution=" + name}, {"-r", name}, {"-r" + name}}) {
            std::vector<const char*> args;
            // The pointers point into form's strings, which live until the end of this iteration,
            // past the parse call that reads them.
            for (const std::string& word : form) args.push_back(word.c_str());
            RunnerOptions chosen;
            ASSERT_TRUE(parse(args, chosen, error)) << form[0] << ": " << error;
            EXPECT_EQ(chosen.resolutionIndex, i) << form[0];
            EXPECT_EQ(chosen.width, i == kFullScreenIndex ? 0 : resolutionTable[i].width) << form[0];
        }
    }

    RunnerOptions many;
    // Screenshot times come from repeated words, a comma list after "=", and -s 1. The result
    // expects them merged, sorted and with the repeated 9000 kept only once, giving 1, 500, 700,
    // 9000, 200000.
    ASSERT_TRUE(parse({"--screenshot-at", "9000", "500", "9000", "--screenshot-at=200000,700", "-n3",
                       "--timeout=30.5", "-s", "1", "--workdir=w", "-p", "prog", "--csv", "c.csv"},
                      many, error))
        << error;
    EXPECT_EQ(many.screenshotTimes, (std::vector<long>{1, 500, 700, 9000, 200000}));
    EXPECT_EQ(many.repeat, 3);
    EXPECT_EQ(many.workDir, "w");
    EXPECT_EQ(many.programPath, "prog");
    EXPECT_EQ(many.csvPath, "c.csv");
    EXPECT_DOUBLE_EQ(effectiveTimeout(many), 30.5);
    // A time-out of 0 stands for the default. With a screenshot at 200000 in the list, the default
    // becomes 260.0 instead of 167.5.
    many.timeoutSeconds = 0.0;
    // A screenshot after the film's end extends the default time-out.
    EXPECT_DOUBLE_EQ(effectiveTimeout(many), 260.0);

    RunnerOptions flags;
    // Short flags can be bundled into one word, and each letter sets its own flag.
    ASSERT_TRUE(parse({"-dmhV"}, flags, error)) << error;
    EXPECT_TRUE(flags.demo && flags.menuShots && flags.help && flags.version);

    RunnerOptions results;
    ASSERT_TRUE(parse({"--warmup", "--plot", "frames.svg", "--plot-size", "640x360"}, results, error)) << error;
    EXPECT_TRUE(results.warmup);
    EXPECT_EQ(results.plotPath, "frames.svg");
    EXPECT_EQ(results.plotWidth, 640);
    EXPECT_EQ(results.plotHeight, 360);
    RunnerOptions compare;
    // --compare takes exactly the next two words as its files.
    ASSERT_TRUE(parse({"--compare", "a.json", "b.json", "--force"}, compare, error)) << error;
    EXPECT_EQ(compare.compare, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_TRUE(compare.force);
    RunnerOptions ci;
    ASSERT_TRUE(parse({"--compare", "a.json", "b.json", "--fail-if-slower", "2.5", "--junit=rows.xml"}, ci, error))
        << error;
    EXPECT_DOUBLE_EQ(ci.failIfSlowerPercent, 2.5);
    EXPECT_EQ(ci.junitPath, "rows.xml");
    RunnerOptions precise;
    ASSERT_TRUE(parse({"--until-precise", "1", "--repeat", "20"}, precise, error)) << error;
    EXPECT_DOUBLE_EQ(precise.untilPrecisePercent, 1.0);
    EXPECT_EQ(precise.repeat, 20);
    RunnerOptions ab;
    // Only the text before the first "=" is the name, so "/opt/b=1" stays whole as the value.
    // Giving any --b-env makes an A/B session, and random:7 sets both random order and seed 7.
    ASSERT_TRUE(parse({"--repeat", "6", "--b-env", "LD_LIBRARY_PATH=/opt/b=1", "--a-env", "GALLIUM_DRIVER=llvmpipe",
                       "--b-json", "b.json", "--ab-order", "random:7", "--fail-if-slower", "3"},
                      ab, error))
        << error;
    EXPECT_TRUE(ab.abSession());
    EXPECT_EQ(ab.bEnvironment, (std::vector<std::string>{"LD_LIBRARY_PATH=/opt/b=1"}));
    EXPECT_EQ(ab.aEnvironment, (std::vector<std::string>{"GALLIUM_DRIVER=llvmpipe"}));
    EXPECT_TRUE(ab.abRandomOrder);
    EXPECT_EQ(ab.abSeed, 7u);
    // precise was given no A/B option, so it is not a session.
    EXPECT_FALSE(precise.abSession());
}

// Each case must fail. Its message is checked as a substring, so words around it may change, and
// the error must fit on one line. The second --resolution case shows that a following option word
// is not taken as the value.
TEST(RunnerOptionsParsing, RejectsBadCommandLinesSayingWhy) {
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--resolution", "1000x700"}, "--resolution 1000x700: choose one of 320x240, 400x300"},
        {{"--resolution"}, "--resolution needs a value"},
        {{"-r"}, "-r needs a value"},
        {{"--resolution", "--demo"}, "--resolution needs a value"},
        {{"--repeat", "0"}, "--repeat 0"},
        {{"--repeat=two"}, "--repeat two"},
        {{"--screenshot-at"}, "--screenshot-at needs at least one time"},
        {{"--screenshot-at", "--demo"}, "--screenshot-at needs at least one time"},
        {{"--screenshot-at", "-5"}, "--screenshot-at -5"},
        {{"--screenshot-at=100,,200"}, "--screenshot-at 100,,200"},
        {{"--timeout", "0"}, "--timeout 0"},
        {{"--demo", "--csv", "out.csv"}, "a demo run has none"},
        {{"--demo", "--plot", "out.png"}, "a demo run has none"},
        {{"--plot", "out.jpg"}, "--plot out.jpg: name a .png or .svg file"},
        {{"--plot"}, "--plot needs a value"},
        {{"--plot-size", "100x100"}, "--plot-size 100x100"},
        {{"--plot-size", "800"}, "--plot-size 800"},
        {{"--compare", "a.json"}, "--compare needs two result files"},
        {{"--fail-if-slower", "2"}, "give --compare A.json B.json"},
        {{"--junit", "rows.xml"}, "give --compare A.json B.json"},
        {{"--compare", "a", "b", "--fail-if-slower", "-1"}, "--fail-if-slower -1: give a percentage"},
        {{"--compare", "a", "b", "--fail-if-slower", "nan"}, "--fail-if-slower nan: give a percentage"},
        {{"--until-precise", "1"}, "--until-precise needs --repeat N"},
        {{"--until-precise", "1", "--repeat", "11"}, "--until-precise needs --repeat N, the most runs to take, 12"},
        {{"--until-precise", "0", "--repeat", "9"}, "--until-precise 0: give a percentage above 0"},
        {{"--until-precise", "1", "--repeat", "9", "--demo"}, "--until-precise repeats benchmark runs"},
        {{"--offscreen", "--demo"}, "--offscreen plays benchmark runs only"},
        {{"--offscreen", "--screenshot-at", "500"}, "--offscreen takes no screenshots"},
        {{"--menu-shots", "--offscreen"}, "--offscreen takes no screenshots"},
        {{"--offscreen", "--resolution", "fullscreen"}, "--offscreen has no full screen"},
        // An option that would do nothing beside the others.
        {{"--force"}, "--force goes with --compare A.json B.json"},
        {{"--sensor-root", "/tmp/tree"}, "--sensor-root goes with --stress"},
        {{"--plot-size", "640x360"}, "--plot-size goes with --plot"},
        {{"-o", "pictures"}, "--screenshot-dir goes with --screenshot-at"},
        {{"--compare", "a", "b", "--repeat", "3"}, "--compare runs nothing: leave out --repeat"},
        {{"--compare", "a", "b", "--offscreen"}, "--compare runs nothing: leave out --offscreen"},
        {{"--stress", "1h30"}, "--stress 1h30: give a duration"},
        {{"--stress", "5m5m"}, "--stress 5m5m: give a duration"},
        {{"--b-env", "=x"}, "--b-env =x: give NAME=VALUE"},
        {{"--a-env", "PATH"}, "--a-env PATH: give NAME=VALUE"},
        {{"--b-env", "1X=2"}, "--b-env 1X=2: give NAME=VALUE"},
        {{"--ab-order", "abab"}, "--ab-order abab: give abba, random or random:SEED"},
        {{"--ab-order", "random:0"}, "--ab-order random:0"},
        {{"--b-json", "b.json"}, "belong to an A/B session"},
        {{"--b-program", "p", "--compare", "a", "b"}, "an A/B session runs both setups"},
        {{"--b-program", "p", "--until-precise", "1", "--repeat", "9"}, "leave out --until-precise"},
        {{"--b-env", "A=1", "--csv", "r.csv"}, "leave out --csv and --plot"},
        {{"--b-env", "A=1", "--demo"}, "an A/B session compares benchmark runs"},
        {{"--fast"}, "unknown option --fast"},
        {{"--fast=1"}, "unknown option --fast"},
        {{"-dx"}, "unknown option -x"},
        {{"--demo=yes"}, "--demo takes no value"},
        {{"800x600"}, "unexpected argument 800x600"},
        {{"--demo", "500"}, "unexpected argument 500"},
    };
    for (const auto& c : cases) {
        RunnerOptions o;
        std::string error;
        // The expected fragment is printed on failure, so a wrongly accepted command line shows
        // which rule it escaped.
        EXPECT_FALSE(parse(c.args, o, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// Every run copies the parsed kRecord and overrides only the score, with seconds fixed at 107.5.
// The parse result is not checked, because ReadsACompleteRecord already shows that kRecord is
// Complete.
std::vector<RunResult> runsWithScores(const std::vector<long>& scores) {
    std::vector<RunResult> runs;
    for (long score : scores) {
        RunResult run;
        parseScoreRecord(kRecord, run.record);
        run.record.score = score;
        run.seconds = 107.5;
        runs.push_back(run);
    }
    return runs;
}

// For 1000, 1100 and 900 the mean and median are 1000. The squared gaps 0 + 10000 + 10000 over 2
// give a deviation of 100, which is 10.00 %. With fewer than 6 valid runs, the median's interval
// is reported as needing more runs instead of being given.
TEST(RepeatResults, SummaryAndFilesCarryTheStatistics) {
    const std::vector<RunResult> runs = runsWithScores({1000, 1100, 900});
    EXPECT_EQ(formatSummary(runs),
              "Scores: 1000 1100 900\nMean: 1000.0\nMedian: 1000.0\nRelative standard deviation: 10.00 %\n"
              "95 % interval of the median score: needs 6 valid runs\n");

    ResultsContext context;
    context.resolution = "800x600";
    const std::string csv = formatCsv(context, runs);
    // Each row is searched with its leading newline so that it matches from the start of a line,
    // and the trailing comma leaves room for further columns.
    for (const char* row : {"\n1,Sat Dec 05 17:30:05 2026,800,600,114.8,1000,107.50,", "\n2,Sat Dec 05 17:30:05 2026,800,600,114.8,1100,107.50,",
                            "\n3,Sat Dec 05 17:30:05 2026,800,600,114.8,900,107.50,"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << " in\n" << csv;
    // rfind with position 0 can only match at the start, so the header must be the CSV's very
    // first text.
    EXPECT_EQ(csv.rfind("run,date,width,height,average_fps,score,seconds,", 0), 0u) << csv;

    const std::string json = formatJson(context, runs);
    for (const char* part : {"\"resolution\": \"800x600\"", "\"score\": 1100", "\"average_fps\": 114.8",
                             "\"mean\": 1000.0", "\"median\": 1000.0", "\"relative_standard_deviation_percent\": 10.00"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in\n" << json;
}

// An A/B session's order: every pair one run of each side; ABBA, or drawn from a seed that
// gives the same order again.
TEST(AbSession, OrdersPairTheSidesAndRandomOrdersRepeatForTheirSeed) {
    // Renders an order as side letter plus pair number, so whole orders compare as strings.
    auto text = [](const std::vector<AbSlot>& order) {
        std::string s;
        for (const AbSlot& slot : order) s += slot.side + std::to_string(slot.pair) + " ";
        return s;
    };
    // ABBA alternates which side leads: pair 1 starts with A, pair 2 with B, pair 3 with A again.
    EXPECT_EQ(text(abSessionOrder(3, false, 0)), "A1 B1 B2 A2 A3 B3 ");
    const std::vector<AbSlot> drawn = abSessionOrder(40, true, 7);
    // The same seed must repeat the order exactly. Seed 8 must differ over 40 pairs.
    EXPECT_EQ(text(drawn), text(abSessionOrder(40, true, 7)));
    EXPECT_NE(text(drawn), text(abSessionOrder(40, true, 8)));
    int aFirst = 0;
    // Slots come two by two, 80 for 40 pairs, and each two must be one run of each side with one
    // pair number.
    for (size_t i = 0; i < drawn.size(); i += 2) {
        EXPECT_NE(drawn[i].side, drawn[i + 1].side);
        EXPECT_EQ(drawn[i].pair, drawn[i + 1].pair);
        aFirst += drawn[i].side == 'A';
    }
    // Out of 40 pairs, A has to lead more than 10 and fewer than 30 times.
    EXPECT_GT(aFirst, 10) << "about half the pairs start with A";
    EXPECT_LT(aFirst, 30);
}

// A side's variables last for its run: afterwards what was there before is back.
TEST(AbSession, SideEnvironmentPutsBackWhatWasThere) {
    // Before the side applies, one variable holds a value and the other is absent, so both ways of
    // putting it back get tested.
    setenv("DOZAR_AB_KEPT", "before", 1);
    unsetenv("DOZAR_AB_NEW");
    {
        // The same name given twice keeps the later value, and a value may itself hold "=".
        // Leaving the scope has to undo both.
        const SideEnvironment side({"DOZAR_AB_KEPT=during", "DOZAR_AB_NEW=x=y", "DOZAR_AB_NEW=z"});
        EXPECT_STREQ(std::getenv("DOZAR_AB_KEPT"), "during");
        EXPECT_STREQ(std::getenv("DOZAR_AB_NEW"), "z");
    }
    EXPECT_STREQ(std::getenv("DOZAR_AB_KEPT"), "before");
    EXPECT_EQ(std::getenv("DOZAR_AB_NEW"), nullptr);
    // Removes the test's own variable so nothing leaks into later tests.
    unsetenv("DOZAR_AB_KEPT");
}

// --until-precise: six pilot runs plan how many more to take; only those count, and a plan
// past --repeat is said to fall short.
TEST(RepeatResults, UntilPrecisePlansFromAPilotAndCountsTheRest) {
    // The steady pilot has a mean of 1000 and squared gaps summing to 10, so about 0.14 % spread.
    // The noisy one has gaps summing to 100000, so a deviation near 141, about 14 %, which asks
    // for far more runs.
    const std::vector<long> steady = {1000, 1001, 999, 1000, 1002, 998};
    const std::vector<long> noisy = {1000, 1100, 900, 1200, 800, 1000};
    const struct {
        const char* name;
        std::vector<long> pilot;
        int cap;
        size_t runsTaken;
        bool reached;
        const char* says;
    } cases[] = {
        {"a steady pilot asks for the six the interval needs", steady, 20, 12, true,
         "Planned 6 valid runs for +-1 % from the spread of 6 pilot runs, and took them"},
        {"a noisy pilot asks for more than --repeat allows", noisy, 14, 14, false,
         "Not precise enough: +-1 % needs about"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long> scores = c.pilot;
        // Scores after the pilot alternate 1999 and 2001 around 2000, so any figure near 1000
        // would show that pilot runs leaked in.
        for (int k = 0; k < 30; ++k) scores.push_back(k % 2 ? 2001 : 1999);  // after the pilot, another level
        const std::vector<RunResult> all = runsWithScores(scores);
        std::vector<RunResult> runs;
        // The callback gets 1-based run numbers, hence n - 1. An empty string is the expected
        // success. The steady case takes 6 pilot runs plus 6 planned ones, 12 in all. The noisy
        // case stops at its cap of 14 without reaching the plan.
        EXPECT_EQ(collectRuns(c.cap, [&](int n) { return all[size_t(n - 1)]; }, runs, 1.0), "");
        EXPECT_EQ(runs.size(), c.runsTaken);
        EXPECT_EQ(planReached(runs, 1.0), c.reached);
        // Exactly the first six runs carry the pilot flag.
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].pilot, i < 6) << i;
        const std::string summary = formatSummary(runs, 1.0);
        EXPECT_NE(summary.find(c.says), std::string::npos) << summary;
        // The figures are of the runs after the pilot alone.
        EXPECT_NE(summary.find("Median: 2000.0"), std::string::npos) << summary;
        // The summary lists the pilot runs apart, starting with the first pilot score.
        EXPECT_NE(summary.find("Pilot runs (they plan the number of runs, and count in no figure): " +
                               std::to_string(c.pilot[0])),
                  std::string::npos)
            << summary;
        ResultsContext context;
        context.resolution = "800x600";
        // The JSON carries the pilot flag beside the run number. Its median of 2000.0 shows the
        // file leaves the pilot out too.
        EXPECT_NE(formatJson(context, runs).find("\"run\": 1, \"pilot\": true"), std::string::npos);
        EXPECT_NE(formatJson(context, runs).find("\"median\": 2000.0"), std::string::npos);
    }
}

// Output paths are tried for real, before any run: what an existing file held stays, a new
// file is not left behind, one missing folder level is made and a chain is not.
TEST(OutputPaths, AreOpenedOrMadeToFindOutWhetherTheyCanBeWritten) {
    // Sets up the cases: an existing file holding "old" and an empty existing folder.
    const std::string dir = makeTempDir("output-paths");
    std::ofstream(dir + "/kept.csv") << "old";
    fs::create_directory(dir + "/folder");
    const struct {
        std::string path;
        bool folder;
        const char* why;  // "" when it can be written
    } cases[] = {
        {dir + "/kept.csv", false, ""},
        {dir + "/new.csv", false, ""},
        {dir + "/folder", false, "Is a directory"},
        {dir + "/missing/new.csv", false, "No such file or directory"},
        {dir + "/kept.csv/new.csv", false, "Not a directory"},
        {dir + "/folder", true, ""},
        {dir + "/made", true, ""},
        {dir + "/chain/of/folders", true, "No such file or directory"},
        {dir + "/kept.csv", true, "Not a directory"},
        {"/proc/dozar-output-check", true, nullptr},
        {"/proc/dozar-output-check.csv", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // File and folder checks return the system's error text, such as "Is a directory", or an
        // empty string when writing works.
        const std::string why = c.folder ? whyFolderNotWritable(c.path) : whyFileNotWritable(c.path);
        if (c.why == nullptr) EXPECT_NE(why, "");  // refused whoever runs it, root too
        else EXPECT_EQ(why, c.why);
    }
    // After all the checks, the old file keeps its content, the trial new file is gone, the one
    // missing folder level is left made and empty, and no part of the longer chain was created.
    EXPECT_EQ(readWholeFile(dir + "/kept.csv"), "old");
    EXPECT_FALSE(fs::exists(dir + "/new.csv"));
    EXPECT_TRUE(fs::is_directory(dir + "/made"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/made"), fs::directory_iterator()), 0);
    EXPECT_FALSE(fs::exists(dir + "/chain"));
    // Removes the temporary folder and everything the cases left in it.
    finishTempDir(dir);
}

}  // namespace

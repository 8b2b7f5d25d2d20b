#pragma once
// An A/B session: two setups (two programs, or one program under two sets of variables) run
// in one session, interleaved pair by pair so that a drift of the machine falls on both
// sides alike, each run kept under its side, both result files written and the two compared
// pair by pair.
#include <functional>
#include <string>
#include <vector>

#include "options.h"
#include "results.h"

// One run of the session: its side ('A' or 'B') and its pair (from 1).
struct AbSlot {
    char side = 'A';
    int pair = 1;
};

// The 2 x pairs runs in order: ABBA blocks (A B, B A, A B, ...), or each pair's order drawn
// from seed.
std::vector<AbSlot> abSessionOrder(int pairs, bool random, unsigned long seed);

// Sets one side's NAME=VALUE variables for as long as it lives, then puts back what was there.
class SideEnvironment {
public:
    explicit SideEnvironment(const std::vector<std::string>& assignments);
    ~SideEnvironment();
    SideEnvironment(const SideEnvironment&) = delete;
    SideEnvironment& operator=(const SideEnvironment&) = delete;

private:
    struct Saved {
        std::string name;
        bool wasSet = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// Plays the runs in order through runOne(slot, run number from 1 over the session), each in
// its side's environment; keeps each finished run, with its pair, in a or b. Stops at the
// first failure and returns its message, "" when every run finished.
std::string collectAbRuns(const RunnerOptions& options, const std::vector<AbSlot>& order,
                          const std::function<RunResult(const AbSlot&, int)>& runOne, std::vector<RunResult>& a,
                          std::vector<RunResult>& b);

// The comparison of the session's runs, as --compare prints it for their two files (and the
// --junit file, the --fail-if-slower status): the exit status as compareResultFiles gives it.
int compareAbRuns(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& a,
                  const std::vector<RunResult>& b, std::string& out, std::string& err);

// dozar-run with --b-program, --a-env or --b-env: the whole session; returns the exit status.
int runAbSession(const RunnerOptions& options);

// Figures, not tests: a results store of 100,000 results (20 machines, 2 resolutions, a
// label each) filled through the runner's own save, then the time of history queries and of
// finding the change points in what they return. SQLite, in a file under TMPDIR.
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "history.h"
#include "store.h"
#include "synthetic_results.h"

namespace {

// This process's processor time, s: what a query costs apart from a busy machine's waits.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// dozar_store_bench [RESULTS [FILE]]: FILE keeps the store, and one already filled is
// measured again without filling it.
int main(int argc, char** argv) {
    const int kResults = argc > 1 ? std::atoi(argv[1]) : 100000;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/dozar-store-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return 1;
    StoreLocation location;
    location.target = argc > 2 ? argv[2] : dir + "/results.sqlite";
    auto store = ResultStore::open(location);
    const int already = int(store->resultCount());
    // Filling is not what is measured: no waiting for the disk after each result.
    store->connection().execute("PRAGMA synchronous = OFF");
    std::mt19937_64 random(7);
    std::normal_distribution<double> noise(0.0, 0.02);
    const std::vector<double> scenes = {100, 90, 80, 70, 60, 50, 40, 30, 20};
    auto start = std::chrono::steady_clock::now();
    for (int i = already; i < kResults; ++i) {
        const int machine = i % 20, resolution = (i / 20) % 2;
        char at[40];
        std::snprintf(at, sizeof at, "2026-%02d-%02dT%02d:%02d:00+00:00", 1 + i / 9000 % 12, 1 + i / 300 % 28,
                      i / 60 % 24, i % 60);
        const std::string res = resolution == 0 ? "800x600" : "1024x768";
        StoreContext context;
        context.measuredAt = at;
        context.machineId = "machine-" + std::to_string(machine);
        context.renderer = "Fast GPU";
        context.resolution = res;
        context.programVersion = "1.3";
        context.source = "bench";
        context.labels = {{"driver", "build-" + std::to_string(i / 1000)}};
        store->save(syntheticResultJson({long(10750 * (1.0 + noise(random)))}, scenes, at, "Fast GPU", res), context);
    }
    if (already < kResults)
        std::printf("filled %d results in %.1f s (%.0f results/s); ", kResults - already, secondsSince(start),
                    (kResults - already) / secondsSince(start));
    std::printf("%d results, file %.0f MB\n", int(store->resultCount()),
                double(std::filesystem::file_size(location.target)) / 1e6);

    const struct {
        const char* name;
        HistoryFilter filter;
    } queries[] = {
        {"one machine at one resolution", {"machine-7", "", "800x600", {}}},
        {"one machine, one label", {"machine-7", "", "", {{"driver", "build-42"}}}},
        {"one renderer, every machine", {"", "Fast", "", {}}},
    };
    std::printf("\nhistory query (a fresh connection each time; best and worst of 5, elapsed and processor time)\n");
    for (const auto& q : queries) {
        double best = 1e9, worst = 0.0, cpuBest = 1e9, cpuWorst = 0.0;
        size_t points = 0;
        for (int repeat = 0; repeat < 5; ++repeat) {
            auto reader = ResultStore::open(location);
            start = std::chrono::steady_clock::now();
            const double cpu = cpuSeconds();
            points = reader->history(q.filter).size();
            const double s = secondsSince(start), c = cpuSeconds() - cpu;
            best = std::min(best, s), worst = std::max(worst, s);
            cpuBest = std::min(cpuBest, c), cpuWorst = std::max(cpuWorst, c);
        }
        std::printf("  %-30s %6zu results  elapsed %6.3f to %6.3f s, processor %6.3f to %6.3f s\n", q.name, points,
                    best, worst, cpuBest, cpuWorst);
    }
    auto reader = ResultStore::open(location);
    std::vector<StoredPoint> points = reader->history(queries[0].filter);
    start = std::chrono::steady_clock::now();
    const History history = analyzeHistory(points);
    std::printf("\nchange points, overall and 9 scenes, in %zu results: %.3f s\n", points.size(), secondsSince(start));
    std::filesystem::remove_all(dir);
    return 0;
}

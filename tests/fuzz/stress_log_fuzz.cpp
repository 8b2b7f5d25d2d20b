// Any text as a stress log: read or refused, never a crash, a hang or an exception; what is
// read goes through the summary and every writer (JSON, CSV, the plot), as dozar-run writes
// them, and the JSON is valid.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "contract/stress_log.h"
#include "stress_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    StressLog log;
    std::string error;
    if (!parseStressLog(text, log, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const StressSummary summary = summarizeStress(log);
    const std::string printed = formatStressSummary(summary, log.missing);
    // One result line, the last.
    if (printed.find("Result: ") == std::string::npos || printed.back() != '\n') __builtin_trap();
    const std::string json = formatStressJson(log, MachineInfo{"CPU \xff", 2, "Linux"});
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !isStressResults(json)) __builtin_trap();
    if ((parsed["summary"]["result"] == "fail") != stressFailed(summary)) __builtin_trap();
    if (formatStressCsv(log).empty()) __builtin_trap();
    static const std::string plot = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr ? tmp : "/tmp") + "/stress-log-fuzz-" + std::to_string(getpid()) + ".svg";
    }();
    if (!writeStressPlot(plot, log, {240, 180}, error)) __builtin_trap();
    unlink(plot.c_str());
    return 0;
}

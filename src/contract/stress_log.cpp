#include "contract/stress_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace {

// Numbers go out with enough digits to read back what was measured; NaN as "nan".
void put(std::string& line, double value) {
    char text[32];
    std::snprintf(text, sizeof text, " %.6g", value);
    line += std::isnan(value) ? " nan" : text;
}

void put(std::string& line, long long value) { line += " " + std::to_string(value); }

double readDouble(std::istringstream& in) {
    std::string word;
    in >> word;
    if (word == "nan") return NAN;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0') in.setstate(std::ios::failbit);
    return value;
}

std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in >> std::ws, text);
    return text;
}

}  // namespace

std::string stressPassLine(const StressPass& pass) {
    std::string line = "pass";
    put(line, (long long)pass.number);
    put(line, pass.startUs);
    put(line, pass.endUs);
    line += pass.complete ? " complete" : " partial";
    put(line, (long long)pass.frames);
    for (double value : {pass.averageFps, pass.onePercentLowFps, pass.pointOnePercentLowFps, pass.longestFrameMs})
        put(line, value);
    for (double fps : pass.sceneFps) put(line, fps);
    return line + "\n";
}

std::string stressRateLine(const StressPass& pass) {
    std::string line = "rate";
    put(line, (long long)pass.number);
    put(line, kStressRateWindowSeconds);
    for (double fps : pass.rate) put(line, fps);
    return line + "\n";
}

std::string stressSampleLine(const StressSample& sample) {
    std::string line = "sample";
    put(line, sample.us);
    for (double value : {sample.gpuTemperatureC, sample.gpuPowerW, sample.gpuFanRpm, sample.gpuClockMhz,
                         sample.cpuTemperatureC})
        put(line, value);
    put(line, (long long)sample.coreMhz.size());
    for (double mhz : sample.coreMhz) put(line, mhz);
    return line + "\n";
}

std::string stressCheckLine(const StressCheck& check) {
    std::string line = "check";
    for (long long value : {(long long)check.afterPass, check.us, (long long)check.moments, (long long)check.changed,
                            (long long)check.offReference})
        put(line, value);
    return line + "\n";
}

std::string stressArtifactLine(const StressArtifact& artifact) {
    std::string line = "artifact";
    for (long long value : {(long long)artifact.afterPass, artifact.us, (long long)artifact.scene,
                            (long long)artifact.runTimeMs})
        put(line, value);
    line += " " + artifact.against;
    put(line, artifact.psnrDb);
    put(line, artifact.offShare);
    return line + "\n";
}

bool parseStressLog(const std::string& text, StressLog& log, std::string& error) {
    log = StressLog();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "dozar-stress-log " + std::to_string(kStressLogVersion)) {
        error = "not a stress log of version " + std::to_string(kStressLogVersion);
        return false;
    }
    int number = 1;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "renderer") {
            log.renderer = rest(in);
        } else if (kind == "size") {
            in >> log.width >> log.height;
        } else if (kind == "duration-ms") {
            in >> log.durationMs;
        } else if (kind == "sensors") {
            log.sensors = rest(in);
        } else if (kind == "missing") {
            log.missing.push_back(rest(in));
        } else if (kind == "sample") {
            StressSample s;
            in >> s.us;
            for (double* value : {&s.gpuTemperatureC, &s.gpuPowerW, &s.gpuFanRpm, &s.gpuClockMhz, &s.cpuTemperatureC})
                *value = readDouble(in);
            int cores = 0;
            in >> cores;
            for (int i = 0; i < cores && in; ++i) s.coreMhz.push_back(readDouble(in));
            log.samples.push_back(std::move(s));
        } else if (kind == "pass") {
            StressPass p;
            std::string status;
            in >> p.number >> p.startUs >> p.endUs >> status >> p.frames;
            p.complete = status == "complete";
            if (status != "complete" && status != "partial") in.setstate(std::ios::failbit);
            for (double* value : {&p.averageFps, &p.onePercentLowFps, &p.pointOnePercentLowFps, &p.longestFrameMs})
                *value = readDouble(in);
            for (double& fps : p.sceneFps) fps = readDouble(in);
            log.passes.push_back(std::move(p));
        } else if (kind == "rate") {
            int pass = 0;
            in >> pass;
            readDouble(in);  // the window, kStressRateWindowSeconds
            auto found = std::find_if(log.passes.begin(), log.passes.end(),
                                      [pass](const StressPass& p) { return p.number == pass; });
            if (found == log.passes.end()) {
                error = "line " + std::to_string(number) + ": rate of pass " + std::to_string(pass) + " before the pass";
                return false;
            }
            for (double fps = readDouble(in); in; fps = readDouble(in)) found->rate.push_back(fps);
            in.clear();
        } else if (kind == "check") {
            StressCheck c;
            in >> c.afterPass >> c.us >> c.moments >> c.changed >> c.offReference;
            log.checks.push_back(c);
        } else if (kind == "artifact") {
            StressArtifact a;
            in >> a.afterPass >> a.us >> a.scene >> a.runTimeMs >> a.against;
            a.psnrDb = readDouble(in);
            a.offShare = readDouble(in);
            log.artifacts.push_back(a);
        } else if (kind == "memory") {
            long long us = 0;
            long kib = 0;
            in >> us >> kib;
            log.memory.emplace_back(us, kib);
        } else if (kind == "end") {
            in >> log.endUs >> log.endReason;
        } else {
            error = "line " + std::to_string(number) + ": unknown item " + kind;
            return false;
        }
        if (in.fail()) {
            error = "line " + std::to_string(number) + ": cannot read " + kind;
            return false;
        }
    }
    return true;
}

void StressRange::add(double value) {
    if (std::isnan(value)) return;
    low = empty() ? value : std::min(low, value);
    high = std::isnan(high) ? value : std::max(high, value);
}

void addToSummary(StressSummary& summary, const StressPass& pass) {
    summary.partialPass = !pass.complete;
    if (!pass.complete) return;
    ++summary.completePasses;
    if (summary.completePasses == 1) summary.firstFps = pass.averageFps;
    summary.lastFps = pass.averageFps;
    summary.worstFps = summary.completePasses == 1 ? pass.averageFps : std::min(summary.worstFps, pass.averageFps);
    summary.bestFps = summary.completePasses == 1 ? pass.averageFps : std::max(summary.bestFps, pass.averageFps);
    // One pass has nothing to be stable against.
    if (summary.completePasses < 2) return;
    if (summary.bestFps > 0) summary.stabilityPercent = 100.0 * summary.worstFps / summary.bestFps;
    if (summary.firstFps > 0) summary.trendPercent = 100.0 * (summary.lastFps - summary.firstFps) / summary.firstFps;
}

void addToSummary(StressSummary& summary, const StressSample& sample) {
    summary.gpuTemperatureC.add(sample.gpuTemperatureC);
    summary.gpuPowerW.add(sample.gpuPowerW);
    summary.gpuFanRpm.add(sample.gpuFanRpm);
    summary.gpuClockMhz.add(sample.gpuClockMhz);
    summary.cpuTemperatureC.add(sample.cpuTemperatureC);
    for (double mhz : sample.coreMhz) summary.coreMhz.add(mhz);
}

void addToSummary(StressSummary& summary, const StressCheck& check) {
    ++summary.checks;
    summary.artifacts += check.changed + std::max(0, check.offReference);
}

StressSummary summarizeStress(const StressLog& log) {
    StressSummary summary;
    for (const StressPass& pass : log.passes) addToSummary(summary, pass);
    for (const StressSample& sample : log.samples) addToSummary(summary, sample);
    for (const StressCheck& check : log.checks) addToSummary(summary, check);
    summary.seconds = std::max(0LL, log.endUs) / 1000000;
    summary.endReason = log.endUs < 0 ? "no end in the log" : log.endReason;
    return summary;
}

std::string formatStressSummary(const StressSummary& s, const std::vector<std::string>& missing) {
    std::string text;
    char line[256];
    std::snprintf(line, sizeof line, "Stress run: %d complete pass%s in %lld s (%s)%s\n", s.completePasses,
                  s.completePasses == 1 ? "" : "es", s.seconds, s.endReason.c_str(),
                  s.partialPass ? "; the last pass was cut short and is not counted" : "");
    text += line;
    if (s.completePasses >= 2) {
        std::snprintf(line, sizeof line,
                      "Stability: %.1f %% (worst pass %.1f FPS, best %.1f FPS; pass mark %.0f %%): %s\n",
                      s.stabilityPercent, s.worstFps, s.bestFps, kStabilityPassMarkPercent,
                      s.stabilityPercent >= kStabilityPassMarkPercent ? "pass" : "FAIL");
        text += line;
        std::snprintf(line, sizeof line, "Trend: %+.1f %% (first pass %.1f FPS, last %.1f FPS)\n", s.trendPercent,
                      s.firstFps, s.lastFps);
        text += line;
    } else {
        text += "Stability: needs two complete passes\n";
    }
    if (s.checks == 0)
        text += "Artifacts: no check made (stopped before the first)\n";
    else {
        std::snprintf(line, sizeof line, "Artifacts: %d in %d check%s\n", s.artifacts, s.checks,
                      s.checks == 1 ? "" : "s");
        text += line;
    }
    const struct {
        const char* name;
        const StressRange& range;
        const char* unit;
    } ranges[] = {{"GPU temperature", s.gpuTemperatureC, "C"}, {"GPU power", s.gpuPowerW, "W"},
                  {"GPU fan", s.gpuFanRpm, "rpm"},          {"GPU clock", s.gpuClockMhz, "MHz"},
                  {"CPU temperature", s.cpuTemperatureC, "C"}, {"Core clocks", s.coreMhz, "MHz"}};
    for (const auto& r : ranges) {
        if (r.range.empty())
            std::snprintf(line, sizeof line, "%s: not read\n", r.name);
        else
            std::snprintf(line, sizeof line, "%s: %.1f to %.1f %s\n", r.name, r.range.low, r.range.high, r.unit);
        text += line;
    }
    if (!missing.empty()) {
        text += "Not on this machine:";
        for (const std::string& name : missing) text += " " + name;
        text += "\n";
    }
    return text;
}

bool parseStressDuration(const std::string& text, long long& ms) {
    const struct {
        char unit;
        long long ms;
    } kUnits[] = {{'h', 3600000}, {'m', 60000}, {'s', 1000}};
    // Over a year is a typing mistake, and would overflow the microsecond clock's headroom.
    constexpr long long kMostMs = 366LL * 24 * 3600 * 1000;
    long long total = 0;
    size_t nextUnit = 0;  // units come at most once each, largest first: 1h30m, not 30m1h or 5m5m
    const char* at = text.c_str();
    if (*at == '\0') return false;
    while (*at != '\0') {
        if (*at < '0' || *at > '9') return false;
        char* end = nullptr;
        const long long count = std::strtoll(at, &end, 10);
        long long scale = 0;
        if (*end == '\0' && at == text.c_str()) {
            scale = 1000;  // plain seconds, a number alone: "1h30" is refused
        } else {
            while (nextUnit < std::size(kUnits) && kUnits[nextUnit].unit != *end) ++nextUnit;
            if (nextUnit == std::size(kUnits)) return false;
            scale = kUnits[nextUnit++].ms;
            ++end;
        }
        if (count > kMostMs / scale || (total += count * scale) > kMostMs) return false;
        at = end;
    }
    if (total <= 0) return false;
    ms = total;
    return true;
}

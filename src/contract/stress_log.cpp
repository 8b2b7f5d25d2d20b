/*
 * Writes and reads the stress log's text lines and turns a read log into a verdict. The *Line
 * functions and formatStressSampleLine each render one record with its newline. parseStressLog
 * reads those lines back into a StressLog, choosing the record by each line's first word and
 * attaching rate lines to a pass read earlier. summarizeStress feeds passes, samples, checks and
 * refused values through the addToSummary overloads, which a running program can also call one
 * record at a time. stabilityJudged, stable and stressFailed decide the verdict, and
 * stressVerdictReason and formatStressSummary put it into words.
 */
#include "contract/stress_log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace {

// Numbers go out with enough digits to read back what was measured; NaN as "nan".
void put(std::string& line, double value) {
    char text[32];
    // %.6g keeps six significant digits, so 59.9417 goes out as " 59.9417" and 1234567.0 as "
    // 1.23457e+06"; strtod reads both forms back.
    std::snprintf(text, sizeof text, " %.6g", value);
    line += std::isnan(value) ? " nan" : text;
}

void put(std::string& line, long long value) { line += " " + std::to_string(value); }

double readDouble(std::istringstream& in) {
    std::string word;
    in >> word;
    // The "nan" that put writes is matched before strtod, so reading it does not depend on how
    // strtod treats that word.
    if (word == "nan") return NAN;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // An empty word (the line ran out) or characters after the number set failbit, which ends the
    // rate loop and makes other items report that they cannot be read.
    if (word.empty() || *end != '\0') in.setstate(std::ios::failbit);
    return value;
}

std::string rest(std::istringstream& in) {
    std::string text;
    // Skips the blanks after the kind and keeps the rest of the line, spaces included, so renderer
    // and sensor text may contain spaces.
    std::getline(in >> std::ws, text);
    return text;
}

}  // namespace

std::string stressPassLine(const StressPass& pass) {
    std::string line = "pass";
    put(line, (long long)pass.number);
    put(line, pass.startUs);
    put(line, pass.endUs);
    // The reader accepts exactly complete or partial here; any other word fails the line.
    line += pass.complete ? " complete" : " partial";
    put(line, (long long)pass.frames);
    for (double value : {pass.averageFps, pass.onePercentLowFps, pass.pointOnePercentLowFps, pass.longestFrameMs})
        put(line, value);
    // sceneFps is a fixed array, so kSceneCount scene values always follow the four frame-rate
    // figures.
    for (double fps : pass.sceneFps) put(line, fps);
    return line + "\n";
}

std::string stressRateLine(const StressPass& pass) {
    std::string line = "rate";
    put(line, (long long)pass.number);
    // The window length goes out so the line says what each value averages over; the reader skips
    // it.
    put(line, kStressRateWindowSeconds);
    for (double fps : pass.rate) put(line, fps);
    return line + "\n";
}

size_t formatStressSampleLine(const StressSample& sample, char* out, size_t size) {
    size_t length = 0;
    // Appends one formatted piece; false once the line does not fit.
    const auto add = [&](const char* format, auto value) {
        // Once a piece has not fit, length equals size, so every later piece also returns false
        // without writing.
        if (length >= size) return false;
        const int n = std::snprintf(out + length, size - length, format, value);
        // snprintf returns the length the piece would have had, so a value at or over the space
        // left means it was cut: with 10 bytes left, a 12-character piece fails.
        if (n < 0 || size_t(n) >= size - length) {
            length = size;
            return false;
        }
        length += size_t(n);
        return true;
    };
    const auto number = [&](double value) { return std::isnan(value) ? add("%s", " nan") : add(" %.6g", value); };
    // us is long long to match %lld; the generic lambda passes each value with its own type.
    bool fits = add("sample %lld", sample.us);
    for (double value : {sample.gpuTemperatureC, sample.gpuPowerW, sample.gpuFanRpm, sample.gpuClockMhz,
                         sample.cpuTemperatureC})
        fits = fits && number(value);
    // The core count goes before the core clocks so the reader knows how many values follow.
    fits = fits && add(" %zu", sample.coreMhz.size());
    for (double mhz : sample.coreMhz) fits = fits && number(mhz);
    fits = fits && add("%s", "\n");
    // 0 rather than a partial length, so a caller never writes a cut sample line.
    return fits ? length : 0;
}

std::string stressSampleLine(const StressSample& sample) {
    // 20 digits of time, six values and each core's at most 14 characters.
    std::string line(64 + 16 * (6 + sample.coreMhz.size()), '\0');
    // Resizing to the returned length drops the unused zeros; a line that did not fit leaves an
    // empty string.
    line.resize(formatStressSampleLine(sample, &line[0], line.size()));
    return line;
}

std::string stressLoadLine(const StressLoad& load) {
    std::string line = "load";
    put(line, load.us);
    put(line, load.othersPercent);
    put(line, load.ownPercent);
    return line + "\n";
}

// Run 1 and below keep kStressLogName; n = 2 gives stress-log-2.txt.
std::string stressLogName(int n) { return n <= 1 ? kStressLogName : "stress-log-" + std::to_string(n) + ".txt"; }

std::string freeStressLogName(const std::string& dir, int* number) {
    struct stat info {};
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = stressLogName(n);
        // A name is free only when lstat fails with ENOENT; any other failure, such as no
        // permission, counts as taken and the search goes on. lstat does not follow links, so a
        // dangling symbolic link also counts as taken.
        if (lstat((dir + "/" + name).c_str(), &info) != 0 && errno == ENOENT) {
            if (number != nullptr) *number = n;
            return name;
        }
    }
    // Empty once stress-log.txt and stress-log-2.txt through stress-log-9999.txt all exist.
    return "";
}

std::string stressCheckLine(const StressCheck& check) {
    std::string line = "check";
    // The counts are widened to long long so the one put overload writes all five; offReference
    // may go out as -1.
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
    // against goes out as a single word, since the reader takes it back with >>.
    line += " " + artifact.against;
    put(line, artifact.psnrDb);
    put(line, artifact.offShare);
    return line + "\n";
}

bool parseStressLog(const std::string& text, StressLog& log, std::string& error) {
    // log is reset first so a failed read never leaves items from an earlier log.
    log = StressLog();
    // A last line without its newline was being written when the program died: left out.
    const size_t whole = text.rfind('\n');
    // For "a\nb", whole is 1 and 2 < 3, so only "a\n" is read and cutLastLine is set; text with no
    // newline at all is read whole.
    log.cutLastLine = whole != std::string::npos && whole + 1 < text.size();
    std::istringstream lines(log.cutLastLine ? text.substr(0, whole + 1) : text);
    std::string line;
    // One reader serves both versions, since version 1 only lacks refused and load lines.
    if (!std::getline(lines, line) || (line != "dozar-stress-log 1" && line != "dozar-stress-log 2")) {
        error = "not a stress log of version 1 or 2";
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
            // The count comes from the line; the loop stops at the first value that cannot be
            // read, and that failure is reported below.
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
            // Every scene needs its value: a pass line with fewer than kSceneCount scene values
            // fails.
            for (double& fps : p.sceneFps) fps = readDouble(in);
            log.passes.push_back(std::move(p));
        } else if (kind == "rate") {
            int pass = 0;
            in >> pass;
            readDouble(in);  // the window, kStressRateWindowSeconds
            // A rate line is matched to the first pass read so far that has its number, so its
            // pass line must come before it.
            auto found = std::find_if(log.passes.begin(), log.passes.end(),
                                      [pass](const StressPass& p) { return p.number == pass; });
            if (found == log.passes.end()) {
                error = "line " + std::to_string(number) + ": rate of pass " + std::to_string(pass) + " before the pass";
                return false;
            }
            // Values are read until the line runs out. Running out sets failbit, which is cleared
            // so the end of the list is not taken as a bad line.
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
        } else if (kind == "load") {
            StressLoad l;
            in >> l.us;
            l.othersPercent = readDouble(in);
            l.ownPercent = readDouble(in);
            log.loads.push_back(l);
        } else if (kind == "refused") {
            std::string sensor;
            long long us = 0;
            in >> us >> sensor;
            // The time is read only to reach the sensor name; the log keeps every refused name and
            // value in file order, repeats included.
            log.refused.emplace_back(sensor, readDouble(in));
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
        // A failed extraction anywhere on the line, for any kind, ends the whole read with this
        // error.
        if (in.fail()) {
            error = "line " + std::to_string(number) + ": cannot read " + kind;
            return false;
        }
    }
    // A log without an end line still reads as true, with endUs left at -1.
    return true;
}

void StressRange::add(double value) {
    // A NaN from an unread sensor neither sets nor moves the range.
    if (std::isnan(value)) return;
    // low and high are both NaN until the first value, which sets both; after that min and max
    // widen them.
    low = empty() ? value : std::min(low, value);
    high = std::isnan(high) ? value : std::max(high, value);
}

void addToSummary(StressSummary& summary, const StressPass& pass, double othersPercent) {
    // Set on every pass, so it tells only whether the last pass was partial.
    summary.partialPass = !pass.complete;
    if (!pass.complete) return;
    ++summary.completePasses;
    // The first complete pass is the warm-up: only its average is kept.
    if (summary.completePasses == 1) {
        summary.warmUpFps = pass.averageFps;
        return;
    }
    // Busy and judged passes after the warm-up both count toward the highest others' share.
    if (!std::isnan(othersPercent))
        summary.highestOthersPercent = std::isnan(summary.highestOthersPercent)
                                           ? othersPercent
                                           : std::max(summary.highestOthersPercent, othersPercent);
    // A NaN share (no load line within the pass) compares false, so such a pass is judged, not
    // treated as busy.
    if (othersPercent >= kBusyPassPercent) {
        summary.busyPasses.push_back(pass.number);
        summary.busyOthersPercent.push_back(othersPercent);
        return;
    }
    // first is true only for the first judged pass, which sets every worst, best and scene figure
    // outright.
    const bool first = ++summary.judgedPasses == 1;
    if (first) summary.firstFps = pass.averageFps;
    summary.lastFps = pass.averageFps;
    // Ties keep the earlier pass, since only a strictly lower or higher average replaces it.
    if (first || pass.averageFps < summary.worstFps) summary.worstFps = pass.averageFps, summary.worstPass = pass.number;
    if (first || pass.averageFps > summary.bestFps) summary.bestFps = pass.averageFps, summary.bestPass = pass.number;
    for (int s = 0; s < kSceneCount; ++s) {
        summary.sceneWorstFps[s] = first ? pass.sceneFps[s] : std::min(summary.sceneWorstFps[s], pass.sceneFps[s]);
        summary.sceneBestFps[s] = first ? pass.sceneFps[s] : std::max(summary.sceneBestFps[s], pass.sceneFps[s]);
    }
    // One pass has nothing to be stable against.
    if (summary.judgedPasses < 2) return;
    // Judged averages of 60, 58 and 61 FPS give 100 * 58 / 61 = 95.1 %, under the 97 % pass mark,
    // and a trend of 100 * (61 - 60) / 60 = +1.7 %. A best of 0 or below leaves the figure NaN.
    if (summary.bestFps > 0) summary.stabilityPercent = 100.0 * summary.worstFps / summary.bestFps;
    if (summary.firstFps > 0) summary.trendPercent = 100.0 * (summary.lastFps - summary.firstFps) / summary.firstFps;
    // leastStableScene is 1-based, with 0 meaning none yet; it is worked out again from every
    // scene on each judged pass.
    summary.leastStableScene = 0;
    for (int s = 0; s < kSceneCount; ++s) {
        summary.sceneStabilityPercent[s] =
            summary.sceneBestFps[s] > 0 ? 100.0 * summary.sceneWorstFps[s] / summary.sceneBestFps[s] : NAN;
        // least is the 0-based index of the scene chosen so far, or -1 before one is chosen.
        const int least = summary.leastStableScene - 1;
        if (!std::isnan(summary.sceneStabilityPercent[s]) &&
            (least < 0 || summary.sceneStabilityPercent[s] < summary.sceneStabilityPercent[least]))
            summary.leastStableScene = s + 1;
    }
}

void addToSummary(StressSummary& summary, const StressSample& sample) {
    summary.gpuTemperatureC.add(sample.gpuTemperatureC);
    summary.gpuPowerW.add(sample.gpuPowerW);
    summary.gpuFanRpm.add(sample.gpuFanRpm);
    summary.gpuClockMhz.add(sample.gpuClockMhz);
    summary.cpuTemperatureC.add(sample.cpuTemperatureC);
    // All cores' clocks go into one range, so it shows the lowest and highest of any core.
    for (double mhz : sample.coreMhz) summary.coreMhz.add(mhz);
}

void addToSummary(StressSummary& summary, const StressCheck& check) {
    ++summary.checks;
    // Negative counts are taken as zero, so offReference's -1 (no reference) adds nothing; each
    // changed moment and each moment off the reference counts as one artifact.
    summary.artifacts += std::max(0, check.changed) + std::max(0, check.offReference);
}

void addRefused(StressSummary& summary, const std::string& sensor, double value) {
    // Only the first value seen for a sensor name is kept.
    for (const auto& known : summary.refused)
        if (known.first == sensor) return;
    summary.refused.emplace_back(sensor, value);
}

double passOthersPercent(const StressLog& log, const StressPass& pass) {
    double sum = 0;
    int count = 0;
    for (const StressLoad& load : log.loads)
        if (load.us > pass.startUs && load.us <= pass.endUs && !std::isnan(load.othersPercent))
            sum += load.othersPercent, ++count;
    // NaN when no readable load line falls in the pass, which addToSummary then judges as not
    // busy.
    return count > 0 ? sum / count : NAN;
}

StressSummary summarizeStress(const StressLog& log) {
    StressSummary summary;
    // Passes go in file order, so the first complete one is the warm-up and the first and last
    // judged passes follow the log's order.
    for (const StressPass& pass : log.passes) addToSummary(summary, pass, passOthersPercent(log, pass));
    for (const StressSample& sample : log.samples) addToSummary(summary, sample);
    for (const StressCheck& check : log.checks) addToSummary(summary, check);
    for (const auto& [sensor, value] : log.refused) addRefused(summary, sensor, value);
    // Integer division rounds down, so 90 999 999 us is 90 s; a log without an end (endUs of -1)
    // shows 0 s.
    summary.seconds = std::max(0LL, log.endUs) / 1000000;
    summary.endReason = log.endUs < 0 ? "no end in the log" : log.endReason;
    return summary;
}

// A NaN stability, from a best average of 0 or below, counts as not judged even with two judged
// passes.
bool stabilityJudged(const StressSummary& s) { return s.judgedPasses >= 2 && !std::isnan(s.stabilityPercent); }

bool stable(const StressSummary& s) { return stabilityJudged(s) && s.stabilityPercent >= kStabilityPassMarkPercent; }

// Without a judgement, only artifacts can fail a run.
bool stressFailed(const StressSummary& s) { return s.artifacts > 0 || (stabilityJudged(s) && !stable(s)); }

namespace {

// The format attribute lets the compiler check each call's arguments against its format.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text past 511 characters is cut off, and vsnprintf always ends the buffer with a zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// "passes 3 and 5 (others took 12 % and 8 % of the CPU time)"
std::string busyText(const StressSummary& s) {
    std::string passes, shares;
    for (size_t i = 0; i < s.busyPasses.size(); ++i) {
        // For passes 3, 5 and 7 the joints are "", ", " and " and ", which gives "3, 5 and 7".
        const char* joint = i == 0 ? "" : i + 1 == s.busyPasses.size() ? " and " : ", ";
        passes += joint + std::to_string(s.busyPasses[i]);
        shares += joint + printed("%.0f %%", s.busyOthersPercent[i]);
    }
    return printed("pass%s %s (other processes took %s of the CPU time)", s.busyPasses.size() == 1 ? "" : "es",
                   passes.c_str(), shares.c_str());
}

std::string notJudged(const StressSummary& s) {
    // completePasses - 1 counts the passes after the warm-up. When there were at least two, busy
    // passes explain why fewer than two were judged: 4 complete passes with 2 busy leave 1 judged
    // and give the busy text.
    if (!s.busyPasses.empty() && s.completePasses - 1 >= 2) return "not judged: the machine was busy in " + busyText(s);
    return "not judged: it needs two complete passes after the warm-up";
}

}  // namespace

std::string stressVerdictReason(const StressSummary& s) {
    std::string reasons;
    if (s.artifacts > 0)
        reasons = printed("%d artifact%s in %d check%s", s.artifacts, s.artifacts == 1 ? "" : "s", s.checks,
                          s.checks == 1 ? "" : "s");
    if (stabilityJudged(s) && !stable(s)) {
        if (!reasons.empty()) reasons += "; ";
        reasons += printed("stability %.1f %% is below the pass mark of %.0f %%: pass %d at %.1f FPS against pass %d at "
                           "%.1f FPS",
                           s.stabilityPercent, kStabilityPassMarkPercent, s.worstPass, s.worstFps, s.bestPass, s.bestFps);
        if (s.leastStableScene > 0)
            reasons += printed(", scene %d moved most (%.1f %%)", s.leastStableScene,
                               s.sceneStabilityPercent[s.leastStableScene - 1]);
    }
    // Artifacts or instability give the reason. Otherwise the text is empty when stability was
    // judged (and so passed), or it says why stability was not judged.
    if (!reasons.empty()) return reasons;
    return stabilityJudged(s) ? "" : "stability " + notJudged(s);
}

std::string formatStressSummary(const StressSummary& s, const std::vector<std::string>& missing) {
    std::string text = printed("Stress run: %d complete pass%s in %lld s (%s)%s\n", s.completePasses,
                               s.completePasses == 1 ? "" : "es", s.seconds, s.endReason.c_str(),
                               s.partialPass ? "; the last pass was cut short and is not counted" : "");
    if (s.completePasses >= 1) text += printed("Warm-up: pass 1, %.1f FPS (shown, not judged)\n", s.warmUpFps);
    if (!s.busyPasses.empty()) text += "Busy machine: " + busyText(s) + "; left out of the stability figure\n";
    if (stabilityJudged(s)) {
        text += printed("Stability: %.1f %% over %d passes after the warm-up (worst pass %d %.1f FPS, best pass %d %.1f "
                        "FPS; pass mark %.0f %%): %s\n",
                        s.stabilityPercent, s.judgedPasses, s.worstPass, s.worstFps, s.bestPass, s.bestFps,
                        kStabilityPassMarkPercent, stable(s) ? "pass" : "FAIL");
        std::string scenes = "Scenes, worst pass against best (%):";
        for (double percent : s.sceneStabilityPercent) scenes += printed(" %.1f", percent);
        text += scenes + printed(" (scene %d moved most)\n", s.leastStableScene);
        text += printed("Trend: %+.1f %% (first judged pass %.1f FPS, last %.1f FPS)\n", s.trendPercent, s.firstFps,
                        s.lastFps);
    } else {
        text += "Stability: " + notJudged(s) + "\n";
    }
    if (!std::isnan(s.highestOthersPercent))
        text += printed("Other processes: at most %.1f %% of the CPU time in a pass after the warm-up (busy from %.0f %%)\n",
                        s.highestOthersPercent, kBusyPassPercent);
    if (s.checks == 0)
        text += "Artifacts: no check made (stopped before the first)\n";
    else
        text += printed("Artifacts: %d in %d check%s\n", s.artifacts, s.checks, s.checks == 1 ? "" : "s");
    const struct {
        const char* name;
        const StressRange& range;
        const char* unit;
    } ranges[] = {{"GPU temperature", s.gpuTemperatureC, "C"}, {"GPU power", s.gpuPowerW, "W"},
                  {"GPU fan", s.gpuFanRpm, "rpm"},          {"GPU clock", s.gpuClockMhz, "MHz"},
                  {"CPU temperature", s.cpuTemperatureC, "C"}, {"Core clocks", s.coreMhz, "MHz"}};
    // The table refers into s, so each line reads the summary's ranges directly; an empty range
    // prints "not read".
    for (const auto& r : ranges)
        text += r.range.empty() ? printed("%s: not read\n", r.name)
                                : printed("%s: %.1f to %.1f %s\n", r.name, r.range.low, r.range.high, r.unit);
    if (!s.refused.empty()) {
        text += "Values no hardware gives, shown as not read:";
        for (const auto& [sensor, value] : s.refused) text += printed(" %s %g", sensor.c_str(), value);
        text += "\n";
    }
    if (!missing.empty()) {
        text += "Not on this machine:";
        for (const std::string& name : missing) text += " " + name;
        text += "\n";
    }
    const std::string reason = stressVerdictReason(s);
    // A run that did not fail can still carry a reason, namely why stability was not judged, which
    // is shown after PASS.
    text += stressFailed(s) ? "Result: FAIL (" + reason + ")\n"
                            : "Result: PASS" + (reason.empty() ? std::string() : " (" + reason + ")") + "\n";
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
    // An empty string is refused before the loop.
    if (*at == '\0') return false;
    while (*at != '\0') {
        // Each piece must start with a digit, so signs, blanks and a unit with no number are
        // refused.
        if (*at < '0' || *at > '9') return false;
        char* end = nullptr;
        const long long count = std::strtoll(at, &end, 10);
        long long scale = 0;
        // Only a string that is a single number from its first character is plain seconds: "90"
        // gives 90 000 ms.
        if (*end == '\0' && at == text.c_str()) {
            scale = 1000;  // plain seconds, a number alone: "1h30" is refused
        } else {
            while (nextUnit < std::size(kUnits) && kUnits[nextUnit].unit != *end) ++nextUnit;
            if (nextUnit == std::size(kUnits)) return false;
            scale = kUnits[nextUnit++].ms;
            ++end;
        }
        // The count is checked against kMostMs / scale before multiplying, so count * scale cannot
        // overflow, even when strtoll saturates on a long digit string. The running total is
        // checked after each piece.
        if (count > kMostMs / scale || (total += count * scale) > kMostMs) return false;
        at = end;
    }
    // A total of zero, as in "0s", is refused.
    if (total <= 0) return false;
    ms = total;
    return true;
}

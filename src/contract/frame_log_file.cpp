/*
 * Parses the text frame log into a FrameLogFile. It reads a fixed order of "key value" header
 * lines and checks each for form and range. It then reads one line per frame; a stamp may not go
 * back in time or scene, and the number of frames must match the header's count. The first
 * deviation stops the parse with a sentence naming the offending line, and log may be partly
 * filled by then.
 */
#include "contract/frame_log_file.h"

#include <sstream>

#include "contract/runner_contract.h"

namespace {

// A day in microseconds: no run's stamp or length comes near it.
constexpr long kMostMicroseconds = 86400L * 1000 * 1000;
// The shortest frame line, "0 1\n": the header cannot announce more frames than fit.
constexpr size_t kShortestFrameLine = 4;

// "key value...": the value is the rest of the line after one space.
bool field(std::istream& in, const char* key, std::string& value, std::string& error) {
    // The key must start the line and be followed by one space; the value is all that follows, so
    // it may hold spaces, as a GL renderer string does, or be empty.
    std::string line;
    if (!std::getline(in, line)) {
        error = std::string("the frame log ends before its '") + key + "' line";
        return false;
    }
    const std::string prefix = std::string(key) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        error = std::string("the frame log has '") + line + "' where its '" + key + "' line belongs";
        return false;
    }
    value = line.substr(prefix.size());
    return true;
}

}  // namespace

bool parseFrameLog(const std::string& text, FrameLogFile& log, std::string& error) {
    std::istringstream in(text);
    std::string version, window, interval, length, frames;
    if (!field(in, kFrameLogMagic, version, error)) return false;
    // The version is compared as text, so "01" is refused even though it reads as 1.
    if (version != std::to_string(kFrameLogVersion)) {
        error = "the frame log is of version " + version + "; this runner reads version " +
                std::to_string(kFrameLogVersion);
        return false;
    }
    log.version = kFrameLogVersion;
    // The header lines must come in exactly this order; a line out of place is reported as
    // standing where the expected key belongs.
    if (!field(in, "vendor", log.vendor, error) || !field(in, "renderer", log.renderer, error) ||
        !field(in, "version", log.glVersion, error) || !field(in, "window", window, error) ||
        !field(in, "swap-control", log.swapControl, error) || !field(in, "swap-interval-0", interval, error) || !field(in, "length", length, error) ||
        !field(in, "status", log.status, error) || !field(in, "frames", frames, error))
        return false;
    std::istringstream size(window);
    if (!(size >> log.width >> log.height) || log.width < 0 || log.height < 0) {
        error = "the frame log's window line '" + window + "' is not two sizes";
        return false;
    }
    if (interval != "yes" && interval != "no") {
        error = "the frame log's swap-interval-0 is '" + interval + "', not yes or no";
        return false;
    }
    log.intervalZeroSet = interval == "yes";
    std::istringstream lengthText(length);
    // eof() after the extraction rejects trailing text such as "12ms", and the day bound rejects
    // lengths no run reaches.
    if (!(lengthText >> log.lengthMicroseconds) || log.lengthMicroseconds < 0 ||
        log.lengthMicroseconds > kMostMicroseconds || !lengthText.eof()) {
        error = "the frame log's length '" + length + "' is not a number of microseconds";
        return false;
    }
    if (log.status != "complete" && log.status != "aborted" && log.status != "overflow") {
        error = "the frame log's status '" + log.status + "' is unknown";
        return false;
    }
    long count = -1;
    std::istringstream countText(frames);
    if (!(countText >> count) || count < 0 || !countText.eof()) {
        error = "the frame log's frame count '" + frames + "' is not a count";
        return false;
    }
    // Bounding the count by the text's size before the reserve keeps a corrupt header from
    // reserving huge memory: a 200-byte file allows at most 200 / 4 = 50 frames.
    if (size_t(count) > text.size() / kShortestFrameLine) {
        error = "the frame log announces " + std::to_string(count) + " frames, more than its " +
                std::to_string(text.size()) + " bytes can hold";
        return false;
    }
    log.frames.clear();
    log.frames.reserve(size_t(count));
    std::string line;
    long previous = -1;
    while (std::getline(in, line)) {
        std::istringstream entry(line);
        FrameStamp stamp{};
        std::string rest;
        // A frame line must hold exactly two numbers; reading into rest catches a third word, and
        // scenes outside 1..9 fail.
        if (!(entry >> stamp.microseconds >> stamp.scene) || (entry >> rest) || stamp.scene < 1 || stamp.scene > 9 ||
            stamp.microseconds < 0 || stamp.microseconds > kMostMicroseconds) {
            error = "frame " + std::to_string(log.frames.size() + 1) + " of the frame log reads '" + line + "'";
            return false;
        }
        // Equal stamps and repeated scenes are allowed; the scene may only stay or rise.
        if (stamp.microseconds < previous || (!log.frames.empty() && stamp.scene < log.frames.back().scene)) {
            error = "frame " + std::to_string(log.frames.size() + 1) + " of the frame log goes back in time or scene";
            return false;
        }
        // Checked before the push, so the error names the first frame beyond the count.
        if (log.frames.size() == size_t(count)) {
            error = "the frame log holds more than the " + std::to_string(count) + " frames it announces";
            return false;
        }
        previous = stamp.microseconds;
        log.frames.push_back(stamp);
    }
    // Fewer frame lines than announced also fail here.
    if (long(log.frames.size()) != count) {
        error = "the frame log announces " + std::to_string(count) + " frames and holds " +
                std::to_string(log.frames.size());
        return false;
    }
    return true;
}


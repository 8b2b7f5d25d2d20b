#include "app/score.h"

#include <cstdio>

#include "app/state.h"
#include "app/toolkit.h"

namespace {

const char* const kErrorMessage = "\nThere was an error opening score.txt\n\n";

// Digits from the least significant up; a count with more digits than slots keeps its
// lowest ones.
void storeDigits(int count, int* slots, int slotCount) {
    for (int i = 0; i < slotCount && count > 0; ++i) {
        slots[i] = count % 10;
        count /= 10;
    }
}

}  // namespace

void fpsTimerTick(int) {
    glutTimerFunc(1000, fpsTimerTick, 0);
    const int frames = framesThisSecond;
    framesThisSecond = 0;
    for (int& slot : fpsDigits) slot = kBlankDigit;
    if (frames > 0) storeDigits(frames, fpsDigits, kFpsDigitSlots);
}

void computeScoreDigits() {
    scoreDigits[0] = 0;
    for (int i = 1; i < kScoreDigitSlots; ++i) scoreDigits[i] = kBlankDigit;
    if (dozarFrameCount > 0) storeDigits(dozarFrameCount, scoreDigits, kScoreDigitSlots);
    dozarFrameCount = 0;
}

std::string formatScoreDate(const std::tm& local) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kDays[(local.tm_wday % 7 + 7) % 7],
                  kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

void writeScoreFile() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string date = formatScoreDate(local);

    std::FILE* file = std::fopen("score.txt", "a+");
    if (file == nullptr) {
        std::fputs(kErrorMessage, stderr);
        return;
    }
    bool written = std::fprintf(file, "%s", date.c_str()) >= 0;
    written = std::fprintf(file, "Resolution %d x %d\n", windowWidth, windowHeight) >= 0 && written;
    written = std::fprintf(file, "Average FPS %.1f\n", double(dozarFrameCount) * kAverageFpsFactor) >= 0 && written;
    written = std::fprintf(file, "Score %d\n\n", dozarFrameCount) >= 0 && written;
    // A failed write or close (a full disk) loses the record: say so rather than nothing.
    written = std::fclose(file) == 0 && written;
    if (!written) std::fputs(kErrorMessage, stderr);
}

#include "app/score.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "contract/runner_contract.h"
#include "core/state.h"
#include "core/toolkit.h"

namespace {

// Digits from the least significant up; a count with more digits than slots keeps its
// lowest ones.
void storeDigits(int count, int* slots, int slotCount) {
    for (int i = 0; i < slotCount && count > 0; ++i) {
        slots[i] = count % 10;
        count /= 10;
    }
}

bool scoreRecordsKept = true;

}  // namespace

void keepScoreRecords(bool keep) { scoreRecordsKept = keep; }

void fpsTimerTick(int) {
    toolkitTimer(1000, fpsTimerTick, 0);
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
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kRecordDays[(local.tm_wday % 7 + 7) % 7],
                  kRecordMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

void writeScoreFile() {
    if (!scoreRecordsKept) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string date = formatScoreDate(local);

    // The whole record in one buffer, so that it goes out in one write.
    char record[256];
    const int dateLength = std::snprintf(record, sizeof record, "%s", date.c_str());
    const int length = dateLength + std::snprintf(record + dateLength, sizeof record - size_t(dateLength),
                                                  kRecordBodyFormat, windowWidth, windowHeight,
                                                  double(dozarFrameCount) * kAverageFpsFactor, dozarFrameCount);

    // Non-blocking: a FIFO without a reader fails to open instead of stopping the program.
    const int file = open(kScoreFileName, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file < 0) {
        std::fprintf(stderr, "\n%s\n\n", kScoreOpenError);
        return;
    }
    struct stat before {};
    const bool regular = fstat(file, &before) == 0 && S_ISREG(before.st_mode);

    // Past a file-size limit the write fails instead of ending the program.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);
    // One write for the whole record; the rest only after a short write, to learn why.
    std::size_t done = 0;
    int error = 0;
    while (done < std::size_t(length)) {
        const ssize_t n = write(file, record + done, std::size_t(length) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += std::size_t(n);
    }
    // A record cut short is taken back: older records stay whole and the next one starts
    // on a line of its own.
    if (error != 0 && done > 0 && regular && ftruncate(file, before.st_size) != 0)
        std::fputs("\nscore.txt now ends in a part of a record\n", stderr);
    sigaction(SIGXFSZ, &previous, nullptr);

    if (close(file) != 0 && error == 0) error = errno;
    if (error != 0) std::fprintf(stderr, "\n%s: %s\n\n", kScoreWriteError, std::strerror(error));
}

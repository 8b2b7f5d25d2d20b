/*
 * Turns frame comparisons into text: a fixed-width figures line and a verdict for the console, and
 * a JUnit XML file in which each moment is a test case and the run's bias is one case more.
 * writeJunit sums failures and time over all moments first, because the testsuite element carries
 * them as attributes before any case is written.
 */
#include "app/validation_report.h"

#include <cmath>
#include <cstdio>

#include "core/xml_text.h"

namespace {

// PSNR is infinite when the two pictures match exactly, so that case prints as "equal" instead of
// a number.
std::string psnrText(double psnrDb) {
    if (std::isinf(psnrDb)) return "equal";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f dB", psnrDb);
    return text;
}

}  // namespace

// Fixed field widths keep successive moment lines in columns; offShare is a fraction printed as a
// percentage, so 0.00003 prints as 0.003%. snprintf cuts anything past 159 characters.
std::string figuresText(const FrameComparison& result) {
    char text[160];
    std::snprintf(text, sizeof text, "PSNR %9s  %7.3f%% off  max %3d  clump %3d  mean R %+6.2f G %+6.2f B %+6.2f",
                  psnrText(result.psnrDb).c_str(), result.offShare * 100.0, result.largestDelta, result.worstStrength,
                  result.meanSignedDelta[0], result.meanSignedDelta[1], result.meanSignedDelta[2]);
    return text;
}

std::string verdictText(const FrameComparison& result) {
    return result.passes ? "pass" : "FAIL (" + result.failure + ")";
}

bool writeJunit(const std::string& path, const std::string& title, const std::vector<MomentResult>& results,
                const BiasFigures& bias, const std::string& thresholds) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    int failures = 0;
    double seconds = 0;
    for (const MomentResult& r : results) {
        failures += r.comparison.passes ? 0 : 1;
        seconds += r.seconds;
    }
    // The bias case counts as a test too, so tests is results.size() + 1 and a failing bias adds
    // one failure; the suite's time is the moments' seconds only, the bias case taking 0.
    failures += bias.passes ? 0 : 1;
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(file, "<testsuites>\n<testsuite name=\"dozar validation\" tests=\"%zu\" failures=\"%d\" errors=\"0\" "
                       "time=\"%.3f\">\n", results.size() + 1, failures, seconds);
    std::fprintf(file, "  <properties><property name=\"comparison\" value=\"%s\"/><property name=\"thresholds\" "
                       "value=\"%s\"/></properties>\n", xmlText(title).c_str(), xmlText(thresholds).c_str());
    for (const MomentResult& r : results) {
        // A case's details are its figures line followed by the paths of the pictures written for
        // it, one per line; the same text is the failure body and the system-out.
        std::string details = figuresText(r.comparison);
        for (const std::string& picture : r.pictures) details += "\n" + picture;
        std::fprintf(file, "  <testcase classname=\"dozar.validation.scene%d\" name=\"%s\" time=\"%.3f\">\n",
                     r.moment.scene, momentName(r.moment).c_str(), r.seconds);
        // Only a failing moment gets a failure element; a passing one carries just its system-out.
        if (!r.comparison.passes)
            std::fprintf(file, "    <failure message=\"%s\">%s</failure>\n", xmlText(r.comparison.failure).c_str(),
                         xmlText(details).c_str());
        std::fprintf(file, "    <system-out>%s</system-out>\n  </testcase>\n", xmlText(details).c_str());
    }
    // The run's bias over all its moments, as a case of its own.
    std::fprintf(file, "  <testcase classname=\"dozar.validation\" name=\"bias\" time=\"0\">\n");
    if (!bias.passes) std::fprintf(file, "    <failure message=\"%s\"/>\n", xmlText(biasText(bias)).c_str());
    std::fprintf(file, "    <system-out>%s</system-out>\n  </testcase>\n", xmlText(biasText(bias)).c_str());
    std::fprintf(file, "</testsuite>\n</testsuites>\n");
    // fclose flushes the buffered output, so a write that fails only at the flush still makes the
    // result false.
    return std::fclose(file) == 0;
}

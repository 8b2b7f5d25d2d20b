// Film moments stepped off-screen are pictures of the film as a run shows it, whatever was
// drawn before them: in another order, or alone, each is byte-equal to the same moment
// drawn in order. The first moment alone shows whether the blend function and the light a
// run's earlier frames leave behind are there.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/offscreen.h"
#include "platform/offscreen_context.h"

namespace {

constexpr int kWidth = 96;   // px
constexpr int kHeight = 72;  // px

std::map<int, Frame> draw(const std::vector<FilmMoment>& moments) {
    std::map<int, Frame> frames;
    renderFilmMoments(kWidth, kHeight, moments,
                      [&](const FilmMoment& moment, const Frame& frame) { frames[moment.runTimeMs] = frame; });
    return frames;
}

}  // namespace

TEST(FilmMomentsOrder, EachMomentIsTheSameInAnyOrderAndAlone) {
    OffscreenContext context(kWidth, kHeight, kSurfaceless);
    const std::vector<FilmMoment> all = filmMoments(1);
    // The first scene (flame and counter box blended), the cloud sky, the bomber, the last.
    const std::vector<FilmMoment> chosen = {all[0], all[2], all[4], all[8]};
    const std::map<int, Frame> inOrder = draw(chosen);
    ASSERT_EQ(inOrder.size(), chosen.size());

    const std::map<int, Frame> reversed = draw({chosen.rbegin(), chosen.rend()});
    for (const FilmMoment& moment : chosen)
        EXPECT_TRUE(reversed.at(moment.runTimeMs) == inOrder.at(moment.runTimeMs)) << "reversed, " << moment.runTimeMs;
    for (const FilmMoment& moment : {chosen.front(), chosen.back()})
        EXPECT_TRUE(draw({moment}).at(moment.runTimeMs) == inOrder.at(moment.runTimeMs)) << "alone, " << moment.runTimeMs;
}

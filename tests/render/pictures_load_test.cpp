// Every picture of the table through its subsystem's real loader, from the generated set the
// program would find: each loader loads exactly its own pictures, each into a texture.
#include <string>

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/gl.h"
#include "render_fixture.h"
#include "scenery/pictures.h"
#include "scenery/runway.h"
#include "scenery/sky.h"
#include "scenery/terrain.h"
#include "ui/digits.h"
#include "ui/menu.h"

namespace {

using PicturesLoadTest = RenderTest;

// Each loader runs alone against the real picture files, so a picture loaded by the wrong
// subsystem, or not loaded at all, shows up as a zero or nonzero name where the other was
// expected.
TEST_F(PicturesLoadTest, EachLoaderLoadsItsOwnPicturesFromTheGeneratedSet) {
    const PictureSearch search = findPictures(pictureRootCandidates());
    // Stops here if any picture is absent, since every later check would then fail on a missing
    // file rather than on a loader.
    ASSERT_TRUE(search.missing.empty()) << missingPicturesMessage(search, pictureRootCandidates());
    setPictureRoot(search.root);

    const struct {
        const char* name;
        PictureLoader loader;
        void (*load)();
    } loaders[] = {
        {"digits", PictureLoader::Digits, loadDigitsTexture},  {"menu", PictureLoader::Menu, loadMenuTextures},
        {"draken", PictureLoader::Draken, loadDrakenTextures}, {"runway", PictureLoader::Runway, loadRunwayTextures},
        {"sky1", PictureLoader::Sky1, loadSky1Texture},        {"terrain", PictureLoader::Terrain, loadTerrainTextures},
        {"sky2", PictureLoader::Sky2, loadSky2Textures},       {"tu95", PictureLoader::Tu95, loadTu95Textures},
    };
    int loaded = 0;
    for (const auto& l : loaders) {
        SCOPED_TRACE(l.name);
        // Clears the names left by earlier loaders, so each loader is judged alone; without this,
        // the previous loader's pictures would read as loaded by the wrong subsystem.
        forgetLoadedPictures();
        l.load();
        for (const PictureInfo& picture : kPictures) {
            const unsigned int name = loadedPictureName(picture.id);
            if (picture.loader != l.loader) {
                EXPECT_EQ(name, 0u) << picture.path << " loaded by the wrong subsystem";
                continue;
            }
            // The count sums over all eight loaders, so a picture tagged with none of them leaves
            // the total short of kPictureCount.
            ++loaded;
            ASSERT_NE(name, 0u) << picture.path << " did not load";
            EXPECT_EQ(glIsTexture(name), GL_TRUE) << picture.path;
            GLint width = 0, height = 0;
            glBindTexture(GL_TEXTURE_2D, name);
            // Level 0 must match the table, e.g. a picture listed as 64 by 32 must load 64 texels
            // wide and 32 high.
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            EXPECT_EQ(width, picture.width) << picture.path;
            EXPECT_EQ(height, picture.height) << picture.path;
        }
    }
    EXPECT_EQ(loaded, kPictureCount);
    // Replaces the root found above, so later tests don't keep loading from it.
    setPictureRoot("");
}

}  // namespace

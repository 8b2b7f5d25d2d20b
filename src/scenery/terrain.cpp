#include "scenery/terrain.h"

#include "core/gl.h"
#include "core/state.h"
#include "scenery/pictures.h"

unsigned int ground2Textures[4] = {0, 0, 0, 0};
unsigned int ground3Textures[4] = {0, 0, 0, 0};

namespace {

// Tile side in world units of each set.
constexpr float kNearTileSize = 700.0f;
constexpr float kFarTileSize = 2100.0f;

// A corner in units of the tile size: x and z are -1, 0 or 1.
struct TileCorner {
    float s, t;
    float x, z;
};

// One quad per quadrant, counter-clockwise from above; s runs from the tile's +z edge to its
// -z edge, t from its +x edge to its -x edge, so the four pictures form one mosaic.
const TileCorner tiles[4][4] = {
    {{0.002f, 0.0f, 0, 1}, {0.998f, 0.0f, 0, 0}, {0.998f, 1.0f, -1, 0}, {0.002f, 1.0f, -1, 1}},
    {{0.002f, 0.0f, 0, 0}, {0.998f, 0.0f, 0, -1}, {0.998f, 1.0f, -1, -1}, {0.002f, 1.0f, -1, 0}},
    {{0.002f, 0.0f, 1, 1}, {0.998f, 0.0f, 1, 0}, {0.998f, 1.0f, 0, 0}, {0.002f, 1.0f, 0, 1}},
    {{0.002f, 0.0f, 1, 0}, {0.998f, 0.0f, 1, -1}, {0.998f, 1.0f, 0, -1}, {0.002f, 1.0f, 0, 0}},
};

}  // namespace

void loadTerrainTextures() {
    for (int i = 0; i < 4; ++i) ground2Textures[i] = loadPicture(pictureAfter(PictureId::NearGround1, i));
    for (int i = 0; i < 4; ++i) ground3Textures[i] = loadPicture(pictureAfter(PictureId::FarGround1, i));
}

void drawTerrain() {
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    const bool nearSet = terrainSet == 1;
    const unsigned int* textures = nearSet ? ground2Textures : ground3Textures;
    const float size = nearSet ? kNearTileSize : kFarTileSize;

    glEnable(GL_TEXTURE_2D);
    for (int tile = 0; tile < 4; ++tile) {
        glBindTexture(GL_TEXTURE_2D, textures[tile]);
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 1.0f, 0.0f);
        for (const TileCorner& c : tiles[tile]) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(c.x * size, 0.0f, c.z * size);
        }
        glEnd();
    }

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

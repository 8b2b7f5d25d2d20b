#include "ui/digits.h"

#include "core/gl.h"
#include "core/state.h"
#include "scenery/pictures.h"
#include "ui/textured_quads.h"

unsigned int digitsTexture = 0;

namespace {

// One atlas cell in texture units. t is negative and reaches the picture through the
// repeat wrap: row 0 is the top quarter as displayed.
constexpr float kCell = 0.25f;
constexpr int kAtlasColumns = 4;

// Eye-space row of an overlay: slot i spans x from rightX - i to rightX - i + 1.
struct DigitRow {
    float rightX;
    float bottom, top;
    float z;
};

const DigitRow fpsRow = {3.0f, 10.0f, 11.0f, -20.0f};
const DigitRow scoreRow = {5.0f, -2.0f, -1.0f, -12.0f};

// Begin and end even for a blank slot, which issues no vertex.
void drawSlot(const DigitRow& row, int slot, int digit) {
    glEnable(GL_BLEND);
    beginTexturedQuads(digitsTexture);
    if (digit >= 0 && digit <= 9) {
        const float left = kCell * float(digit % kAtlasColumns);
        const float right = left + kCell;
        const float top = -kCell * float(digit / kAtlasColumns);
        const float bottom = top - kCell;
        const float x = row.rightX - float(slot);
        glTexCoord2f(left, bottom);
        glVertex3f(x, row.bottom, row.z);
        glTexCoord2f(right, bottom);
        glVertex3f(x + 1.0f, row.bottom, row.z);
        glTexCoord2f(right, top);
        glVertex3f(x + 1.0f, row.top, row.z);
        glTexCoord2f(left, top);
        glVertex3f(x, row.top, row.z);
    }
    glEnd();
}

// Columns 2 and 3 of atlas row 2, right of the units digit.
void drawFpsLabel() {
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.5f, -0.75f);
    glVertex3f(4.0f, 10.0f, -20.0f);
    glTexCoord2f(1.0f, -0.75f);
    glVertex3f(6.0f, 10.0f, -20.0f);
    glTexCoord2f(1.0f, -0.5f);
    glVertex3f(6.0f, 11.0f, -20.0f);
    glTexCoord2f(0.5f, -0.5f);
    glVertex3f(4.0f, 11.0f, -20.0f);
    glEnd();
}

}  // namespace

void loadDigitsTexture() { digitsTexture = loadPicture(PictureId::Digits); }

void drawFpsOverlay() {
    for (int slot = 0; slot < kFpsDigitSlots; ++slot) drawSlot(fpsRow, slot, fpsDigits[slot]);
    drawFpsLabel();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

void drawScoreOverlay() {
    for (int slot = 0; slot < kScoreDigitSlots; ++slot) {
        drawSlot(scoreRow, slot, scoreDigits[slot]);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
}

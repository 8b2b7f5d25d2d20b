// The GL state each aircraft routine leaves behind, by every path through it.
#include <cstring>
#include <string>

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"

namespace {

class AircraftStateTest : public RenderTest {};

TEST_F(AircraftStateTest, RoutinesLeaveCullingOnAndEverythingElseAsFramesExpect) {
    const struct {
        const char* name;
        void (*draw)();
        int gearDown, flameOn, contrailOn;
        GLboolean depthMaskAfter;  // entered with depth writes off
    } cases[] = {
        {"fighter, all on", drawDraken, 1, 1, 1, GL_TRUE},
        {"fighter, all off", drawDraken, 0, 0, 0, GL_FALSE},
        {"fighter, flags at 2", drawDraken, 2, 2, 2, GL_FALSE},
        {"fighter, flame only", drawDraken, 0, 1, 0, GL_FALSE},
        {"bomber", drawTu95, 1, 1, 0, GL_TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beginFrame();
        glTranslatef(0.0f, 0.0f, -60.0f);
        drakenGearDown = c.gearDown;
        drakenFlameOn = c.flameOn;
        drakenContrailOn = c.contrailOn;
        // Both particle arrays get the distances 0, 3, 6, ... again, so each case starts from the
        // same contrail, whatever the previous case's drawing left in them.
        for (int i = 0; i < kContrailPuffs; ++i) {
            drakenContrailParticles[i] = 3.0f * i;
            tu95ContrailParticles[i] = 3.0f * i;
        }
        // Culling off, front faces culled, depth writes off and white colour are set before the
        // routine runs, so the checks below pass only if the routine itself turns culling on for
        // back faces and leaves the colour white.
        glDisable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glDepthMask(GL_FALSE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        GLfloat before[16];
        // The matrix and stack depth are taken after the translation so any unbalanced push or
        // pop, or any transform left behind, shows up as a difference after drawing.
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        GLint depthBefore = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

        c.draw();

        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        GLint cullMode = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        EXPECT_EQ(cullMode, GL_BACK);
        const struct {
            GLenum cap;
            bool on;
        } switches[] = {
            {GL_TEXTURE_2D, false},       {GL_BLEND, false},        {GL_LIGHTING, true},
            {GL_LIGHT0, true},            {GL_VERTEX_ARRAY, false}, {GL_NORMAL_ARRAY, false},
            {GL_TEXTURE_COORD_ARRAY, false}, {GL_DEPTH_TEST, true},
        };
        // The hex capability value in the message tells which switch failed, since the loop has no
        // other label.
        for (const auto& s : switches) EXPECT_EQ(bool(glIsEnabled(s.cap)), s.on) << "capability 0x" << std::hex << s.cap;
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        EXPECT_EQ(depthMask, c.depthMaskAfter);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (GLfloat channel : colour) EXPECT_EQ(channel, 1.0f);
        GLfloat after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // memcmp compares bit for bit, so even a rounding change in the modelview fails.
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "modelview changed";
        GLint depthAfter = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
    }
}

}  // namespace

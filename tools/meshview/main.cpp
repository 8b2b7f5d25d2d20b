// Renders the two aircraft with their pictures from above, below, the side, ahead, behind
// and three-quarter views into PNG files.
#include <GL/gl.h>
#include <GL/glu.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "aircraft/meshes/meshes.h"
#include "common/bmp.h"
#include "platform/offscreen_context.h"

namespace {

// The off-screen context and savePng both use this size, so the read-back buffer and the PNG
// always match the rendered frame.
constexpr int kWidth = 640, kHeight = 480;

// Reads a BMP into a new RGBA texture and returns its name; no mipmaps are uploaded, so linear
// minification is what keeps the texture complete, where the default mipmap filter would leave it
// unusable.
GLuint upload(const std::string& path) {
    Image img = readBmp(path);
    // the program uploads the file's rows bottom first: t = 0 is the picture's bottom row
    std::vector<uint8_t> rows(img.rgba.size());
    const size_t stride = size_t(img.width) * 4;
    // Output row y takes source row height - 1 - y: for a 256-row picture, row 0 gets row 255 and
    // row 255 gets row 0.
    for (int y = 0; y < img.height; ++y)
        std::copy(img.rgba.begin() + (img.height - 1 - y) * stride, img.rgba.begin() + (img.height - y) * stride,
                  rows.begin() + y * stride);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    return tex;
}

// Draws m as a triangle list from its client-side arrays, binding tex only when the mesh has
// texture coordinates; it turns texturing, blending and all three arrays off afterwards, so each
// call starts from the same state.
void drawMesh(const MeshTable& m, GLuint tex, bool blend) {
    if (m.texCoords != nullptr) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, m.texCoords);
    }
    if (blend) glEnable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.positions);
    glNormalPointer(GL_FLOAT, 0, m.normals);
    glDrawArrays(GL_TRIANGLES, 0, m.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// Draws a 5.6-unit square in the local x = 0 plane centred on (x, y, z), tilted angle degrees
// about x; axis is 1 or -1 in the hub table, and -1 reverses the tilt. The second face repeats the
// first with opposite winding and normal, so culling leaves one face visible from either side.
void propDisc(float x, float y, float z, float angle, float axis, GLuint tex) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(angle, axis, 0, 0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBegin(GL_QUADS);
    glNormal3f(1, 0, 0);
    glTexCoord2f(0, 1), glVertex3f(0, 2.8f, -2.8f);
    glTexCoord2f(1, 1), glVertex3f(0, 2.8f, 2.8f);
    glTexCoord2f(1, 0), glVertex3f(0, -2.8f, 2.8f);
    glTexCoord2f(0, 0), glVertex3f(0, -2.8f, -2.8f);
    glNormal3f(-1, 0, 0);
    glTexCoord2f(0, 0), glVertex3f(0, -2.8f, -2.8f);
    glTexCoord2f(1, 0), glVertex3f(0, -2.8f, 2.8f);
    glTexCoord2f(1, 1), glVertex3f(0, 2.8f, 2.8f);
    glTexCoord2f(0, 1), glVertex3f(0, 2.8f, -2.8f);
    glEnd();
    glPopMatrix();
}

// glReadPixels gives rows bottom first, so PNG row y reads GL row kHeight - 1 - y; each pixel is
// packed as 0x00RRGGBB into the 32-bit words of Cairo's RGB24 format, dropping alpha.
void savePng(const std::string& path) {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &px[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
            uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = v;
        }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

struct View {
    const char* name;
    float eye[3];
    float up[3];
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: meshview <texture dir> <output dir>\n");
        return 2;
    }
    const std::string tex = argv[1], out = argv[2];
    OffscreenContext ctx(kWidth, kHeight);
    const GLuint body = upload(tex + "/draken/J35_draken.bmp"), gear = upload(tex + "/draken/J35_draken_w.bmp"),
                 stores = upload(tex + "/draken/J35_draken_sw.bmp"), fus = upload(tex + "/tu_95/tu_95_fuselage.bmp"),
                 wings = upload(tex + "/tu_95/tu_95_wings.bmp"), prop = upload(tex + "/tu_95/tu_95_f_prop.bmp");
    // Modulate multiplies each texel by the lit current colour, which is why the colour is reset
    // to white before every airframe.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // With colour material on, glColor4f sets the material, so the flame's orange and 0.6 alpha
    // reach the lit fragment.
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const GLfloat ambient[] = {0.45f, 0.45f, 0.45f, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);

    // Eye gives only a direction, normalised below; above and below use +x as up, since a y up
    // would nearly line up with their view direction and gluLookAt needs the two apart.
    const View views[] = {{"above", {0.1f, 1, 0}, {1, 0, 0}},      {"below", {0.1f, -1, 0}, {1, 0, 0}},
                          {"side", {0, 0.05f, 1}, {0, 1, 0}},      {"ahead", {1, 0.08f, 0}, {0, 1, 0}},
                          {"behind", {-1, 0.08f, 0}, {0, 1, 0}},   {"quarter", {0.8f, 0.5f, 0.7f}, {0, 1, 0}},
                          {"rearquarter", {-0.8f, 0.35f, -0.7f}, {0, 1, 0}}, {"lowfront", {0.9f, -0.3f, -0.5f}, {0, 1, 0}}};
    for (int plane = 0; plane < 2; ++plane) {
        const float dist = plane == 0 ? 17.0f : 56.0f;
        const float cx = plane == 0 ? 1.7f : -4.0f, cy = plane == 0 ? 1.2f : 1.5f;
        for (const View& v : views) {
            glClearColor(0.55f, 0.7f, 0.9f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(60, double(kWidth) / kHeight, 1, 2048);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // For ahead on plane 0, n = sqrt(1 + 0.0064) ≈ 1.0032, so the eye sits 17 units out at
            // about (18.65, 2.56, 0), looking at (1.7, 1.2, 0).
            const float n = std::sqrt(v.eye[0] * v.eye[0] + v.eye[1] * v.eye[1] + v.eye[2] * v.eye[2]);
            const GLfloat light[] = {0.3f, 1.0f, 0.5f, 0};
            gluLookAt(cx + v.eye[0] / n * dist, cy + v.eye[1] / n * dist, v.eye[2] / n * dist, cx, cy, 0, v.up[0], v.up[1],
                      v.up[2]);
            // Set after gluLookAt with w = 0, the light is a direction fixed in world space, so
            // every view sees the airframe lit from the same side.
            glLightfv(GL_LIGHT0, GL_POSITION, light);
            glColor4f(1, 1, 1, 1);
            if (plane == 0) {
                drawMesh(drakenBody, body, false);
                drawMesh(drakenCanopy, body, true);
                drawMesh(drakenGear, gear, false);
                drawMesh(drakenStoreRight, stores, false);
                drawMesh(drakenStoreLeft, stores, false);
                glEnable(GL_BLEND);
                glColor4f(1.0f, 0.6f, 0.1f, 0.6f);
                drawMesh(drakenFlame, 0, true);
                glColor4f(1, 1, 1, 1);
            } else {
                drawMesh(tu95Fuselage, fus, false);
                drawMesh(tu95Wings, wings, false);
                // The propeller discs go unlit and translucent; with depth writes off they still
                // hide behind the airframe but never hide each other, whatever order the hubs are
                // drawn in.
                glDisable(GL_LIGHTING);
                glEnable(GL_TEXTURE_2D);
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                // Each row is hub x, y, z and the sign passed as axis; the eight discs sit in
                // mirrored pairs at z = ±12.15 and ±6.33.
                const float hubs[8][4] = {{4.7f, -0.36f, -12.15f, -1}, {4.7f, -0.36f, 12.15f, -1}, {5.7f, -0.36f, -12.15f, 1},
                                          {5.7f, -0.36f, 12.15f, 1},   {7.9f, -0.54f, -6.33f, -1}, {7.9f, -0.54f, 6.33f, -1},
                                          {8.9f, -0.54f, -6.33f, 1},   {8.9f, -0.54f, 6.33f, 1}};
                for (const auto& h : hubs) propDisc(h[0], h[1], h[2], 20, h[3], prop);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
                glDisable(GL_TEXTURE_2D);
                glEnable(GL_LIGHTING);
            }
            // Each plane writes one PNG per view, sixteen in all, named like draken_above.png in
            // the output directory.
            savePng(out + "/" + (plane == 0 ? "draken_" : "tu95_") + v.name + ".png");
        }
    }
    return 0;
}

/*
 * Feeds one MeshTable's positions, normals and texture coordinates to fixed-function GL as client
 * arrays and draws them as triangles, then switches off again what it switched on.
 */
#include "aircraft/mesh_draw.h"

#include "core/gl.h"

void drawTexturedMesh(const MeshTable& mesh, unsigned int texture, bool translucent) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    if (translucent) glEnable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, mesh.normals);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, mesh.texCoords);
    glDrawArrays(GL_TRIANGLES, 0, mesh.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // Only a translucent draw touches blending, so an opaque one keeps whatever blend state the
    // caller set.
    if (translucent) glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

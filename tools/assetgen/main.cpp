// assetgen: writes the program's pictures and aircraft mesh tables.
//   assetgen textures <dir>   every BMP under <dir>/<subdirectory>/<name>.bmp
//   assetgen meshes <dir>     the generated mesh sources into <dir>
//   assetgen icons <dir>      the desktop icon, <dir>/hicolor/<N>x<N>/apps/qor-dozar.png
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "meshes/meshes.h"
#include "pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "textures") != 0 && std::strcmp(argv[1], "meshes") != 0 &&
                      std::strcmp(argv[1], "icons") != 0)) {
        std::fprintf(stderr, "usage: assetgen textures|meshes|icons <output directory>\n");
        return 2;
    }
    const std::string dir = argv[2];
    try {
        if (std::strcmp(argv[1], "textures") == 0) {
            writeAllPictures(dir);
        } else if (std::strcmp(argv[1], "icons") == 0) {
            writeIcons(dir);
        } else {
            writeMeshSources(dir);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

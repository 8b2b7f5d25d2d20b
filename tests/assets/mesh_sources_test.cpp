// The committed mesh tables are exactly what the generator writes today.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "meshes/meshes.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SourceCase {
    const char* file;
    std::string (*generate)();
};

TEST(MeshSources, CommittedFilesMatchTheGenerator) {
    const SourceCase cases[] = {{"draken_meshes.cpp", drakenMeshSource}, {"tu95_meshes.cpp", tu95MeshSource}};
    for (const SourceCase& c : cases) {
        const std::string committed = readFile(std::string(DOZAR_SOURCE_DIR) + "/src/aircraft/meshes/" + c.file);
        ASSERT_FALSE(committed.empty()) << c.file;
        // a mismatch means the description changed without `assetgen meshes src/aircraft/meshes`
        EXPECT_TRUE(committed == c.generate()) << c.file << " is stale";
    }
}

}  // namespace

// The generator writes the same bytes on every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "pictures/scene_parts.h"
#include "temp_dir.h"

namespace {

// A file that cannot be opened yields an empty vector, which the test below rejects.
std::vector<char> bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

// The pictures are written twice into sibling directories "a" and "b", and each table entry is
// compared byte for byte. The empty check stops a file missing from both runs from passing as
// equal.
TEST(PicturesDeterminism, TwoRunsWriteTheSameBytes) {
    const std::filesystem::path root = makeTempDir("dozar-pictures-determinism");
    writeScenePictures((root / "a").string());
    writeScenePictures((root / "b").string());
    for (const ScenePictureInfo& info : scenePictureTable()) {
        const std::vector<char> a = bytes(root / "a" / info.path), b = bytes(root / "b" / info.path);
        EXPECT_FALSE(a.empty()) << info.path;
        EXPECT_TRUE(a == b) << info.path;
    }
    // Only EXPECTs come before this line, so the directory is removed even when a comparison
    // fails.
    finishTempDir(root.string());
}

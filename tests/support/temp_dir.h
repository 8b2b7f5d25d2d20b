#pragma once
// Fresh directories and files of a test's own under TMPDIR (/tmp when it is unset), so that
// tests running at once never meet and nothing left from an earlier run is read.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

inline std::string tempPattern(const std::string& stem) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + stem + "-XXXXXX";
}

inline std::string makeTempDir(const std::string& stem) {
    std::string path = tempPattern(stem);
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make a directory like " + path);
    return path;
}

// The one policy for a test's own directory at its end: removed when the test (or, from a
// suite's teardown, the suite) passed; kept, with its path on standard error, when it failed.
inline void finishTempDir(const std::string& dir) {
    if (dir.empty()) return;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const bool failed = unit.current_test_info() != nullptr
                            ? ::testing::Test::HasFailure()
                            : unit.current_test_suite() != nullptr && unit.current_test_suite()->Failed();
    if (failed) {
        std::fprintf(stderr, "kept %s\n", dir.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir, ignored);
}

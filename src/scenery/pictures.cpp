/*
 * Finds the directory that holds every file in the picture table, keeps it as the root that all
 * picture paths are built from, and loads pictures as textures while remembering each texture name
 * by PictureId. pictureRootCandidates lists the places to look, findPictures ranks them by how
 * many files each lacks, and missingPicturesMessage turns that result into one line. picturePath
 * uses whatever root was last set, so the root has to be set before pictures are loaded.
 */
#include "scenery/pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "contract/runner_contract.h"
#include "scenery/texture.h"

#ifndef DOZAR_DATA_DIR
#define DOZAR_DATA_DIR "/usr/local/share/qor-dozar"
#endif

namespace {

// Empty until setPictureRoot is called, so paths then resolve against the working directory.
std::string root;
// Indexed by int(PictureId); 0 until the picture is loaded, or when its load failed.
unsigned int loadedNames[kPictureCount] = {};

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> missingUnder(const std::string& candidate) {
    std::vector<std::string> missing;
    for (const PictureInfo& picture : kPictures)
        if (!isRegularFile(candidate + "textures/" + picture.path)) missing.push_back(picture.path);
    return missing;
}

// A candidate as a person would look for it: "" is the working directory.
std::string shownPlace(const std::string& candidate) {
    // Drops one trailing slash for display, so "/opt/x/" becomes "/opt/x"; a lone "/" is kept.
    if (candidate.size() > 1 && candidate.back() == '/') return candidate.substr(0, candidate.size() - 1);
    if (!candidate.empty()) return candidate;
    char cwd[4096];
    // Falls back to "." when getcwd fails.
    return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

}  // namespace

void setPictureRoot(const std::string& newRoot) { root = newRoot; }
const std::string& pictureRoot() { return root; }

std::string picturePath(PictureId id) { return root + "textures/" + pictureInfo(id).path; }

unsigned int loadPicture(PictureId id) {
    const PictureInfo& picture = pictureInfo(id);
    const unsigned int name = loadTexture(picturePath(id).c_str(), picture.width, picture.height);
    loadedNames[int(id)] = name;
    return name;
}

unsigned int loadedPictureName(PictureId id) { return loadedNames[int(id)]; }

void forgetLoadedPictures() {
    for (unsigned int& name : loadedNames) name = 0;
}

std::vector<std::string> pictureRootCandidates() {
    std::vector<std::string> candidates = {""};
    char exe[4096];
    // readlink writes no terminator, so length bounds the string; on failure no executable-based
    // candidates are added.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        const std::string path(exe, size_t(length));
        // With no '/', npos + 1 wraps to 0 and dir is empty; "/usr/bin/dozar" gives "/usr/bin/".
        const std::string dir = path.substr(0, path.rfind('/') + 1);
        candidates.push_back(dir);
        // An installation moved as a whole: <prefix>/bin/dozar beside <prefix>/share/qor-dozar.
        candidates.push_back(dir + "../share/qor-dozar/");
    }
    candidates.push_back(std::string(DOZAR_DATA_DIR) + "/");
    return candidates;
}

PictureSearch findPictures(const std::vector<std::string>& candidates) {
    PictureSearch best;
    bool first = true;
    for (const std::string& candidate : candidates) {
        std::vector<std::string> missing = missingUnder(candidate);
        // Only a strictly smaller count replaces the best, so ties keep the earlier candidate:
        // missing counts 5, 2, 2 keep the second. With no candidates at all, the result has an
        // empty root and nothing missing.
        if (first || missing.size() < best.missing.size()) best = {candidate, std::move(missing)};
        first = false;
        if (best.missing.empty()) break;
    }
    return best;
}

std::string missingPicturesMessage(const PictureSearch& search, const std::vector<std::string>& candidates) {
    std::vector<std::string> shown;
    std::string places;
    for (const std::string& candidate : candidates) {
        const std::string place = shownPlace(candidate);
        // Candidates that display alike, such as "" and the executable's directory when run from
        // there, are listed once.
        if (std::find(shown.begin(), shown.end(), place) != shown.end()) continue;
        places += (places.empty() ? "" : ", ") + place;
        shown.push_back(place);
    }
    std::string message = std::string(kMissingPicturesPrefix) + ": ";
    if (search.missing.size() == size_t(kPictureCount)) {
        message += "none of the " + std::to_string(kPictureCount) + " pictures under textures/";
    } else {
        message += std::to_string(search.missing.size()) + " of " + std::to_string(kPictureCount) +
                   " under " + shownPlace(search.root) + "/textures/:";
        for (const std::string& path : search.missing) message += " " + path;
    }
    return message + " (looked in " + places + ")\n";
}

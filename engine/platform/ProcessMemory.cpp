/*
 * Sums the process's resident memory per mapped file and turns the result into one readable line.
 * ResidentByMapping walks the kernel's listing, where a header line opens each mapping and the
 * detail lines below it belong to that mapping, so the current name carries over from line to
 * line. DescribeResident relies on the order produced there: the anonymous part comes first and
 * the files follow by size.
 */
#include "engine/platform/ProcessMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {

namespace {

// A mapping's header line: "start-end perms offset dev inode [path]".
bool IsMappingHeader(const std::string& line, std::string* path) {
    std::istringstream in(line);
    std::string range, perms, offset, dev, inode;
    // Detail lines fail here or below: "Rss: 4 kB" has too few words, and a longer flags line has
    // no dash in its first word.
    if (!(in >> range >> perms >> offset >> dev >> inode)) return false;
    if (range.find('-') == std::string::npos || perms.size() != 4) return false;
    // With no path left to read, *path stays as it was, so the caller passes in an empty string.
    std::getline(in >> std::ws, *path);
    return true;
}

}  // namespace

std::vector<ResidentPart> ResidentByMapping() {
    std::ifstream in("/proc/self/smaps");
    if (!in) return {};
    const std::string kAnonymous = "heap and anonymous";
    std::map<std::string, double> kb;
    std::string line, current = kAnonymous;
    while (std::getline(in, line)) {
        std::string path;
        if (IsMappingHeader(line, &path)) {
            // Named files by their last part; [heap], [stack], [vdso] and nameless mappings together.
            if (path.empty() || path.front() == '[') current = kAnonymous;
            else current = path.substr(path.find_last_of('/') + 1);
        } else if (line.rfind("Rss:", 0) == 0) {
            // Adds up, because one file usually has several mappings; files of the same name in
            // different folders share a sum.
            kb[current] += std::strtod(line.c_str() + 4, nullptr);
        }
    }
    std::vector<ResidentPart> parts;
    for (auto& [name, k] : kb)
        if (name != kAnonymous) parts.push_back({name, k / 1024});
    std::sort(parts.begin(), parts.end(), [](const ResidentPart& a, const ResidentPart& b) {
        return a.megabytes != b.megabytes ? a.megabytes > b.megabytes : a.name < b.name;
    });
    // Inserted after the sort so that it stays first whatever its size; kb[] yields 0 if nothing
    // was counted.
    parts.insert(parts.begin(), ResidentPart{kAnonymous, kb[kAnonymous] / 1024});
    return parts;
}

std::string DescribeResident(const std::vector<ResidentPart>& parts, double listFrom) {
    std::string out;
    char buf[160];
    double rest = 0;
    int others = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The first part is exempt from the threshold. With listFrom 1.0, files of 0.4 and 0.3 MB
        // become "2 other files 0.7 MB".
        if (i > 0 && parts[i].megabytes < listFrom) {
            rest += parts[i].megabytes;
            ++others;
            continue;
        }
        std::snprintf(buf, sizeof buf, "%s%s %.1f MB", out.empty() ? "" : ", ", parts[i].name.c_str(),
                      parts[i].megabytes);
        out += buf;
    }
    if (others > 0) {
        std::snprintf(buf, sizeof buf, "%s%d other file%s %.1f MB", out.empty() ? "" : ", ", others,
                      others == 1 ? "" : "s", rest);
        out += buf;
    }
    return out;
}

}  // namespace engine

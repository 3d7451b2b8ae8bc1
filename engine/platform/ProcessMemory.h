#pragma once
// What the process holds in memory, by mapping: for benchmarks that set a program's memory
// against a bare one's and need to say where the difference lies.
#include <string>
#include <vector>

namespace engine {

struct ResidentPart {
    std::string name;  // a file's name, or "heap and anonymous"
    double megabytes = 0;
};

// Resident memory now, read from /proc/self/smaps: the heap, the stacks and every anonymous
// mapping as one part first, then each mapped file (the program, each library), largest
// first. Empty where the system has no such file.
std::vector<ResidentPart> ResidentByMapping();

// One line: the anonymous part, then the parts of at least `listFrom` MB by name and the
// rest as one sum, e.g. "heap and anonymous 27.1 MB, libfoo.so 56.2 MB, 20 other files 8.0 MB".
std::string DescribeResident(const std::vector<ResidentPart>& parts, double listFrom = 1.0);

}  // namespace engine

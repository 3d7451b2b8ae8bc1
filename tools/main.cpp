// lamplight-levels: the level tool (read, write, solve, generate and check levels).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace lamplight::tools {
// The table is built on the first call, so registering objects in other source files can append to
// it whatever order they are initialized in.
std::vector<Command>& CommandTable() {
    static std::vector<Command> table;
    return table;
}
}  // namespace lamplight::tools

using namespace lamplight::tools;

static void Usage(FILE* out) {
    std::fprintf(out, "usage: lamplight-levels COMMAND [ARGS]\n\ncommands:\n");
    // Sorts a copy, leaving the registration order untouched.
    auto table = CommandTable();
    std::sort(table.begin(), table.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (auto& c : table) std::fprintf(out, "  %-34s %s\n", c.usage, c.summary);
}

int main(int argc, char** argv) {
    // The argc test must come first, since argv[1] is null without arguments.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (auto& c : CommandTable()) {
        // Skips the program and command names; a command without arguments gets an empty list.
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "lamplight-levels: unknown command '%s'\n", argv[1]);
    Usage(stderr);
    return 2;
}

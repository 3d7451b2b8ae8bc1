#pragma once
// Subcommands of lamplight-levels register themselves here, one file per group.
#include <string>
#include <vector>

namespace lamplight::tools {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);  // args exclude the command name

struct Command {
    const char* name;
    const char* usage;    // one line: "dump FILE [--json]"
    const char* summary;  // one line of what it does
    CommandFn run;
};

std::vector<Command>& CommandTable();

struct RegisterCommand {
    explicit RegisterCommand(Command c) { CommandTable().push_back(c); }
};

}  // namespace lamplight::tools

// solve, generate and check: the level tool's commands over the board rules.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Commands.h"
#include "rules/BoardRules.h"
#include "rules/EscapeText.h"
#include "rules/Generator.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace lamplight::tools {
namespace {

// Without --levels: the repository's assets/levels, found from the current folder upward
// (so the tool works from the repository root and from a build folder inside it).
std::string DefaultLevelsDir() {
    // If the current folder cannot be read, ec is set, the loop is skipped and the relative
    // fallback is returned.
    std::error_code ec;
    for (auto dir = std::filesystem::current_path(ec); !ec && !dir.empty(); dir = dir.parent_path()) {
        const auto levels = dir / "assets" / "levels";
        // Level1.txt marks the right folder. Started in /repo/build, the loop tries
        // /repo/build/assets/levels first and then /repo/assets/levels.
        if (std::filesystem::exists(levels / "Level1.txt", ec)) return levels.string();
        // The parent of a root folder is the root itself, so without this test the loop would
        // never end.
        if (dir == dir.parent_path()) break;
    }
    return "assets/levels";
}

// Accepts a string only if the whole of it is a number that fits Int: "12" gives 12, while "",
// "12x", " 5", "+5" and out-of-range values give nullopt.
template <typename Int>
std::optional<Int> ParseNumber(const std::string& s) {
    Int v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops without error at the first character that does not belong, so comparing end
    // with the end of the string is what rejects "12x".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits "--name value" options from positional arguments; false (after a message) on a bad option.
struct Options {
    // Names are stored with their dashes, as in "--levels". Repeated options are all kept, and Get
    // returns the first. Its pointer refers into named, so it must not outlive the Options object
    // or be held while named grows.
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> named;
    const std::string* Get(const std::string& name) const {
        for (auto& [k, v] : named)
            if (k == name) return &v;
        return nullptr;
    }
};

// With "5 --levels dir", positional gets "5" and named gets the pair "--levels", "dir". Only a
// double dash marks an option, so "-3" counts as positional.
bool ParseOptions(const char* command, const Args& args, std::initializer_list<const char*> known, Options* out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!a.starts_with("--")) {
            out->positional.push_back(a);
            continue;
        }
        if (std::find_if(known.begin(), known.end(), [&](const char* k) { return a == k; }) == known.end()) {
            std::fprintf(stderr, "%s: unknown option '%s'\n", command, a.c_str());
            return false;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s: %s needs a value\n", command, a.c_str());
            return false;
        }
        // The next argument is taken as the value whatever it looks like. a stays bound to the
        // option's own element, so advancing i in the same call does not change the name.
        out->named.emplace_back(a, args[++i]);
    }
    return true;
}

// An absent option counts as success and leaves *value alone, so the caller's default stands. Int
// is deduced from the target field, which makes that field's range the accepted range.
template <typename Int>
bool NumberOption(const char* command, const Options& o, const char* name, Int* value) {
    const std::string* s = o.Get(name);
    if (!s) return true;
    auto v = ParseNumber<Int>(*s);
    if (!v) {
        std::fprintf(stderr, "%s: %s needs a whole number, got '%s'\n", command, name, s->c_str());
        return false;
    }
    *value = *v;
    return true;
}

std::string LevelsDir(const Options& o) {
    const std::string* d = o.Get("--levels");
    return d ? *d : DefaultLevelsDir();
}

// The map iterates in ascending order of moves. An entry of 5 moves with count 3 prints a bar of
// three marks, one per level.
void PrintHistogram(const std::map<int, int>& histogram) {
    std::printf("shortest solutions:\n");
    for (auto [moves, count] : histogram)
        std::printf("  %3d moves: %4d %s\n", moves, count, std::string(size_t(count), '#').c_str());
}

// Exit codes: 0 for solved, 1 for no solution, 2 for bad arguments or an unreadable or invalid
// level, 3 when the state limit stopped the search.
int RunSolve(const Args& args) {
    Options o;
    if (!ParseOptions("solve", args, {"--levels", "--limit"}, &o)) return 2;
    if (o.positional.size() != 1) {
        std::fprintf(stderr, "usage: solve FILE|N [--levels DIR] [--limit STATES]\n");
        return 2;
    }
    SolveOptions so;
    if (!NumberOption("solve", o, "--limit", &so.stateLimit)) return 2;
    std::string path = o.positional[0];
    // "7" becomes Level7.txt in the levels folder. The original text is reused, so "007" looks for
    // Level007.txt, and a file really named "7" must be given as "./7".
    if (ParseNumber<int>(path)) path = LevelsDir(o) + "/Level" + path + ".txt";
    std::string error;
    auto src = ReadLevelFile(path, &error);
    if (!src) {
        std::fprintf(stderr, "solve: %s\n", error.c_str());
        return 2;
    }
    const BoardModel model = FromLevel(src->level, false, src->extras.transformers);
    const Solution sol = Solve(model, so);
    switch (sol.status) {
        case SolveStatus::Solved:
            std::printf("%s\nmoves: %zu\n", StepsText(model, sol.steps).c_str(), sol.steps.size());
            // A recorded count that differs from the solver's is only noted; the exit code stays
            // 0.
            if (src->moves && size_t(*src->moves) != sol.steps.size())
                std::printf("note: the file records moves %d\n", *src->moves);
            return 0;
        case SolveStatus::NoSolution:
            std::printf("no solution: %s\n", sol.reason.c_str());
            return 1;
        case SolveStatus::LimitReached:
            std::printf("limit reached: %s (raise it with --limit)\n", sol.reason.c_str());
            return 3;
        case SolveStatus::Invalid:
            std::fprintf(stderr, "solve: %s: not a playable level: %s\n", EscapeText(path).c_str(), sol.reason.c_str());
            return 2;
    }
    return 2;
}

int RunGenerate(const Args& args) {
    Options o;
    if (!ParseOptions("generate", args,
                      {"--seed", "--count", "--first", "--curve-from", "--curve-to", "--out", "--levels", "--attempts",
                       "--transformers"},
                      &o))
        return 2;
    if (!o.positional.empty()) {
        std::fprintf(
            stderr,
            "usage: generate [--seed S] [--count N] [--first N] [--curve-from N] [--curve-to N] [--out DIR] [--levels DIR] [--attempts N] [--transformers N]\n");
        return 2;
    }
    GeneratorOptions g;
    // The chain stops at the first bad number, so one message is printed. Options not given keep
    // the GeneratorOptions defaults.
    if (!NumberOption("generate", o, "--seed", &g.seed) || !NumberOption("generate", o, "--count", &g.count) ||
        !NumberOption("generate", o, "--first", &g.first) ||
        !NumberOption("generate", o, "--curve-from", &g.curveFrom) ||
        !NumberOption("generate", o, "--curve-to", &g.curveTo) ||
        !NumberOption("generate", o, "--attempts", &g.attempts) ||
        !NumberOption("generate", o, "--transformers", &g.transformers))
        return 2;
    if (g.count < 0 || g.first < 1 || g.attempts < 1 || g.transformers < 0 || g.transformers > kMaxTransformers) {
        std::fprintf(
            stderr, "generate: --count must be at least 0, --first and --attempts at least 1, --transformers 0 to %d\n",
            kMaxTransformers);
        return 2;
    }
    // Without --out the new levels go into the same folder the existing ones are read from,
    // replacing files of the same name.
    const std::string out = o.Get("--out") ? *o.Get("--out") : LevelsDir(o);
    // The levels before the first generated one (the hand-made ones) are never repeated.
    const std::string existing = LevelsDir(o);
    // With --first 4 this reads levels 1 to 3. Gaps in the numbering are skipped silently; a file
    // that exists but cannot be read gives a warning and is not avoided.
    for (int n = 1; n < g.first; ++n) {
        const std::string path = existing + "/Level" + std::to_string(n) + ".txt";
        if (!std::filesystem::exists(path)) continue;
        std::string error;
        if (auto src = ReadLevelFile(path, &error)) g.avoid.push_back(std::move(src->level));
        else std::fprintf(stderr, "generate: warning: %s\n", error.c_str());
    }
    // The carriage return redraws the same terminal line on each call, and the newline comes only
    // once done reaches total.
    g.progress = [](int done, int total, int levelNum) {
        std::fprintf(stderr, "\rgenerating: %d/%d (level %d)  ", done, total, levelNum);
        if (done == total) std::fprintf(stderr, "\n");
    };
    std::error_code ec;
    // Creating the folder before generating makes an unusable output path fail before the long
    // work starts.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "generate: cannot create %s: %s\n", EscapeText(out).c_str(), ec.message().c_str());
        return 1;
    }
    std::map<int, int> histogram;
    int offTarget = 0;
    for (const GeneratedLevel& l : GenerateLevels(g)) {
        const std::string path = out + "/Level" + std::to_string(l.level.levelNum) + ".txt";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // The header line records the seed, and the transformer count when it is not zero; the
        // other options are not recorded.
        file << "# generated: lamplight-levels generate --seed " << g.seed
             << (g.transformers ? " --transformers " + std::to_string(g.transformers) : std::string()) << "\n"
             << WriteLevelText(l.level, l.moves, l.extras);
        if (!file.good()) {
            std::fprintf(stderr, "generate: cannot write %s\n", EscapeText(path).c_str());
            // Levels written in earlier turns of the loop stay on disk.
            return 1;
        }
        ++histogram[l.moves];
        // The comparison adds 1 for a level whose length missed its target and 0 otherwise.
        offTarget += l.moves != l.target;
    }
    // The range is inclusive: --first 4 with --count 3 prints 4..6. A count of 0 is allowed and
    // prints an upper end one below first.
    std::printf("wrote %d levels (%d..%d) to %s; %d off their target length\n", g.count, g.first, g.first + g.count - 1,
                EscapeText(out).c_str(), offTarget);
    PrintHistogram(histogram);
    return 0;
}

// Exits with 0 only when the set has no faults, 1 when it has some and 2 for bad arguments, so
// scripts can rely on the code alone.
int RunCheck(const Args& args) {
    Options o;
    if (!ParseOptions("check", args, {"--levels"}, &o)) return 2;
    if (!o.positional.empty()) {
        std::fprintf(stderr, "usage: check [--levels DIR]\n");
        return 2;
    }
    const std::string dir = LevelsDir(o);
    const LevelSetReport r = CheckLevelSet(dir);
    for (const std::string& f : r.faults) std::printf("%s\n", f.c_str());
    std::printf("%s: levels 1..%d, %zu fault%s, %zu solver states\n", EscapeText(dir).c_str(), r.levelCount,
                r.faults.size(), r.faults.size() == 1 ? "" : "s", r.statesVisited);
    PrintHistogram(r.histogram);
    return r.faults.empty() ? 0 : 1;
}

// The outer braces call the RegisterCommand constructor; the inner ones fill Command in field
// order: name, usage, summary, run.
const RegisterCommand kSolve{
    {"solve", "solve FILE|N [--levels DIR]", "print a shortest solution of a level", RunSolve}};
const RegisterCommand kGenerate{{"generate",
                                 "generate [--seed S] [--count N] [--first N] [--transformers N] [--out DIR]",
                                 "write generated levels of rising difficulty", RunGenerate}};
const RegisterCommand kCheck{{"check", "check [--levels DIR]", "verify the whole level set", RunCheck}};

}  // namespace
}  // namespace lamplight::tools

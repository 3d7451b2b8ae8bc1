// Level file commands: dump, pack and unpack, and encode and decode between a level and its code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Commands.h"
#include "rules/EscapeText.h"
#include "rules/Files.h"
#include "rules/LevelText.h"
#include "rules/Nrbf.h"
#include "rules/ShareCode.h"
#include "rules/Solver.h"

namespace lamplight::tools {
namespace {

// Messages quote file names and file contents, so they are escaped before they reach the terminal.
int Error(const std::string& message) {
    // Commands return this function's result, so a failure reported here becomes exit code 1. The
    // text goes to stderr, leaving stdout for command output.
    std::fprintf(stderr, "lamplight-levels: %s\n", EscapeText(message).c_str());
    return 1;
}

// Reads a level source: the JSON form for .json, a level file for .bytes, else the text format.
std::optional<LevelSource> ReadSource(const std::string& path, std::string* error) {
    // extension() keeps the dot and the comparison is case-sensitive, so "a.JSON" is parsed as the
    // text format.
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".json" || ext == ".bytes") return ReadLevelFile(path, error);
    auto bytes = ReadFileBytes(path);
    if (!bytes) {
        *error = path + ": cannot read the file";
        return std::nullopt;
    }
    // The view borrows the buffer held by bytes, which is freed when this function returns.
    return ParseLevelText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path, error);
}

// "dir/Level12.bytes" -> "dir/Level12-par.txt".
std::string ParPathFor(const std::string& levelPath) {
    // stem() drops only the last extension, so "a.b.bytes" gives "a.b-par.txt". For a bare file
    // name the parent is empty and the result is just the new name, with no leading slash.
    std::filesystem::path p(levelPath);
    return (p.parent_path() / (p.stem().string() + "-par.txt")).string();
}

// The result is inverted compared with the readers above: nullopt means success and a string is
// the failure message, so callers treat a set value as the error branch.
std::optional<std::string> WriteOutput(const std::string& path, const Bytes& data) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare name such as "Level1.bytes" has an empty parent, so there is no folder to create. A
    // folder that already exists leaves ec clear.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return path + ": cannot create the folder: " + ec.message();
    if (auto err = WriteFileAtomic(path, data)) return path + ": " + *err;
    return std::nullopt;
}

// Splits "FILE [-o OUT] [flag]" style arguments; false on anything unexpected.
struct Parsed {
    // An empty string stands for "not given" in both fields; the commands test for it instead of
    // keeping separate flags.
    std::string input, output;
    bool json = false;
};
// With "a.txt -o b.bytes", input becomes "a.txt" and output "b.bytes". On false, error is set and
// p may be partly filled. A missing output is accepted here, so commands that need one, or allow
// none, check it themselves.
bool ParseArgs(const Args& args, bool allowJson, Parsed& p, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-o") {
            if (i + 1 >= args.size()) return error = "-o needs a file name", false;
            // The word after -o is taken as it stands, even with a leading dash, and the increment
            // keeps the loop from reading it again as FILE. A repeated -o keeps the last name.
            p.output = args[++i];
        } else if (allowJson && a == "--json") {
            p.json = true;
        } else if (!a.empty() && a[0] == '-') {
            // This branch must follow the known options, or it would reject them too. A file whose
            // name starts with a dash has to be given as "./-name".
            return error = "unknown option '" + a + "'", false;
        } else if (p.input.empty()) {
            p.input = a;
        } else {
            return error = "unexpected argument '" + a + "'", false;
        }
    }
    if (p.input.empty()) return error = "missing FILE", false;
    return true;
}

int Dump(const Args& args) {
    Parsed p;
    std::string error;
    // error is still empty when parsing succeeded, which is how the message tells a refused -o
    // from a parse failure.
    if (!ParseArgs(args, true, p, error) || !p.output.empty())
        return Error("dump: " + (error.empty() ? "-o is not an option of dump" : error));
    auto src = ReadLevelFile(p.input, &error);
    if (!src) return Error(error);
    // The JSON form gets only the level; the recorded moves and the extras appear only in the text
    // form.
    std::string out = p.json ? WriteLevelJson(src->level) : WriteLevelText(src->level, src->moves, src->extras);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// Writes the level first, then settles its two companions. The steps are not undone on failure, so
// an error in a later one leaves the earlier files in place.
int Pack(const Args& args) {
    Parsed p;
    std::string error;
    if (!ParseArgs(args, false, p, error)) return Error("pack: " + error);
    if (p.output.empty()) return Error("pack: missing -o OUT");
    auto src = ReadSource(p.input, &error);
    if (!src) return Error(error);
    if (auto err = WriteOutput(p.output, WriteLevelNrbf(src->level))) return Error(*err);
    // Figures and transformers go to the companion file beside it; a stale one is removed.
    const std::string companion = ExtrasPathFor(p.output);
    if (!src->extras.empty()) {
        const std::string json = WriteLevelExtrasJson(src->extras);
        if (auto err = WriteOutput(companion, Bytes(json.begin(), json.end()))) return Error(*err);
    } else {
        std::error_code ec;
        // Removing a file that does not exist is no error for this overload, so packing to a new
        // name passes.
        std::filesystem::remove(companion, ec);
        if (ec) return Error(companion + ": cannot remove the stale companion file: " + ec.message());
    }
    // The recorded shortest solution is the level's par, read by the game from LevelN-par.
    const std::string parFile = ParPathFor(p.output);
    // A source recording 12 moves writes "12" and a newline. Without recorded moves an old par
    // file must go, or it would be paired with the new level.
    if (src->moves) {
        const std::string text = std::to_string(*src->moves) + "\n";
        if (auto err = WriteOutput(parFile, Bytes(text.begin(), text.end()))) return Error(*err);
    } else {
        std::error_code ec;
        std::filesystem::remove(parFile, ec);
        if (ec) return Error(parFile + ": cannot remove the stale par file: " + ec.message());
    }
    return 0;
}

int Unpack(const Args& args) {
    Parsed p;
    std::string error;
    if (!ParseArgs(args, false, p, error)) return Error("unpack: " + error);
    auto src = ReadLevelFile(p.input, &error);
    if (!src) return Error(error);
    std::string text = WriteLevelText(src->level, src->moves, src->extras);
    if (p.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (auto err = WriteOutput(p.output, Bytes(text.begin(), text.end()))) return Error(*err);
    return 0;
}

int Encode(const Args& args) {
    Parsed p;
    std::string error;
    if (!ParseArgs(args, false, p, error) || !p.output.empty())
        return Error("encode: " + (error.empty() ? "-o is not an option of encode" : error));
    auto src = ReadSource(p.input, &error);
    if (!src) return Error(error);
    auto code = EncodeShareCode(*src, &error);
    if (!code) return Error("encode: " + p.input + ": " + error);
    // Only the code and a newline reach stdout, so the output can be piped or captured.
    std::printf("%s\n", code->c_str());
    return 0;
}

// The level of a code in the text form; its moves are the solver's shortest solution.
int Decode(const Args& args) {
    // Here input holds the code itself, not a file name, though it passes through the same
    // argument parser.
    Parsed p;
    std::string error;
    if (!ParseArgs(args, false, p, error)) return Error("decode: " + error);
    auto src = DecodeShareCode(p.input, &error);
    if (!src) return Error("decode: " + error);
    const Solution sol = Solve(FromLevel(src->level, false, src->extras.transformers));
    // Failing to find a solution does not fail the command: moves stays as decoded, the note goes
    // to stderr so that it cannot mix with the level text, and the level is still written.
    if (sol.status == SolveStatus::Solved) src->moves = int(sol.steps.size());
    else std::fprintf(stderr, "decode: note: the level has no known solution (%s)\n", SolveStatusName(sol.status));
    const std::string text = WriteLevelText(src->level, src->moves, src->extras);
    if (p.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (auto err = WriteOutput(p.output, Bytes(text.begin(), text.end()))) return Error(*err);
    return 0;
}

// Constructing this object appends the command to CommandTable(), from which main looks up names.
// Nothing else refers to the object.
const RegisterCommand kDump({"dump", "dump FILE [--json]", "print a level file (.bytes, .txt, .json) as text or JSON",
                             Dump});
const RegisterCommand kPack(
    {"pack", "pack SRC -o OUT",
     "write a level source (.txt or .json) as a .bytes level file (and its -extras.json and -par.txt companions)",
     Pack});
const RegisterCommand kUnpack({"unpack", "unpack FILE.bytes [-o OUT.txt]",
                               "turn a .bytes level file into the text format", Unpack});
const RegisterCommand kEncode({"encode", "encode FILE", "print the short code a level is shared by", Encode});
const RegisterCommand kDecode({"decode", "decode CODE [-o OUT.txt]",
                               "turn a level code back into the text format, with its shortest solution", Decode});

}  // namespace
}  // namespace lamplight::tools

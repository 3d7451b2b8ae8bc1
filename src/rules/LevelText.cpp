/*
 * Reads and writes levels in a line-based text form and a JSON form, and loads level files by
 * extension. ReadLevelFile hands a file's bytes to ParseLevelText, ParseLevelJson or the NRBF
 * reader; for .bytes files it also merges extras from a companion JSON file. The text form carries
 * extras inline, the JSON level record has none. A failed parse returns nullopt and, if the caller
 * passed an error string, an escaped message in it. Text rows run from the top down while grid y
 * grows upwards, so reading and writing text both flip the rows.
 */
#include "rules/LevelText.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "rules/EscapeText.h"
#include "rules/Files.h"
#include "rules/Nrbf.h"

namespace lamplight {
namespace {

// Upper bound on width times height, tested before a CellGrid is built, so an oversized input ends
// in a message instead of a huge allocation.
constexpr size_t kMaxElements = 1'000'000;

// '\r' counts as a blank here, so files with Windows line endings parse alike and a grid row does
// not end in an unknown character.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// For empty or all-blank text the result is the full length, so it can be used as an offset
// without passing the end.
size_t LeadingBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// The whole text must be the number: "12a" fails the end check, a leading blank or '+' fails in
// from_chars, and a value too large for Int sets ec. After a failure *out may still have been
// written (12 for "12a"), so use it only when the result is true.
template <typename Int>
bool ParseInt(std::string_view s, Int* out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

// N of a file name "LevelN" or "LevelN.ext" (directories stripped).
std::optional<int32_t> LevelNumberFromFileName(std::string_view fileName) {
    size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    if (!fileName.starts_with("Level")) return std::nullopt;
    fileName.remove_prefix(5);
    // The first dot ends the number: "Level12.txt" gives 12. Without a dot, substr takes the rest.
    // "Level12b.txt" gives no number, because ParseInt accepts no leftover characters.
    size_t dot = fileName.find('.');
    int32_t n = 0;
    if (!ParseInt(fileName.substr(0, dot), &n)) return std::nullopt;
    return n;
}

// Builds "file:line:col: message" with positions counted from 1. It returns nullopt so that
// ParseLevelText can report and leave in one return statement. It keeps only a view of the file
// name, which must outlive it.
struct TextError {
    std::string_view file;
    std::string* out;
    std::nullopt_t operator()(size_t line, size_t col, const std::string& message) const {
        if (out)
            *out =
                EscapeText(std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + message);
        return std::nullopt;
    }
};

// JSON messages name a key or a grid index instead of a line; ReadLevelFile puts the path in
// front.
std::optional<LevelData> JsonError(std::string* error, const std::string& message) {
    if (error) *error = EscapeText(message);
    return std::nullopt;
}

// Whole numbers separated by blanks; false on anything else.
bool ParseInts(std::string_view s, std::vector<int>* out) {
    out->clear();
    // Each pass starts on a non-blank character, and the step skips the blanks after a number, so
    // trailing blanks simply end the loop. Empty text succeeds with an empty list, which is why
    // callers check the count themselves.
    for (size_t i = LeadingBlanks(s); i < s.size(); i += LeadingBlanks(s.substr(i))) {
        size_t end = s.find_first_of(" \t", i);
        if (end == std::string_view::npos) end = s.size();
        int v = 0;
        if (!ParseInt(s.substr(i, end - i), &v)) return false;
        out->push_back(v);
        i = end;
    }
    return true;
}

// One figure or transformer line of the text form; an error message, or empty when it is good.
std::string ParseExtraLine(std::string_view key, std::string_view value, LevelExtras& extras) {
    std::vector<int> n;
    if (key == "transformer") {
        std::string_view rest = value;
        std::optional<int> reach;
        // The value is split at the word: "3 4 reach 2" has r = 4, so rest is "3 4 " and the reach
        // is parsed from " 2". The coordinates are then checked without the reach getting in the
        // way.
        if (size_t r = value.find("reach"); r != std::string_view::npos) {
            rest = value.substr(0, r);
            int v = 0;
            std::string_view rv = value.substr(r + 5);
            rv.remove_prefix(LeadingBlanks(rv));
            if (!ParseInt(TrimRight(rv), &v) || v < 0) return "'reach' needs a whole number of at least 0";
            reach = v;
        }
        if (!ParseInts(rest, &n) || n.size() != 2) return "expected 'transformer X Y [reach R]'";
        // A line without 'reach' means 1, the same value that WriteLevelText leaves out, so both
        // must change together.
        extras.transformers.push_back({n[0], n[1], reach.value_or(1)});
        return {};
    }
    if (!ParseInts(value, &n)) return "'" + std::string(key) + "' needs whole numbers";
    if (key == "patrol") {
        // Numbers pair up in order: "1 2 3 4" becomes the route (1,2), (3,4). A route of a single
        // cell is accepted.
        if (n.empty() || n.size() % 2 != 0) return "expected 'patrol X1 Y1 X2 Y2 ...' (pairs of whole numbers)";
        std::vector<GridCell> route;
        for (size_t i = 0; i < n.size(); i += 2) route.push_back({n[i], n[i + 1]});
        extras.patrols.push_back(std::move(route));
        return {};
    }
    // Only walker and passenger get this far, since ParseLevelText passes on just four keys and
    // the other two have returned.
    if (n.size() != 2) return "expected '" + std::string(key) + " X Y'";
    (key == "walker" ? extras.walkers : extras.passengers).push_back({n[0], n[1]});
    return {};
}

std::optional<GridCell> JsonCell(const nlohmann::json& j) {
    // is_number_integer is false for a number such as 1.0, so fractional notation is refused
    // rather than rounded.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) return std::nullopt;
    const auto x = j[0].get<int64_t>(), y = j[1].get<int64_t>();
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (x < lo || x > hi || y < lo || y > hi) return std::nullopt;
    return GridCell{int(x), int(y)};
}

}  // namespace

// An element without a cell gives '_', while a cell of kind None gives 'x'; the two stay distinct
// in the text. The mapping must remain the inverse of CellFromChar, or written levels no longer
// read back. '?' stands for a value outside the enum and is not readable.
char CellChar(const Cell* cell) {
    if (!cell) return '_';
    switch (cell->myType) {
        case CellType::None:
            return 'x';
        case CellType::Wall:
            return '#';
        case CellType::PushableUnlit:
            return 'o';
        case CellType::PushableLit:
            return '*';
        case CellType::Tile:
            return '.';
        case CellType::Player:
            return 'P';
    }
    return '?';
}

// The two optional layers mean different things: an empty outer one is an unknown character, an
// empty inner one is '_', a valid element without a cell. Test the outer layer before looking at
// the inner one.
std::optional<std::optional<CellType>> CellFromChar(char c) {
    switch (c) {
        case '_':
            return std::optional<CellType>();
        case 'x':
            return CellType::None;
        case '#':
            return CellType::Wall;
        case 'o':
            return CellType::PushableUnlit;
        case '*':
            return CellType::PushableLit;
        case '.':
            return CellType::Tile;
        case 'P':
            return CellType::Player;
        default:
            return std::nullopt;
    }
}

std::optional<LevelSource> ParseLevelText(std::string_view text, std::string_view fileName, std::string* error) {
    TextError fail{fileName.empty() ? std::string_view("<text>") : fileName, error};
    std::optional<int32_t> levelNum;
    std::optional<int> moves;
    LevelExtras extras;
    bool inGrid = false;
    size_t gridLine = 0;
    std::vector<std::string_view> rows;  // top row first
    std::vector<size_t> rowLines;

    size_t lineNo = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        // A last line without a newline ends at the text's end; pos then becomes size + 1 and the
        // loop stops.
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = TrimRight(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++lineNo;
        // Blank lines are skipped inside the grid too, but they still count in lineNo, so reported
        // positions match the file.
        if (line.empty()) continue;

        // After 'grid' each remaining non-blank line is a row and no keyword is recognised any
        // more. This test must come before the comment test below, because '#' is a wall in a row.
        // Rows are not stripped on the left, so an indented row fails on its first blank.
        if (inGrid) {
            if (!rows.empty() && line.size() != rows.front().size())
                return fail(lineNo, 1,
                            "row has " + std::to_string(line.size()) + " cells, the first row has " +
                                std::to_string(rows.front().size()));
            for (size_t i = 0; i < line.size(); ++i)
                if (!CellFromChar(line[i]))
                    return fail(
                        lineNo, i + 1,
                        std::string("unknown grid character '") + line[i] + "' (expected one of P . o * # x _)");
            rows.push_back(line);
            rowLines.push_back(lineNo);
            // Testing after each row stops a huge grid early. Line lengths are already known to be
            // equal, so the product is the exact element count.
            if (rows.size() * rows.front().size() > kMaxElements)
                return fail(lineNo, 1, "grid has more than 1000000 elements");
            continue;
        }

        size_t start = LeadingBlanks(line);
        std::string_view body = line.substr(start);
        if (body.front() == '#') continue;
        size_t keyEnd = body.find_first_of(" \t");
        std::string_view key = body.substr(0, keyEnd);
        std::string_view value;
        // Column reported for a bad value; if the value is absent it points just past the key. For
        // "  moves abc" start is 2 and v is 6, so the column is 9, where "abc" begins.
        size_t valueCol = start + body.size() + 1;
        if (keyEnd != std::string_view::npos) {
            size_t v = keyEnd + LeadingBlanks(body.substr(keyEnd));
            value = body.substr(v);
            valueCol = start + v + 1;
        }
        if (key == "grid") {
            if (!value.empty()) return fail(lineNo, valueCol, "unexpected text after 'grid'");
            inGrid = true;
            gridLine = lineNo;
        } else if (key == "level") {
            // 'level' and 'moves' may occur once, while the extras lines below may repeat and add
            // up in file order.
            if (levelNum) return fail(lineNo, start + 1, "duplicate 'level' line");
            int32_t n = 0;
            if (!ParseInt(value, &n)) return fail(lineNo, valueCol, "'level' needs a whole number");
            levelNum = n;
        } else if (key == "moves") {
            if (moves) return fail(lineNo, start + 1, "duplicate 'moves' line");
            int n = 0;
            if (!ParseInt(value, &n) || n < 0)
                return fail(lineNo, valueCol, "'moves' needs a whole number of at least 0");
            moves = n;
        } else if (key == "transformer" || key == "walker" || key == "patrol" || key == "passenger") {
            // The helper knows no positions, so it returns bare text and the line and column are
            // added here.
            if (std::string problem = ParseExtraLine(key, value, extras); !problem.empty())
                return fail(lineNo, valueCol, problem);
        } else {
            return fail(lineNo, start + 1,
                        "unknown line '" + std::string(key) +
                            "' (expected level, moves, transformer, walker, patrol, passenger, grid or a # comment)");
        }
    }
    if (!inGrid) return fail(lineNo ? lineNo : 1, 1, "no 'grid' line");
    if (rows.empty()) return fail(gridLine, 1, "the grid has no rows");
    // A 'level' line wins over the file name, which is only the fallback. Level 0 is a valid
    // number, hence the optional rather than a zero test.
    if (!levelNum) levelNum = LevelNumberFromFileName(fileName);
    if (!levelNum) return fail(1, 1, "no level number: add a 'level N' line or name the file LevelN.txt");

    const int w = int(rows.front().size()), h = int(rows.size());
    LevelSource src;
    src.moves = moves;
    src.extras = std::move(extras);
    src.level.levelNum = *levelNum;
    src.level.width = w;
    src.level.height = h;
    CellGrid grid(w, h);
    for (int r = 0; r < h; ++r) {
        // The first row in the text is the highest y: with h = 3, row 0 goes to y = 2 and row 2 to
        // y = 0.
        const int y = h - 1 - r;
        // Dereferencing the outer optional relies on each character having been checked while the
        // rows were collected. For '_' the inner one is empty and the element stays null.
        for (int x = 0; x < w; ++x)
            if (auto kind = *CellFromChar(rows[size_t(r)][size_t(x)])) grid.at(x, y) = std::make_shared<Cell>(*kind);
    }
    src.level.levelLayout = std::move(grid);
    return src;
}

// Extras are written before 'grid' because ParseLevelText takes everything after that line as
// rows.
std::string WriteLevelText(const LevelData& level, std::optional<int> moves, const LevelExtras& extras) {
    std::string out = "level " + std::to_string(level.levelNum) + "\n";
    if (moves) out += "moves " + std::to_string(*moves) + "\n";
    const auto cell = [](const GridCell& c) {
        std::string s(1, ' ');
        s += std::to_string(c.x);
        s += ' ';
        s += std::to_string(c.y);
        return s;
    };
    for (const auto& t : extras.transformers) {
        out += "transformer" + cell({t.x, t.y});
        if (t.reach != 1) out += " reach " + std::to_string(t.reach);
        out += "\n";
    }
    for (const auto& w : extras.walkers) out += "walker" + cell(w) + "\n";
    for (const auto& route : extras.patrols) {
        out += "patrol";
        for (const auto& c : route) out += cell(c);
        out += "\n";
    }
    for (const auto& p : extras.passengers) out += "passenger" + cell(p) + "\n";
    // This note has to precede 'grid', where a leading '#' would be read as a wall. With no rows
    // following, ParseLevelText rejects such a text.
    if (!level.levelLayout) out += "# this record has no grid\n";
    out += "grid\n";
    if (!level.levelLayout) return out;
    const CellGrid& g = *level.levelLayout;
    // Starts at the highest y so that the top row is printed first, mirroring the flip in
    // ParseLevelText.
    for (int y = g.height() - 1; y >= 0; --y) {
        for (int x = 0; x < g.width(); ++x) out += CellChar(g.at(x, y).get());
        out += '\n';
    }
    return out;
}

// The grid is an array of columns, so grid[x][y] matches CellGrid's index order and no row flip is
// needed, unlike in the text form.
std::optional<LevelData> ParseLevelJson(std::string_view text, std::string* error) {
    using nlohmann::json;
    // The last argument turns exceptions off; bad syntax then yields a discarded value, tested on
    // the next line.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return JsonError(error, "not valid JSON");
    if (!doc.is_object()) return JsonError(error, "expected a JSON object");

    // The result is the error message, so nullopt means success. An absent optional key also
    // succeeds and leaves *out as it was.
    auto readInt = [&](const char* key, bool required, int32_t* out) -> std::optional<std::string> {
        auto it = doc.find(key);
        if (it == doc.end())
            return required ? std::optional<std::string>(std::string(key) + ": missing") : std::nullopt;
        if (!it->is_number_integer()) return std::string(key) + ": expected a whole number";
        auto v = it->get<int64_t>();
        // A value above the int64_t range would wrap in v: 18446744073709551615 turns into -1 and
        // would pass the range test below. Unsigned values are therefore compared unsigned first.
        if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            return std::string(key) + ": out of the 32-bit range";
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return std::string(key) + ": out of the 32-bit range";
        *out = int32_t(v);
        return std::nullopt;
    };

    LevelData level;
    if (auto e = readInt("levelNum", true, &level.levelNum)) return JsonError(error, *e);
    auto gridIt = doc.find("grid");
    if (gridIt == doc.end()) return JsonError(error, "grid: missing");
    // The key must be present, but null is allowed and leaves levelLayout absent. An empty array
    // is different: it gives a grid of 0 by 0.
    if (!gridIt->is_null()) {
        const json& cols = *gridIt;
        if (!cols.is_array()) return JsonError(error, "grid: expected an array of columns or null");
        const size_t w = cols.size();
        size_t h = 0;
        for (size_t x = 0; x < w; ++x) {
            if (!cols[x].is_array()) return JsonError(error, "grid[" + std::to_string(x) + "]: expected an array");
            // The first column sets the height that the others must match, which makes the grid
            // rectangular before any element is read.
            if (x == 0) h = cols[0].size();
            if (cols[x].size() != h)
                return JsonError(error,
                                 "grid[" + std::to_string(x) + "]: column has " + std::to_string(cols[x].size()) +
                                     " cells, grid[0] has " + std::to_string(h));
        }
        if (w * h > kMaxElements) return JsonError(error, "grid: more than 1000000 elements");
        CellGrid grid{int(w), int(h)};
        for (size_t x = 0; x < w; ++x)
            for (size_t y = 0; y < h; ++y) {
                const json& e = cols[x][y];
                // null is an element without a cell, whereas the string "None" creates a cell of
                // that kind.
                if (e.is_null()) continue;
                std::string where = "grid[" + std::to_string(x) + "][" + std::to_string(y) + "]";
                if (!e.is_string()) return JsonError(error, where + ": expected a kind name or null");
                auto kind = CellTypeFromName(e.get_ref<const std::string&>().c_str());
                if (!kind) return JsonError(error, where + ": unknown kind \"" + e.get<std::string>() + "\"");
                grid.at(int(x), int(y)) = std::make_shared<Cell>(*kind);
            }
        level.width = int32_t(w);
        level.height = int32_t(h);
        level.levelLayout = std::move(grid);
    }
    // Read after the grid, so a stated width or height replaces the size taken from it; without
    // these keys the grid's size stands.
    if (auto e = readInt("width", false, &level.width)) return JsonError(error, *e);
    if (auto e = readInt("height", false, &level.height)) return JsonError(error, *e);
    return level;
}

// With a grid present its own dimensions are written and the record's width and height are
// ignored; they are used only when there is no grid.
std::string WriteLevelJson(const LevelData& level) {
    const CellGrid* g = level.levelLayout ? &*level.levelLayout : nullptr;
    std::string out = "{\"levelNum\":" + std::to_string(level.levelNum);
    out += ",\"width\":" + std::to_string(g ? g->width() : level.width);
    out += ",\"height\":" + std::to_string(g ? g->height() : level.height);
    if (!g) return out + ",\"grid\":null}\n";
    out += ",\"grid\":[";
    for (int x = 0; x < g->width(); ++x) {
        // The comma goes in front of each column but the first, so none trails after the last, and
        // each column gets its own line.
        out += x ? ",\n [" : "\n [";
        for (int y = 0; y < g->height(); ++y) {
            if (y) out += ',';
            const Cell* c = g->at(x, y).get();
            out += c ? std::string("\"") + CellTypeName(c->myType) + "\"" : std::string("null");
        }
        out += ']';
    }
    out += g->width() ? "\n]}\n" : "]}\n";
    return out;
}

// Empty lists are left out, so a level without extras gives just "{}", which ParseLevelExtrasJson
// reads back as empty extras.
std::string WriteLevelExtrasJson(const LevelExtras& extras) {
    using nlohmann::json;
    const auto cell = [](const GridCell& c) { return json::array({c.x, c.y}); };
    json doc = json::object();
    if (!extras.transformers.empty()) {
        json& list = doc["transformers"] = json::array();
        // Each inner pair begins with a string, so the JSON library turns the braces into an
        // object with three keys, not a nested array.
        for (const auto& t : extras.transformers) list.push_back({{"x", t.x}, {"y", t.y}, {"reach", t.reach}});
    }
    if (!extras.walkers.empty()) {
        json& list = doc["walkers"] = json::array();
        for (const auto& c : extras.walkers) list.push_back(cell(c));
    }
    if (!extras.patrols.empty()) {
        json& list = doc["patrols"] = json::array();
        for (const auto& route : extras.patrols) {
            json r = json::array();
            for (const auto& c : route) r.push_back(cell(c));
            list.push_back(std::move(r));
        }
    }
    if (!extras.passengers.empty()) {
        json& list = doc["passengers"] = json::array();
        for (const auto& c : extras.passengers) list.push_back(cell(c));
    }
    return doc.dump() + "\n";
}

// One bad entry rejects the whole document, so the caller does not get a partial set of extras.
// Unknown keys are errors as well; a misspelt "walker" is reported instead of being dropped.
std::optional<LevelExtras> ParseLevelExtrasJson(std::string_view text, std::string* error) {
    using nlohmann::json;
    const auto fail = [&](const std::string& message) -> std::optional<LevelExtras> {
        if (error) *error = EscapeText(message);
        return std::nullopt;
    };
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object()) return fail("expected a JSON object");
    LevelExtras extras;
    for (auto& [key, value] : doc.items()) {
        if (key != "transformers" && key != "walkers" && key != "patrols" && key != "passengers")
            return fail("unknown key \"" + key + "\" (expected transformers, walkers, patrols, passengers)");
        if (!value.is_array()) return fail(key + ": expected an array");
        for (size_t i = 0; i < value.size(); ++i) {
            const json& e = value[i];
            const std::string where = key + "[" + std::to_string(i) + "]";
            if (key == "transformers") {
                if (!e.is_object()) return fail(where + ": expected {\"x\":X,\"y\":Y,\"reach\":R}");
                TransformerPlacement t;
                // Pairs each key with a pointer to its field in t, so one loop body checks and
                // stores all three. A missing "reach" keeps the value t started with.
                for (auto [name, field] : {std::pair{"x", &t.x}, std::pair{"y", &t.y}, std::pair{"reach", &t.reach}}) {
                    auto it = e.find(name);
                    if (it == e.end()) {
                        if (std::string_view(name) == "reach") continue;
                        return fail(where + "." + name + ": missing");
                    }
                    if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int>::min() ||
                        it->get<int64_t>() > std::numeric_limits<int>::max())
                        return fail(where + "." + name + ": expected a whole number");
                    *field = int(it->get<int64_t>());
                }
                if (t.reach < 0) return fail(where + ".reach: must be at least 0");
                extras.transformers.push_back(t);
            } else if (key == "walkers" || key == "passengers") {
                auto c = JsonCell(e);
                if (!c) return fail(where + ": expected [X, Y]");
                (key == "walkers" ? extras.walkers : extras.passengers).push_back(*c);
            } else if (key == "patrols") {
                // An empty route is refused here just as a 'patrol' line without numbers is in the
                // text form.
                if (!e.is_array() || e.empty()) return fail(where + ": expected a non-empty array of [X, Y]");
                std::vector<GridCell> route;
                for (size_t k = 0; k < e.size(); ++k) {
                    auto c = JsonCell(e[k]);
                    if (!c) return fail(where + "[" + std::to_string(k) + "]: expected [X, Y]");
                    route.push_back(*c);
                }
                extras.patrols.push_back(std::move(route));
            }
        }
    }
    return extras;
}

// Replaces the extension: "dir/Level7.bytes" gives "dir/Level7-extras.json", in the same folder.
std::string ExtrasPathFor(const std::string& levelPath) {
    std::filesystem::path p(levelPath);
    return (p.parent_path() / (p.stem().string() + "-extras.json")).string();
}

std::optional<LevelSource> ReadLevelFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::optional<LevelSource> {
        if (error) *error = EscapeText(path + ": " + reason);
        return std::nullopt;
    };
    // The comparison is case-sensitive, so ".TXT" is refused, and this happens before the file is
    // opened.
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext != ".txt" && ext != ".json" && ext != ".bytes")
        return fail("unknown level file extension '" + ext + "' (expected .txt, .json or .bytes)");
    auto bytes = ReadFileBytes(path);
    if (!bytes) return fail("cannot read the file");

    if (ext == ".bytes") {
        NrbfReadResult r = ReadLevelNrbf(*bytes);
        if (r.outcome == NrbfOutcome::NotALevel)
            return fail("not a level file (the root object is a " + r.message + ")");
        if (r.outcome != NrbfOutcome::Ok) return fail(r.message);
        LevelSource src{std::move(*r.level), std::nullopt, {}};
        const std::string companion = ExtrasPathFor(path);
        // The companion is optional: without it the level has no extras. Once it exists it must be
        // readable and valid, otherwise the load fails, so a level is not returned without its
        // figures unnoticed.
        if (IsRegularFile(companion)) {
            auto text = ReadFileBytes(companion);
            std::string reason;
            auto extras = text
                ? ParseLevelExtrasJson(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                       &reason)
                : std::nullopt;
            if (!extras) {
                // Written directly because fail would name the level file, while the fault lies in
                // the companion.
                if (error)
                    *error = EscapeText(companion + ": " + (text ? reason : std::string("cannot read the file")));
                return std::nullopt;
            }
            src.extras = std::move(*extras);
        }
        return src;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (ext == ".json") {
        std::string reason;
        auto level = ParseLevelJson(text, &reason);
        if (!level) return fail(reason);
        return LevelSource{std::move(*level), std::nullopt, {}};
    }
    // The error pointer is passed straight through: ParseLevelText gets the path as its file name
    // and already puts it in front of its messages.
    return ParseLevelText(text, path, error);
}

}  // namespace lamplight

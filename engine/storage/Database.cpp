#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
constexpr int kBusyTimeoutMs = 2000;

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// What SQLite would open read-only or refuse without calling the file damaged: a header
// whose magic, read/write versions (bytes 18, 19) or schema format (bytes 44-47) are
// not ones this library writes. Nothing for a file that cannot be read here at all.
std::optional<std::string> HeaderProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[100] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const std::streamsize n = in.gcount();
    if (n == 0) return std::nullopt;  // an empty file is an empty database
    if (n < std::streamsize(sizeof h)) return "the file is shorter than a database header";
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return "not a database file";
    for (int at : {18, 19})
        if (h[at] != 1 && h[at] != 2)
            return "damaged header (byte " + std::to_string(at) + " is " + std::to_string(h[at]) + ")";
    const uint32_t format = uint32_t(h[44]) << 24 | uint32_t(h[45]) << 16 | uint32_t(h[46]) << 8 | h[47];
    if (format > 4) return "unsupported schema format " + std::to_string(format);
    return std::nullopt;
}

// A file name as an SQLite URI path: the characters that end or escape a path are encoded.
std::string UriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Each table of the schema with its columns (name, type, not null, key position), as an
// empty database made from createSql has them.
using TableShapes = std::map<std::string, std::vector<std::string>>;

std::vector<std::string> Columns(sqlite3* db, const std::string& table) {
    std::vector<std::string> columns;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string column;
            for (int i = 0; i < 4; ++i) {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                column += (text ? text : "") + std::string(1, '|');
            }
            columns.push_back(column);
        }
    }
    sqlite3_finalize(stmt);
    return columns;
}

TableShapes ShapesOf(const std::string& createSql) {
    TableShapes shapes;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, createSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &stmt, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                shapes[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = {};
        sqlite3_finalize(stmt);
        for (auto& [table, columns] : shapes) columns = Columns(db, table);
    }
    sqlite3_close_v2(db);
    return shapes;
}
}  // namespace

Database::Database(std::string path, DatabaseSchema schema) : path_(std::move(path)), schema_(std::move(schema)) {
    Open(false);
}

Database::~Database() { Close(); }

void Database::Close() {
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
    RemoveNewLogFiles();
}

std::vector<std::string> Database::LogFilesPresent() const {
    std::vector<std::string> present;
    for (const char* suffix : {"-wal", "-shm"})
        if (Exists(path_ + suffix)) present.push_back(path_ + suffix);
    return present;
}

// A connection that could not write may have created an empty log or index beside the
// file; the file is left as it was found.
void Database::RemoveNewLogFiles() {
    for (const std::string& file : LogFilesPresent()) {
        if (std::find(logFilesBefore_.begin(), logFilesBefore_.end(), file) != logFilesBefore_.end()) continue;
        std::error_code ec;
        if (fs::is_regular_file(file, ec) && fs::file_size(file, ec) == 0 && !ec) fs::remove(file, ec);
    }
    logFilesBefore_.clear();
}

bool Database::Open(bool create) {
    if (db_ && (!readOnly_ || !create)) return true;
    Close();  // a read-only connection is replaced: writing is tried again
    const bool existed = Exists(path_);
    if (!create && !existed) return false;
    if (create) {
        std::error_code ec;
        fs::path parent = fs::path(path_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
            Log::Warning(schema_.label + " " + path_ +
                         ": saving is not possible (cannot create its folder: " + ec.message() + ")");
            return false;
        }
    }
    damaged_ = false;
    if (existed) {
        if (auto problem = HeaderProblem(path_)) {
            damaged_ = true;
            return SetAside(*problem) && create && Open(true);
        }
    }
    logFilesBefore_ = LogFilesPresent();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    std::optional<std::string> failure;
    if (rc != SQLITE_OK) {
        damaged_ = IsDamage(rc);
        failure = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    } else if (sqlite3_db_readonly(db_, "main") == 1) {
        failure = "the file is read-only";
    } else {
        failure = CheckAndPrepare();
    }
    if (!failure) return true;
    if (damaged_) {
        // With the damaged file out of the way, a write starts a fresh one now.
        return SetAside(*failure) && create && Open(true);
    }
    Close();
    if (!existed) {
        Log::Warning(schema_.label + " " + path_ + ": saving is not possible (cannot create the file: " + *failure +
                     ")");
        return false;
    }
    return OpenReadOnly(*failure);
}

// The file could not be opened for writing but may be sound: it is read as it stands,
// changing nothing on disk. Without a log holding saves the file alone is the store,
// read as immutable (no log or index is made beside it); with one, the log is read too,
// and if that fails the file alone still holds every checkpointed save.
bool Database::OpenReadOnly(const std::string& whyNotWritable) {
    logFilesBefore_ = LogFilesPresent();
    std::error_code ec;
    const bool logHoldsSaves = fs::is_regular_file(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0;
    // readonly_shm reads the log through a private copy of its index when the index
    // cannot be written (a full disk).
    const std::vector<const char*> modes = logHoldsSaves
        ? std::vector{"?mode=ro", "?mode=ro&readonly_shm=1", "?immutable=1"}
        : std::vector{"?immutable=1"};
    std::optional<std::string> failure;
    for (const char* mode : modes) {
        const std::string uri = "file:" + UriPath(path_) + mode;
        int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        readOnly_ = true;
        damaged_ = false;
        if (rc != SQLITE_OK) {
            damaged_ = IsDamage(rc);
            failure = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        } else {
            failure = Check(nullptr);
        }
        if (!failure) {
            Log::Warning(schema_.label + " " + path_ + ": saving is not possible (" + whyNotWritable +
                         "); its values are read, and saving is tried again at the next save");
            return true;
        }
        if (damaged_) return SetAside(*failure) && false;
        Close();
    }
    Log::Error(schema_.label + " " + path_ + ": cannot open (" + whyNotWritable + "), nor read it: " + *failure);
    return false;
}

// Checks the file before anything is written to it: our application id (or none yet),
// no newer version, integrity, and every table of ours in its own shape. *tablesMissing
// tells that some of our tables are absent. Returns a failure text; damaged_ tells
// damage from other failures.
std::optional<std::string> Database::Check(bool* tablesMissing) {
    // A damaged file must keep its bytes: no checkpoint into it when we close it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::optional<std::string> failure;
    // Not a database, corrupt, or a schema this library cannot read: the file is not ours.
    const auto failed = [&](int rc, std::string text) {
        const std::string message = sqlite3_errmsg(db_);
        damaged_ = IsDamage(rc) || message.find("unsupported file format") != std::string::npos ||
            message.find("malformed") != std::string::npos;
        failure = std::move(text) + ": " + message;
    };
    auto queryInt = [&](const char* sql) -> int64_t {
        sqlite3_stmt* stmt = nullptr;
        int64_t value = 0;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
        else if (!failure) failed(rc, sql);
        sqlite3_finalize(stmt);
        return value;
    };
    appId_ = queryInt("PRAGMA application_id");
    version_ = queryInt("PRAGMA user_version");
    if (failure) return failure;
    if (appId_ != 0 && appId_ != schema_.applicationId) {
        damaged_ = true;
        return "not a " + schema_.label + " file (application id " + std::to_string(appId_) + ")";
    }
    if (version_ > schema_.version) {
        damaged_ = true;
        return "written by a newer version (" + std::to_string(version_) + ")";
    }

    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(8)", -1, &stmt, nullptr);
    std::string verdict;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (!verdict.empty()) verdict += "; ";
        for (const char* c = text ? text : ""; *c; ++c) verdict += *c == '\n' ? ' ' : *c;  // one log line
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) failed(rc, "integrity check");
    sqlite3_finalize(stmt);
    if (failure) return failure;
    if (verdict != "ok") {
        damaged_ = true;
        return "integrity check failed: " + verdict;
    }

    if (shapes_.empty()) shapes_ = ShapesOf(schema_.createSql);
    size_t missing = 0;
    for (const auto& [table, columns] : shapes_) {
        const std::vector<std::string> found = Columns(db_, table);
        if (found.empty()) {
            ++missing;
        } else if (found != columns) {
            damaged_ = true;
            return "table " + table + " is not the " + schema_.label + "'s";
        }
    }
    // A file of ours with none of our tables has lost what it held: kept aside as found.
    // Some tables missing from an otherwise sound store are made again beside the others.
    if (appId_ == schema_.applicationId && missing == shapes_.size()) {
        damaged_ = true;
        return "none of the " + schema_.label + "'s tables are in it";
    }
    if (tablesMissing) *tablesMissing = missing > 0;
    return std::nullopt;
}

// Checks the file, then applies the durable settings and creates what is missing.
std::optional<std::string> Database::CheckAndPrepare() {
    bool tablesMissing = false;
    if (auto failure = Check(&tablesMissing)) return failure;

    // WAL with synchronous=FULL: a commit appends to the log and syncs it once, so it
    // is durable when it returns, and a crash mid-commit leaves the previous state
    // readable (the torn frame fails its checksum). DELETE mode would need two or three
    // syncs per save for the same guarantee.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            damaged_ = IsDamage(rc);
            return std::string(sql) + ": " + sqlite3_errmsg(db_);
        }
    }
    if (appId_ == 0 || version_ < schema_.version || tablesMissing) {
        // Missing tables of a sound store are created again; its other contents stay.
        std::string sql = "BEGIN IMMEDIATE;" + schema_.createSql +
            ";PRAGMA application_id=" + std::to_string(schema_.applicationId) +
            ";PRAGMA user_version=" + std::to_string(schema_.version) + ";COMMIT";
        if (int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db_);
            damaged_ = IsDamage(rc);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return "create tables: " + message;
        }
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return std::nullopt;
}

bool Database::Exec(std::string_view sql, std::string_view context) {
    if (!db_) return false;
    std::string text(sql);
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Fail(rc, context);
    return false;
}

void Database::Fail(int rc, std::string_view context) {
    if (!db_) return;
    std::string message = std::string(context) + ": " + sqlite3_errmsg(db_);
    if (IsDamage(rc) || message.find("unsupported file format") != std::string::npos) {
        SetAside(message);
        return;
    }
    Log::Error(schema_.label + " " + path_ + ": " + message);
}

bool Database::SetAside(std::string_view reason) {
    ++asideCount_;
    if (db_) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();  // statements still alive finish the close when they are finalized
    }
    std::string base = path_ + ".damaged-" + Timestamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal"); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        Log::Error(schema_.label + " " + path_ + " is damaged (" + std::string(reason) +
                   ") and cannot be kept aside: " + ec.message());
        return false;
    }
    // The log and its index belong to the damaged file; they move with it.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (Exists(path_ + suffix)) fs::rename(path_ + suffix, target + suffix, ignored);
    }
    Log::Warning(schema_.label + " " + path_ + " is damaged (" + std::string(reason) + "); kept aside as " + target +
                 "; starting with an empty " + schema_.label);
    return true;
}

bool Database::HasFile() const { return db_ || Exists(path_); }

bool Database::Read(const Body& body) {
    if (!Open(false)) return false;
    return body(*this);
}

bool Database::Write(const Body& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Open(true) || readOnly_) return false;
        int asideBefore = asideCount_;
        if (Exec("BEGIN IMMEDIATE", "begin a save")) {
            if (body(*this) && Exec("COMMIT", "commit a save")) return true;
        }
        if (asideCount_ != asideBefore) continue;  // the file turned out damaged and was set aside
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return false;
}

Database::Statement Database::Prepare(std::string_view sql) {
    if (!db_) return {};
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        Fail(rc, "prepare \"" + std::string(sql) + "\"");
        sqlite3_finalize(stmt);
        return {};
    }
    return Statement(this, stmt);
}

Database::Statement::Statement(Database* owner, sqlite3_stmt* stmt) : owner_(owner), stmt_(stmt) {}
Database::Statement::~Statement() { sqlite3_finalize(stmt_); }
Database::Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_), stmt_(other.stmt_), failed_(other.failed_) {
    other.stmt_ = nullptr;
}
Database::Statement& Database::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        owner_ = other.owner_;
        stmt_ = other.stmt_;
        failed_ = other.failed_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Database::Statement& Database::Statement::Bind(int index, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}
Database::Statement& Database::Statement::Bind(int index, const std::vector<uint8_t>& blob) {
    // A zero-length blob needs a non-null pointer, or SQLite binds NULL.
    static const uint8_t kEmpty = 0;
    if (stmt_)
        sqlite3_bind_blob(stmt_, index, blob.empty() ? &kEmpty : blob.data(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}
Database::Statement& Database::Statement::Bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Database::Statement::Step() {
    if (!stmt_ || failed_) {
        failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    failed_ = true;
    owner_->Fail(rc, "run \"" + std::string(sqlite3_sql(stmt_)) + "\"");
    return false;
}

bool Database::Statement::Run() {
    while (Step()) {}
    return !failed_;
}

bool Database::Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
bool Database::Statement::IsInteger(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }
bool Database::Statement::IsBlob(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_BLOB; }
int64_t Database::Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
std::string Database::Statement::Text(int column) const {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}
std::vector<uint8_t> Database::Statement::Blob(int column) const {
    auto data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

}  // namespace engine

#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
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
}  // namespace

Database::Database(std::string path, DatabaseSchema schema) : path_(std::move(path)), schema_(std::move(schema)) {
    Open(false);
}

Database::~Database() { Close(); }

void Database::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::Open(bool create) {
    if (db_) return true;
    if (!create && !Exists(path_)) return false;
    if (create) {
        std::error_code ec;
        fs::path parent = fs::path(path_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        if (ec) {
            Log::Error(schema_.label + " " + path_ + ": cannot create its folder: " + ec.message());
            return false;
        }
    }
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error(schema_.label + " " + path_ + ": cannot open: " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
        Close();
        return false;
    }
    damaged_ = false;
    if (auto failure = CheckAndPrepare()) {
        if (damaged_) {
            // With the damaged file out of the way, a write starts a fresh one now.
            return SetAside(*failure) && create && Open(true);
        }
        Log::Error(schema_.label + " " + path_ + ": cannot open: " + *failure);
        Close();
        return false;
    }
    return true;
}

// Checks the file before anything is written to it, then applies the durable settings
// and the schema. Returns a failure text; damaged_ tells damage from other failures.
std::optional<std::string> Database::CheckAndPrepare() {
    // A damaged file must keep its bytes: no checkpoint into it when we close it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::optional<std::string> failure;
    auto queryInt = [&](const char* sql) -> int64_t {
        sqlite3_stmt* stmt = nullptr;
        int64_t value = 0;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
        else if (!failure) {
            damaged_ = IsDamage(rc);
            failure = std::string(sql) + ": " + sqlite3_errmsg(db_);
        }
        sqlite3_finalize(stmt);
        return value;
    };
    int64_t appId = queryInt("PRAGMA application_id");
    int64_t version = queryInt("PRAGMA user_version");
    if (failure) return failure;
    if (appId != 0 && appId != schema_.applicationId) {
        damaged_ = true;
        return "not a " + schema_.label + " file (application id " + std::to_string(appId) + ")";
    }
    if (version > schema_.version) {
        damaged_ = true;
        return "written by a newer version (" + std::to_string(version) + ")";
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
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        damaged_ = IsDamage(rc);
        return std::string("integrity check: ") + sqlite3_errmsg(db_);
    }
    if (verdict != "ok") {
        damaged_ = true;
        return "integrity check failed: " + verdict;
    }

    // WAL with synchronous=FULL: a commit appends to the log and syncs it once, so it
    // is durable when it returns, and a crash mid-commit leaves the previous state
    // readable (the torn frame fails its checksum). DELETE mode would need two or three
    // syncs per save for the same guarantee.
    if (!Exec("PRAGMA journal_mode=WAL", "set journal mode") || !Exec("PRAGMA synchronous=FULL", "set synchronous"))
        return std::string("settings: ") + sqlite3_errmsg(db_);
    if (appId == 0 || version < schema_.version) {
        std::string sql = "BEGIN IMMEDIATE;" + schema_.createSql +
            ";PRAGMA application_id=" + std::to_string(schema_.applicationId) +
            ";PRAGMA user_version=" + std::to_string(schema_.version) + ";COMMIT";
        if (!Exec(sql, "create tables")) {
            std::string message = sqlite3_errmsg(db_);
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
    if (IsDamage(rc)) {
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
        if (!Open(true)) return false;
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

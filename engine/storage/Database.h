#pragma once
// One SQLite file owned by a store (save store, preferences): opening with durable
// settings, damage detection, keeping a damaged file aside, and small statement helpers.
// Nothing here throws; failures are logged with the file path and SQLite's message.
//
// Damage (a file that is not a sound store of ours: bad header, corrupt pages, another
// program's database, a newer version, our tables with other columns) sets the file
// aside. A sound file that cannot be written (read-only folder, full disk, a log that
// cannot be created) is opened read-only instead: its values are read, nothing on disk
// changes, and every write tries the read-write open again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct DatabaseSchema {
    std::string label;      // "save store", "preferences": names the store in log lines
    int32_t applicationId;  // tags our files so a foreign database is not taken for ours
    int32_t version;        // a file of a newer version is kept aside, not misread
    std::string createSql;  // CREATE TABLE IF NOT EXISTS ... for every table
};

class Database {
public:
    // The file is opened (and checked) now if it exists; otherwise it is created by the
    // first write, so a store that is only read leaves no file behind.
    Database(std::string path, DatabaseSchema schema);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& Path() const { return path_; }
    bool HasFile() const;
    // True while the file is open for reading only because it cannot be written.
    bool ReadOnly() const { return db_ && readOnly_; }

    class Statement;
    using Body = std::function<bool(Database&)>;

    // Runs body on the open database; false (and nothing done) when there is no file
    // and create is false, or the file cannot be opened.
    bool Read(const Body& body);
    // Runs body inside one write transaction (BEGIN IMMEDIATE ... COMMIT), creating the
    // file if needed; a body returning false rolls back. Retries once on a fresh file
    // when the old one turns out to be damaged.
    bool Write(const Body& body);

    // Prepares sql on the open connection; an invalid statement on failure (logged).
    Statement Prepare(std::string_view sql);
    // Records a failed SQLite call: logs it, and keeps the file aside if it is damaged.
    void Fail(int rc, std::string_view context);
    // Closes the file and keeps it aside (renamed beside it, with its log) with a warning
    // naming the reason; false if it could not be renamed (logged as an error).
    bool SetAside(std::string_view reason);

private:
    bool Open(bool create);
    bool OpenReadOnly(const std::string& whyNotWritable);
    std::optional<std::string> Check(bool* tablesMissing);
    std::optional<std::string> CheckAndPrepare();
    bool Exec(std::string_view sql, std::string_view context);
    void Close();
    std::vector<std::string> LogFilesPresent() const;
    void RemoveNewLogFiles();

    std::string path_;
    DatabaseSchema schema_;
    sqlite3* db_ = nullptr;
    int asideCount_ = 0;
    bool damaged_ = false;             // set when the open file was found damaged; closed and kept aside
    bool readOnly_ = false;            // open for reading only: the file is sound but cannot be written
    int64_t appId_ = 0, version_ = 0;  // as the open file holds them
    std::map<std::string, std::vector<std::string>> shapes_;  // our tables' columns, from createSql
    std::vector<std::string> logFilesBefore_;                 // -wal/-shm beside the file before it was opened
};

// A prepared statement with its bindings; steps report SQLite's result through the owner.
class Database::Statement {
public:
    Statement() = default;
    Statement(Database* owner, sqlite3_stmt* stmt);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool Valid() const { return stmt_ != nullptr; }
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::vector<uint8_t>& blob);
    Statement& Bind(int index, int64_t value);

    // True with a row available, false at the end or on error (then Failed() is set).
    bool Step();
    bool Failed() const { return failed_; }
    // Runs to completion; false on error.
    bool Run();

    bool IsNull(int column) const;
    bool IsInteger(int column) const;
    bool IsBlob(int column) const;
    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<uint8_t> Blob(int column) const;

private:
    Database* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

}  // namespace engine

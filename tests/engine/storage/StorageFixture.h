/*
 * Gives each test its own temporary directory, made in SetUp and deleted in TearDown with whatever
 * the test left there. The free functions work on the raw files or through a separate SQLite
 * connection, so a test can change what a store finds on disk without going through that store.
 * The log helpers search the captured lines, which SetUp empties, so a test sees what was logged
 * since then or since it last cleared the capture itself.
 */
#pragma once
// A fresh data folder per test, plus helpers to look at and damage the files in it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace storage_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, the same as an empty file.
inline Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncating first means shorter contents leave no tail of the old file behind.
inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs one statement on a database file outside the store (to plant bad records).
inline void RawExec(const fs::path& path, const std::string& sql, const Bytes* blob = nullptr) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this function only; the calling test carries on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // A null pointer would bind SQL NULL, so an empty vector passes "" to get a zero-length blob
    // instead.
    if (blob)
        sqlite3_bind_blob(stmt, 1, blob->empty() ? "" : static_cast<const void*>(blob->data()), int(blob->size()),
                          SQLITE_TRANSIENT);
    // A statement that yields a row returns SQLITE_ROW and fails here, so this suits writes rather
    // than queries.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "lamplight-storage-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        engine::Log::ClearCapture();
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path File(const char* name) const { return fs::path(folder) / name; }

    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    // Files kept aside as damaged copies of name.
    std::vector<fs::path> DamagedCopies(const std::string& name) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string file = entry.path().filename().string();
            // SQLite's side files are left out so that one damaged database counts once.
            if (file.starts_with(name + ".damaged-") && !file.ends_with("-wal") && !file.ends_with("-shm"))
                found.push_back(entry.path());
        }
        return found;
    }

    static bool Logged(engine::LogLevel level, const std::string& part) {
        for (const auto& line : engine::Log::Captured())
            if (line.level == level && line.text.find(part) != std::string::npos) return true;
        return false;
    }
    static size_t CountLevel(engine::LogLevel level) {
        size_t n = 0;
        for (const auto& line : engine::Log::Captured()) n += line.level == level;
        return n;
    }

    std::string folder;
};

}  // namespace storage_test

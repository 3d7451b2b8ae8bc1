// Damage never stops the game: a damaged store file is kept aside byte for byte and a
// fresh store takes its place; an unreadable record loads as absent and is kept.
#include <functional>
#include <random>

#include "StorageFixture.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveBlob.h"
#include "engine/storage/SaveStore.h"
#include "game/PlayRecords.h"
#include "level/PlayerData.h"

namespace storage_test {
namespace {

using engine::LogLevel;
using engine::SaveStore;
using lamplight::PlayerData;

// Damages store files in many ways and checks what the next open or load makes of them. Damage to
// the file is applied after the store that wrote it has closed; a fresh instance must then start
// empty and leave a byte-exact copy beside it. Damage to a single record is written into the row
// through a separate SQL connection, and the load must report it absent while the rest of the
// store goes on working. The tables of damages and records feed parameterized tests, so a new case
// is one more row.
struct FileDamage {
    const char* name;
    std::function<void(const fs::path&)> damage;
};

// Overwrites up to count bytes starting at from, stopping at the end of the file. The fixed seed
// gives the same garbage on each run. SIZE_MAX as count works with from 0; a larger from would
// wrap the sum round to a small end and change nothing.
void Garble(const fs::path& file, size_t from, size_t count) {
    Bytes bytes = ReadBytes(file);
    std::mt19937 rng(7);
    for (size_t i = from; i < std::min(bytes.size(), from + count); ++i) bytes[i] = uint8_t(rng());
    WriteBytes(file, bytes);
}

void SetByte(const fs::path& file, size_t at, uint8_t value) {
    Bytes bytes = ReadBytes(file);
    // A failed ASSERT leaves this helper, not the calling test, so the file is then left as it
    // was.
    ASSERT_GT(bytes.size(), at);
    bytes[at] = value;
    WriteBytes(file, bytes);
}

const FileDamage kFileDamages[] = {
    {"garbage over the whole file", [](const fs::path& f) { Garble(f, 0, SIZE_MAX); }},
    {"truncated inside the header", [](const fs::path& f) { fs::resize_file(f, 60); }},
    {"truncated inside a page", [](const fs::path& f) { fs::resize_file(f, 4096 + 700); }},
    {"garbled table page", [](const fs::path& f) { Garble(f, 4096 + 8, 4000); }},
    {"another program's database",
     [](const fs::path& f) {
         // Without the removal, the store's own tables would still be in the file next to notes.
         fs::remove(f);
         RawExec(f, "CREATE TABLE notes(text)");
         RawExec(f, "PRAGMA application_id=1234");
     }},
    {"written by a newer version", [](const fs::path& f) { RawExec(f, "PRAGMA user_version=99"); }},
    // SQLite opens a file with an unknown write version read-only, so saving would fail
    // for good; an unknown schema format makes it unopenable.
    {"write version byte damaged", [](const fs::path& f) { SetByte(f, 18, 0x63); }},
    {"read version byte damaged", [](const fs::path& f) { SetByte(f, 19, 0x63); }},
    {"schema format byte damaged", [](const fs::path& f) { SetByte(f, 47, 0x2a); }},
    {"our store with its tables dropped",
     [](const fs::path& f) {
         // With both tables gone the file counts as damaged. Losing damaged_values alone is
         // repaired in place instead, as AMissingTableIsMadeAgainAndTheValuesStay shows.
         RawExec(f, "DROP TABLE save_values");
         RawExec(f, "DROP TABLE damaged_values");
     }},
    {"our table with other columns",
     [](const fs::path& f) {
         // The table keeps its name but loses the data column that records are held in, so looking
         // for the table by name would not reveal this damage.
         RawExec(f, "DROP TABLE save_values");
         RawExec(f, "CREATE TABLE save_values(key TEXT PRIMARY KEY, value INTEGER)");
     }},
};

class DamagedFileTest : public StorageFixture, public ::testing::WithParamInterface<FileDamage> {};

TEST_P(DamagedFileTest, StartsWithDefaultsAndKeepsTheDamagedFileAside) {
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{false, 12}));
        ASSERT_TRUE(store.SaveBool("Vibrate", false));
    }
    GetParam().damage(File("save.db"));
    // The bytes are taken after the damage and before the store opens the file again, as this is
    // the content the kept copy must match. Clearing the log here ties the warnings below to the
    // second opening.
    const Bytes damaged = ReadBytes(File("save.db"));
    engine::Log::ClearCapture();

    SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    EXPECT_FALSE(store.Exists("PlayerData"));
    EXPECT_FALSE(store.Load<PlayerData>("PlayerData").has_value());
    EXPECT_FALSE(store.LoadBool("Vibrate").has_value());
    EXPECT_TRUE(Logged(LogLevel::Warning, File("save.db").string() + " is damaged"));

    auto copies = DamagedCopies("save.db");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), damaged);
    EXPECT_TRUE(Logged(LogLevel::Warning, copies[0].string()));

    // The fresh store works and is kept like any other.
    ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, 3}));
    SaveStore reopened(folder);
    lamplight::RegisterSaveTypes(reopened);
    EXPECT_EQ(reopened.Load<PlayerData>("PlayerData"), (PlayerData{true, 3}));
    // Opening the fresh store again must not set it aside too, so the count stays at one.
    EXPECT_EQ(DamagedCopies("save.db").size(), 1u);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so other characters are dropped: "garbled table page" becomes "garbledtablepage". Two
// rows whose names differ only in spaces or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTest, ::testing::ValuesIn(kFileDamages), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

class DamagedFileExtrasTest : public StorageFixture {};

TEST_F(DamagedFileExtrasTest, TwoDamagesKeepTwoCopiesAndPreferencesAreUntouched) {
    engine::Preferences(folder).SetInt("didRate", 1);
    // The second round damages the fresh store that replaced the first. Its copy has to get a name
    // of its own, or it would overwrite the earlier one and the count would be 1.
    for (int round = 0; round < 2; ++round) {
        {
            SaveStore store(folder);
            lamplight::RegisterSaveTypes(store);
            ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, round}));
        }
        Garble(File("save.db"), 0, SIZE_MAX);
        SaveStore store(folder);
        EXPECT_FALSE(store.Exists("PlayerData"));
    }
    EXPECT_EQ(DamagedCopies("save.db").size(), 2u);
    EXPECT_EQ(engine::Preferences(folder).GetInt("didRate", 0), 1);
}

TEST_F(DamagedFileExtrasTest, AMissingTableIsMadeAgainAndTheValuesStay) {
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{false, 12}));
    }
    RawExec(File("save.db"), "DROP TABLE damaged_values");
    engine::Log::ClearCapture();

    SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, 12}));
    EXPECT_TRUE(DamagedCopies("save.db").empty());
    EXPECT_EQ(CountLevel(LogLevel::Warning) + CountLevel(LogLevel::Error), 0u);
    // The table made again takes a record that cannot be read.
    const Bytes garbage{1, 2, 3};
    // Three bytes are too short to hold even the four-byte checksum, so the record cannot be read.
    // The load then has to move it into the table that was dropped above, which proves that the
    // table is back.
    RawExec(File("save.db"), "UPDATE save_values SET data = ?1 WHERE key = 'PlayerData'", &garbage);
    EXPECT_FALSE(store.Load<PlayerData>("PlayerData").has_value());
    EXPECT_TRUE(Logged(LogLevel::Warning, "moved to damaged_values"));
    ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, 13}));
    EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{true, 13}));
}

TEST_F(DamagedFileExtrasTest, DamagedPreferencesAreKeptAsideAndReadAsDefaults) {
    // The temporary Preferences is gone at the end of this statement, before the file is garbled.
    ASSERT_TRUE(engine::Preferences(folder).SetInt("didRate", 1));
    Garble(File("prefs.db"), 0, SIZE_MAX);
    const Bytes damaged = ReadBytes(File("prefs.db"));

    engine::Preferences prefs(folder);
    EXPECT_EQ(prefs.GetInt("didRate", 0), 0);
    EXPECT_FALSE(prefs.HasKey("didRate"));
    auto copies = DamagedCopies("prefs.db");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), damaged);
    ASSERT_TRUE(prefs.SetInt("didRate", 1));
    EXPECT_EQ(engine::Preferences(folder).GetInt("didRate", 0), 1);
}

Bytes Record(std::function<void(engine::BlobWriter&)> write) {
    engine::BlobWriter writer;
    write(writer);
    return writer.Finish();
}

// Appends the CRC-32 of the body, lowest byte first: 0x11223344 is added as 44 33 22 11. A
// handmade record thus passes the checksum, and the load has to reject it for its content.
Bytes WithChecksum(Bytes body) {
    uint32_t crc = engine::Crc32(body.data(), body.size());
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(crc >> (8 * i)));
    return body;
}

struct BadRecord {
    const char* name;
    Bytes blob;
};

// The handmade records show the layout: a format byte, then each value after a tag byte, 0x01 for
// a bool and 0x02 for a 32-bit integer with its lowest byte first. PlayerData is a bool followed
// by an integer, so the last three rows have sound checksums but do not match what its adapter
// reads.
const BadRecord kBadRecords[] = {
    {"flipped bit",
     [] {
         Bytes b = Record([](auto& w) {
             w.WriteBool(true);
             w.WriteInt32(7);
         });
         // Byte 4 is the lowest byte of the integer, so 7 becomes 23. That is still a legal value,
         // which leaves the checksum to notice the change.
         b[4] ^= 0x10;
         return b;
     }()},
    {"empty", {}},
    {"unknown format", WithChecksum({9, 0x01, 1, 0x02, 7, 0, 0, 0})},
    {"bool out of range", WithChecksum({1, 0x01, 2, 0x02, 7, 0, 0, 0})},
    {"values in the wrong order", Record([](auto& w) {
         w.WriteInt32(7);
         w.WriteBool(true);
     })},
    {"value missing", Record([](auto& w) { w.WriteBool(true); })},
    {"value left over", Record([](auto& w) {
         w.WriteBool(true);
         w.WriteInt32(7);
         w.WriteInt32(8);
     })},
};

class BadRecordTest : public StorageFixture, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(BadRecordTest, LoadsAsAbsentAndIsKeptInDamagedValues) {
    SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    // The UPDATE below needs an existing row to change; with no saved record it would succeed and
    // alter nothing.
    ASSERT_TRUE(store.Save("PlayerData", PlayerData{false, 12}));
    ASSERT_TRUE(store.SaveBool("Vibrate", false));
    const Bytes& blob = GetParam().blob;
    RawExec(File("save.db"), "UPDATE save_values SET data = ?1 WHERE key = 'PlayerData'", &blob);

    // This load finds the damage and moves the record away, so the checks of Exists and
    // damaged_values have to come after it.
    EXPECT_FALSE(store.Load<PlayerData>("PlayerData").has_value());
    EXPECT_TRUE(Logged(LogLevel::Warning, "\"PlayerData\" cannot be read"));
    EXPECT_FALSE(store.Exists("PlayerData"));

    // The raw record is kept; the rest of the store and later saves are unaffected.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File("save.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT type, data FROM damaged_values WHERE key = 'PlayerData'", -1, &stmt, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "PlayerData");
    auto data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 1));
    // The bytes are copied before the statement is finalized, which ends the life of the pointer.
    // For the empty record SQLite returns a null pointer and length 0, and the range from null to
    // null gives an empty Bytes.
    EXPECT_EQ(Bytes(data, data + sqlite3_column_bytes(stmt, 1)), blob);
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    EXPECT_EQ(store.LoadBool("Vibrate"), false);
    ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, 5}));
    EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{true, 5}));
    EXPECT_TRUE(DamagedCopies("save.db").empty());
}

INSTANTIATE_TEST_SUITE_P(Records, BadRecordTest, ::testing::ValuesIn(kBadRecords), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

// Best results whose level count disagrees with the entries that follow it.
struct CountedRecord {
    const char* name;
    std::vector<int32_t> values;
    std::optional<lamplight::BestResults> loads;  // absent: read as damaged
};

// The values are a count followed by four integers per level: {1, 3, 5, 2, 0} is one level, number
// 3, with results 5, 2, 0. A negative count reads no entries, so {-4} ends cleanly, while {-1, 3,
// 5, 2, 0} leaves four values unread and is damaged. A count of 2 with one entry runs out of
// values instead.
const CountedRecord kCountedRecords[] = {
    {"one level", {1, 3, 5, 2, 0}, lamplight::BestResults{{{3, {5, 2, 0}}}}},
    {"no levels", {0}, lamplight::BestResults{}},
    {"a negative count reads as no levels", {-4}, lamplight::BestResults{}},
    {"a negative count before entries", {-1, 3, 5, 2, 0}, std::nullopt},
    {"more levels claimed than stored", {2, 3, 5, 2, 0}, std::nullopt},
    {"a count beyond any level set", {INT32_MAX, 3, 5, 2, 0}, std::nullopt},
    {"fewer levels claimed than stored", {1, 3, 5, 2, 0, 4, 6, 1, 1}, std::nullopt},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CountedRecord.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const CountedRecord& record, std::ostream* os) { *os << record.name; }

class CountedRecordTest : public StorageFixture, public ::testing::WithParamInterface<CountedRecord> {};

TEST_P(CountedRecordTest, LoadsWhenTheCountFitsTheEntries) {
    SaveStore store(folder);
    lamplight::RegisterPlayRecordTypes(store);
    // Saves a valid record first so that the row exists with the right type name; the UPDATE then
    // swaps its data alone.
    ASSERT_TRUE(store.Save(lamplight::kBestResultsKey, lamplight::BestResults{{{1, {4, 3, 0}}}}));
    const Bytes blob = Record([](auto& w) {
        for (int32_t v : GetParam().values) w.WriteInt32(v);
    });
    RawExec(File("save.db"), "UPDATE save_values SET data = ?1 WHERE key = 'BestResults'", &blob);

    EXPECT_EQ(store.Load<lamplight::BestResults>(lamplight::kBestResultsKey), GetParam().loads);
    // The warning must appear exactly when the load is expected to fail, so a lone negative count
    // has to pass without one.
    EXPECT_EQ(Logged(LogLevel::Warning, "\"BestResults\" cannot be read"), !GetParam().loads);
}

INSTANTIATE_TEST_SUITE_P(Records, CountedRecordTest, ::testing::ValuesIn(kCountedRecords), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

TEST_F(DamagedFileExtrasTest, ValueOfAnotherTypeLoadsAsAbsentAndStaysInPlace) {
    SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    // The stored record is sound and just has another type than the one asked for. It is therefore
    // refused without being moved to damaged_values, and LoadBool still finds it afterwards.
    ASSERT_TRUE(store.SaveBool("PlayerData", false));
    EXPECT_FALSE(store.Load<PlayerData>("PlayerData").has_value());
    EXPECT_TRUE(Logged(LogLevel::Warning, "\"PlayerData\" holds a \"bool\" value, not \"PlayerData\""));
    EXPECT_EQ(store.LoadBool("PlayerData"), false);
    EXPECT_FALSE(store.LoadInt32("PlayerData").has_value());
}

}  // namespace
}  // namespace storage_test

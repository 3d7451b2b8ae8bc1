// The save store's main paths: empty first run, PlayerData through its adapter, plain
// bools, replacing values, DeleteAll, reopening, registration, the default instance.
#include <variant>

#include "StorageFixture.h"
#include "engine/platform/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/PlayRecords.h"
#include "level/PlayerData.h"

namespace storage_test {
namespace {

using engine::LogLevel;
using engine::SaveStore;
using lamplight::PlayerData;
using lamplight::PlayerDataSerializer;
using Value = std::variant<bool, int32_t>;

// Tests the save layer at two depths. The serializers run against a writer and a reader that live
// in memory, which pins the order and kind of the stored values without a file. The store tests
// then use real files in the fixture's folder, and drop one instance before opening the next to
// show that values survive. Adapters belong to a store instance, so a new instance has to be given
// them again before it can load PlayerData.
class RecordingWriter final : public engine::SaveWriter {
public:
    void WriteBool(bool value) override { values.emplace_back(value); }
    void WriteInt32(int32_t value) override { values.emplace_back(value); }
    std::vector<Value> values;
};

// Hands out recorded values; a read of the wrong kind or past the end is noted.
class ScriptedReader final : public engine::SaveReader {
public:
    explicit ScriptedReader(std::vector<Value> v) : values(std::move(v)) {}
    bool ReadBool() override { return Next<bool>(); }
    int32_t ReadInt32() override { return Next<int32_t>(); }
    std::vector<Value> values;
    size_t next = 0;
    bool misread = false;

private:
    template <class T>
    T Next() {
        // A failed read does not advance next and returns a zero value, so the serializer runs on
        // to its end and the test inspects misread afterwards. The bounds check must come first,
        // as values[next] is not valid past the end.
        if (next >= values.size() || !std::holds_alternative<T>(values[next])) {
            misread = true;
            return T{};
        }
        return std::get<T>(values[next++]);
    }
};

TEST(PlayerDataSerializerTest, WritesShowAdsThenLastLevelAndReadsThemBack) {
    PlayerDataSerializer serializer;
    RecordingWriter writer;
    // The order of these two values is the stored format; swapping them in the serializer would
    // make existing records unreadable.
    serializer.Write(PlayerData{.showAds = true, .lastLevel = 7}, writer);
    EXPECT_EQ(writer.values, (std::vector<Value>{true, int32_t(7)}));

    ScriptedReader reader(writer.values);
    EXPECT_EQ(serializer.Read(reader), (PlayerData{true, 7}));
    EXPECT_FALSE(reader.misread);
    EXPECT_EQ(reader.next, 2u);

    // Reading into an existing record replaces both fields.
    ScriptedReader second({false, int32_t(-3)});
    // Both starting values differ from the scripted ones, so a field that Read left alone would
    // show up in the comparison.
    PlayerData c{.showAds = true, .lastLevel = 40};
    serializer.Read(second, c);
    EXPECT_EQ(c, (PlayerData{false, -3}));
    EXPECT_FALSE(second.misread);
}

// Writes value through adapter, expects exactly the values in that order, and reads
// them back into a new record, expecting every value read and nothing misread.
template <class T>
void ExpectStoredAs(const engine::SaveAdapter<T>& adapter, const T& value, const std::vector<Value>& values) {
    RecordingWriter writer;
    adapter.Write(value, writer);
    EXPECT_EQ(writer.values, values);
    // The reader gets the expected values and not the writer's output, so reading is checked
    // against the format even if writing is wrong.
    ScriptedReader reader(values);
    EXPECT_EQ(adapter.Read(reader), value);
    EXPECT_FALSE(reader.misread);
    EXPECT_EQ(reader.next, values.size());
}

TEST(PlayRecordSerializerTest, WriteTheFieldsInOrderAndReadThemBack) {
    lamplight::DailyRecordSerializer daily;
    ExpectStoredAs(daily, lamplight::DailyRecord{20261224, 11, 2, 5, 9},
                   {int32_t(20261224), int32_t(11), int32_t(2), int32_t(5), int32_t(9)});
    lamplight::BestResultsSerializer best;
    // Two levels give nine integers: the count 2, then 2, 8, 3, 1 for level 2 and 7, 20, 1, 0 for
    // level 7. An empty set is still written as a count of 0, not as nothing.
    ExpectStoredAs(
        best, lamplight::BestResults{{{2, {8, 3, 1}}, {7, {20, 1, 0}}}},
        {int32_t(2), int32_t(2), int32_t(8), int32_t(3), int32_t(1), int32_t(7), int32_t(20), int32_t(1), int32_t(0)});
    ExpectStoredAs(best, lamplight::BestResults{}, {int32_t(0)});

    // Reading into an existing daily record replaces every field.
    ScriptedReader reader({int32_t(20261225), int32_t(4), int32_t(3), int32_t(1), int32_t(6)});
    // As with PlayerData, each field starts with a value other than the one to be read, so none
    // can be skipped unnoticed.
    lamplight::DailyRecord c{20261224, 11, 2, 5, 9};
    daily.Read(reader, c);
    EXPECT_EQ(c, (lamplight::DailyRecord{20261225, 4, 3, 1, 6}));
}

TEST(PlayerDataTest, DefaultsAreAdsOnAtLevelOne) {
    EXPECT_EQ(PlayerData{}, (PlayerData{.showAds = true, .lastLevel = 1}));
}

class SaveStoreTest : public StorageFixture {};

TEST_F(SaveStoreTest, FirstRunIsEmptyAndWritesNothingUntilTheFirstSave) {
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        EXPECT_FALSE(store.Exists("PlayerData"));
        EXPECT_FALSE(store.Load<PlayerData>("PlayerData").has_value());
        EXPECT_FALSE(store.LoadBool("Vibrate").has_value());
        // DeleteAll has nothing to delete yet. It has to succeed without creating the file, which
        // the empty folder on the next line confirms.
        EXPECT_TRUE(store.DeleteAll());
        EXPECT_TRUE(FileNames().empty());

        EXPECT_TRUE(store.Save("PlayerData", PlayerData{}));
        EXPECT_TRUE(fs::exists(File("save.db")));
        EXPECT_TRUE(store.Exists("PlayerData"));
        EXPECT_FALSE(store.Exists("Vibrate"));
    }
    // A missing file is the normal first run, so it must not be logged as a problem.
    EXPECT_EQ(CountLevel(LogLevel::Warning) + CountLevel(LogLevel::Error), 0u);
}

TEST_F(SaveStoreTest, SavedValuesSurviveReopeningAndLatestSaveWins) {
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{.showAds = true, .lastLevel = 7}));
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{.showAds = false, .lastLevel = 12}));
        ASSERT_TRUE(store.SaveBool("Vibrate", false));
        ASSERT_TRUE(store.SaveInt32("Counter", -123456));
        EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, 12}));
    }
    // The first instance is closed by now, so these values can come only from the file. The two
    // saves of PlayerData must have left the later one.
    SaveStore reopened(folder);
    lamplight::RegisterSaveTypes(reopened);
    EXPECT_EQ(reopened.Load<PlayerData>("PlayerData"), (PlayerData{false, 12}));
    EXPECT_EQ(reopened.LoadBool("Vibrate"), false);
    EXPECT_EQ(reopened.LoadInt32("Counter"), -123456);
    // Every save replaces the value whole, including its type.
    ASSERT_TRUE(reopened.SaveBool("Counter", true));
    EXPECT_EQ(reopened.LoadBool("Counter"), true);
    // The bool took the place of the integer under the same key, so asking for the old type gives
    // nothing instead of a converted value.
    EXPECT_FALSE(reopened.LoadInt32("Counter").has_value());
}

TEST_F(SaveStoreTest, DeleteAllEmptiesTheStoreButKeepsFileAndPreferences) {
    // This object stays open while the store is emptied. At the end it is checked along with a new
    // one, which covers both the open view and the file.
    engine::Preferences prefs(folder);
    ASSERT_TRUE(prefs.SetInt("didRate", 1));
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, 7}));
        ASSERT_TRUE(store.SaveBool("Vibrate", false));
        ASSERT_TRUE(store.DeleteAll());
        EXPECT_FALSE(store.Exists("PlayerData"));
        EXPECT_FALSE(store.Exists("Vibrate"));
        EXPECT_TRUE(fs::exists(File("save.db")));
        // The store keeps working after it was emptied.
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{false, 3}));
        EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, 3}));
    }
    EXPECT_EQ(prefs.GetInt("didRate", 0), 1);
    EXPECT_EQ(engine::Preferences(folder).GetInt("didRate", 0), 1);
}

TEST_F(SaveStoreTest, UnregisteredTypeIsRefusedWithAnError) {
    // A type local to this test cannot have been registered by any other code. Save and Load must
    // both fail, and the error has to name the key so that the faulty call can be found.
    struct Unknown {
        int x = 0;
    };
    SaveStore store(folder);
    EXPECT_FALSE(store.Save("Thing", Unknown{}));
    EXPECT_FALSE(store.Load<Unknown>("Thing").has_value());
    EXPECT_FALSE(store.Exists("Thing"));
    EXPECT_TRUE(Logged(LogLevel::Error, "no adapter registered"));
    EXPECT_TRUE(Logged(LogLevel::Error, "\"Thing\""));
}

TEST_F(SaveStoreTest, RegistrationRefusesATakenNameOrARenamedType) {
    SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    class Other final : public engine::SaveAdapter<int64_t> {
    public:
        void Write(const int64_t&, engine::SaveWriter&) const override {}
        int64_t Read(engine::SaveReader&) const override { return 0; }
        void Read(engine::SaveReader&, int64_t&) const override {}
    };
    // A name and a type are bound to each other one to one. The first call fails because
    // "PlayerData" already belongs to another type, the second because PlayerData already has
    // another name. The third repeats the existing pair and is accepted, so registering twice does
    // no harm.
    EXPECT_FALSE(store.RegisterAdapter<int64_t>("PlayerData", std::make_unique<Other>()));
    EXPECT_FALSE(store.RegisterAdapter<PlayerData>("Player", std::make_unique<PlayerDataSerializer>()));
    EXPECT_TRUE(store.RegisterAdapter<PlayerData>("PlayerData", std::make_unique<PlayerDataSerializer>()));
    ASSERT_TRUE(store.Save("PlayerData", PlayerData{true, 2}));
    EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{true, 2}));
}

TEST_F(SaveStoreTest, DefaultInstanceLivesInTheDataFolder) {
    std::string previous = engine::Paths::DataFolder();
    engine::Paths::SetDataFolder(folder);
    // Any earlier default instance still points to the old folder, so it is dropped after the
    // folder is set and before Default() is first used.
    SaveStore::ResetDefault();
    lamplight::RegisterSaveTypes(SaveStore::Default());
    ASSERT_TRUE(SaveStore::Default().Save("PlayerData", PlayerData{false, 9}));
    EXPECT_EQ(SaveStore::Default().Path(), (fs::path(folder) / "save.db").string());

    SaveStore::ResetDefault();  // a restart: the next Default() opens the file again
    lamplight::RegisterSaveTypes(SaveStore::Default());
    EXPECT_EQ(SaveStore::Default().Load<PlayerData>("PlayerData"), (PlayerData{false, 9}));
    // Drops the instance that is tied to the test's folder before the previous folder is restored,
    // so later users of Default() start with a new one.
    SaveStore::ResetDefault();
    engine::Paths::SetDataFolder(previous);
}

}  // namespace
}  // namespace storage_test

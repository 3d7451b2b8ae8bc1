// Integer preferences: defaults, values kept between runs, and independence from the
// save store in both directions (the P key and the Delete key).
#include <limits>

#include "StorageFixture.h"
#include "engine/platform/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "level/PlayerData.h"

namespace storage_test {
namespace {

using engine::Preferences;

// Exercises integer preferences against a real prefs.db in the fixture's folder. Most checks write
// through one Preferences object and read through another, so that the value must have come from
// the file. Bad values are planted with plain SQL, since SetInt takes integers. The last test
// redirects the process-wide instance and has to put the data folder back for the tests that
// follow.
class PreferencesTest : public StorageFixture {};

TEST_F(PreferencesTest, AbsentKeyGivesTheDefaultAndWritesNothing) {
    Preferences prefs(folder);
    EXPECT_FALSE(prefs.HasKey("didRate"));
    EXPECT_EQ(prefs.GetInt("didRate", 0), 0);
    EXPECT_EQ(prefs.GetInt("didRate", -5), -5);
    // Clearing preferences that were never written counts as success and must not create the file.
    EXPECT_TRUE(prefs.DeleteAll());
    EXPECT_TRUE(FileNames().empty());
}

TEST_F(PreferencesTest, ValuesSurviveReopeningAndReplaceEarlierOnes) {
    {
        Preferences prefs(folder);
        ASSERT_TRUE(prefs.SetInt("didRate", 1));
        ASSERT_TRUE(prefs.SetInt("didRate", 2));
        ASSERT_TRUE(prefs.SetInt("min", std::numeric_limits<int32_t>::min()));
    }
    Preferences reopened(folder);
    EXPECT_TRUE(reopened.HasKey("didRate"));
    EXPECT_EQ(reopened.GetInt("didRate", 0), 2);
    EXPECT_EQ(reopened.GetInt("min", 0), std::numeric_limits<int32_t>::min());
}

TEST_F(PreferencesTest, DeleteAllClearsPreferencesOnlyNotTheSaveStore) {
    engine::SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    ASSERT_TRUE(store.Save("PlayerData", lamplight::PlayerData{false, 4}));
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.SetInt("didRate", 1));

    ASSERT_TRUE(prefs.DeleteAll());
    EXPECT_FALSE(prefs.HasKey("didRate"));
    EXPECT_EQ(Preferences(folder).GetInt("didRate", 0), 0);
    EXPECT_EQ(store.Load<lamplight::PlayerData>("PlayerData"), (lamplight::PlayerData{false, 4}));
}

TEST_F(PreferencesTest, ValueThatIsNotAnIntegerGivesTheDefaultWithAWarning) {
    // This first write creates the file and the table that the SQL below changes.
    ASSERT_TRUE(Preferences(folder).SetInt("didRate", 1));
    RawExec(File("prefs.db"), "UPDATE preferences SET value = 'yes' WHERE key = 'didRate'");
    // 5000000000 fits SQLite's 64-bit integer but not 32 bits. Cut down to 32 bits it would read
    // as 705032704, so the default 7 shows that the range is checked.
    RawExec(File("prefs.db"), "INSERT INTO preferences VALUES('big', 5000000000)");
    Preferences prefs(folder);
    EXPECT_EQ(prefs.GetInt("didRate", 0), 0);
    EXPECT_EQ(prefs.GetInt("big", 7), 7);
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "\"didRate\" does not hold a 32-bit integer"));
    ASSERT_TRUE(prefs.SetInt("didRate", 1));
    EXPECT_EQ(prefs.GetInt("didRate", 0), 1);
}

TEST_F(PreferencesTest, DefaultInstanceLivesInTheDataFolder) {
    std::string previous = engine::Paths::DataFolder();
    engine::Paths::SetDataFolder(folder);
    // The reset comes after the folder change, so that the next Default() is built with the new
    // folder and not kept from an earlier use.
    Preferences::ResetDefault();
    ASSERT_TRUE(Preferences::Default().SetInt("didRate", 1));
    Preferences::ResetDefault();
    EXPECT_EQ(Preferences::Default().GetInt("didRate", 0), 1);
    EXPECT_EQ(Preferences::Default().Path(), (fs::path(folder) / "prefs.db").string());
    Preferences::ResetDefault();
    engine::Paths::SetDataFolder(previous);
}

}  // namespace
}  // namespace storage_test

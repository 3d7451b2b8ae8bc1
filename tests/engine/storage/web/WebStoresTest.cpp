// The save store and the preferences on the browser's backend, with a map for the page's
// localStorage: the same values, damage handling and separation as on the native files.
#include <gtest/gtest.h>

#include "FakeLocalStorage.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveBlob.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/WebStorage.h"

namespace engine {
namespace {

class WebStoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        web_test::LocalStorage().clear();
        web_test::LocalStorageRefuses() = false;
        Log::SetSink(nullptr);
        Log::ClearCapture();
    }
    void TearDown() override { web_test::LocalStorageRefuses() = false; }
    static size_t Count(LogLevel level) {
        size_t n = 0;
        for (const auto& line : Log::Captured()) n += line.level == level;
        return n;
    }
    // The set-aside entries of a store: "<path>.damaged:<key>:<time>" -> "<reason>\n<value>".
    static std::vector<std::string> SetAside(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& [k, v] : web_test::LocalStorage())
            if (k.rfind(path + ".damaged:", 0) == 0) out.push_back(v);
        return out;
    }
};

TEST_F(WebStoresTest, ValuesRoundTripAndDeleteAllLeavesTheOtherStore) {
    SaveStore save("/data");
    Preferences prefs("/data");
    EXPECT_FALSE(save.Exists("lastLevel"));
    ASSERT_TRUE(save.SaveInt32("lastLevel", 42));
    ASSERT_TRUE(save.SaveBool("Vibrate", false));
    ASSERT_TRUE(prefs.SetInt("Quality", -3));
    EXPECT_TRUE(save.Exists("lastLevel"));
    EXPECT_EQ(save.LoadInt32("lastLevel"), 42);
    EXPECT_EQ(save.LoadBool("Vibrate"), false);
    EXPECT_EQ(prefs.GetInt("Quality", 5), -3);
    EXPECT_TRUE(prefs.HasKey("Quality"));
    EXPECT_EQ(web_test::LocalStorage().count("/data/save.db:lastLevel"), 1u) << "one entry per value";

    // A second store on the same folder reads what the first wrote (a reload of the page).
    SaveStore reopened("/data");
    EXPECT_EQ(reopened.LoadInt32("lastLevel"), 42);

    ASSERT_TRUE(save.DeleteAll());
    EXPECT_FALSE(save.Exists("lastLevel"));
    EXPECT_EQ(prefs.GetInt("Quality", 5), -3) << "the preferences are a store of their own";
    ASSERT_TRUE(prefs.DeleteAll());
    EXPECT_EQ(prefs.GetInt("Quality", 5), 5);
    EXPECT_EQ(Count(LogLevel::Warning) + Count(LogLevel::Error), 0u);
}

TEST_F(WebStoresTest, DamagedEntriesAreSetAsideAndReadAsAbsent) {
    BlobWriter intact;
    intact.WriteBool(true);
    const std::string aBool = EncodeWebValue("bool", intact.Finish());
    struct Case {
        std::string text;
        bool setAside;  // false: left in place
    };
    const Case cases[] = {
        {"garbage", true},        {"int32:0", true},  // odd number of hex digits
        {"int32:zz", true},       {"int32:", true},   // decodes, but the record is empty: the blob reader refuses it
        {"int32:01020304", true},                     // no valid record around the bytes
        {aBool, false},                               // intact, of another type: logged, kept for the right reader
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        web_test::LocalStorage().clear();
        Log::ClearCapture();
        web_test::LocalStorage()["/d/save.db:lastLevel"] = c.text;
        SaveStore save("/d");
        EXPECT_FALSE(save.LoadInt32("lastLevel"));
        EXPECT_EQ(Count(LogLevel::Warning), 1u);
        auto aside = SetAside("/d/save.db");
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_NE(aside[0].find(c.text), std::string::npos) << "the raw text is kept: " << aside[0];
            EXPECT_FALSE(save.Exists("lastLevel"));
        } else {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(save.LoadBool("lastLevel"), true);
        }
        // The next save replaces the damage, as a new game would.
        ASSERT_TRUE(save.SaveInt32("lastLevel", 3));
        EXPECT_EQ(save.LoadInt32("lastLevel"), 3);
    }
}

TEST_F(WebStoresTest, APreferenceThatIsNoIntegerGivesTheDefault) {
    for (const char* text : {"", "12x", "99999999999", "-"}) {
        SCOPED_TRACE(text);
        web_test::LocalStorage().clear();
        Log::ClearCapture();
        web_test::LocalStorage()["/d/prefs.db:Quality"] = text;
        Preferences prefs("/d");
        EXPECT_EQ(prefs.GetInt("Quality", 7), 7);
        EXPECT_EQ(Count(LogLevel::Warning), 1u);
        EXPECT_EQ(SetAside("/d/prefs.db").size(), 1u);
        EXPECT_FALSE(prefs.HasKey("Quality"));
    }
}

TEST_F(WebStoresTest, ARefusedWriteFailsTheSaveAndLosesNothing) {
    SaveStore save("/d");
    Preferences prefs("/d");
    ASSERT_TRUE(save.SaveInt32("lastLevel", 4));
    ASSERT_TRUE(prefs.SetInt("Quality", 1));
    web_test::LocalStorageRefuses() = true;
    EXPECT_FALSE(save.SaveInt32("lastLevel", 5));
    EXPECT_FALSE(prefs.SetInt("Quality", 2));
    EXPECT_GE(Count(LogLevel::Error), 2u);
    EXPECT_EQ(save.LoadInt32("lastLevel"), 4);
    EXPECT_EQ(prefs.GetInt("Quality"), 1);
}

}  // namespace
}  // namespace engine

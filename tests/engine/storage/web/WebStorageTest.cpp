// The browser storage layer's own logic (value text form, set-aside, per-store removal),
// on the process-local area that stands in for localStorage outside a browser.
#include <gtest/gtest.h>

#include "engine/storage/SaveBlob.h"
#include "engine/storage/WebStorage.h"

namespace engine {
namespace {

DatabaseSchema Schema(const char* label) { return {.label = label, .applicationId = 1, .version = 1, .createSql = ""}; }

TEST(WebValue, RecordRoundTripsThroughItsText) {
    BlobWriter w;
    w.WriteBool(false);
    w.WriteInt32(-7);
    SaveBlob blob = w.Finish();
    std::string text = EncodeWebValue("PlayerData", blob);
    std::string reason;
    auto back = DecodeWebValue(text, &reason);
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(back->type, "PlayerData");
    EXPECT_EQ(back->bytes, blob);
    BlobReader r(back->bytes);
    // The reads must follow the order of the writes: the bool first, then the integer.
    EXPECT_FALSE(r.ReadBool());
    EXPECT_EQ(r.ReadInt32(), -7);
    EXPECT_FALSE(r.Problem());
}

TEST(WebValue, DamagedTextIsRefusedWithAReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"garbage", "no type name"},
        {":0102", "no type name"},
        {"bool:010", "odd number of hex digits"},
        {"bool:01zz", "not hex digits"},
    };
    // The first text has no colon and the second has nothing before it. "010" has three digits,
    // while "01zz" has an even four and so gets as far as the check of the characters.
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(DecodeWebValue(c.text, &reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    std::string reason;
    auto empty = DecodeWebValue("bool:", &reason);  // decodes; the blob reader rejects it later
    // No digits at all is an even count, so the text form is valid and gives zero bytes.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());
}

TEST(WebStorage, SetAsideMovesTheValueWithItsReason) {
    WebStorage store("/t1/save.db", Schema("save store"));
    // Set takes the text as it is; only decoding would refuse it.
    ASSERT_TRUE(store.Set("PlayerData", "garbage"));
    ASSERT_TRUE(store.SetAside("PlayerData", "no type name"));
    // The value has left its own key, which is why the second SetAside finds nothing and returns
    // false.
    EXPECT_FALSE(store.Get("PlayerData"));
    EXPECT_FALSE(store.SetAside("PlayerData", "again")) << "nothing left to set aside";
    // The set-aside entry is removed with the store's other entries.
    ASSERT_TRUE(store.Set("Vibrate", "bool:01"));
    ASSERT_TRUE(store.RemoveAll());
    EXPECT_FALSE(store.Get("Vibrate"));
}

TEST(WebStorage, StoresInOneFolderKeepTheirKeysApart) {
    WebStorage save("/t2/save.db", Schema("save store"));
    WebStorage prefs("/t2/prefs.db", Schema("preferences"));
    // This path begins with the whole of "/t2/save.db", so a removal that matched on the bare path
    // would take this store's entry too. The separator after the path has to be part of the match.
    WebStorage longer("/t2/save.dbx", Schema("save store"));
    ASSERT_TRUE(save.Set("didRate", "bool:01"));
    ASSERT_TRUE(prefs.Set("didRate", "1"));
    ASSERT_TRUE(longer.Set("didRate", "2"));
    ASSERT_TRUE(save.RemoveAll());
    EXPECT_FALSE(save.Get("didRate"));
    // All three stores used the key didRate, so the surviving values show that only the entry of
    // save went.
    EXPECT_EQ(prefs.Get("didRate"), "1");
    EXPECT_EQ(longer.Get("didRate"), "2");
}

}  // namespace
}  // namespace engine

// A sound store that cannot be written is still read: the player resumes where the store
// says, a warning names why saving is not possible, nothing on disk changes, and the next
// save tries again. Each case runs in a child process that cannot write there (another
// user for a read-only folder or file, a file size limit for a full disk).
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "StorageFixture.h"
#include "engine/storage/SaveStore.h"
#include "level/PlayerData.h"

namespace storage_test {
namespace {

using engine::LogLevel;
using engine::SaveStore;
using lamplight::PlayerData;

constexpr uid_t kNobody = 65534;

// Root writes through any permission: the child takes another user's id, owning the files.
void BecomeOwnerOnly(const fs::path& folder) {
    if (geteuid() != 0) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(setgid(kNobody), 0);
    ASSERT_EQ(setuid(kNobody), 0);
}

void SetFileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

struct Unwritable {
    const char* name;
    std::function<void(const fs::path& folder)> block;  // in the child: makes saving impossible
    std::function<void(const fs::path& folder)> allow;  // makes it possible again
    bool savesInLog = false;                            // the last save is still in the log, as a killed game leaves it
};

const Unwritable kUnwritables[] = {
    {"read-only folder",
     [](const fs::path& d) {
         BecomeOwnerOnly(d);
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
     },
     [](const fs::path& d) { fs::permissions(d, fs::perms::owner_all); }},
    {"read-only file",
     [](const fs::path& d) {
         BecomeOwnerOnly(d);
         fs::permissions(d / "save.db", fs::perms::owner_read);
     },
     [](const fs::path& d) { fs::permissions(d / "save.db", fs::perms::owner_read | fs::perms::owner_write); }},
    {"disk full", [](const fs::path&) { SetFileSizeLimit(1); },
     [](const fs::path&) { SetFileSizeLimit(RLIM_INFINITY); }},
    {"log in the way", [](const fs::path& d) { fs::create_directory(d / "save.db-wal"); },
     [](const fs::path& d) { fs::remove(d / "save.db-wal"); }},
    {"disk full, saves in the log", [](const fs::path&) { SetFileSizeLimit(1); },
     [](const fs::path&) { SetFileSizeLimit(RLIM_INFINITY); }, true},
};

// Every entry of the folder with its bytes (a folder as a marker), to see that nothing moved.
// The log's index (-shm) is SQLite's scratch file, rebuilt from the log by any opening
// connection: only its presence counts.
std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_directory() || name.ends_with("-shm") ? Bytes{'/'} : ReadBytes(entry.path());
    }
    return files;
}

class UnwritableTest : public StorageFixture, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableTest, IsReadAndLeftAsItWasUntilSavingWorksAgain) {
    {
        SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        ASSERT_TRUE(store.Save("PlayerData", PlayerData{false, 12}));
    }
    int32_t saved = 12;
    if (GetParam().savesInLog) {
        // A saver that ends without closing the store: its commit stays in the log.
        pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            SaveStore store(folder);
            lamplight::RegisterSaveTypes(store);
            _exit(store.Save("PlayerData", PlayerData{false, 13}) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(fs::file_size(File("save.db-wal")), 0u);
        saved = 13;
    }
    EXPECT_EXIT(
        {
            GetParam().block(folder);
            engine::Log::ClearCapture();
            const auto before = Snapshot(folder);
            {
                SaveStore store(folder);
                lamplight::RegisterSaveTypes(store);
                EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, saved}));
                EXPECT_TRUE(Logged(LogLevel::Warning, "saving is not possible ("));
                EXPECT_FALSE(store.Save("PlayerData", PlayerData{false, 20}));
                EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, saved}));
                EXPECT_FALSE(Logged(LogLevel::Warning, "is damaged"));
                EXPECT_EQ(Snapshot(folder), before);

                GetParam().allow(folder);
                EXPECT_TRUE(store.Save("PlayerData", PlayerData{true, 14}));  // tried again, and it works
            }
            SaveStore reopened(folder);
            lamplight::RegisterSaveTypes(reopened);
            EXPECT_EQ(reopened.Load<PlayerData>("PlayerData"), (PlayerData{true, 14}));
            EXPECT_TRUE(DamagedCopies("save.db").empty());
            std::fflush(stdout);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableTest, ::testing::ValuesIn(kUnwritables), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

}  // namespace
}  // namespace storage_test

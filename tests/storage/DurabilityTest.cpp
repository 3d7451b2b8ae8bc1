// A saving process killed at random moments never loses a committed save and never
// leaves a damaged store: after each kill the store holds the last save the child
// reported committed, or the one it had in flight.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "engine/storage/SaveStore.h"
#include "level/PlayerData.h"
#include "storage/StorageFixture.h"

namespace storage_test {
namespace {

using lamplight::PlayerData;

// The child: saves lastLevel = first, first + 1, ... and reports each one after its
// commit returned. Never returns; killed by the parent.
[[noreturn]] void SaveUntilKilled(const std::string& folder, int32_t first, int reportFd) {
    engine::SaveStore store(folder);
    lamplight::RegisterSaveTypes(store);
    for (int32_t i = first;; ++i) {
        if (!store.Save("PlayerData", PlayerData{.showAds = true, .lastLevel = i})) _exit(2);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
    }
}

// The last value reported through the pipe, if any.
std::optional<int32_t> LastReported(int fd) {
    std::optional<int32_t> last;
    int32_t value;
    // Each report is one 4-byte write, atomic on a pipe, so reads never split one.
    while (read(fd, &value, sizeof value) == sizeof value) last = value;
    return last;
}

class DurabilityTest : public StorageFixture {};

TEST_F(DurabilityTest, KilledSaverLeavesTheLastCommittedOrTheInFlightSave) {
    constexpr int kRounds = 300;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> runMicros(0, 20000);

    int32_t stored = 0;  // lastLevel in the store; 0 while it holds no record
    int roundsWithSaves = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveUntilKilled(folder, stored + 1, fds[1]);
        }
        close(fds[1]);
        // Every other round waits for the child's first committed save, so kills meet a
        // child busy saving however slowly a loaded machine starts it.
        std::optional<int32_t> first;
        if (int32_t value; round % 2 == 1 && read(fds[0], &value, sizeof value) == sizeof value) first = value;
        timespec pause{0, long(runMicros(rng)) * 1000};
        nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself with status " << status;
        std::optional<int32_t> reported = LastReported(fds[0]);
        if (!reported) reported = first;
        close(fds[0]);

        engine::Log::ClearCapture();
        engine::SaveStore store(folder);
        lamplight::RegisterSaveTypes(store);
        auto loaded = store.Load<PlayerData>("PlayerData");
        int32_t committed = reported.value_or(stored);
        int32_t found = loaded ? loaded->lastLevel : 0;
        ASSERT_TRUE(found == committed || found == committed + 1)
            << "round " << round << ": committed " << committed << ", found " << found;
        ASSERT_EQ(CountLevel(engine::LogLevel::Warning) + CountLevel(engine::LogLevel::Error), 0u)
            << "round " << round << ": " << engine::Log::Captured().front().text;
        roundsWithSaves += reported.has_value();
        stored = found;
    }
    EXPECT_TRUE(DamagedCopies("save.db").empty());
    // The kills must have met a child busy saving, not only children still starting up.
    EXPECT_GT(roundsWithSaves, kRounds / 3);
    std::printf("%d rounds, %d with reported saves, last lastLevel %d\n", kRounds, roundsWithSaves, stored);
}

}  // namespace
}  // namespace storage_test

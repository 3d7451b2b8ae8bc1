// A saving process killed at random moments never loses a committed save and never
// leaves a damaged store: after each kill the store holds the last save the child
// reported committed, or the one it had in flight.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "StorageFixture.h"
#include "engine/storage/SaveStore.h"
#include "level/PlayerData.h"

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

// Reads one report; nullopt once the child has closed the pipe (it died).
std::optional<int32_t> NextReport(int fd) {
    int32_t value;
    // Each report is one 4-byte write, atomic on a pipe, so reads never split one.
    if (read(fd, &value, sizeof value) != sizeof value) return std::nullopt;
    return value;
}

// The last value reported through the pipe after `last`, if any, up to its end.
std::optional<int32_t> LastReported(int fd, std::optional<int32_t> last) {
    while (auto value = NextReport(fd)) last = value;
    return last;
}

// The run's seed: LAMPLIGHT_TEST_SEED when set (to replay a failure), else a fresh one.
unsigned TestSeed() {
    if (const char* text = std::getenv("LAMPLIGHT_TEST_SEED")) return unsigned(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

class DurabilityTest : public StorageFixture {};

// The kill moment is set by the child's own reports, never by the clock: each round waits
// for a random number of reported saves (none in some rounds, to kill it while it opens
// the store), then spins a random number of steps so the kill lands at varied points of
// the save in flight. The rounds play out the same on a loaded machine as on an idle one.
TEST_F(DurabilityTest, KilledSaverLeavesTheLastCommittedOrTheInFlightSave) {
    constexpr int kRounds = 300;
    const unsigned seed = TestSeed();
    std::printf("seed %u (replay with LAMPLIGHT_TEST_SEED=%u)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> reportsToWait(0, 4);
    std::uniform_int_distribution<int> spinSteps(0, 200000);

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
        std::optional<int32_t> reported;
        const int wanted = reportsToWait(rng);
        for (int i = 0; i < wanted; ++i) {
            reported = NextReport(fds[0]);
            if (!reported) break;
        }
        // The fence keeps the compiler from dropping the spin.
        for (int step = spinSteps(rng); step > 0; --step) std::atomic_signal_fence(std::memory_order_seq_cst);
        kill(child, SIGKILL);  // may find it already gone; its status below tells
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself with status " << status;
        ASSERT_TRUE(wanted == 0 || reported) << "round " << round << ": the child closed its reports early";
        reported = LastReported(fds[0], reported);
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
    std::printf("%d rounds, %d with reported saves, last lastLevel %d\n", kRounds, roundsWithSaves, stored);
}

}  // namespace
}  // namespace storage_test

// Every shipped level, played through the real scenes with the solver's moves as swipes.
#include "GameFixture.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"

namespace lamplight::testing {
namespace {

TEST_F(GameTest, EveryShippedLevelPlaysToCompletionAndLoadsTheNext) {
    Boot(/*useShippedLevels=*/true);
    int last = 0;
    while (engine::Resources::Exists("Levels/Level" + std::to_string(last + 1))) ++last;
    ASSERT_GE(last, 320);
    PlayThrough(1, last);
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf()) << "past the last level";

    // Completing the milestone levels sent "Level Reached N" to every analytics service,
    // once each and in order, and no other level did.
    std::vector<std::string> expected;
    for (int n : {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300, 316})
        if (n <= last) expected.push_back("Level Reached " + std::to_string(n));
    std::map<std::string, std::vector<std::string>> reached;  // by service
    std::ifstream log(root_ + "/data/events.jsonl");
    ASSERT_TRUE(log);
    for (std::string line; std::getline(log, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        const std::string event = e.value("event", "");
        if (event.rfind("Level Reached", 0) == 0) reached[e.value("service", "")].push_back(event);
    }
    for (const char* service : {"social", "attribution", "engine"}) EXPECT_EQ(reached[service], expected) << service;
    EXPECT_EQ(reached.size(), 3u);
}

}  // namespace
}  // namespace lamplight::testing

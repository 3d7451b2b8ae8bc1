// Scene files nested too deeply are refused in one line, without walking their depth, and
// a refused scene keeps none of the objects it had built.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/EngineTypes.h"

using namespace engine;

namespace {

// Counts its live instances; holds a reference back into its own tree, as scene
// components do, so a tree that is not released stays alive.
class Counted : public Component {
public:
    static inline int alive = 0;
    Ref<GameObject> self;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static void Reflect(TypeBuilder<Counted>& t) { t.field("self", &Counted::self); }
};

// A root with `depth` objects in one chain, each with a Counted pointing at the root;
// the innermost object holds `innermost` as extra keys.
std::string Chain(int depth, const std::string& innermost = "") {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name":"n)" + std::to_string(i) + R"(",)" + (i == 0 ? R"("id":"root",)" : "") +
            R"("components":[{"type":"Counted","fields":{"self":"#root"}}])";
        if (i + 1 < depth) {
            open += R"(,"children":[)";
            close = "]}" + close;
        } else {
            open += innermost + "}";
        }
    }
    return R"({"objects":[)" + open + close + "]}";
}

class SceneLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        Registry::Get().Register<Counted>("Counted");
        Log::ClearCapture();
        Counted::alive = 0;
    }
};

TEST_F(SceneLimitsTest, ObjectsNestUpToTheLimitAndNoDeeper) {
    {
        World w;
        std::string err;
        auto scene = ParseScene(Chain(kMaxSceneObjectDepth), "deep.json", w, &err);
        ASSERT_TRUE(scene) << err;
        int depth = 0;
        for (GameObject* go = scene->roots.at(0).get(); go;
             go = go->children().empty() ? nullptr : go->children()[0].get())
            ++depth;
        EXPECT_EQ(depth, kMaxSceneObjectDepth);
        ReleaseScene(*scene);
    }
    EXPECT_EQ(Counted::alive, 0);

    // 20,000 levels are refused by the value depth before any object is built.
    const std::pair<int, const char*> refused[] = {
        {kMaxSceneObjectDepth + 1, "deep.json: objects/n0: objects nested deeper than 256 levels"},
        {20000, "deep.json: values nested deeper than 1024 levels"},
    };
    for (auto [depth, message] : refused) {
        SCOPED_TRACE(depth);
        World w;
        std::string err;
        EXPECT_FALSE(ParseScene(Chain(depth), "deep.json", w, &err));
        EXPECT_EQ(err, message);
        EXPECT_TRUE(w.roots().empty());
        EXPECT_EQ(Counted::alive, 0) << "nothing of the refused scene stays alive";
    }
}

TEST_F(SceneLimitsTest, ValuesNestedTooDeeplyAreRefusedWhileReading) {
    const std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    const std::string cases[] = {
        R"({"objects":[{"name":"A","components":[{"type":"Counted","fields":{"self":)" + deepArray + "}}]}]}",
        R"({"templates":{"T":{"name":"T","position":)" + deepArray + "}}}",
    };
    for (const auto& text : cases) {
        World w;
        std::string err;
        EXPECT_FALSE(ParseScene(text, "deep.json", w, &err));
        EXPECT_EQ(err, "deep.json: values nested deeper than 1024 levels");
        EXPECT_EQ(Counted::alive, 0);
    }
}

TEST_F(SceneLimitsTest, AnErrorDeepInATreeReleasesEverythingBuilt) {
    const std::string cases[] = {
        Chain(4, R"(,"components":[{"type":"NoSuchThing"}])"),                         // while building
        Chain(4, R"(,"colour":1)"),                                                    // an unknown key
        Chain(4, R"(,"children":[{"name":"x","id":"root"}])"),                         // a duplicate id
        Chain(4, R"(,"components":[{"type":"Counted","fields":{"self":"#ghost"}}])"),  // a field
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        World w;
        std::string err;
        EXPECT_FALSE(ParseScene(text, "bad.json", w, &err));
        EXPECT_NE(err.find("bad.json: objects/n0/n1/n2"), std::string::npos) << err;
        EXPECT_EQ(Counted::alive, 0) << "the refused scene's objects are all released";
    }
}

}  // namespace

// The registry's field and operation records: scene values reach the right member of the
// right class (also a base class's fields through the derived type), template copies get
// the values with references mapped into the copy, released references are let go, and
// bound operations get their argument converted to the type they take.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// A plain record, not a component: it is described through a RecordBuilder and used as the element
// type of Dial's `stops`, so loading and copying have to go down into a vector of records.
struct Stop {
    float at = 0;
    Color colour;
    static void Reflect(RecordBuilder<Stop>& r) { r.field("at", &Stop::at).field("colour", &Stop::colour); }
};

class Marker : public Component {
public:
    int tag = 0;
    static void Reflect(TypeBuilder<Marker>& t) { t.field("tag", &Marker::tag); }
};

// Has neither fields nor operations. The tests add it ahead of the component they want, so a
// lookup that merely took an object's first component would fail.
class Other : public Component {
public:
    static void Reflect(TypeBuilder<Other>&) {}
};

// Fields of every kind, spread over a base and a derived class so that members lie at
// different offsets in the derived object.
class Gauge : public Component {
public:
    bool on = false;
    int count = 0;
    float level = 0;
    std::string label;
    static void Reflect(TypeBuilder<Gauge>& t) {
        t.field("on", &Gauge::on).field("count", &Gauge::count).field("level", &Gauge::level);
        t.field("label", &Gauge::label);
        // Between them these operations take no argument, an int, a bool, a float and a string, so
        // that each conversion from a Value gets exercised.
        t.op("Reset", &Gauge::Reset).op("SetCount", &Gauge::SetCount).op("SetOn", &Gauge::SetOn);
        t.op("SetLevel", &Gauge::SetLevel).op("SetLabel", &Gauge::SetLabel);
    }
    void Reset() { count = -1, level = -1, label = "reset"; }
    void SetCount(int n) { count = n; }
    void SetOn(bool b) { on = b; }
    void SetLevel(float f) { level = f; }
    void SetLabel(const std::string& s) { label = s; }
};

class Dial : public Gauge {
public:
    Vec2 size;
    std::vector<int> steps;
    std::vector<Stop> stops;
    Ref<GameObject> target;
    Ref<Marker> marker;
    Binding onTurn;
    // Lists Dial's own members only. Gauge's fields and operations are reached through the base
    // class named when Dial is registered.
    static void Reflect(TypeBuilder<Dial>& t) {
        t.field("size", &Dial::size).field("steps", &Dial::steps).field("stops", &Dial::stops);
        t.field("target", &Dial::target).field("marker", &Dial::marker).field("onTurn", &Dial::onTurn);
        t.op("Turn", &Dial::Turn);
    }
    // Changes a member that lives in the base class, so a derived operation can be checked through
    // `count`.
    void Turn(int by) { count += by; }
};

const TypeInfo& DialType() {
    // The static makes registration run once, on the first call, however many fixtures are built.
    // The lambda's return type is deduced, which would copy a TypeInfo; std::ref keeps it a
    // reference to the registry's own record, which must therefore stay in place for later tests.
    static const TypeInfo& type = [] {
        auto& r = Registry::Get();
        r.Register<Marker>("RegistryTestMarker");
        r.Register<Other>("RegistryTestOther");
        r.Register<Gauge>("RegistryTestGauge");
        return std::ref(r.Register<Dial, Gauge>("RegistryTestDial"));
    }();
    return type;
}

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : type(DialType()) {
        inside->id = "inside";
        outside->id = "outside";
        // Other goes in before the marker, so resolving "#inside" for a marker field has to search
        // by type.
        inside->AddComponent(std::make_shared<Other>());
        markerInside = std::static_pointer_cast<Marker>(inside->AddComponent(std::make_shared<Marker>()));
        // This object has a Dial but no Marker. It can therefore be the binding's target and also
        // the object that a marker reference must reject.
        outside->AddComponent(type.Create());  // what the binding calls
        ids = {{"inside", inside}, {"outside", outside}};
        // The context holds a pointer to the map, not a copy. `ids` is declared before `ctx` and
        // so outlives it.
        ctx.localIds = &ids;
    }
    // Finds each JSON key's field record by name and lets that record convert and store the value.
    // A value that cannot be converted throws out of here. A failed ASSERT returns from this
    // helper only, not from the calling test.
    void Load(Dial& d, const Json& fields) {
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* f = type.FindField(name);
            ASSERT_TRUE(f) << name;
            // The record is given the address of the Component base, not of the Dial, and has to
            // find the member from there, for inherited fields too.
            f->load(&static_cast<Component&>(d), value, ctx);
        }
    }
    // Objects live in a world, which releases them (and their components' references
    // back to them) when it goes.
    World world;
    const TypeInfo& type;
    // Member initialisers run in declaration order, so `world` must stay declared above the
    // objects it creates.
    Ref<GameObject> inside = world.CreateObject("Inside");
    Ref<GameObject> outside = world.CreateObject("Outside");
    Ref<Marker> markerInside;
    std::unordered_map<std::string, Ref<GameObject>> ids;
    LoadContext ctx;
};

// Covers each field of Dial and Gauge. Both references name the same object, but `target` takes
// the object itself and `marker` a component on it. The second stop leaves out its colour, so a
// partial record must load as well.
const Json kFields = {{"on", true},
                      {"count", 7},
                      {"level", 0.25},
                      {"label", "Dial"},
                      {"size", {3, 4}},
                      {"steps", {1, 2, 3}},
                      {"stops", {{{"at", 0.5}, {"colour", {1, 0, 0, 1}}}, {{"at", 1}}}},
                      {"target", "#inside"},
                      {"marker", "#inside"},
                      {"onTurn", {{"target", "#outside"}, {"op", "Turn"}, {"arg", 2}}}};

TEST_F(RegistryTest, SceneValuesReachEveryFieldOfTheClassAndItsBase) {
    Dial d;
    Load(d, kFields);
    EXPECT_TRUE(d.on);
    EXPECT_EQ(d.count, 7);
    EXPECT_FLOAT_EQ(d.level, 0.25f);
    EXPECT_EQ(d.label, "Dial");
    EXPECT_EQ(d.size, Vec2(3, 4));
    EXPECT_EQ(d.steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(d.stops.size(), 2u);
    EXPECT_FLOAT_EQ(d.stops[0].at, 0.5f);
    EXPECT_EQ(d.stops[0].colour, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(d.stops[1].at, 1.0f);
    EXPECT_EQ(d.target, inside);
    // The object's first component is not a marker: the reference picks the one that is.
    EXPECT_EQ(d.marker, markerInside);
    EXPECT_EQ(d.onTurn.target, outside);
    EXPECT_EQ(d.onTurn.op, "Turn");
    // std::get throws unless the Value holds an int, so this also checks that the JSON integer was
    // not stored as a float.
    EXPECT_EQ(std::get<int>(d.onTurn.arg), 2);
}

TEST_F(RegistryTest, BadValuesAreSceneErrors) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {{{"marker", "#outside"}}, "no component of the field's type"},
        {{{"target", "#nowhere"}}, "unknown reference"},
        {{{"target", 3}}, "expected an object reference"},
        {{{"marker", 3}}, "expected a component reference"},
        {{{"stops", {{{"at", "late"}}}}}, ""},
    };
    for (auto& [fields, message] : cases) {
        Dial d;
        try {
            Load(d, fields);
            // Reached only if no field threw. It records the failure and lets the remaining cases
            // run.
            ADD_FAILURE() << fields.dump() << " loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << fields.dump() << ": " << e.what();
        }
    }
}

TEST_F(RegistryTest, CopiesGetTheValuesWithReferencesMappedIntoTheCopy) {
    Dial src;
    Load(src, kFields);
    // `inside` was copied with its marker; `outside` is not part of the template.
    auto insideCopy = std::make_shared<GameObject>("InsideCopy");
    auto markerCopy = std::make_shared<Marker>();
    RefMap map;
    // Each entry pairs the original's raw pointer with the shared pointer to its copy. Copying
    // looks references up here, and one without an entry, such as `outside`, goes on pointing at
    // the original.
    map.objects.push_back({inside.get(), insideCopy});
    map.components.push_back({markerInside.get(), markerCopy});
    Dial dst;
    type.CopyFields(src, dst, map);
    EXPECT_EQ(dst.count, 7);
    EXPECT_EQ(dst.label, "Dial");
    EXPECT_EQ(dst.size, Vec2(3, 4));
    EXPECT_EQ(dst.steps, src.steps);
    ASSERT_EQ(dst.stops.size(), 2u);
    EXPECT_EQ(dst.stops[0].colour, Color(1, 0, 0, 1));
    EXPECT_EQ(dst.target, insideCopy);
    EXPECT_EQ(dst.marker, markerCopy);
    EXPECT_EQ(dst.onTurn.target, outside);
    EXPECT_EQ(dst.onTurn.op, "Turn");
    // The source is left as it was.
    EXPECT_EQ(src.target, inside);
    EXPECT_EQ(src.marker, markerInside);
}

TEST_F(RegistryTest, DroppingReferencesLetsGoOfObjectsAndComponents) {
    Dial d;
    Load(d, kFields);
    type.DropReferences(d);
    EXPECT_EQ(d.target, nullptr);
    EXPECT_EQ(d.marker, nullptr);
    EXPECT_EQ(d.onTurn.target, nullptr);
    // Plain values stay.
    EXPECT_EQ(d.count, 7);
    EXPECT_EQ(d.label, "Dial");
}

TEST_F(RegistryTest, OperationsGetTheirArgumentAsTheTypeTheyTake) {
    // The last four members are the dial's whole expected state after the call, so an operation
    // that disturbs another field is noticed too.
    struct Case {
        std::string op;
        Value arg;
        int count;
        bool on;
        float level;
        std::string label;
    };
    // The dial starts at count 5, off, level 0, label "".
    const std::vector<Case> cases = {
        {"Reset", Value{}, -1, false, -1, "reset"},
        {"SetCount", 9, 9, false, 0, ""},
        {"SetCount", 2.75f, 2, false, 0, ""},
        {"SetCount", std::string("x"), 0, false, 0, ""},
        {"SetOn", true, 5, true, 0, ""},
        {"SetOn", 1, 5, true, 0, ""},
        {"SetOn", 0, 5, false, 0, ""},
        {"SetLevel", 0.5f, 5, false, 0.5f, ""},
        {"SetLevel", 3, 5, false, 3, ""},
        {"SetLabel", std::string("go"), 5, false, 0, "go"},
        {"SetLabel", 4, 5, false, 0, ""},
        {"Turn", 3, 8, false, 0, ""},  // the derived class's own operation
    };
    for (auto& c : cases) {
        Dial d;
        // Starting from 5 tells a count set to 0 from one left alone: a string given to SetCount
        // yields 0, while SetOn leaves 5. 2.75 is cut to 2, and Turn with 3 gives 5 + 3 = 8.
        d.count = 5;
        const OpInfo* op = type.FindOp(c.op);
        ASSERT_TRUE(op) << c.op;
        op->call(d, c.arg);
        EXPECT_EQ(d.count, c.count) << c.op;
        EXPECT_EQ(d.on, c.on) << c.op;
        EXPECT_FLOAT_EQ(d.level, c.level) << c.op;
        EXPECT_EQ(d.label, c.label) << c.op;
    }
    EXPECT_EQ(type.FindOp("Spin"), nullptr);
}

TEST_F(RegistryTest, BindingsCallTheFirstComponentThatHasTheOperation) {
    auto go = world.CreateObject("Dials");
    go->AddComponent(std::make_shared<Other>());
    // The cast is valid because `type` is Dial's record, so Create makes a Dial.
    auto dial = std::static_pointer_cast<Dial>(go->AddComponent(type.Create()));
    dial->count = 1;
    // Invoke passes over Other, which lacks the operation, and turns the dial from 1 to 1 + 4 = 5.
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_TRUE((Binding{go, "Turn", 4}.Invoke()));
    EXPECT_EQ(dial->count, 5);
    EXPECT_FALSE((Binding{go, "Spin", 4}.Invoke()));
    EXPECT_FALSE((Binding{nullptr, "Turn", 4}.Invoke()));
    // Still 5: neither the unknown operation nor the null target reached the dial.
    EXPECT_EQ(dial->count, 5);
}

}  // namespace

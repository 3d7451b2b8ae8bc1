/*
 * Turns scene JSON into a Scene in two passes, so that references can point forward to objects
 * built later. SceneReader::Step drives it: parse the text, merge one included part per call,
 * build the objects and components, then load their field values. Builder queues each component's
 * "fields" as a Pending entry that points into the parsed document, so that document must stay
 * unchanged from the build until the fields are loaded. A failed step releases all that was built
 * and leaves only the error text. ParseScene runs the same steps in one go.
 */
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

using IdMap = std::unordered_map<std::string, Ref<GameObject>>;

// Parses a scene file or part, refusing values nested deeper than kMaxSceneJsonDepth
// while they are read, so no later step walks an unbounded depth.
Json ParseBounded(const std::string& text) {
    // Read through character pointers, as every other JSON reader of the game does: each
    // kind of input the JSON library reads from is a parser of its own in the program.
    return Json::parse(text.data(), text.data() + text.size(), [](int depth, Json::parse_event_t event, Json&) {
        // The outermost container starts at depth 0, so 1024 nested containers pass and the 1025th
        // throws.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxSceneJsonDepth)
            throw SceneError("values nested deeper than " + std::to_string(kMaxSceneJsonDepth) + " levels");
        return true;
    });
}

// Field values waiting for the second pass. The fields pointer refers into the reader's JSON
// document and does not own it; where is the path put in front of error messages.
struct Pending {
    Ref<Component> component;
    const Json* fields;
    std::string where;
    const IdMap* ids;
};

struct Builder {
    World& world;
    Scene& scene;
    std::vector<Pending> pending;

    // One object and its children; depth counts the objects above it. A failure releases
    // what was built of this object's tree (its components point back into it).
    Ref<GameObject> build(const Json& j, IdMap& ids, const std::string& path, int depth = 0) {
        if (!j.is_object()) throw SceneError(path + ": an object must be a JSON object");
        // A root has depth 0, so depths 0 to 255 pass, which makes 256 levels. The message keeps
        // only the path up to its second slash: "objects/Root/A/B" is reported as "objects/Root",
        // not as hundreds of names.
        if (depth >= kMaxSceneObjectDepth)
            throw SceneError(path.substr(0, path.find('/', path.find('/') + 1)) + ": objects nested deeper than " +
                             std::to_string(kMaxSceneObjectDepth) + " levels");
        static const char* kKeys[] = {"name",     "id",    "active",     "position",
                                      "rotation", "scale", "components", "children"};
        // Unknown keys are refused before the object exists, so a misspelt key fails the load
        // instead of being silently ignored.
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (auto* kk : kKeys) known |= k == kk;
            if (!known) throw SceneError(path + ": unknown key \"" + k + "\"");
        }
        auto go = std::make_shared<GameObject>(j.value("name", std::string("GameObject")));
        try {
            fill(*go, j, ids, path, depth);
        } catch (...) {
            // A child is attached only after its own build has returned, so a failing child is out
            // of reach of its parent's release and has to release itself. The rethrow then lets
            // each level above do the same.
            go->ReleaseTree();
            throw;
        }
        return go;
    }

    void fill(GameObject& object, const Json& j, IdMap& ids, const std::string& path, int depth) {
        // Needs an object already owned by a shared_ptr, as build makes it; the id map and the
        // children below use this reference.
        Ref<GameObject> go = object.shared_from_this();
        std::string here = path + "/" + go->name;
        try {
            if (j.contains("id")) {
                go->id = j["id"].get<std::string>();
                // The map covers one template, or all the scene's root objects together. Two
                // templates may therefore both use "door", but two scene roots may not.
                if (!ids.emplace(go->id, go).second) throw SceneError("duplicate id \"" + go->id + "\"");
            }
            if (j.contains("active")) {
                bool a = true;
                detail::LoadBool(a, j["active"]);
                go->SetActive(a);
            }
            if (j.contains("position")) {
                Vec3 p;
                detail::LoadVec3(p, j["position"]);
                go->SetLocalPosition(p);
            }
            if (j.contains("rotation")) {
                Vec3 e;
                detail::LoadVec3(e, j["rotation"]);
                go->SetLocalEulerAngles(e);
            }
            if (j.contains("scale")) {
                Vec3 s;
                detail::LoadVec3(s, j["scale"]);
                go->SetLocalScale(s);
            }
        } catch (const SceneError& e) { throw SceneError(here + ": " + e.what()); } catch (const Json::exception& e) {
            throw SceneError(here + ": " + e.what());
        }
        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) throw SceneError(here + ": \"components\" must be an array");
            for (auto& cj : comps) {
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                    throw SceneError(here + ": a component needs a \"type\"");
                for (auto& [k, v] : cj.items())
                    if (k != "type" && k != "fields" && k != "enabled")
                        throw SceneError(here + ": unknown component key \"" + k + "\"");
                std::string type = cj["type"].get<std::string>();
                const TypeInfo* info = Registry::Get().Find(type);
                if (!info) throw SceneError(here + ": unknown component \"" + type + "\"");
                auto c = info->Create();
                if (cj.contains("enabled")) {
                    bool e = true;
                    detail::LoadBool(e, cj["enabled"]);
                    c->SetEnabled(e);
                }
                go->AddComponent(c);
                if (cj.contains("fields")) {
                    if (!cj["fields"].is_object())
                        throw SceneError(here + "/" + type + ": \"fields\" must be an object");
                    // Values are not loaded yet because a field may name an object further on,
                    // such as "#door" in a later root. A component without "fields" queues nothing
                    // and keeps its constructor defaults.
                    pending.push_back({c, &cj["fields"], here + "/" + type, nullptr});
                }
            }
        }
        if (j.contains("children")) {
            const Json& ch = j["children"];
            if (!ch.is_array()) throw SceneError(here + ": \"children\" must be an array");
            for (auto& cj : ch) {
                // The same id map goes down the whole tree, so an id must be unique among all
                // descendants and not just among siblings.
                auto child = build(cj, ids, here, depth + 1);
                child->SetParent(go.get(), false);
            }
        }
    }

    // Loads the queued values from index from onwards. The id maps decide what "#id" can reach, so
    // the queue must hold entries of a single scope: one template, or the scene's objects.
    void applyFields(size_t from, const IdMap* localIds, const IdMap* sceneIds, const std::string& file) {
        for (size_t i = from; i < pending.size(); ++i) {
            auto& p = pending[i];
            LoadContext ctx{&scene, file, localIds, sceneIds};
            const TypeInfo* info = p.component->typeInfo();
            // The JSON library keeps object keys sorted, so fields load in alphabetical order and
            // not in the order written in the file.
            for (auto& [k, v] : p.fields->items()) {
                const FieldInfo* f = info->FindField(k);
                if (!f) throw SceneError(p.where + ": unknown field \"" + k + "\"");
                try {
                    f->load(p.component.get(), v, ctx);
                } catch (const SceneError& e) {
                    // Puts the component path and field name in front, giving for example
                    // "objects/Root/Block.col1: ..."; Step later adds the file name.
                    throw SceneError(p.where + "." + k + ": " + e.what());
                } catch (const Json::exception& e) { throw SceneError(p.where + "." + k + ": " + e.what()); }
            }
        }
    }
};

// Keys left out keep the defaults of a new Material. The object is owned by the local pointer
// alone until it is returned, so a throw needs no cleanup.
Ref<Material> ParseMaterial(const std::string& name, const Json& j) {
    auto m = std::make_shared<Material>();
    m->name = name;
    if (!j.is_object()) throw SceneError("material \"" + name + "\": must be an object");
    for (auto& [k, v] : j.items()) {
        try {
            if (k == "shader") detail::LoadString(m->shader, v);
            else if (k == "color") {
                Color c;
                detail::LoadColor(c, v);
                // Shares the map that "colors" fills. Since "color" sorts before "colors", a
                // "_Color" entry inside "colors" replaces this value.
                m->colors["_Color"] = c;
            } else if (k == "texture") detail::LoadString(m->texture, v);
            else if (k == "colors") {
                if (!v.is_object()) throw SceneError("\"colors\" must be an object");
                for (auto& [ck, cv] : v.items()) {
                    Color c;
                    detail::LoadColor(c, cv);
                    m->colors[ck] = c;
                }
            } else if (k == "floats") {
                if (!v.is_object()) throw SceneError("\"floats\" must be an object");
                for (auto& [fk, fv] : v.items()) {
                    float f = 0;
                    detail::LoadFloat(f, fv);
                    m->floats[fk] = f;
                }
            } else if (k == "keywords") {
                if (!v.is_array()) throw SceneError("\"keywords\" must be an array");
                for (auto& kw : v) m->keywords.insert(kw.get<std::string>());
            } else throw SceneError("unknown key \"" + k + "\"");
        } catch (const SceneError& e) {
            throw SceneError("material \"" + name + "\": " + e.what());
        } catch (const Json::exception& e) { throw SceneError("material \"" + name + "\": " + e.what()); }
    }
    return m;
}

void DropStaged(GameObject& go) { go.ReleaseTree(); }

// Parts of a scene kept in their own files: "include": ["Scenes/MainObstacles"] adds the
// materials, templates and objects of each named resource to the scene. One level deep;
// a name defined twice is an error. Takes the list out of the scene.
Json TakeIncludes(Json& j) {
    // An empty list makes Step go straight from the text to building the objects.
    if (!j.contains("include")) return Json::array();
    Json inc = std::move(j["include"]);
    j.erase("include");
    if (!inc.is_array()) throw SceneError("\"include\" must be an array of scene resource names");
    // Checking every name here means that Step can later read each one as a string without a type
    // error.
    for (auto& nameJ : inc)
        if (!nameJ.is_string()) throw SceneError("\"include\" must be an array of scene resource names");
    return inc;
}

// Merges into the document before any object is built, so included items go through the same
// building and reference rules as the scene's own.
void MergeInclude(Json& j, const std::string& name) {
    auto text = Resources::LoadText(name);
    if (!text) throw SceneError("included scene part not found: " + name);
    Json part;
    try {
        part = ParseBounded(*text);
    } catch (const Json::exception& e) { throw SceneError(name + ": " + e.what()); }
    if (!part.is_object()) throw SceneError(name + ": a scene part must be a JSON object");
    for (auto& [k, v] : part.items()) {
        if (k == "materials" || k == "templates") {
            if (!v.is_object()) throw SceneError(name + ": \"" + k + "\" must be an object");
            for (auto& [key, val] : v.items()) {
                // If the scene lacks this section, j[k] creates it as null, which contains no key,
                // and the assignment below turns it into an object. Items merged from earlier
                // parts are in it too, so a clash between two parts is also caught.
                if (j[k].contains(key)) throw SceneError(name + ": " + k + " \"" + key + "\" is defined twice");
                j[k][key] = std::move(val);  // the part is dropped after the merge
            }
        } else if (k == "objects") {
            if (!v.is_array()) throw SceneError(name + ": \"objects\" must be an array");
            // Appending puts the scene's own objects first, then those of each part in the order
            // of the include list. A section not there yet becomes an array at the first push.
            for (auto& o : v) j["objects"].push_back(std::move(o));
        } else if (k != "name") {
            // A part may carry a "name", which is ignored. An "include" key ends up here as
            // unknown, and that is what keeps inclusion one level deep.
            throw SceneError(name + ": unknown key \"" + k + "\"");
        }
    }
}

}  // namespace

// Everything a read keeps between steps. The entries of pending point into j, and built holds each
// finished root so that a later failure can still release it.
struct SceneReader::State {
    State(std::string t, std::string f, World& w) : text(std::move(t)), file(std::move(f)), world(w) {}
    std::string text, file;
    World& world;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::vector<Ref<GameObject>> built;
    Json j, includes;
    size_t nextInclude = 0;
    int stage = 0;  // 0 the text, 1 its parts, 2 the objects, 3 their fields, 4 over
    std::vector<Pending> pending;
    // For each template, the index of its first entry in pending and its own id map, in build
    // order.
    std::vector<std::pair<size_t, IdMap>> templateIds;
    IdMap sceneIds;
    size_t sceneFrom = 0;
    std::string error;

    void readText() {
        j = ParseBounded(text);
        // The parsed document replaces the text, so its memory is given back before the later
        // steps.
        text.clear();
        text.shrink_to_fit();
        if (!j.is_object()) throw SceneError("the scene must be a JSON object");
        for (auto& [k, v] : j.items())
            if (k != "name" && k != "materials" && k != "templates" && k != "objects" && k != "include")
                throw SceneError("unknown key \"" + k + "\"");
        includes = TakeIncludes(j);
    }

    // Pass 1: every object and component, with constructor defaults.
    void buildObjects() {
        scene->file = file;
        scene->name = j.value("name", file);
        if (j.contains("materials")) {
            if (!j["materials"].is_object()) throw SceneError("\"materials\" must be an object");
            for (auto& [name, mj] : j["materials"].items()) scene->materials[name] = ParseMaterial(name, mj);
        }
        Builder b{world, *scene, {}};
        if (j.contains("templates")) {
            if (!j["templates"].is_object()) throw SceneError("\"templates\" must be an object");
            for (auto& [name, tj] : j["templates"].items()) {
                IdMap ids;
                size_t from = b.pending.size();
                auto root = b.build(tj, ids, "templates/" + name);
                // Recorded only once the tree is complete; a tree that fails halfway has already
                // released itself in build.
                built.push_back(root);
                scene->templates[name] = Template{root, name};
                templateIds.emplace_back(from, std::move(ids));
            }
        }
        sceneFrom = b.pending.size();
        if (j.contains("objects")) {
            if (!j["objects"].is_array()) throw SceneError("\"objects\" must be an array");
            for (auto& oj : j["objects"]) {
                auto root = b.build(oj, sceneIds, "objects");
                built.push_back(root);
                scene->roots.push_back(root);
            }
        }
        pending = std::move(b.pending);
    }

    // Pass 2: field values, now that every reference can be resolved.
    void applyFields() {
        for (size_t t = 0; t < templateIds.size(); ++t) {
            // A template's entries end where the next one's begin. If template A queues 3
            // components, B queues 2 and the scene objects 4, the starts are 0 and 3 and sceneFrom
            // is 5, giving the ranges 0 to 2, 3 to 4 and 5 to 8. A template without queued fields
            // gets an empty range.
            size_t to = t + 1 < templateIds.size() ? templateIds[t + 1].first : sceneFrom;
            std::vector<Pending> slice(pending.begin() + long(templateIds[t].first), pending.begin() + long(to));
            Builder tb{world, *scene, std::move(slice)};
            tb.applyFields(0, &templateIds[t].second, &sceneIds, file);
        }
        std::vector<Pending> slice(pending.begin() + long(sceneFrom), pending.end());
        Builder sb{world, *scene, std::move(slice)};
        // Scene objects get their own ids as the local map and no second one, so they cannot refer
        // to an object inside a template by its id.
        sb.applyFields(0, &sceneIds, nullptr, file);
    }

    void dropBuilt() {
        // Dropping the pointers alone would not free the trees, because components point back into
        // their objects; ReleaseTree breaks those cycles first.
        for (auto& r : built) DropStaged(*r);
        built.clear();
        scene.reset();
    }
};

SceneReader::SceneReader(std::string jsonText, std::string fileName, World& world)
    : s_(std::make_unique<State>(std::move(jsonText), std::move(fileName), world)) {}

SceneReader::~SceneReader() {
    // Stage 4 with a scene still present means success without a TakeScene call. After a failure
    // or a take the scene is null, and nothing is released here, so a scene handed out stays
    // intact.
    if (s_->stage < 4) s_->dropBuilt();
    else if (s_->scene) ReleaseScene(*s_->scene);  // read but never taken
}

// Each case advances the stage only after its work has succeeded. A scene with two includes takes
// five calls: text, two parts, objects, fields; one without includes takes three.
bool SceneReader::Step() {
    State& s = *s_;
    try {
        switch (s.stage) {
            case 0:
                s.readText();
                s.stage = s.includes.empty() ? 2 : 1;
                break;
            case 1:
                MergeInclude(s.j, s.includes[s.nextInclude].get<std::string>());
                if (++s.nextInclude == s.includes.size()) s.stage = 2;
                break;
            case 2:
                s.buildObjects();
                s.stage = 3;
                break;
            case 3:
                s.applyFields();
                s.stage = 4;
                // The pointers in pending are dead from here on; the list is emptied next without
                // reading them, which also lets go of its component references.
                s.j = Json();
                s.pending.clear();
                break;
            default:
                break;
        }
    } catch (const SceneError& e) { s.error = s.file + ": " + e.what(); } catch (const Json::exception& e) {
        s.error = s.file + ": " + e.what();
    }
    // Runs once per failed read: stage 4 makes further calls do nothing but return true, and the
    // error text stays. Other kinds of exception leave Step with the stage unchanged, and the
    // destructor then releases the trees.
    if (!s.error.empty() && s.stage < 4) {
        s.dropBuilt();
        s.stage = 4;
    }
    return s.stage == 4;
}

// Moving the pointer out leaves null behind, so a second call returns null and the destructor
// leaves the scene alone.
std::shared_ptr<Scene> SceneReader::TakeScene() { return s_->stage == 4 ? std::move(s_->scene) : nullptr; }

const std::string& SceneReader::error() const { return s_->error; }

std::shared_ptr<Scene> ParseScene(const std::string& text, const std::string& file, World& world, std::string* error) {
    SceneReader reader(text, file, world);
    // Ends because each call either moves on a stage, merges one more part or fails into stage 4.
    while (!reader.Step()) {}
    auto scene = reader.TakeScene();
    // The caller may pass null for error; on success the string is left as it was.
    if (!scene && error) *error = reader.error();
    return scene;
}

// Breaks the reference cycles inside the trees but leaves the map and the list filled, so the
// scene's objects should not be used afterwards. A template may have a null root; an entry in
// roots must not be null.
void ReleaseScene(Scene& scene) {
    for (auto& [name, t] : scene.templates)
        if (t.root) DropStaged(*t.root);
    for (auto& r : scene.roots) DropStaged(*r);
}

}  // namespace engine

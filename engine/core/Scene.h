#pragma once
// A loaded scene: its object trees, templates and shared materials, read from a JSON file.
//
// Scene file:
//   { "name": "Main",
//     "materials": { "Tile": { "shader": "Custom/Lit", "color": [r,g,b,a],
//                              "colors": {"_EmissionColor": [..]}, "floats": {..}, "keywords": [..] } },
//     "templates": { "Tile": OBJECT, ... },
//     "objects": [ OBJECT, ... ] }
//   OBJECT: { "name": "...", "id": "...", "active": true, "position": [x,y,z],
//             "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//             "components": [ { "type": "Block", "enabled": true, "fields": { ... } } ],
//             "children": [ OBJECT, ... ] }
//   References: "#id" names an object of the same tree (a template's own objects first,
//   then the scene's); a component field takes the component of its type on that object.
//   Templates are named by their key, materials by theirs.
//   "include": ["Scenes/Part"] adds the materials, templates and objects of another
//   scene file (one level deep), so a subsystem can keep its scene objects in a file of
//   its own.
//   Limits: objects nest at most kMaxSceneObjectDepth levels (a root and its descendants),
//   and no JSON value nests deeper than kMaxSceneJsonDepth; a deeper file is refused.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

class Material;

constexpr int kMaxSceneObjectDepth = 256;
constexpr int kMaxSceneJsonDepth = 1024;

struct Scene {
    std::string name;
    std::string file;
    int buildIndex = -1;
    std::map<std::string, Template> templates;
    std::map<std::string, Ref<Material>> materials;
    std::vector<Ref<GameObject>> roots;  // staged roots; moved into the world on activation
};

// Reads a scene file completely or not at all; errors name the file and the item.
std::shared_ptr<Scene> ParseScene(const std::string& jsonText, const std::string& fileName, World& world,
                                  std::string* error);

// Reads a scene file in steps, so that a load in the background can spread it over frames:
// the file's own text, each part it includes, its objects, then their fields. The outcome is
// ParseScene's on the same text, errors included.
class SceneReader {
public:
    SceneReader(std::string jsonText, std::string fileName, World& world);
    ~SceneReader();  // a read not finished releases what it had built
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;
    // Does the next step; true once the read is over, well or not.
    bool Step();
    // The scene read, once the read is over and went well; null otherwise, and after the
    // first call.
    std::shared_ptr<Scene> TakeScene();
    // Why the read failed; empty while it goes on or when it went well.
    const std::string& error() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Releases the references held inside a scene's templates and staged objects.
void ReleaseScene(Scene& scene);

}  // namespace engine

#pragma once
// Materials: a shader found by name plus colour and float properties and keywords.
// Renderers share a material asset until something asks for their own instance.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Material {
public:
    std::string name;
    std::string shader;  // e.g. "Custom/Lit", "Custom/Emission", "Custom/Bloom"
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    std::set<std::string> keywords;
    std::string texture;  // optional texture name

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    Color GetColor(const std::string& prop) const;
    void SetColor(const std::string& prop, Color c) {
        colors[prop] = c;
        ++version;
    }
    float GetFloat(const std::string& prop) const;
    void SetFloat(const std::string& prop, float f) {
        floats[prop] = f;
        ++version;
    }
    void EnableKeyword(const std::string& k) {
        keywords.insert(k);
        ++version;
    }
    void DisableKeyword(const std::string& k) {
        keywords.erase(k);
        ++version;
    }
    bool IsKeywordEnabled(const std::string& k) const { return keywords.count(k) != 0; }
    std::shared_ptr<Material> Clone() const;
    unsigned version = 0;  // bumped on every change, for renderers that cache state
};

// Per-renderer property overrides that leave the shared material untouched.
struct PropertyBlock {
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    void SetColor(const std::string& prop, Color c) { colors[prop] = c; }
    void SetFloat(const std::string& prop, float f) { floats[prop] = f; }
    bool empty() const { return colors.empty() && floats.empty(); }
};

}  // namespace engine

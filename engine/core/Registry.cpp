/*
 * Keeps one table of component types, found by name or by C++ type, and turns JSON values into
 * their fields. Lookups of fields and operations climb the chain of base types. The loaders
 * resolve names and "#id" references through a LoadContext and throw SceneError on a value that
 * does not fit; LoadRecord adds the field name to such errors.
 */
#include "engine/core/Registry.h"

#include <atomic>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

namespace engine {

size_t detail::NewCastSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Registry& Registry::Get() {
    // Built on first use, so types can be registered from static initialisers in other source
    // files.
    static Registry r;
    return r;
}

TypeInfo& Registry::add(std::unique_ptr<TypeInfo> info) {
    TypeInfo* p = info.get();
    // Names are unique: a repeat gets the first entry back and the new info is dropped.
    if (auto it = byName_.find(p->name); it != byName_.end()) return *it->second;  // registered already
    types_.push_back(std::move(info));
    byName_[p->name] = p;
    byType_[p->type] = p;
    return *p;
}

const TypeInfo* Registry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type; a class derived from a registered one is not found through its base.
const TypeInfo* Registry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    // Starts at the type itself, so its own field hides a base field of the same name.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& o : t->ops)
            if (o.name == n) return &o;
    return nullptr;
}

// Setting the type here spares AddComponent the lookup, and components of one type share one table
// of cast answers.
Ref<Component> TypeInfo::Create() const {
    auto c = make();
    c->type_ = this;
    c->casts_ = &casts;
    return c;
}

void TypeInfo::CopyFields(const Component& src, Component& dst, const RefMap& map) const {
    if (base) base->CopyFields(src, dst, map);
    for (auto& f : fields) f.copy(&src, &dst, map);
}

// Covers inherited fields as well, so ReleaseTree needs to call it only on the component's own
// type.
void TypeInfo::DropReferences(Component& c) const {
    if (base) base->DropReferences(c);
    for (auto& f : fields) f.drop(&c);
}

bool Binding::Invoke() const {
    if (!Present(target)) return false;
    // The first component whose type has the operation takes the call; later ones with the same
    // operation are not called.
    for (auto& c : target->components()) {
        const TypeInfo* t = c->typeInfo();
        if (!t) continue;
        // The member needs this-> because the new pointer op hides it.
        if (const OpInfo* op = t->FindOp(this->op)) {
            op->call(*c, arg);
            return true;
        }
    }
    return false;
}

Ref<GameObject> LoadContext::ResolveObject(const std::string& ref, const std::string& what) const {
    if (ref.size() < 2 || ref[0] != '#') throw SceneError(what + ": a reference must be \"#id\", got \"" + ref + "\"");
    std::string id = ref.substr(1);
    // Local ids come first and so hide a scene object with the same id; "#door" is looked up as
    // "door".
    if (localIds)
        if (auto it = localIds->find(id); it != localIds->end()) return it->second;
    if (sceneIds)
        if (auto it = sceneIds->find(id); it != sceneIds->end()) return it->second;
    throw SceneError(what + ": unknown reference \"" + ref + "\"");
}

void FieldTraits<Ref<GameObject>>::Load(Ref<GameObject>& v, const Json& j, const LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw SceneError("expected an object reference \"#id\"");
    v = c.ResolveObject(j.get<std::string>(), "object reference");
}

namespace detail {
namespace {
float Num(const Json& j, const char* what) {
    if (!j.is_number()) throw SceneError(std::string("expected a number for ") + what);
    return j.get<float>();
}
// Writes n consecutive floats from out on, so callers pass the first member of a struct whose
// components are declared in array order. A bad element throws after the earlier ones are written.
void Floats(const Json& j, float* out, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw SceneError(std::string("expected an array of ") + std::to_string(n) + " numbers for " + what);
    for (size_t i = 0; i < n; ++i) out[i] = Num(j[i], what);
}
}  // namespace

void LoadBool(bool& v, const Json& j) {
    if (!j.is_boolean()) throw SceneError("expected true or false");
    v = j.get<bool>();
}
void LoadInt(int& v, const Json& j) {
    // 3 passes, while 3.0 is parsed as a floating-point number and is rejected.
    if (!j.is_number_integer()) throw SceneError("expected a whole number");
    v = j.get<int>();
}
void LoadFloat(float& v, const Json& j) { v = Num(j, "a float field"); }
void LoadDouble(double& v, const Json& j) {
    if (!j.is_number()) throw SceneError("expected a number");
    v = j.get<double>();
}
void LoadString(std::string& v, const Json& j) {
    if (!j.is_string()) throw SceneError("expected a text");
    v = j.get<std::string>();
}
void LoadVec2(Vec2& v, const Json& j) { Floats(j, &v.x, 2, "a 2D vector"); }
void LoadVec3(Vec3& v, const Json& j) { Floats(j, &v.x, 3, "a 3D vector"); }
void LoadColor(Color& v, const Json& j) {
    if (j.is_array() && j.size() == 3) {
        Floats(j, &v.r, 3, "a colour");
        v.a = 1;
        return;
    }
    if (j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Offsets skip the "#": "#ff8000" gives 1, about 0.502 and 0, with alpha 1.
            auto hex = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
            // A pair that std::stoi cannot read ends in the same error as a wrong length.
            try {
                v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
                return;
            } catch (const std::exception&) {}
        }
        throw SceneError("expected a colour [r,g,b,a] or \"#rrggbb[aa]\", got \"" + s + "\"");
    }
    Floats(j, &v.r, 4, "a colour");
}
void LoadQuat(Quat& v, const Json& j) {
    Vec3 e;
    Floats(j, &e.x, 3, "rotation angles");
    v = Quat::Euler(e);
}
void LoadTemplate(Template& v, const Json& j, const LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) throw SceneError("expected a template name");
    auto name = j.get<std::string>();
    // A template must be in the scene's map before a field that names it is loaded, and c.scene
    // must be set; a JSON null needs neither.
    auto it = c.scene->templates.find(name);
    if (it == c.scene->templates.end()) throw SceneError("unknown template \"" + name + "\"");
    v = it->second;
}
void LoadMaterial(Ref<Material>& v, const Json& j, const LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw SceneError("expected a material name");
    auto name = j.get<std::string>();
    auto it = c.scene->materials.find(name);
    if (it == c.scene->materials.end()) throw SceneError("unknown material \"" + name + "\"");
    v = it->second;
}
void LoadBinding(Binding& v, const Json& j, const LoadContext& c) {
    if (!j.is_object()) throw SceneError("expected a binding {\"target\": \"#id\", \"op\": \"Name\", \"arg\": ...}");
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "op" && k != "arg") throw SceneError("unknown binding key \"" + k + "\"");
    if (!j.contains("target") || !j.contains("op")) throw SceneError("a binding needs \"target\" and \"op\"");
    v.target = c.ResolveObject(j["target"].get<std::string>(), "binding target");
    v.op = j["op"].get<std::string>();
    // Checking the operation now makes a misspelt name fail at load instead of as a false from
    // Invoke(). The target must already have its components.
    bool found = false;
    for (auto& comp : v.target->components())
        if (comp->typeInfo() && comp->typeInfo()->FindOp(v.op)) found = true;
    if (!found) throw SceneError("unknown operation \"" + v.op + "\" on \"" + v.target->name + "\"");
    v.arg = {};
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        // Integers must be tested before numbers in general, since is_number() accepts both: 3
        // becomes an int, 3.5 a float, "#lamp" an object and "lamp" a text. A null leaves the
        // argument as reset above.
        if (a.is_boolean()) v.arg = a.get<bool>();
        else if (a.is_number_integer()) v.arg = a.get<int>();
        else if (a.is_number()) v.arg = a.get<float>();
        else if (a.is_string() && a.get<std::string>().starts_with("#"))
            v.arg = c.ResolveObject(a.get<std::string>(), "binding argument");
        else if (a.is_string()) v.arg = a.get<std::string>();
        else if (!a.is_null()) throw SceneError("unsupported binding argument");
    }
}
Ref<Component> LoadComponentRef(const Json& j, const LoadContext& c, bool (*isType)(const Component&)) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) throw SceneError("expected a component reference \"#id\"");
    auto go = c.ResolveObject(j.get<std::string>(), "component reference");
    for (auto& comp : go->components())
        if (comp && isType(*comp)) return comp;
    throw SceneError("object \"" + j.get<std::string>() + "\" has no component of the field's type");
}
// The type of obj is erased here, so it must be the one that fields describes. Fields that j does
// not name keep their values.
void LoadRecord(void* obj, const std::vector<FieldInfo>& fields, const Json& j, const LoadContext& c) {
    if (!j.is_object()) throw SceneError("expected a record object");
    for (auto& [k, val] : j.items()) {
        const FieldInfo* f = nullptr;
        for (auto& fi : fields)
            if (fi.name == k) f = &fi;
        if (!f) throw SceneError("unknown record field \"" + k + "\"");
        // Nested records add one prefix per level, as in: field "a": field "b": expected a number.
        try {
            f->load(obj, val, c);
        } catch (const SceneError& e) { throw SceneError("field \"" + k + "\": " + e.what()); }
    }
}
size_t JsonArraySize(const Json& j) {
    if (!j.is_array()) throw SceneError("expected an array");
    return j.size();
}
// Does no check of its own: i must be below what JsonArraySize() returned for j.
const Json& JsonAt(const Json& j, size_t i) { return j[i]; }
}  // namespace detail

}  // namespace engine

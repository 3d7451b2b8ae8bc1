#pragma once
// One registry of component types: their factories, fields (which the scene files set
// and template copies carry) and bindable operations (which controls call by name).
//
//   void Block::Reflect(engine::TypeBuilder<Block>& t) {
//       t.field("isBlocker", &Block::isBlocker).field("col1", &Block::col1);
//       t.op("LightUp", &Block::LightUp);
//   }
//   registry.Register<Block, LevelObject>("Block");
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct Scene;
class Material;

// A fault in a scene file; the loader reports it with the file and the item.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A template: an object tree outside the live scene, created from by Instantiate.
struct Template {
    Ref<GameObject> root;
    std::string name;
    explicit operator bool() const { return bool(root); }
};

// An argument of a bound operation.
using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

// A control's binding: call operation `op` on a component of `target`.
struct Binding {
    Ref<GameObject> target;
    std::string op;
    Value arg;
    // Calls the first component of target that has the operation; false if none does.
    bool Invoke() const;
};

// Resolution of names while a scene file is read.
struct LoadContext {
    Scene* scene = nullptr;
    std::string file;
    const std::unordered_map<std::string, Ref<GameObject>>* localIds = nullptr;
    const std::unordered_map<std::string, Ref<GameObject>>* sceneIds = nullptr;
    Ref<GameObject> ResolveObject(const std::string& ref, const std::string& what) const;
};

// Object and component correspondence from a template to its copy. Template trees are
// small, so flat lists beat hashing.
struct RefMap {
    std::vector<std::pair<const GameObject*, Ref<GameObject>>> objects;
    std::vector<std::pair<const Component*, Ref<Component>>> components;
    const Ref<GameObject>* find(const GameObject* o) const {
        for (auto& [k, v] : objects)
            if (k == o) return &v;
        return nullptr;
    }
    const Ref<Component>* find(const Component* c) const {
        for (auto& [k, v] : components)
            if (k == c) return &v;
        return nullptr;
    }
};

using Json = nlohmann::json;

// How a field type is read from a scene file, copied into a template copy and released.
template <class T, class Enable = void>
struct FieldTraits;

// What a field's type does: read it from a scene file, copy it into a template copy,
// release its references. One table per field type, shared by every class with such a
// field.
struct FieldKind {
    void (*load)(void* field, const Json&, const LoadContext&);
    void (*copy)(const void* src, void* dst, const RefMap&);
    void (*drop)(void* field);
};

// A field of a component or record: its name, where it lies in its owner and its kind.
// Plain function pointers and the member pointer kept as bytes: a closure per field and
// class costs a type, its table and its name in the program, hundreds of times over.
struct FieldInfo {
    using MemberBytes = std::array<unsigned char, sizeof(std::ptrdiff_t)>;
    std::string name;
    void* (*at)(void* owner, const MemberBytes& member) = nullptr;
    const FieldKind* kind = nullptr;
    MemberBytes member{};

    void load(void* owner, const Json& j, const LoadContext& ctx) const { kind->load(at(owner, member), j, ctx); }
    void copy(const void* src, void* dst, const RefMap& m) const {
        kind->copy(at(const_cast<void*>(src), member), at(dst, member), m);
    }
    void drop(void* owner) const { kind->drop(at(owner, member)); }
};

struct OpInfo {
    using MemberBytes = std::array<unsigned char, sizeof(void (Component::*)())>;
    std::string name;
    void (*invoke)(Component& c, const Value& arg, const MemberBytes& fn) = nullptr;
    MemberBytes fn{};

    void call(Component& c, const Value& arg) const { invoke(c, arg, fn); }
};

namespace detail {
template <class F>
struct FieldKindOf;

template <class O, class F>
void* FieldAt(void* owner, const FieldInfo::MemberBytes& bytes) {
    F O::*member;
    std::memcpy(&member, bytes.data(), sizeof member);
    return &(static_cast<O*>(owner)->*member);
}

// A field record for member `member` of class O (a component or a record).
template <class O, class F>
FieldInfo MakeFieldInfo(const std::string& name, F O::*member) {
    static_assert(sizeof member == sizeof(FieldInfo::MemberBytes), "a data member pointer is one offset");
    FieldInfo f;
    f.name = name;
    f.at = &FieldAt<O, F>;
    f.kind = &FieldKindOf<F>::kind;
    std::memcpy(f.member.data(), &member, sizeof member);
    return f;
}
}  // namespace detail

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    Ref<Component> (*make)() = nullptr;
    std::vector<FieldInfo> fields;  // own fields; base fields are on `base`
    std::vector<OpInfo> ops;
    mutable detail::CastAnswers casts;
    const FieldInfo* FindField(const std::string& n) const;
    const OpInfo* FindOp(const std::string& n) const;
    // Creates a component of this type with its constructor defaults.
    Ref<Component> Create() const;
    void CopyFields(const Component& src, Component& dst, const RefMap& map) const;
    void DropReferences(Component& c) const;
};

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    template <class F>
    TypeBuilder& field(const std::string& name, F C::*member) {
        info_.fields.push_back(MakeField(name, member));
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (C::*fn)()) {
        info_.ops.push_back(MakeOp(name, fn, [](C& c, void (C::*f)(), const Value&) { (c.*f)(); }));
        return *this;
    }
    template <class A>
    TypeBuilder& op(const std::string& name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        info_.ops.push_back(MakeOp(name, fn, [](C& c, void (C::*f)(A), const Value& v) { (c.*f)(Convert<Arg>(v)); }));
        return *this;
    }

    template <class F>
    static FieldInfo MakeField(const std::string& name, F C::*member) {
        return detail::MakeFieldInfo(name, member);
    }

private:
    template <class Arg>
    static Arg Convert(const Value& v);
    // An operation record: `call` turns the component into C, takes the member function
    // back out of its bytes and lets `call` (a captureless lambda) pass the argument.
    template <class Fn, class Call>
    static OpInfo MakeOp(const std::string& name, Fn fn, Call) {
        static_assert(sizeof fn == sizeof(OpInfo::MemberBytes), "member function pointers have one size");
        static_assert(std::is_empty_v<Call>);
        OpInfo o;
        o.name = name;
        o.invoke = [](Component& c, const Value& v, const OpInfo::MemberBytes& bytes) {
            Fn f;
            std::memcpy(&f, bytes.data(), sizeof f);
            Call{}(static_cast<C&>(c), f, v);
        };
        std::memcpy(o.fn.data(), &fn, sizeof fn);
        return o;
    }
    TypeInfo& info_;
};

class Registry {
public:
    static Registry& Get();
    template <class C, class Base = void>
    TypeInfo& Register(const std::string& name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(C);
        if constexpr (!std::is_void_v<Base>) info->base = Find(typeid(Base));
        info->make = []() -> Ref<Component> {
            auto c = std::make_shared<C>();
            Component::NoteDefaults<C>(*c);
            return c;
        };
        TypeBuilder<C> b(*info);
        C::Reflect(b);
        return add(std::move(info));
    }
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index t) const;

private:
    TypeInfo& add(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Plain records used as field values (colour palettes, ...): the record type provides
// `static void Reflect(engine::RecordBuilder<T>&)`.
template <class R>
class RecordBuilder {
public:
    template <class F>
    RecordBuilder& field(const std::string& name, F R::*member) {
        fields.push_back(detail::MakeFieldInfo(name, member));
        return *this;
    }
    std::vector<FieldInfo> fields;
};

// ---- field traits -------------------------------------------------------------------
namespace detail {
void LoadBool(bool& v, const Json& j);
void LoadInt(int& v, const Json& j);
void LoadFloat(float& v, const Json& j);
void LoadDouble(double& v, const Json& j);
void LoadString(std::string& v, const Json& j);
void LoadVec2(Vec2& v, const Json& j);
void LoadVec3(Vec3& v, const Json& j);
void LoadColor(Color& v, const Json& j);
void LoadQuat(Quat& v, const Json& j);
void LoadTemplate(Template& v, const Json& j, const LoadContext& ctx);
void LoadMaterial(Ref<Material>& v, const Json& j, const LoadContext& ctx);
void LoadBinding(Binding& v, const Json& j, const LoadContext& ctx);
Ref<Component> LoadComponentRef(const Json& j, const LoadContext& ctx, bool (*isType)(const Component&));
void LoadRecord(void* obj, const std::vector<FieldInfo>& fields, const Json& j, const LoadContext& ctx);
size_t JsonArraySize(const Json& j);
const Json& JsonAt(const Json& j, size_t i);
}  // namespace detail

template <class T>
struct PlainCopy {
    static void Copy(const T& s, T& d, const RefMap&) { d = s; }
    static void Drop(T&) {}
};

#define ENGINE_PLAIN_FIELD(T, loader)                                                       \
    template <>                                                                             \
    struct FieldTraits<T> : PlainCopy<T> {                                                  \
        static void Load(T& v, const Json& j, const LoadContext&) { detail::loader(v, j); } \
    };
ENGINE_PLAIN_FIELD(bool, LoadBool)
ENGINE_PLAIN_FIELD(int, LoadInt)
ENGINE_PLAIN_FIELD(float, LoadFloat)
ENGINE_PLAIN_FIELD(double, LoadDouble)
ENGINE_PLAIN_FIELD(std::string, LoadString)
ENGINE_PLAIN_FIELD(Vec2, LoadVec2)
ENGINE_PLAIN_FIELD(Vec3, LoadVec3)
ENGINE_PLAIN_FIELD(Color, LoadColor)
ENGINE_PLAIN_FIELD(Quat, LoadQuat)
#undef ENGINE_PLAIN_FIELD

template <>
struct FieldTraits<Template> : PlainCopy<Template> {
    static void Load(Template& v, const Json& j, const LoadContext& c) { detail::LoadTemplate(v, j, c); }
    static void Drop(Template& v) { v.root.reset(); }
};

template <>
struct FieldTraits<Ref<Material>> : PlainCopy<Ref<Material>> {
    static void Load(Ref<Material>& v, const Json& j, const LoadContext& c) { detail::LoadMaterial(v, j, c); }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static void Load(Ref<GameObject>& v, const Json& j, const LoadContext& c);
    static void Copy(const Ref<GameObject>& s, Ref<GameObject>& d, const RefMap& m) {
        const Ref<GameObject>* hit = s ? m.find(s.get()) : nullptr;
        d = hit ? *hit : s;
    }
    static void Drop(Ref<GameObject>& v) { v.reset(); }
};

template <>
struct FieldTraits<Binding> {
    static void Load(Binding& v, const Json& j, const LoadContext& c) { detail::LoadBinding(v, j, c); }
    static void Copy(const Binding& s, Binding& d, const RefMap& m) {
        d = s;
        FieldTraits<Ref<GameObject>>::Copy(s.target, d.target, m);
    }
    static void Drop(Binding& v) {
        v.target.reset();
        v.arg = {};
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Load(Ref<T>& v, const Json& j, const LoadContext& c) {
        auto r =
            detail::LoadComponentRef(j, c, [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; });
        v = std::dynamic_pointer_cast<T>(r);
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const RefMap& m) {
        const Ref<Component>* hit = s ? m.find(static_cast<const Component*>(s.get())) : nullptr;
        d = hit ? std::static_pointer_cast<T>(*hit) : s;
    }
    static void Drop(Ref<T>& v) { v.reset(); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static void Load(std::vector<E>& v, const Json& j, const LoadContext& c) {
        size_t n = detail::JsonArraySize(j);
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) FieldTraits<E>::Load(v[i], detail::JsonAt(j, i), c);
    }
    static void Copy(const std::vector<E>& s, std::vector<E>& d, const RefMap& m) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<E>::Copy(s[i], d[i], m);
    }
    static void Drop(std::vector<E>& v) {
        for (auto& e : v) FieldTraits<E>::Drop(e);
    }
};

// Records: any class type with a static Reflect(RecordBuilder<T>&).
template <class T>
struct FieldTraits<T, std::void_t<decltype(T::Reflect(std::declval<RecordBuilder<T>&>()))>> {
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            RecordBuilder<T> b;
            T::Reflect(b);
            return std::move(b.fields);
        }();
        return fields;
    }
    static void Load(T& v, const Json& j, const LoadContext& c) { detail::LoadRecord(&v, Fields(), j, c); }
    static void Copy(const T& s, T& d, const RefMap& m) {
        for (auto& f : Fields()) f.copy(&s, &d, m);
    }
    static void Drop(T& v) {
        for (auto& f : Fields()) f.drop(&v);
    }
};

namespace detail {
template <class F>
struct FieldKindOf {
    static constexpr FieldKind kind{
        [](void* f, const Json& j, const LoadContext& c) { FieldTraits<F>::Load(*static_cast<F*>(f), j, c); },
        [](const void* s, void* d, const RefMap& m) {
            FieldTraits<F>::Copy(*static_cast<const F*>(s), *static_cast<F*>(d), m);
        },
        [](void* f) { FieldTraits<F>::Drop(*static_cast<F*>(f)); }};
};
}  // namespace detail

template <class C>
template <class Arg>
Arg TypeBuilder<C>::Convert(const Value& v) {
    if constexpr (std::is_same_v<Arg, bool>) {
        if (auto b = std::get_if<bool>(&v)) return *b;
        if (auto i = std::get_if<int>(&v)) return *i != 0;
        return false;
    } else if constexpr (std::is_same_v<Arg, int>) {
        if (auto i = std::get_if<int>(&v)) return *i;
        if (auto f = std::get_if<float>(&v)) return int(*f);
        return 0;
    } else if constexpr (std::is_same_v<Arg, float>) {
        if (auto f = std::get_if<float>(&v)) return *f;
        if (auto i = std::get_if<int>(&v)) return float(*i);
        return 0.0f;
    } else if constexpr (std::is_same_v<Arg, std::string>) {
        if (auto s = std::get_if<std::string>(&v)) return *s;
        return {};
    } else if constexpr (std::is_same_v<Arg, Ref<GameObject>>) {
        if (auto g = std::get_if<Ref<GameObject>>(&v)) return *g;
        return nullptr;
    } else {
        static_assert(sizeof(Arg) == 0, "unsupported operation argument type");
    }
}

}  // namespace engine

/*
 * Ties each component class to the text name it goes by in the shared registry, with one call per
 * class. The string is written out separately from the class, so renaming a class leaves its
 * registered name alone, while editing the string changes it. Nothing guards against a second
 * call, which would repeat all the registrations.
 */
#include "engine/render/EngineTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TargetGroup.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Widgets.h"

namespace engine {

void RegisterEngineTypes() {
    auto& r = Registry::Get();
    r.Register<MeshRenderer>("MeshRenderer");
    r.Register<SpriteRenderer>("SpriteRenderer");
    r.Register<ParticleSystem>("ParticleSystem");
    r.Register<TrailRenderer>("TrailRenderer");
    r.Register<Animator>("Animator");
    r.Register<Camera>("Camera");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<TargetGroup>("TargetGroup");
    r.Register<VirtualCamera>("VirtualCamera");
    r.Register<UIRect>("UIRect");
    r.Register<Canvas>("Canvas");
    r.Register<Image>("Image");
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    r.Register<Toggle>("Toggle");
}

}  // namespace engine

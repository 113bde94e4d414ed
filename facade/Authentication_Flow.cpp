/*
 * Keeps one overlay object across scene loads and tracks the popups placed on it. AddChild gets
 * the root through RootTransform, which creates it on demand, then records the popup, moves it
 * under the content and refreshes the mask; RemoveChild takes it off again and hides the root once
 * no popup is left. The shared state holds objects through Refs, so Prune can drop entries whose
 * objects were destroyed elsewhere.
 */
#include "facade/Authentication_Flow.h"

#include <algorithm>

#include "core/log.h"
#include "core/vexa_extensions.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/canvas.h"

namespace K_SDK {

namespace {

// The overlay of the current run. Refs read as none once their objects are gone, so a new
// engine starts with no overlay.
struct OverlayState {
    engine::Ref<engine::Transform> rootTransform;
    engine::Ref<AuthenticationRoot> root;
    std::vector<std::pair<engine::Ref<engine::Transform>, bool>> children;  // with mask flag
};

OverlayState& State() {
    static OverlayState state;
    return state;
}

// Loops because a copy of a copy carries the suffix twice: "Tip(Clone)(Clone)" becomes "Tip". The
// 7 is the length of "(Clone)". GetChildByName compares whole names and relies on this.
void StripClone(engine::SceneObject* o) {
    std::string name = o->name();
    for (auto at = name.find("(Clone)"); at != std::string::npos; at = name.find("(Clone)"))
        name.erase(at, 7);
    o->set_name(std::move(name));
}

}  // namespace

void AuthenticationRoot::Describe(engine::ClassBuilder<AuthenticationRoot>& c) {
    c.field("maskBg", &AuthenticationRoot::maskBg)
        .field("_eventSystem", &AuthenticationRoot::_eventSystem)
        .field("m_Content", &AuthenticationRoot::m_Content)
        .field("m_root", &AuthenticationRoot::m_root);
}

void AuthenticationRoot::Awake() {
    FitScaler();
}

void AuthenticationRoot::Start() {
    FitScaler();
}

// A 1920 by 1080 screen gets 1136 by 640 with match 1; a square screen counts as portrait.
void AuthenticationRoot::FitScaler() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    if (engine::Screen::width() > engine::Screen::height()) {
        scaler->referenceResolution = {1136, 640};
        scaler->matchWidthOrHeight = 1;
    } else {
        scaler->referenceResolution = {640, 1136};
        scaler->matchWidthOrHeight = 0;
    }
}

bool AuthenticationRoot::OtherEventSystemActive() const {
    const engine::EventSystem* mine = _eventSystem.get();
    for (const auto& ref : engine::Engine::Get().eventSystems().systems()) {
        const engine::EventSystem* s = ref.get();
        if (s && s != mine && s->isActiveAndEnabled()) return true;
    }
    return false;
}

// Runs every frame through Update, so it calls SetActive only when the state has to change.
void AuthenticationRoot::FitEventSystem() {
    engine::EventSystem* mine = _eventSystem.get();
    if (!mine) return;
    const bool wanted = !OtherEventSystemActive();
    if (mine->gameObject()->activeSelf() != wanted) mine->gameObject()->SetActive(wanted);
}

void AuthenticationRoot::Update() {
    FitEventSystem();
}

void AuthenticationRoot::SetActive(bool active, bool isShowMask) {
    if (m_root) m_root->SetActive(active);
    if (maskBg) maskBg->gameObject()->SetActive(isShowMask);
}

// The three colour setters leave the mask's visibility alone; SetActive decides that.
void AuthenticationRoot::SetBgColorBack() {
    if (maskBg) maskBg->set_color({0, 0, 0, 1});
}

void AuthenticationRoot::SetBgColorHalfBack() {
    if (maskBg) maskBg->set_color({0, 0, 0, 0.4f});
}

void AuthenticationRoot::SetBgColorClear() {
    if (maskBg) maskBg->set_color({0, 0, 0, 0});
}

// Once the object is gone the Refs read as none, isInit turns false and the next RootTransform
// builds a new overlay.
void AuthenticationRoot::Destroy() {
    engine::Destroy(gameObject());
}

bool Authentication_Flow::isInit() {
    return State().rootTransform.get() != nullptr;
}

AuthenticationRoot* Authentication_Flow::root() {
    return State().root.get();
}

// Without this, a masked popup destroyed elsewhere would keep the mask on and the list from ever
// being empty.
void Authentication_Flow::Prune() {
    auto& children = State().children;
    std::erase_if(children, [](const auto& c) { return c.first.get() == nullptr; });
}

bool Authentication_Flow::AnyMask() {
    Prune();
    const auto& children = State().children;
    return std::any_of(children.begin(), children.end(), [](const auto& c) { return c.second; });
}

std::vector<engine::Transform*> Authentication_Flow::childList() {
    Prune();
    std::vector<engine::Transform*> out;
    for (const auto& c : State().children)
        out.push_back(c.first.get());
    return out;
}

void Authentication_Flow::CreateRootTransform() {
    OverlayState& st = State();
    if (isInit()) return;
    st.children.clear();
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(kRootResource);
    if (!tpl) {
        Log::e(std::string("overlay: no resource ") + kRootResource);
        return;
    }
    // Read before Instantiate, because the new root brings an event system of its own that could
    // otherwise be the one found.
    const bool hadEventSystem = engine::EventSystem::current() != nullptr;
    engine::SceneObject* o = engine::Instantiate(tpl);
    if (!o) {
        Log::e(std::string("overlay: ") + kRootResource + " could not be made");
        return;
    }
    o->set_name("AuthenticationRoot");
    auto* r = o->GetComponent<AuthenticationRoot>();
    if (!r) {
        Log::e("overlay: the root resource has no AuthenticationRoot");
        engine::Destroy(o);
        return;
    }
    // Stored only after every check has passed, so a failed attempt leaves isInit false and the
    // next call tries again.
    st.root = r;
    st.rootTransform = o->transform();
    if (auto* es = r->_eventSystem.get()) es->gameObject()->SetActive(!hadEventSystem);
    engine::DontDestroyOnLoad(o);
}

engine::Transform* Authentication_Flow::RootTransform() {
    OverlayState& st = State();
    if (!isInit()) {
        CreateRootTransform();
    } else if (AuthenticationRoot* r = st.root.get()) {
        r->SetActive(true, AnyMask());
        r->FitEventSystem();
    }
    return st.rootTransform.get();
}

// A popup already on the list is left as it is, with its first mask flag. Nothing is recorded when
// no root can be made.
void Authentication_Flow::AddChild(engine::Transform* childTrans, bool isShowMask) {
    if (!childTrans) return;
    OverlayState& st = State();
    Prune();
    for (const auto& c : st.children)
        if (c.first.get() == childTrans) return;
    if (!RootTransform()) return;
    AuthenticationRoot* r = st.root.get();
    engine::Transform* content = r->m_Content ? r->m_Content.get() : st.rootTransform.get();
    // Recorded before AnyMask runs below, so the new flag counts. With a masked and an unmasked
    // popup open the mask is on; removing the masked one turns it off.
    st.children.emplace_back(childTrans, isShowMask);
    engine::SceneObject* o = childTrans->gameObject();
    o->SetParent(content->gameObject(), false);
    Korvane::Core::VexaExtensions::Reset(o);
    StripClone(o);
    r->SetActive(true, AnyMask());
}

// The entry is erased before the object is destroyed, so the mask and the empty check already
// leave this popup out. The object is destroyed even if it was never on the list.
void Authentication_Flow::RemoveChild(engine::Transform* childTrans) {
    if (!childTrans) return;
    auto& children = State().children;
    std::erase_if(children, [&](const auto& c) { return c.first.get() == childTrans; });
    if (childList().empty()) {
        DestroyRoot();
    } else if (AuthenticationRoot* r = root()) {
        r->SetActive(true, AnyMask());
    }
    engine::Destroy(childTrans->gameObject());
}

// With equal names the popup added first wins; null when none matches.
engine::SceneObject* Authentication_Flow::GetChildByName(std::string_view objName) {
    for (engine::Transform* t : childList())
        if (t->gameObject()->name() == objName) return t->gameObject();
    return nullptr;
}

// Only deactivates, so isInit stays true and RootTransform can show the same object again.
void Authentication_Flow::DestroyRoot(bool /*isRemove*/) {
    if (AuthenticationRoot* r = root()) r->SetActive(false, true);
}

void Authentication_Flow::ShowMsg(const std::string& msg) {
    KVFloatingToast::Show(msg);
}

void RegisterOverlayTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Register<AuthenticationRoot>();
    r.Register<AuthenticationPopBase>();
    r.Register<KVLoading>();
    r.Register<KVFloatingToast>();
    r.Register<Pop_ExitAccountTip>();
}

}  // namespace K_SDK

/*
 * Turns clicks and submitted text into state changes and events. Player input is checked with
 * IsInteractable first, while the plain setters work regardless. A toggle registers itself with
 * its group, and the group switches the others off when one goes on, writing their isOn_ directly.
 * An input field cuts its text to the limit, shows it and only then tells listeners.
 */
#include "platform/engine/ui/selectable.h"

#include <algorithm>

#include "platform/engine/text.h"
#include "platform/engine/ui/canvas.h"

namespace engine {

void Selectable::Describe(ClassBuilder<Selectable>& c) {
    c.field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic);
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

// ---- Button ----

void Button::Describe(ClassBuilder<Button>& c) {
    c.field("onClick", &Button::onClick);
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// ---- ToggleGroup ----

void ToggleGroup::Describe(ClassBuilder<ToggleGroup>& c) {
    c.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff() {
    bool keep = allowSwitchOff;
    // Toggle::Set refuses to switch off in an active group without allowSwitchOff, so it is raised
    // for the loop and put back after.
    allowSwitchOff = true;
    // Works on a copy because Toggle::Set calls Register, which can change toggles_ during the
    // walk.
    auto toggles = toggles_;
    for (auto& t : toggles)
        if (t) t->set_isOn(false);
    allowSwitchOff = keep;
}

void ToggleGroup::Register(Toggle* toggle) {
    // Registering is repeated from OnEnable, Start, set_group and Set, so duplicates are filtered
    // out here, along with toggles that are gone.
    std::erase_if(toggles_, [](const Ref<Toggle>& t) { return !t; });
    if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(toggle)) == toggles_.end())
        toggles_.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // Listeners run inside this loop and may register or unregister toggles, hence the copy.
    auto toggles = toggles_;
    for (auto& t : toggles)
        if (Toggle* other = t.get(); other && other != toggle && other->isOn_) {
            // Written directly because Set would refuse to switch it off when allowSwitchOff is
            // false.
            other->isOn_ = false;
            if (notify) other->onValueChanged.Invoke(false);
        }
}

// ---- Toggle ----

void Toggle::Describe(ClassBuilder<Toggle>& c) {
    c.field("isOn", &Toggle::isOn_)
        .field("group", &Toggle::group_)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged);
}

void Toggle::set_group(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = group;
    // An inactive toggle only remembers its group; OnEnable registers it later.
    if (group && isActiveAndEnabled()) {
        group->Register(this);
        // A toggle that joins while on wins over the one already on.
        if (isOn_) group->NotifyToggleOn(this, true);
    }
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* g = group_.get();
    // If the group or the toggle is inactive, the toggle acts alone: it can be switched off freely
    // and leaves the others as they are.
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped) {
        g->Register(this);
        if (!value && !g->allowSwitchOff) return;  // the one on stays on
    }
    // Set before the group is told, so listeners of the toggles going off already see this one on.
    // Switching from A to B fires A's false first, then B's true.
    isOn_ = value;
    if (grouped && value) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) set_isOn(!isOn_);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.get()) g->Register(this);
}

void Toggle::Start() {
    // A template binds the group after the toggle woke.
    if (ToggleGroup* g = group_.get()) g->Register(this);
}

void Toggle::OnDisable() {
    // A disabled toggle keeps its own isOn_, but AnyTogglesOn no longer counts it.
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

// ---- InputField ----

namespace {

// The first `limit` characters of the text; no limit when it is not above 0.
std::string CutToCharacters(std::string text, int limit) {
    if (limit <= 0) return text;
    // Counts code points and not bytes, so a multi-byte character isn't split.
    return std::string(FirstCodePoints(text, static_cast<std::size_t>(limit)));
}

}  // namespace

void InputField::Describe(ClassBuilder<InputField>& c) {
    c.field("text", &InputField::text_)
        .field("characterLimit", &InputField::characterLimit)
        .field("readOnly", &InputField::readOnly)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit);
}

void InputField::Set(std::string value, bool notify) {
    // Cut before comparing: with a limit of 3 and the text "abc", setting "abcd" changes nothing
    // and fires nothing.
    value = CutToCharacters(std::move(value), characterLimit);
    if (value == text_) return;
    text_ = std::move(value);
    ShowText();
    if (notify) onValueChanged.Invoke(text_);
}

bool InputField::SetTextAndSubmit(std::string value) {
    if (readOnly || !IsInteractable()) return false;
    set_text(std::move(value));
    // A copy, so a listener that sets the text doesn't change the string later listeners receive.
    // onEndEdit fires even when the text stayed the same.
    std::string submitted = text_;
    onEndEdit.Invoke(submitted);
    return true;
}

void InputField::Start() {
    // The text may have come from a template after the field woke.
    text_ = CutToCharacters(std::move(text_), characterLimit);
    // Needed even when nothing was cut, since bound text hasn't passed through Set. No event
    // fires.
    ShowText();
}

void InputField::ShowText() {
    if (Text* t = textComponent.get()) t->set_text(text_);
    if (Graphic* p = placeholder.get()) p->set_enabled(text_.empty());
}

}  // namespace engine

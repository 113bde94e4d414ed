// Elements a player presses or types into: buttons, toggles (with optional groups) and
// input fields.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_event.h"

namespace engine {

class Selectable : public Component {
    ENGINE_TYPE(Selectable, Component)
  public:
    static void Describe(ClassBuilder<Selectable>& c);
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted by state, for the renderer
    // Interactable, active and enabled, and under no canvas group that forbids it.
    bool IsInteractable() const;
};

// Clicks invoke onClick; a button that can't be interacted with still takes the click (so
// nothing behind it does) and ignores it.
class Button : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Button, Selectable)
  public:
    static void Describe(ClassBuilder<Button>& c);
    ClickEvent onClick;
    void OnPointerClick(PointerEventData& eventData) override;
};

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
    ENGINE_TYPE(ToggleGroup, Component)
  public:
    static void Describe(ClassBuilder<ToggleGroup>& c);
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();

    // For Toggle.
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle, bool notify);

  private:
    std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_TYPE(Toggle, Selectable)
  public:
    static void Describe(ClassBuilder<Toggle>& c);

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes; in a group that allows no switching off,
    // the last toggle on stays on.
    void set_isOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void set_group(ToggleGroup* group);

    Ref<Graphic> graphic;  // the check mark, drawn while on
    UIEvent<bool> onValueChanged;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

  private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

// A text a player edits. Typing is simulated: SetTextAndSubmit does what typing a text and
// pressing done would.
class InputField : public Selectable {
    ENGINE_TYPE(InputField, Selectable)
  public:
    static void Describe(ClassBuilder<InputField>& c);

    const std::string& text() const { return text_; }
    // Cut to characterLimit; fires onValueChanged when the text changes.
    void set_text(std::string value) { Set(std::move(value), true); }
    void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }
    // False, and nothing changes, when the field is read-only or can't be interacted with.
    bool SetTextAndSubmit(std::string value);

    int characterLimit = 0;  // in characters (code points); 0 for none
    bool readOnly = false;
    Ref<Text> textComponent;   // shows the text
    Ref<Graphic> placeholder;  // enabled while the text is empty
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    void Start() override;

  private:
    void Set(std::string value, bool notify);
    void ShowText();

    std::string text_;
};

}  // namespace engine

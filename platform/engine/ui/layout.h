// Automatic layout: rows and columns of children, and rects that keep an aspect ratio.
// Each applies itself every frame (LateUpdate) and can be applied at once by code.
#pragma once

#include "platform/engine/registry.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

// Space kept inside a rect's edges.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const RectOffset&) const = default;
};

// Read from [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}.
template <>
struct FieldCodec<RectOffset> {
    static bool Read(RectOffset& out, const Json& v, BindContext& ctx, std::string* error);
};

// Lays out the active children one after another from the top-left inside the padding.
// A child whose size is controlled gets its preferred size (its text's or sprite's natural
// size, else 0), grown by an equal share of the free space when force-expanded; an
// uncontrolled child keeps its size and sits in its share by the alignment. On the other
// axis a controlled child fills the inner size when force-expanded, else takes its preferred
// size (at most the inner size). Children are anchored at the top-left corner.
class LayoutGroup : public Component {
    ENGINE_TYPE(LayoutGroup, Component)
  public:
    static void Describe(ClassBuilder<LayoutGroup>& c);
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void SetLayout();
    void OnEnable() override { SetLayout(); }
    void LateUpdate() override { SetLayout(); }

  protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    void LayoutAxis(int axis);
    bool vertical_;
};

class HorizontalLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(HorizontalLayoutGroup, LayoutGroup)
  public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
    ENGINE_TYPE(VerticalLayoutGroup, LayoutGroup)
  public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

// Sizes its own rect to aspectRatio (width / height): one side from the other, or inside
// (fit) or around (envelope) the parent's rect, stretched from it by
// its pivot (centred for the usual middle pivot).
class AspectRatioFitter : public Component {
    ENGINE_TYPE(AspectRatioFitter, Component)
  public:
    enum class AspectMode {
        None,
        WidthControlsHeight,
        HeightControlsWidth,
        FitInParent,
        EnvelopeParent
    };
    static void Describe(ClassBuilder<AspectRatioFitter>& c);
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    void Apply();
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

// The size a layout gives a child it controls: its text's or sprite's natural size, else 0.
Vector2 PreferredSize(const SceneObject* object);

}  // namespace engine

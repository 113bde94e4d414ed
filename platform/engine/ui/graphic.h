// Drawn UI elements: the graphic base, images, texts and the outline effect. Nothing is drawn
// here; a renderer reads these fields.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/asset.h"
#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/ui_component.h"

namespace engine {

// Decides whether a point in the element's local space hits it (for example a polygon).
class RaycastFilter {
  public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 local) const = 0;
};

// A graphic takes hits over its whole rect (alpha ignored), unless its filter says no.
class Graphic : public UiComponent {
    ENGINE_TYPE(Graphic, Component)
  public:
    static void Describe(ClassBuilder<Graphic>& c);
    Kind uiKind() const override { return Kind::Graphic; }

    Color color() const { return color_; }
    virtual void set_color(Color c) { color_ = c; }
    bool raycastTarget() const { return raycastTarget_; }
    void set_raycastTarget(bool v) { raycastTarget_ = v; }
    void set_alpha(float a) {
        Color c = color_;
        c.a = a;
        set_color(c);
    }

    // Optional hit test in local space; set by components such as a polygon hit area.
    const RaycastFilter* raycastFilter() const { return filter_; }
    void set_raycastFilter(const RaycastFilter* filter) { filter_ = filter; }

  protected:
    Color color_;
    bool raycastTarget_ = true;
    const RaycastFilter* filter_ = nullptr;
};

// Hits on a filled image use its whole rect, as on the device: IsInsideFill is there for
// filters and for the renderer, not consulted by the raycast.
class Image : public Graphic {
    ENGINE_TYPE(Image, Graphic)
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin: horizontal Left 0, Right 1; vertical Bottom 0, Top 1; radial 90 the corner
    // BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3; radial 180 and 360 the side where
    // the fill starts, Bottom 0, Right 1, Top 2, Left 3.
    static void Describe(ClassBuilder<Image>& c);

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;  // drawn instead of sprite when set
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& activeSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }
    // Sizes the rect to the sprite's pixels.
    void SetNativeSize();
    // The part of the rect the picture covers (local space): the whole rect, or with
    // preserveAspect the largest rect of the sprite's aspect, placed by the pivot.
    Rect drawnRect() const;
    // Whether a local point lies in the drawn part: inside the drawn rect and, for a filled
    // image, inside the filled share of it.
    bool IsInsideFill(Vector2 local) const;
};

// A texture drawn as it is, without a sprite: downloaded or generated pictures. uvRect is the
// part of the texture shown, in normalised texture coordinates.
class RawImage : public Graphic {
    ENGINE_TYPE(RawImage, Graphic)
  public:
    static void Describe(ClassBuilder<RawImage>& c);

    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
    ENGINE_TYPE(Text, Graphic)
  public:
    static void Describe(ClassBuilder<Text>& c);

    const std::string& text() const { return text_; }
    virtual void set_text(std::string t) { text_ = std::move(t); }
    std::shared_ptr<Font> font;
    int fontSize = 28;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    bool wrap = true;  // horizontal overflow wraps within the rect
    float lineSpacing = 1.0f;

    // Deterministic metrics: every character is fontSize * 0.5 wide (a full-width CJK
    // character fontSize), lines are fontSize * lineSpacing high; rich-text tags take no room.
    // The width is the widest line as broken only by newlines; the height counts the lines
    // after wrapping within the rect width (when wrap is on). Empty text measures 0 x 0.
    float preferredWidth() const;
    float preferredHeight() const;
    // The characters shown: the text without its rich-text tags (when rich text is on).
    std::string visibleText() const;
    // The text without its rich-text tags, by the engine's one rule of tags (text.h).
    static std::string StripRichText(std::string_view text);

  protected:
    std::string text_;
};

// A coloured outline around the graphic on the same object; for the renderer.
class Outline : public Component {
    ENGINE_TYPE(Outline, Component)
  public:
    static void Describe(ClassBuilder<Outline>& c);
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
};

}  // namespace engine

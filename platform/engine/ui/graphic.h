// Drawn UI elements: the graphic base, images and texts.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "asset.h"
#include "math.h"
#include "registry.h"
#include "scene_object.h"

namespace engine {

// Decides whether a point in the element's local space hits it (for example a polygon).
class RaycastFilter {
  public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 local) const = 0;
};

class Graphic : public Component {
    ENGINE_TYPE(Graphic, Component)
  public:
    static void Describe(ClassBuilder<Graphic>& c);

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

class Image : public Graphic {
    ENGINE_TYPE(Image, Graphic)
  public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Horizontal: Left 0, Right 1; vertical: Bottom 0, Top 1; radial: Bottom 0, Right 1,
    // Top 2, Left 3 (the side where the fill starts).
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
    float preferredWidth() const;
    float preferredHeight() const;

  protected:
    std::string text_;
};

}  // namespace engine

// Fades of images and texts through tweens, and texts from the language table. Each operation
// first settles the element: any tween running on it jumps to its end without callbacks, so
// a new fade starts from a known state.
#pragma once

#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

namespace Korvane::Core {

class Extension {
  public:
    // Alpha 1 or 0 at once; the raycast forms also set the hit-test flag.
    static void Visiable(engine::Graphic* element);
    static void InVisiable(engine::Graphic* element);
    static void Visiable(engine::Graphic* element, bool raycastTarget);
    static void InVisiable(engine::Graphic* element, bool raycastTarget);

    // Fade to alpha 1 (Show) or 0 (Hide) in 1 s; the raycast forms set the hit-test flag at
    // once. A missing element gives the tween system's dead tween.
    static engine::TweenPtr ShowImage(engine::Image* image);
    static engine::TweenPtr HideImage(engine::Image* image);
    static engine::TweenPtr ShowImage(engine::Image* image, bool raycastTarget);
    static engine::TweenPtr HideImage(engine::Image* image, bool raycastTarget);
    static engine::TweenPtr ShowText(engine::Text* text);
    static engine::TweenPtr HideText(engine::Text* text);
    static engine::TweenPtr ShowText(engine::Text* text, bool raycastTarget);
    static engine::TweenPtr HideText(engine::Text* text, bool raycastTarget);
    // Fades to 0 in 1 s, then deactivates the image's object.
    static engine::TweenPtr HideRawImage(engine::RawImage* rawImage);

    // Types "✓" into the text in 0.5 s; the characters not yet typed show as random letters
    // and digits.
    static engine::TweenPtr PasswordRight(engine::Text* text);
    // The language table's text under the id in decimal digits.
    static void SetText(engine::Text* text, int textId);

  private:
    static void Settle(engine::Graphic* element);
    static engine::TweenPtr Fade(engine::Graphic* element, float alpha);
};

}  // namespace Korvane::Core

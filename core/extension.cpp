/*
 * Shows and hides graphics, at once or by a one-second fade, and fills texts from the language
 * table or through a short scrambled typing effect. Operations on an element settle it first, so a
 * tween still running cannot go on writing alpha or text over the new value. The fades end in one
 * shared helper and hand their tween back, so a caller can chain on it. Nothing is kept between
 * calls; what a running tween needs travels in its callbacks.
 */
#include "core/extension.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/hooks.h"
#include "core/shared_random.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/text.h"

namespace Korvane::Core {
namespace {

constexpr float kFadeSeconds = 1.0f;
constexpr float kTypeSeconds = 0.5f;
constexpr std::string_view kTick = "✓";
constexpr std::string_view kScrambleCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The UTF-8 text cut into its characters, by the engine's rule of characters.
std::vector<std::string_view> Characters(std::string_view text) {
    // The views point into the caller's text, so that text must outlive the result. Cutting by
    // code point keeps a multi-byte character whole: "✓" is three bytes but gives one entry.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t begin = i;
        engine::NextCodePoint(text, &i);
        out.push_back(text.substr(begin, i - begin));
    }
    return out;
}

// The first share of the characters typed, the rest scrambled.
std::string ScrambledTyping(const std::vector<std::string_view>& characters, float progress) {
    const std::size_t n = characters.size();
    // The product is cut down to a whole count: 4 characters at 0.6 give 2.4, so 2 are typed and 2
    // scrambled. The minimum keeps a progress above 1 from indexing past the end.
    const auto typed = std::min(n, static_cast<std::size_t>(static_cast<float>(n) * progress));
    std::string shown;
    for (std::size_t i = 0; i < typed; ++i)
        shown += characters[i];
    for (std::size_t i = typed; i < n; ++i) {
        // The upper bound is the last index, 61 for the 62 characters. Picks are drawn anew on
        // each call, so the untyped places change while the tween runs.
        const auto pick =
            SharedRandomInt(0, static_cast<std::int64_t>(kScrambleCharacters.size()) - 1);
        shown += kScrambleCharacters[static_cast<std::size_t>(pick)];
    }
    return shown;
}

}  // namespace

void Extension::Settle(engine::Graphic* element) {
    if (element) engine::tween::Complete(element, false);
}

engine::TweenPtr Extension::Fade(engine::Graphic* element, float alpha) {
    return engine::tween::Fade(element, alpha, kFadeSeconds);
}

void Extension::Visiable(engine::Graphic* element) {
    Settle(element);
    if (element) element->set_alpha(1);
}

void Extension::InVisiable(engine::Graphic* element) {
    Settle(element);
    if (element) element->set_alpha(0);
}

void Extension::Visiable(engine::Graphic* element, bool raycastTarget) {
    Visiable(element);
    if (element) element->set_raycastTarget(raycastTarget);
}

void Extension::InVisiable(engine::Graphic* element, bool raycastTarget) {
    InVisiable(element);
    if (element) element->set_raycastTarget(raycastTarget);
}

engine::TweenPtr Extension::ShowImage(engine::Image* image) {
    Settle(image);
    return Fade(image, 1);
}

engine::TweenPtr Extension::HideImage(engine::Image* image) {
    Settle(image);
    return Fade(image, 0);
}

engine::TweenPtr Extension::ShowImage(engine::Image* image, bool raycastTarget) {
    Settle(image);
    if (image) image->set_raycastTarget(raycastTarget);
    return Fade(image, 1);
}

engine::TweenPtr Extension::HideImage(engine::Image* image, bool raycastTarget) {
    Settle(image);
    if (image) image->set_raycastTarget(raycastTarget);
    return Fade(image, 0);
}

engine::TweenPtr Extension::ShowText(engine::Text* text) {
    Settle(text);
    return Fade(text, 1);
}

engine::TweenPtr Extension::HideText(engine::Text* text) {
    Settle(text);
    return Fade(text, 0);
}

engine::TweenPtr Extension::ShowText(engine::Text* text, bool raycastTarget) {
    Settle(text);
    if (text) text->set_raycastTarget(raycastTarget);
    return Fade(text, 1);
}

engine::TweenPtr Extension::HideText(engine::Text* text, bool raycastTarget) {
    Settle(text);
    if (text) text->set_raycastTarget(raycastTarget);
    return Fade(text, 0);
}

engine::TweenPtr Extension::HideRawImage(engine::RawImage* rawImage) {
    Settle(rawImage);
    auto tween = Fade(rawImage, 0);
    // Settling runs no callbacks, so a show that interrupts this hide is not followed by a late
    // deactivation. The callback tests its Ref because it runs only when the fade is over.
    if (rawImage) {
        engine::Ref<engine::SceneObject> object(rawImage->gameObject());
        tween->OnComplete([object] {
            if (object) object->SetActive(false);
        });
    }
    return tween;
}

engine::TweenPtr Extension::PasswordRight(engine::Text* text) {
    Settle(text);
    if (!text) return engine::tween::Type(nullptr, std::string(kTick), kTypeSeconds);
    // Getter and setter share this value on the heap, since both live on inside the tween after
    // this method returns.
    auto progress = std::make_shared<float>(0.0f);
    engine::Ref<engine::Text> target(text);
    // With one character the typed count stays 0 until p reaches 1, so a random character shows up
    // to the last step. The captured views point into kTick, a literal that lives as long as the
    // program.
    auto tween = engine::tween::To([progress] { return *progress; },
                                   [progress, target, characters = Characters(kTick)](float p) {
                                       *progress = p;
                                       if (engine::Text* t = target.get())
                                           t->set_text(ScrambledTyping(characters, p));
                                   },
                                   1.0f, kTypeSeconds);
    // To() is given only callbacks, so this binding is what ties the tween to the text and lets a
    // later Settle end it.
    tween->SetTarget(text);
    return tween;
}

void Extension::SetText(engine::Text* text, int textId) {
    // A typing tween left running would overwrite the new text at its next step.
    Settle(text);
    if (text) text->set_text(LanguageText(std::to_string(textId)));
}

}  // namespace Korvane::Core

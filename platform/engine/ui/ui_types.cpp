/*
 * Lists the UI component types for the type registry, in a single function that holds no state of
 * its own.
 */
#include "platform/engine/ui/ui_types.h"

#include "platform/engine/registry.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/mask.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/selectable.h"

namespace engine {

// A new UI component needs its line here to be registered with the others. Bases stand before the
// types derived from them, such as Selectable before Button. LayoutGroup is listed although it has
// no default constructor, unlike the two layouts derived from it.
void RegisterUiTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Register<Canvas>();
    r.Register<CanvasScaler>();
    r.Register<CanvasGroup>();
    r.Register<Graphic>();
    r.Register<Image>();
    r.Register<RawImage>();
    r.Register<Text>();
    r.Register<Outline>();
    r.Register<Mask>();
    r.Register<RectMask2D>();
    r.Register<LayoutGroup>();
    r.Register<HorizontalLayoutGroup>();
    r.Register<VerticalLayoutGroup>();
    r.Register<AspectRatioFitter>();
    r.Register<Selectable>();
    r.Register<Button>();
    r.Register<Toggle>();
    r.Register<ToggleGroup>();
    r.Register<InputField>();
    r.Register<ScrollRect>();
    r.Register<EventSystem>();
}

}  // namespace engine

#include "ui/ui_types.h"

#include "registry.h"
#include "ui/canvas.h"
#include "ui/event_system.h"
#include "ui/graphic.h"
#include "ui/layout.h"
#include "ui/mask.h"
#include "ui/scroll_rect.h"
#include "ui/selectable.h"

namespace engine {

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

/*
 * Sizes and places UI rects from their content, their parent or a fixed ratio. A layout group runs
 * the same pass across and then down, measuring children by their own rects or through
 * PreferredSize, and writes anchors, size and position back to them. The aspect fitter works on
 * its own rect instead, and the codec at the top reads padding from JSON. Results are written
 * straight into the RectTransforms, so a later pass sees what an earlier one set.
 */
#include "platform/engine/ui/layout.h"

#include <algorithm>
#include <vector>

#include "platform/engine/transform.h"

namespace engine {
namespace {}  // namespace

bool FieldCodec<RectOffset>::Read(RectOffset& out, const Json& v, BindContext&,
                                  std::string* error) {
    // Parsed into a local first, so out stays unchanged when reading fails.
    RectOffset r;
    if (v.is_array() && v.size() == 4 &&
        std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number_integer(); })) {
        r = {v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
    } else if (v.is_object()) {
        for (auto& [key, value] : v.items()) {
            int* side = key == "left"     ? &r.left
                        : key == "right"  ? &r.right
                        : key == "top"    ? &r.top
                        : key == "bottom" ? &r.bottom
                                          : nullptr;
            // An unknown key and a non-integer value are both refused, with the same message.
            // Sides left out keep the defaults of RectOffset.
            if (!side || !value.is_number_integer()) {
                *error = "padding: unexpected " + key;
                return false;
            }
            *side = value.get<int>();
        }
    } else {
        *error = "expected [left, right, top, bottom]";
        return false;
    }
    out = r;
    return true;
}

// Takes the larger value on each axis separately: a 120 x 30 text beside a 64 x 64 sprite gives
// 120 x 64. Disabled graphics are skipped, and graphics that are neither a text nor an image with
// a sprite add nothing.
Vector2 PreferredSize(const SceneObject* object) {
    Vector2 size;
    for (Graphic* g : object->GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        Vector2 p;
        if (auto* t = dynamic_cast<Text*>(g))
            p = {t->preferredWidth(), t->preferredHeight()};
        else if (auto* i = dynamic_cast<Image*>(g); i && i->activeSprite())
            p = i->activeSprite()->rect.size();
        size = {std::max(size.x, p.x), std::max(size.y, p.y)};
    }
    return size;
}

void LayoutGroup::Describe(ClassBuilder<LayoutGroup>& c) {
    c.field("padding", &LayoutGroup::padding)
        .field("childAlignment", &LayoutGroup::childAlignment)
        .field("spacing", &LayoutGroup::spacing)
        .field("childControlWidth", &LayoutGroup::childControlWidth)
        .field("childControlHeight", &LayoutGroup::childControlHeight)
        .field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
        .field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
}

void LayoutGroup::SetLayout() {
    if (!rectTransform()) return;
    // Widths first: a wrapped text's preferred height follows its width.
    LayoutAxis(0);
    LayoutAxis(1);
}

// Lays out one axis, 0 across or 1 down. Inactive children are left out before counting, so they
// take neither room nor spacing.
void LayoutGroup::LayoutAxis(int axis) {
    std::vector<RectTransform*> children;
    for (auto& child : gameObject()->children())
        if (child->activeSelf() && child->rectTransform())
            children.push_back(child->rectTransform());
    if (children.empty()) return;

    // True for the direction in which children follow one another: down in a vertical group,
    // across otherwise.
    const bool mainAxis = (axis == 1) == vertical_;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    // Offsets run from the left edge across and from the top edge down.
    const float start = static_cast<float>(axis == 0 ? padding.left : padding.top);
    const float edges =
        static_cast<float>(axis == 0 ? padding.left + padding.right : padding.top + padding.bottom);
    const float inner = rectTransform()->rect().size()[axis] - edges;
    // The alignment value counts row by row in threes: 5 is column 2, row 1, which makes align 1.0
    // across and 0.5 down.
    const int column = static_cast<int>(childAlignment) % 3,
              row = static_cast<int>(childAlignment) / 3;
    const float align = static_cast<float>(axis == 0 ? column : row) * 0.5f;

    std::vector<float> sizes;
    for (RectTransform* rt : children) {
        Vector2 natural = control ? PreferredSize(rt->gameObject()) : rt->rect().size();
        sizes.push_back(natural[axis]);
    }

    // Pins both anchors to the left or top edge on this axis, so sizeDelta is the size itself; the
    // other axis is written back as read. With offset 10, size 40 and pivot 0.5, the position is
    // 30 across or -30 down, as y grows upward.
    auto place = [axis](RectTransform* rt, float offset, float size) {
        Vector2 anchor = rt->anchorMin(), anchorMax = rt->anchorMax(), delta = rt->sizeDelta(),
                pos = rt->anchoredPosition();
        anchor[axis] = axis == 0 ? 0.0f : 1.0f;
        anchorMax[axis] = anchor[axis];
        delta[axis] = size;
        float pivot = rt->pivot()[axis];
        pos[axis] = axis == 0 ? offset + pivot * size : -(offset + (1 - pivot) * size);
        rt->set_anchorMin(anchor);
        rt->set_anchorMax(anchorMax);
        rt->set_sizeDelta(delta);
        rt->set_anchoredPosition(pos);
    };

    if (!mainAxis) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            // Across the main direction, expand matters only with control: the child then fills
            // inner and the alignment shift becomes 0. With control alone it keeps its preferred
            // size, capped at inner.
            float size = control ? (expand ? inner : std::min(sizes[i], inner)) : sizes[i];
            place(children[i], start + (inner - size) * align, size);
        }
        return;
    }
    // The early return for no children keeps this unsigned subtraction from wrapping round.
    float total = spacing * static_cast<float>(children.size() - 1);
    for (float s : sizes)
        total += s;
    // With inner 300, three children of 60 and spacing 10, total is 200 and free is 100: about
    // 33.3 each with expand, or a shift of 50 when centred without it. Children that overflow
    // leave free at 0 and run on from the start edge.
    float free = std::max(0.0f, inner - total);
    float share = expand ? free / static_cast<float>(children.size()) : 0.0f;
    float offset = start + (expand ? 0.0f : free * align);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A controlled child grows to its whole slot; otherwise it keeps its size and align places
        // it within the extra share. The next offset is the same either way.
        float slot = sizes[i] + share;
        if (control)
            place(children[i], offset, slot);
        else
            place(children[i], offset + share * align, sizes[i]);
        offset += slot + spacing;
    }
}

void AspectRatioFitter::Describe(ClassBuilder<AspectRatioFitter>& c) {
    c.field("aspectMode", &AspectRatioFitter::aspectMode)
        .field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

void AspectRatioFitter::Apply() {
    RectTransform* rt = rectTransform();
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!rt || !(aspectRatio > 0)) return;
    Rect r = rt->rect();
    switch (aspectMode) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(false, r.width / aspectRatio);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(true, r.height * aspectRatio);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            SceneObject* parent = gameObject()->parent();
            RectTransform* prt = parent ? parent->rectTransform() : nullptr;
            if (!prt) return;
            Vector2 p = prt->rect().size();
            // Tries the parent's full width first and switches to its full height if that breaks
            // the mode. In a 400 x 300 parent with ratio 2, this gives 400 x 200, which fits;
            // enveloping needs at least 300 high, so it becomes 600 x 300.
            Vector2 size{p.x, p.x / aspectRatio};
            bool fit = aspectMode == AspectMode::FitInParent;
            if (fit ? size.y > p.y : size.y < p.y) size = {p.y * aspectRatio, p.y};
            rt->set_anchorMin({0, 0});
            rt->set_anchorMax({1, 1});
            rt->set_anchoredPosition({});
            // With anchors stretched over the parent, sizeDelta is the difference from the
            // parent's size: 600 x 300 in 400 x 300 stores (200, 0).
            rt->set_sizeDelta(size - p);
            return;
        }
    }
}

}  // namespace engine

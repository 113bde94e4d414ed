#include "app/game_commands.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/screenshots.h"
#include "game/levels/LevelCommon.h"
#include "game/levels/OperationGetItem.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/engine.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"

namespace game {
namespace {

using engine::Vector2;

// Far enough past the event system's drag threshold that a drag begins.
constexpr float kDragStart = 15.0f;
constexpr int kDragFrames = 10;

BagItem* FindSlot(const std::string& item) {
    for (Window_Bag* bag : engine::FindObjectsOfType<Window_Bag>())
        for (const engine::Ref<BagItem>& slot : bag->m_ItemList)
            if (slot && slot->gameObject()->activeInHierarchy() && slot->m_Trigger &&
                slot->m_Info && slot->m_Info->m_ItemName == item)
                return slot.get();
    return nullptr;
}

// How far the strip must move for the slot to be wholly in view; 0 when it is.
float ScrollNeeded(const BagItem& slot) {
    const engine::ScrollRect* scroll = slot.m_Bag ? slot.m_Bag->m_ScroolRect.get() : nullptr;
    const engine::RectTransform* view = scroll ? scroll->viewport.get() : nullptr;
    if (!view) return 0;
    engine::Vector3 v[4], s[4];
    view->GetWorldCorners(v);
    slot.m_Trigger->rectTransform()->GetWorldCorners(s);
    if (s[0].x < v[0].x) return v[0].x - s[0].x;
    if (s[2].x > v[2].x) return v[2].x - s[2].x;
    return 0;
}

// Drags the strip by dx through the event path, as a finger would before tapping.
void DragStrip(runner::ScriptRunner& r, const BagItem& slot, float dx) {
    const engine::RectTransform* view = slot.m_Bag->m_ScroolRect->viewport.get();
    const Vector2 from = runner::SceneScriptWorld::ScreenCentre(*view->gameObject());
    const float side = dx < 0 ? -1.0f : 1.0f;
    auto& input = r.input();
    input.mouseHeld = true;
    input.mousePosition = from;
    r.Frame();
    // The drag begins past the threshold and moves the strip by what follows from there.
    const Vector2 begin = from + Vector2{side * kDragStart, 0};
    input.mousePosition = begin;
    r.Frame();
    for (int i = 1; i <= kDragFrames; ++i) {
        input.mousePosition = begin + Vector2{dx * static_cast<float>(i) / kDragFrames, 0};
        r.Frame();
    }
    input.mouseHeld = false;
    r.Frame();
}

runner::Executor TapItem(runner::ArgReader& a) {
    std::string item = a.Name("ITEM");
    return [item](runner::ScriptRunner& r) -> runner::CommandError {
        BagItem* slot = FindSlot(item);
        if (!slot) return "no bag slot holds " + item;
        if (float dx = ScrollNeeded(*slot); std::fabs(dx) > 0.5f) {
            DragStrip(r, *slot, dx);
            slot = FindSlot(item);
            if (!slot) return "no bag slot holds " + item;
        }
        r.Tap(runner::SceneScriptWorld::ScreenCentre(*slot->m_Trigger->gameObject()));
        return {};
    };
}

// The first active item giver that gives the item.
OperationGetItem* FindGiver(const std::string& item) {
    for (OperationGetItem* giver : engine::FindObjectsOfType<OperationGetItem>())
        for (const std::string& given : giver->m_GetItemName)
            if (given == item) return giver;
    return nullptr;
}

runner::Executor TapGiver(runner::ArgReader& a) {
    std::string item = a.Name("ITEM");
    return [item](runner::ScriptRunner& r) -> runner::CommandError {
        OperationGetItem* giver = FindGiver(item);
        if (!giver) return "no active item giver gives " + item;
        r.Tap(runner::SceneScriptWorld::ScreenCentre(*giver->gameObject()));
        return {};
    };
}

runner::Executor TakeScreenshot(runner::ArgReader& a) {
    std::string file = a.Name("FILE");
    return [file](runner::ScriptRunner&) -> runner::CommandError {
        if (!Screenshots::Take(engine::Engine::Get(), file))
            return "no screenshot written to " + file;
        return {};
    };
}

// Reseeds the levels' draws and the tweens' shakes, so a chain of plays draws as the single
// plays do when each is seeded before its level opens.
runner::Executor Seed(runner::ArgReader& a) {
    const int levels = a.Int("LEVELS");
    const int tweens = a.Int("TWEENS");
    return [levels, tweens](runner::ScriptRunner&) -> runner::CommandError {
        LevelRandom::Seed(static_cast<std::uint32_t>(levels));
        engine::tween::SetSeed(static_cast<std::uint32_t>(tweens));
        return {};
    };
}

}  // namespace

void RegisterGameCommands(runner::CommandTable& table) {
    // tapitem ITEM: taps the bag slot holding that item, scrolling the strip to it first.
    table.Add({"tapitem", false, TapItem});
    // tapgiver ITEM: taps the active item giver that gives that item.
    table.Add({"tapgiver", false, TapGiver});
    // screenshot FILE: writes the current screen as a PNG picture.
    table.Add({"screenshot", false, TakeScreenshot});
    // seed LEVELS TWEENS: reseeds the levels' draws and the tweens' shakes.
    table.Add({"seed", false, Seed});
}

}  // namespace game

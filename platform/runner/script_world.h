// What an input script asks of the game: where to tap, what is on screen, stored settings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/runner/script.h"

namespace runner {

class ScriptWorld {
  public:
    virtual ~ScriptWorld() = default;
    // The screen centre of the active button whose click binding calls handler(arg).
    virtual std::optional<engine::Vector2> FindButton(std::string_view handler,
                                                      const engine::HandlerArg& arg) = 0;
    // The screen centre of the first active object carrying a component of that registered
    // type (or one derived from it).
    virtual std::optional<engine::Vector2> FindComponent(std::string_view typeName) = 0;
    // The screen point of a local point of the rect an address names ("TYPE" or
    // "TYPE.FIELD"); none, with the reason in *error, when the address names no active object.
    virtual std::optional<engine::Vector2> FindAddress(std::string_view address,
                                                       engine::Vector2 local,
                                                       std::string* error) = 0;
    // A screen point no raycast target covers; none when the whole screen is covered.
    virtual std::optional<engine::Vector2> FindEmptyPoint() = 0;
    // An object named name, or name + "(Clone)", is active in the hierarchy.
    virtual bool IsActive(std::string_view name) = 0;
    virtual std::optional<PrefValue> GetPref(std::string_view key) = 0;
    virtual void SetPref(std::string_view key, const PrefValue& value) = 0;
};

// The world of the running engine's scenes. Screen-space canvases put world units at screen
// pixels, so a rect's world corners are where a finger would touch it.
class SceneScriptWorld : public ScriptWorld {
  public:
    // The first active, enabled button with a click binding that calls the handler.
    std::optional<engine::Vector2> FindButton(std::string_view handler,
                                              const engine::HandlerArg& arg) override;
    std::optional<engine::Vector2> FindComponent(std::string_view typeName) override;
    std::optional<engine::Vector2> FindAddress(std::string_view address, engine::Vector2 local,
                                               std::string* error) override;
    // Searched on ever finer grids of cell centres, bottom-left first.
    std::optional<engine::Vector2> FindEmptyPoint() override;
    bool IsActive(std::string_view name) override;
    // The engine's stored settings.
    std::optional<PrefValue> GetPref(std::string_view key) override;
    void SetPref(std::string_view key, const PrefValue& value) override;

    // Where a finger touches the object: its rect's centre, or its position.
    static engine::Vector2 ScreenCentre(const engine::SceneObject& object);
};

}  // namespace runner

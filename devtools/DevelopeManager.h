// The developer panel's manager, made after the first scene load of every run. It opens,
// draws and closes the panel only in a developer run (SetDeveloperRun, set by the game's
// --dev switch before start-up); in any other run those steps do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"

namespace Korvane::Develope {

class DevelopeManager : public Core::MonoSingleton<DevelopeManager> {
    ENGINE_TYPE(DevelopeManager, engine::Component)
  public:
    static constexpr Core::MonoSingletonAttribute kMonoSingleton{
        "[MonoSingelton]/[DeveloperManager]"};
    static constexpr float SwipeThreshold = 200.0f;

    // Registers the type and the after-first-scene hook, once per process.
    static void Install();
    // A developer run: the panel opens and closes with F2, the console with F3. For the
    // process; set before start-up.
    static void SetDeveloperRun(bool on);
    static bool DeveloperRun();

    static void InitAuto();
    static void InitIfNeed();
    static engine::Routine IWaitInit();
    static void LogCallback(const std::string& condition, const std::string& stackTrace,
                            engine::LogType type);
    static void EditorCheatUpdate();

    void Init() {}
    void Update() override;
    void OnGUI() override;
    // Build the tree on first open; all three do nothing outside a developer run.
    void Toggle();
    void Close();
    void Open();
    bool IsOpen() const;

    static std::function<void(const std::string&)>& OnLogCallback();
    static bool& Inited();
    static bool& canInit();
    static engine::Vector2& _startPosition();
    static std::int64_t& startTime();

  private:
    std::string m_font;
};

}  // namespace Korvane::Develope

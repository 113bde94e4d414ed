// The start scene's own component: it starts the service layer, loads the game's four
// bundles, builds the screen and opens the start window, then moves the player between
// levels, scales game time and opens the pause window when the app goes to the background.
#pragma once

#include <cstdint>
#include <string>

#include "core/RunLocal.h"
#include "game/shell/MissionName.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

class GameManager : public engine::Component {
    ENGINE_TYPE(GameManager, engine::Component)
  public:
    GameManager() { NoFrameSteps(); }

    // Kept for the server's ad switches; the game does not read it.
    struct AdInfo {
        bool showInters = true;
        std::string chinaView;
        std::string moregame;
        std::int64_t time = 0;
    };

    // Set in the wake step.
    static GameManager* Instance();
    static void ServerBackInfo(const AdInfo& info);

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool value) override;

    engine::Routine AsyncLoadAssetBunld();
    void Init();
    // Whether Init has run (the screen and the managers exist).
    bool IsInit() const { return m_IsInit; }

    void StartMission(MissionName MissionIndex, bool showInter);
    // The level after the current one; on the last level (or with no level) nothing, logged.
    void GoNext();
    void GoTo(MissionName MissionIndex);
    void BackToStart();
    void GameTimeScale(float Scale);

  private:
    bool m_IsInit = false;
};

// The object the shell's managers live on: the game manager's, else (in a run without one)
// an object "GameManager" kept across loads.
engine::SceneObject* ShellHome();

// The run's one component of type T on the shell's object, added on first use.
template <class T>
T* ShellComponent() {
    static Korvane::Core::RunLocal<engine::Ref<T>> perRun;
    engine::Ref<T>& instance = perRun.get();
    if (!instance && engine::Engine::Current()) {
        engine::SceneObject* home = ShellHome();
        T* found = home->GetComponent<T>();
        instance = found ? found : home->AddComponent<T>();
    }
    return instance.get();
}

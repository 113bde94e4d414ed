#include "game/levels/LevelTypes.h"

#include "game/levels/MissionBase.h"
#include "platform/engine/registry.h"

void RegisterLevelTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Register<MissionBase>();
}

#include "game/levels/LevelTypes.h"

#include "game/levels/DragBase.h"
#include "game/levels/Mission14.h"
#include "game/levels/Mission15.h"
#include "game/levels/MissionBase.h"
#include "game/levels/OperationGetItem.h"
#include "game/levels/PlayFrameBySprites.h"
#include "game/levels/PolygonImage.h"
#include "platform/engine/registry.h"

void RegisterLevelTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Register<MissionBase>();
    r.Register<OperationGetItem>();
    r.Register<PlayFrameBySprites>();
    r.Register<PolygonImage>();
    r.Register<DragBase>();
    r.Register<DragToPoint>();
    r.Register<Mission14>();
    r.Register<Mission15>();
}

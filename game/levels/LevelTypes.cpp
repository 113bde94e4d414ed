#include "game/levels/LevelTypes.h"

#include "game/levels/DragBase.h"
#include "game/levels/Mission1.h"
#include "game/levels/Mission2.h"
#include "game/levels/Mission3.h"
#include "game/levels/Mission4.h"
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
    r.Register<Mission1>();
    r.Register<Mission2>();
    r.Register<Mission3>();
    r.Register<Mission4>();
}

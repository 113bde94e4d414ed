/*
 * Registers the level base, the shared level components, the levels numbered 1 to 40 and a few
 * components that belong to single levels. Each call names its class as a template argument, so
 * the class must be fully declared by the headers above, and adding one takes a Register line here
 * plus its header if none of these brings it in. The function keeps no state of its own; its
 * effect is on the registry it fetches.
 */
#include "game/levels/LevelTypes.h"

#include "game/levels/DragBase.h"
#include "game/levels/Mission1.h"
#include "game/levels/Mission10.h"
#include "game/levels/Mission11.h"
#include "game/levels/Mission12.h"
#include "game/levels/Mission13.h"
#include "game/levels/Mission14.h"
#include "game/levels/Mission15.h"
#include "game/levels/Mission16.h"
#include "game/levels/Mission17.h"
#include "game/levels/Mission18.h"
#include "game/levels/Mission19.h"
#include "game/levels/Mission2.h"
#include "game/levels/Mission20.h"
#include "game/levels/Mission21.h"
#include "game/levels/Mission22.h"
#include "game/levels/Mission23.h"
#include "game/levels/Mission24.h"
#include "game/levels/Mission25.h"
#include "game/levels/Mission26.h"
#include "game/levels/Mission27.h"
#include "game/levels/Mission28.h"
#include "game/levels/Mission29.h"
#include "game/levels/Mission3.h"
#include "game/levels/Mission30.h"
#include "game/levels/Mission31.h"
#include "game/levels/Mission32.h"
#include "game/levels/Mission33.h"
#include "game/levels/Mission34.h"
#include "game/levels/Mission35.h"
#include "game/levels/Mission36.h"
#include "game/levels/Mission37.h"
#include "game/levels/Mission38.h"
#include "game/levels/Mission39.h"
#include "game/levels/Mission4.h"
#include "game/levels/Mission40.h"
#include "game/levels/Mission5.h"
#include "game/levels/Mission6.h"
#include "game/levels/Mission7.h"
#include "game/levels/Mission8.h"
#include "game/levels/Mission9.h"
#include "game/levels/MissionBase.h"
#include "game/levels/OperationGetItem.h"
#include "game/levels/PlayFrameBySprites.h"
#include "game/levels/PolygonImage.h"
#include "platform/engine/registry.h"

void RegisterLevelTypes() {
    // Bound by reference so that the registrations go into the shared registry; a plain auto would
    // ask for a copy.
    auto& r = engine::TypeRegistry::Get();
    // The common base is listed ahead of the levels.
    r.Register<MissionBase>();
    r.Register<OperationGetItem>();
    r.Register<PlayFrameBySprites>();
    r.Register<PolygonImage>();
    r.Register<DragBase>();
    // Derives from DragBase, which is listed just before it. DropTargetLevel from the same header
    // has no entry: it is a plain interface that DragToPoint reaches by a cast, not an engine
    // component.
    r.Register<DragToPoint>();
    // From here on the levels are not in numeric order: 14 and 15 come after 20, and 1 to 4 after
    // those. Search for a number before adding or removing a line.
    r.Register<Mission5>();
    r.Register<Mission6>();
    r.Register<Mission7>();
    r.Register<Mission8>();
    r.Register<Mission9>();
    r.Register<Mission10>();
    r.Register<Mission11>();
    r.Register<Mission12>();
    r.Register<Mission13>();
    r.Register<Mission16>();
    r.Register<Mission17>();
    // Has no header of its own name in the list above; its declaration comes in through one of the
    // others. The same goes for the M-prefixed components further down.
    r.Register<Boom>();
    r.Register<Mission18>();
    r.Register<Mission19>();
    r.Register<Mission20>();
    r.Register<Mission14>();
    r.Register<Mission15>();
    r.Register<Mission1>();
    r.Register<Mission2>();
    r.Register<Mission3>();
    r.Register<Mission4>();
    r.Register<Mission28>();
    r.Register<M28DragLine>();
    r.Register<Mission29>();
    r.Register<Mission21>();
    r.Register<Mission22>();
    r.Register<Mission23>();
    r.Register<Mission24>();
    r.Register<Mission30>();
    r.Register<Mission31>();
    r.Register<Mission32>();
    r.Register<M32DragWhite>();
    r.Register<Mission25>();
    r.Register<M25DragFace>();
    r.Register<Mission26>();
    r.Register<M26Down>();
    r.Register<Mission27>();
    r.Register<Mission33>();
    r.Register<Mission34>();
    r.Register<Mission35>();
    r.Register<Mission36>();
    r.Register<Mission37>();
    r.Register<Mission38>();
    r.Register<M38Cut>();
    r.Register<Mission39>();
    r.Register<Mission40>();
}

/*
 * Walks a slash-separated object path from a scene root down through direct children, making
 * missing objects on request, and takes retired objects out of reach of that walk. The string
 * overload splits the path and hands the pieces to the second one.
 */
#include "core/MonoSingleton.h"

namespace Korvane::Core {

using engine::SceneObject;

SceneObject* MonoSingletonCreator::FindGameObject(std::string_view path, bool build,
                                                  bool dontDestroy) {
    if (path.empty()) return nullptr;
    std::vector<std::string> pieces;
    // Empty pieces ("a//b") stay: each names an object called "".
    for (std::size_t start = 0;;) {
        // "K_SDK/AdManager" has its slash at 5, giving "K_SDK", then "AdManager" from 6 on. With
        // no further slash the length passed to substr is larger than the rest, which substr cuts
        // to the end.
        std::size_t slash = path.find('/', start);
        pieces.emplace_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return FindGameObject(nullptr, pieces, 0, build, dontDestroy);
}

SceneObject* MonoSingletonCreator::FindGameObject(SceneObject* root,
                                                  const std::vector<std::string>& pieces,
                                                  std::size_t index, bool build, bool dontDestroy) {
    for (; index < pieces.size(); ++index) {
        const std::string& piece = pieces[index];
        SceneObject* obj = nullptr;
        if (!root) {
            // Only active objects are found here, so an inactive root of that name gets a
            // second, active twin.
            obj = engine::FindObjectByName(piece);
        } else {
            for (const auto& child : root->children())
                if (!child->destroyed() && child->name() == piece) {
                    obj = child.get();
                    break;
                }
        }
        if (!obj && build) {
            obj = SceneObject::Create(piece, root);
            if (index == 0 && dontDestroy && !IsUnitTestMode()) engine::DontDestroyOnLoad(obj);
        }
        if (!obj) return nullptr;
        root = obj;
    }
    return root;
}

void MonoSingletonCreator::Retire(SceneObject* object) {
    if (!object) return;
    // Both steps are needed: deactivating hides the object from the root lookup by name, while the
    // child lookup ignores the active state and misses it only once it has left its parent.
    object->SetActive(false);
    object->SetParent(nullptr);
}

}  // namespace Korvane::Core

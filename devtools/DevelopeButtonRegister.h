// Registrars: each adds its entries to the developer panel under its folder. The panel finds
// them in the registrar list below, our reflection over the game's code: a class is listed by
// DevUtility::Register<T>() (once per process, at install), in the order it was listed.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {
class Texture2D;
}

namespace Korvane::Develope {

class IDevGUIRenderer;

class DevelopeButtonRegister {
  public:
    virtual ~DevelopeButtonRegister() = default;
    virtual std::string foldRoot() const { return ""; }
    virtual int index() const { return 0; }
    virtual void Init() = 0;

  protected:
    void AddDelegateButton(const std::string& subPath, std::function<void()> onClick);
    void AddDelegateButton(std::function<std::string()> setLabelText,
                           std::function<void()> onClick);
    void AddLabel(const std::string& subPath, std::function<std::string()> setLabelText);
    void AddDelegateButtonWithLabel(const std::string& subPath,
                                    std::function<std::string()> labelSet,
                                    std::function<void()> onClick);
    void AddInput(const std::string& subPath,
                  std::function<void(const std::string&)> onInputComplete);
    void AddInput(const std::string& subPath, const std::string& defaultInput,
                  std::function<void(const std::string&)> onInputComplete);

  private:
    std::string PathCombine(const std::string& subPath) const;
    void Place(const std::string& subPath, std::shared_ptr<IDevGUIRenderer> entry);
};

// Split of a path into its folder and its name.
struct DevPath {
    std::string folder;
    std::string name;
};
DevPath SplitPath(const std::string& origin);

class DevBase_Main : public DevelopeButtonRegister {
  public:
    std::string foldRoot() const override { return ""; }
    int index() const override { return -999; }
    void Init() override {}
    static float realTime;
};

// A listed class: what CheckBase and CreateInherit need to know of it.
struct DevTypeInfo {
    std::string name;
    std::vector<std::string> bases;  // the registrar base chain, nearest first
    bool isAbstract = false;
    bool isComponent = false;  // a scene component: never made with new
    std::function<std::unique_ptr<DevelopeButtonRegister>()> factory;
};

class DevUtility {
  public:
    template <class T>
    static void Register(std::string name, std::vector<std::string> bases = {}) {
        static_assert(std::is_base_of_v<DevelopeButtonRegister, T>);
        DevTypeInfo info;
        info.name = std::move(name);
        info.bases = std::move(bases);
        info.bases.push_back("DevelopeButtonRegister");
        info.isAbstract = std::is_abstract_v<T>;
        info.isComponent = std::is_base_of_v<engine::Component, T>;
        if constexpr (!std::is_abstract_v<T> && !std::is_base_of_v<engine::Component, T> &&
                      std::is_default_constructible_v<T>)
            info.factory = [] { return std::unique_ptr<DevelopeButtonRegister>(new T()); };
        Add(std::move(info));
    }
    // Listed once by name: a second listing of the same name is ignored.
    static void Add(DevTypeInfo info);
    // Takes every listed class away (tests that list their own).
    static void ClearTypes();
    static const std::vector<DevTypeInfo>& Types();

    static bool CheckBase(const DevTypeInfo& findedType, const std::string& baseType);
    // Every listed registrar class, in listing order.
    static std::vector<const DevTypeInfo*> GetInherit();
    // Makes every listed registrar that can be made (abstract ones skipped, components
    // skipped with a log line), orders them by index, equal ones in listing order, and calls
    // init on each in that order.
    static std::vector<std::unique_ptr<DevelopeButtonRegister>> CreateInherit(
        const std::function<void(DevelopeButtonRegister&)>& init);
    static std::shared_ptr<engine::Texture2D> CreateTexture(int x, int y, engine::Color color);
};

// A sample entry; nothing calls it.
class Dev2UITester {
  public:
    static void StartTest();
};

}  // namespace Korvane::Develope

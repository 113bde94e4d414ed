/*
 * Turns a registrar's short paths into entries of the panel's page tree, and keeps the
 * process-wide list of registrar classes. The Add methods put foldRoot() in front of the path,
 * split the result at its last slash and hand the folder, with a new button, label or input named
 * by the rest, to DevViewMaker. CreateInherit goes the other way, from the list to live objects:
 * it makes them, sorts them and runs a callback on each. Classes must be listed before that call,
 * which sees only what the list holds at that moment.
 */
#include "devtools/DevelopeButtonRegister.h"

#include <algorithm>

#include "devtools/DevGUI.h"
#include "platform/engine/gui.h"
#include "platform/engine/log.h"

namespace Korvane::Develope {

// Seconds, summed up by the hook that InstallDeveloperTools sets. A plain static, so the sum
// belongs to the process and not to one engine run.
float DevBase_Main::realTime = 0;

// "A/B/c" gives folder "A/B" and name "c". Without a slash the folder is empty, which means the
// root page; a trailing slash gives an empty name.
DevPath SplitPath(const std::string& origin) {
    const std::size_t last = origin.rfind('/');
    if (last == std::string::npos) return {"", origin};
    return {origin.substr(0, last), origin.substr(last + 1)};
}

// An empty root adds no slash: "x" stays "x", while under root "A" it becomes "A/x".
std::string DevelopeButtonRegister::PathCombine(const std::string& subPath) const {
    const std::string root = foldRoot();
    return root.empty() ? subPath : root + "/" + subPath;
}

void DevelopeButtonRegister::Place(const std::string& subPath,
                                   std::shared_ptr<IDevGUIRenderer> entry) {
    DevViewMaker::AddContent(SplitPath(PathCombine(subPath)).folder, std::move(entry));
}

void DevelopeButtonRegister::AddDelegateButton(const std::string& subPath,
                                               std::function<void()> onClick) {
    const DevPath p = SplitPath(PathCombine(subPath));
    DevViewMaker::AddContent(p.folder,
                             std::make_shared<DevButtonDelegate>(p.name, std::move(onClick)));
}

// The text is asked for once here, before the function is moved into the button, and fixes the
// page and the name: "A/x" puts "x" on page "A". The button keeps the function as its getName.
void DevelopeButtonRegister::AddDelegateButton(std::function<std::string()> setLabelText,
                                               std::function<void()> onClick) {
    const std::string path = setLabelText ? setLabelText() : std::string();
    const DevPath p = SplitPath(PathCombine(path));
    DevViewMaker::AddContent(p.folder, std::make_shared<DevButtonDelegate>(
                                           p.name, std::move(onClick), std::move(setLabelText)));
}

void DevelopeButtonRegister::AddLabel(const std::string& subPath,
                                      std::function<std::string()> setLabelText) {
    const DevPath p = SplitPath(PathCombine(subPath));
    DevViewMaker::AddContent(p.folder, std::make_shared<DevLabel>(p.name, std::move(setLabelText)));
}

// "A/x" gives a label "xlabel" and a button "x", both on page "A"; the suffix keeps their names
// apart. An empty onClick leaves just the label.
void DevelopeButtonRegister::AddDelegateButtonWithLabel(const std::string& subPath,
                                                        std::function<std::string()> labelSet,
                                                        std::function<void()> onClick) {
    AddLabel(subPath + "label", std::move(labelSet));
    if (onClick) AddDelegateButton(subPath, std::move(onClick));
}

void DevelopeButtonRegister::AddInput(const std::string& subPath,
                                      std::function<void(const std::string&)> onInputComplete) {
    AddInput(subPath, std::string(), std::move(onInputComplete));
}

void DevelopeButtonRegister::AddInput(const std::string& subPath, const std::string& defaultInput,
                                      std::function<void(const std::string&)> onInputComplete) {
    const DevPath p = SplitPath(PathCombine(subPath));
    DevViewMaker::AddContent(
        p.folder, std::make_shared<DevInput>(p.name, std::move(onInputComplete), defaultInput));
}

// ---- the registrar list ----

namespace {
std::vector<DevTypeInfo>& TypeList() {
    // Filled at install, once per process, like the engine's type registry.
    static std::vector<DevTypeInfo> types;
    return types;
}
}  // namespace

// On a repeated name the first listing stands, with its bases and its factory.
void DevUtility::Add(DevTypeInfo info) {
    auto& types = TypeList();
    for (const DevTypeInfo& t : types)
        if (t.name == info.name) return;
    types.push_back(std::move(info));
}

void DevUtility::ClearTypes() {
    TypeList().clear();
}

const std::vector<DevTypeInfo>& DevUtility::Types() {
    return TypeList();
}

// Compares exact names. Register appends "DevelopeButtonRegister" to the bases itself; an info
// passed straight to Add must carry it to be found by GetInherit.
bool DevUtility::CheckBase(const DevTypeInfo& findedType, const std::string& baseType) {
    return std::find(findedType.bases.begin(), findedType.bases.end(), baseType) !=
           findedType.bases.end();
}

// The pointers lead into the list's own storage, so a later Add or ClearTypes can leave them
// dangling. CreateInherit holds them while it runs the factories, so a registrar's constructor
// must not list another class.
std::vector<const DevTypeInfo*> DevUtility::GetInherit() {
    std::vector<const DevTypeInfo*> found;
    for (const DevTypeInfo& t : TypeList())
        if (CheckBase(t, "DevelopeButtonRegister")) found.push_back(&t);
    return found;
}

std::vector<std::unique_ptr<DevelopeButtonRegister>> DevUtility::CreateInherit(
    const std::function<void(DevelopeButtonRegister&)>& init) {
    std::vector<std::unique_ptr<DevelopeButtonRegister>> made;
    for (const DevTypeInfo* t : GetInherit()) {
        if (t->isAbstract) continue;
        if (t->isComponent) {
            engine::LogInfo("不应该 对Mono的派生类 " + t->name + " 进行new操作,跳过");
            continue;
        }
        // Register leaves the factory empty for a class without a default constructor.
        if (!t->factory) continue;
        made.push_back(t->factory());
    }
    // Compared, not subtracted (no overflow at the extremes); equal indexes keep their
    // listing order.
    std::stable_sort(made.begin(), made.end(),
                     [](const auto& a, const auto& b) { return a->index() < b->index(); });
    // Runs only once all are made and sorted: indexes 0, -999, 0 are called as -999, then the two
    // zeros as listed. The caller owns the returned objects.
    if (init)
        for (auto& r : made)
            init(*r);
    return made;
}

std::shared_ptr<engine::Texture2D> DevUtility::CreateTexture(int x, int y, engine::Color color) {
    return engine::CreateTexture(x, y, color);
}

void Dev2UITester::StartTest() {
    DevViewMaker::AddContent("你好/1/1", std::make_shared<DevButtonDelegate>("a", [] {}));
}

}  // namespace Korvane::Develope

/*
 * Draws a developer panel of nested pages with immediate-mode GUI calls and builds its page tree
 * from slash-separated paths. Each draw scales the GUI to a fixed design size and hands control to
 * the current page, which lays its entries out in a grid and draws them. Buttons navigate by
 * changing the shared current-page pointer or the open flag, so a click shows its effect on the
 * next draw. The root page has to be created by Init first, because placing an entry does nothing
 * without it.
 */
#include "devtools/DevGUI.h"

#include <algorithm>
#include <typeinfo>

#include "core/RunLocal.h"
#include "devtools/DevelopeButtonRegister.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/log.h"

namespace Korvane::Develope {

namespace {

// The current pointer owns nothing. Pages made from paths stay alive through root, because the
// DevButtonNext entries hold the pages below them.
struct PanelState {
    std::shared_ptr<DevPannel> root;
    IDevGUIContainer* current = nullptr;
    bool isOpen = false;
    engine::Matrix originMatrix;
    // The registrars of the tree, kept so the actions they handed out stay valid.
    std::vector<std::unique_ptr<DevelopeButtonRegister>> registrars;
};

// Returned by reference so that the DevGUIRenderer accessors can hand out its fields for writing;
// the back and next buttons navigate by assigning through them.
PanelState& Panel() {
    static Core::RunLocal<PanelState> state;
    return state.get();
}

// A square screen, or no running engine, counts as portrait, so pages can also be constructed
// before an engine exists.
bool ScreenIsLandscape() {
    if (!engine::Engine::Current()) return false;
    const engine::ScreenState& s = engine::Engine::Get().screen();
    return s.width > s.height;
}

// Empty pieces are kept: "a/" gives "a" and "", and an empty path gives one empty piece. The <= in
// the loop condition produces that last piece, and AddContent skips the empty ones.
std::vector<std::string> SplitSegments(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry's class name, for the error lines.
std::string TypeNameOf(const IDevGUIRenderer& entry) {
    if (dynamic_cast<const DevButtonBack*>(&entry)) return "DevButtonBack";
    if (dynamic_cast<const DevButtonNext*>(&entry)) return "DevButtonNext";
    if (dynamic_cast<const DevButtonDelegate*>(&entry)) return "DevButtonDelegate";
    if (dynamic_cast<const DevLabel*>(&entry)) return "DevLabel";
    if (dynamic_cast<const DevInput*>(&entry)) return "DevInput";
    if (dynamic_cast<const DevPannel*>(&entry)) return "DevPannel";
    return typeid(entry).name();
}

}  // namespace

// ---- buttons, labels, inputs ----

void BaseDevButton::OnGUI(engine::Rect guiRect) {
    DevDrawStyle::InitStylesIfNeed();
    if (engine::Gui::Button(guiRect, engine::GuiContent(NameID()), DevDrawStyle::buttonStyle()))
        OnClick();
}

DevButtonDelegate::DevButtonDelegate(std::string nameID, std::function<void()> click,
                                     std::function<std::string()> name)
    : BaseDevButton(std::move(nameID)), onClick(std::move(click)), getName(std::move(name)) {}

// The name is refreshed after drawing and after any click, so a changed text appears on the next
// draw.
void DevButtonDelegate::OnGUI(engine::Rect guiRect) {
    BaseDevButton::OnGUI(guiRect);
    if (getName) set_NameID(SplitPath(getName()).name);
}

void DevButtonDelegate::OnClick() {
    if (onClick) onClick();
}

// prevPannel is a plain pointer while DevButtonNext shares ownership of its page. Ownership thus
// runs only downwards, and a page and its parent don't keep each other alive.
DevButtonBack::DevButtonBack(std::string nameID, IDevGUIContainer* prevPannel)
    : BaseDevButton(std::move(nameID)), prevPannel_(prevPannel) {}

// Without a previous page this closes the panel but leaves the current page as it is, so reopening
// shows the same page.
void DevButtonBack::Back() {
    if (prevPannel_)
        DevGUIRenderer::m_CurrentContainer() = prevPannel_;
    else
        DevGUIRenderer::IsOpen() = false;
}

DevButtonNext::DevButtonNext(std::string nameID, std::shared_ptr<IDevGUIContainer> nextPannel)
    : BaseDevButton(std::move(nameID)), nextPannel_(std::move(nextPannel)) {}

void DevButtonNext::Next() {
    if (nextPannel_) DevGUIRenderer::m_CurrentContainer() = nextPannel_.get();
}

DevLabel::DevLabel(std::string nameID, std::function<std::string()> name)
    : getName(std::move(name)), nameID_(std::move(nameID)) {}

std::string DevLabel::Text() const {
    return getName ? getName() : nameID_;
}

void DevLabel::OnGUI(engine::Rect guiRect) {
    DevDrawStyle::InitStylesIfNeed();
    engine::Gui::Box(guiRect, DevDrawStyle::labelBackgroundStyle());
    engine::Gui::Label(guiRect, engine::GuiContent(Text()), DevDrawStyle::labelStyle());
}

DevInput::DevInput(std::string nameID, std::function<void(const std::string&)> onComplete,
                   std::string defaultInput)
    : onInputComplete(std::move(onComplete)),
      m_Input(std::move(defaultInput)),
      nameID_(std::move(nameID)) {}

void DevInput::OnGUI(engine::Rect guiRect) {
    engine::Gui::PushPath(nameID_);
    std::string text = engine::Gui::TextField(guiRect, m_Input);
    engine::Gui::PopPath();
    // Reports each edit as it happens, not just a finished input. m_Input is updated first, so the
    // unchanged text isn't reported again on the next draw.
    if (text != m_Input) {
        m_Input = std::move(text);
        if (onInputComplete) onInputComplete(m_Input);
    }
}

// ---- pages ----

DevPannel::DevPannel(std::string nameID) : nameID_(std::move(nameID)) {
    // The orientation is read once, at construction; a page keeps its layout when the screen turns
    // later.
    if (ScreenIsLandscape()) {
        ScrollViewH = 640;
        ScrollViewY = 30;
        ScrollViewW = 1136;
        perColumnShowCount = 9;
    }
}

// Only the same object is refused. Two entries with equal names both stay, and FindChild then
// returns the one added first.
void DevPannel::AddContent(std::shared_ptr<IDevGUIRenderer> content) {
    if (!content) return;
    if (std::find(contents_.begin(), contents_.end(), content) != contents_.end()) return;
    contents_.push_back(std::move(content));
}

IDevGUIRenderer* DevPannel::FindChild(std::string_view nameID) const {
    for (const auto& c : contents_)
        if (c->NameID() == nameID) return c.get();
    return nullptr;
}

// Fills a column from top to bottom before starting the next. With 9 per column, entry 10 lands in
// column 1, row 1, both counted from zero.
engine::Rect DevPannel::GetRect(int i) const {
    const int column = i / perColumnShowCount;
    const int row = i % perColumnShowCount;
    return {static_cast<float>(column) * (btnWidth + btnSpacing),
            static_cast<float>(row) * (btnHeight + btnSpacing), btnWidth, btnHeight};
}

// The extra column makes room for a partly filled last one: 12 entries at 9 per column give 1 + 1
// = 2 columns. The height equals the view's, so only the width grows with the entries.
engine::Rect DevPannel::ContentRect() const {
    const int columns = static_cast<int>(contents_.size()) / perColumnShowCount + 1;
    return {0, 0, (btnWidth + btnSpacing) * static_cast<float>(columns), ScrollViewH};
}

void DevPannel::OnGUI(engine::Rect) {
    engine::Gui::PushPath(nameID_);
    scrollPos = engine::Gui::BeginScrollView({0, ScrollViewY, ScrollViewW, ScrollViewH}, scrollPos,
                                             ContentRect());
    // A click may change the page or add entries: draw from a copy of this frame's list.
    const std::vector<std::shared_ptr<IDevGUIRenderer>> entries = contents_;
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i]->OnGUI(GetRect(static_cast<int>(i)));
    engine::Gui::EndScrollView();
    engine::Gui::PopPath();
}

// ---- the panel ----

std::shared_ptr<DevPannel>& DevGUIRenderer::root() {
    return Panel().root;
}
IDevGUIContainer*& DevGUIRenderer::m_CurrentContainer() {
    return Panel().current;
}
bool& DevGUIRenderer::IsOpen() {
    return Panel().isOpen;
}

void DevGUIRenderer::Init() {
    PanelState& s = Panel();
    s.registrars.clear();
    s.root = std::make_shared<DevPannel>("Root");
    s.root->AddContent(std::make_shared<DevButtonBack>("关闭", nullptr));
    // Root and current are set before the registrars run, since AddContent ignores entries while
    // there is no root.
    s.current = s.root.get();
    s.registrars = DevUtility::CreateInherit([](DevelopeButtonRegister& r) { r.Init(); });
    // Set again because a registrar's Init may have switched the page; the panel starts at the
    // root.
    s.current = s.root.get();
}

// Maps a 640 x 1138 design area, swapped in landscape, onto the screen. A 1280 x 2276 screen gives
// a scale of 2 on both axes; other proportions stretch each axis separately. Only one earlier
// matrix is remembered, so BackMatrix must follow before the next call.
void DevGUIRenderer::SetMatrix() {
    PanelState& s = Panel();
    s.originMatrix = engine::Gui::matrix();
    float w = 640, h = 1138;
    if (ScreenIsLandscape()) std::swap(w, h);
    const engine::ScreenState& screen = engine::Engine::Get().screen();
    engine::Gui::set_matrix(engine::Matrix::TRS(
        {0, 0, 0}, {0, 0, 0},
        {static_cast<float>(screen.width) / w, static_cast<float>(screen.height) / h, 1}));
}

void DevGUIRenderer::BackMatrix() {
    engine::Gui::set_matrix(Panel().originMatrix);
}

void DevGUIRenderer::SetPannel(IDevGUIContainer* pannel) {
    if (pannel) Panel().current = pannel;
}

void DevGUIRenderer::ToggleVisible(bool isOpen) {
    Panel().isOpen = isOpen;
}

void DevGUIRenderer::Draw() {
    PanelState& s = Panel();
    if (!s.isOpen || !s.current) return;
    SetMatrix();
    engine::Gui::PushPath("DevPanel");
    s.current->OnGUI({});
    engine::Gui::PopPath();
    BackMatrix();
}

// ---- placing entries ----

void DevViewMaker::AddContent(std::string_view path,
                              std::shared_ptr<IDevGUIRenderer> newGUIRender) {
    // Walks the path from the root, creating missing pages. "A/B" on an empty root adds a button A
    // leading to page A, there a button B leading to page B, and puts the entry on B.
    std::shared_ptr<DevPannel>& root = DevGUIRenderer::root();
    if (!root || !newGUIRender) return;
    IDevGUIContainer* current = root.get();
    for (const std::string& segment : SplitSegments(path)) {
        if (segment.empty()) continue;
        IDevGUIRenderer* child = current->FindChild(segment);
        if (!child) {
            auto page = std::make_shared<DevPannel>(segment);
            // The back button takes current while it still points to the parent page, so this must
            // precede the reassignment below.
            page->AddContent(std::make_shared<DevButtonBack>("返回", current));
            current->AddContent(std::make_shared<DevButtonNext>(segment, page));
            current = page.get();
            continue;
        }
        if (auto* container = dynamic_cast<IDevGUIContainer*>(child)) {
            current = container;
        } else if (auto* linker = dynamic_cast<IDevGUILinkerCommand*>(child)) {
            // An existing button leads into the page it already opens, so paths with a common
            // beginning share their pages.
            if (IDevGUIContainer* next = linker->NextPannel())
                current = next;
            else
                engine::LogError("<color=red>" + newGUIRender->NameID() + "</color> 没有下级界面");
        } else {
            engine::LogError("<color=red>" + newGUIRender->NameID() + "</color> type==" +
                             TypeNameOf(*newGUIRender) + " , 不是 IDevGUIContainer 类型");
        }
    }
    // Also reached after a logged error: that segment is passed over, and the entry goes on the
    // page the walk arrived at.
    current->AddContent(std::move(newGUIRender));
}

// ---- styles ----

namespace {
struct Styles {
    bool made = false;
    engine::GuiStyle button, label, labelBackground;
};
Styles& DrawStyles() {
    static Core::RunLocal<Styles> styles;
    return styles.get();
}
}  // namespace

void DevDrawStyle::InitStylesIfNeed() {
    Styles& s = DrawStyles();
    // Without an engine the flag stays unset, so a later draw tries again. Once set, it keeps the
    // background texture from being created on every draw.
    if (s.made || !engine::Engine::Current()) return;
    s.made = true;
    s.button = engine::Gui::skin().button;
    s.button.fontStyle = engine::FontStyle::Normal;
    s.button.fontSize = 15;
    s.label = engine::Gui::skin().label;
    s.label.fontStyle = engine::FontStyle::Normal;
    s.label.fontSize = 15;
    s.label.alignment = engine::TextAnchor::MiddleCenter;
    s.label.normal.textColor = engine::Color::White();
    s.labelBackground = engine::Gui::skin().box;
    s.labelBackground.normal.background = DevUtility::CreateTexture(2, 2, {0, 0, 0.4f, 0.5f});
}

// The style getters don't fill anything themselves; InitStylesIfNeed has to run first, as the
// OnGUI methods do.
engine::GuiStyle& DevDrawStyle::buttonStyle() {
    return DrawStyles().button;
}
engine::GuiStyle& DevDrawStyle::labelStyle() {
    return DrawStyles().label;
}
engine::GuiStyle& DevDrawStyle::labelBackgroundStyle() {
    return DrawStyles().labelBackground;
}

}  // namespace Korvane::Develope

// The developer panel: a tree of pages, each a scrolling grid of buttons, labels and text
// inputs. Feature code places entries by slash-separated paths (DevViewMaker::AddContent,
// usually through a registrar, DevelopeButtonRegister.h); missing pages are made on the way,
// each with its back button and linked from its parent by a button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace engine {
class GuiStyle;
}

namespace Korvane::Develope {

class IDevGUIContainer;

class IDevGUIRenderer {
  public:
    virtual ~IDevGUIRenderer() = default;
    virtual std::string NameID() const = 0;
    virtual void OnGUI(engine::Rect guiRect) = 0;
};

class IDevGUIContainer : public virtual IDevGUIRenderer {
  public:
    virtual const std::vector<std::shared_ptr<IDevGUIRenderer>>& GetContents() const = 0;
    virtual void AddContent(std::shared_ptr<IDevGUIRenderer> content) = 0;
    virtual IDevGUIRenderer* FindChild(std::string_view nameID) const = 0;
};

class IDevGUILayoutButton : public virtual IDevGUIRenderer {
  public:
    virtual void OnClick() = 0;
};

class IDevGUILinkerCommand {
  public:
    virtual ~IDevGUILinkerCommand() = default;
    virtual void Back() = 0;
    virtual void Next() = 0;
    virtual IDevGUIContainer* PrevPannel() const = 0;
    virtual IDevGUIContainer* NextPannel() const = 0;
};

class BaseDevButton : public IDevGUILayoutButton {
  public:
    std::string NameID() const override { return nameID_; }
    void OnGUI(engine::Rect guiRect) override;

  protected:
    explicit BaseDevButton(std::string nameID) : nameID_(std::move(nameID)) {}
    void set_NameID(std::string nameID) { nameID_ = std::move(nameID); }

  private:
    std::string nameID_;
};

class DevButtonDelegate : public BaseDevButton {
  public:
    DevButtonDelegate(std::string nameID, std::function<void()> onClick,
                      std::function<std::string()> getName = {});
    void OnGUI(engine::Rect guiRect) override;
    void OnClick() override;

    std::function<void()> onClick;
    std::function<std::string()> getName;
};

class DevButtonBack : public BaseDevButton, public IDevGUILinkerCommand {
  public:
    // Without a previous page the button closes the panel.
    DevButtonBack(std::string nameID, IDevGUIContainer* prevPannel);
    void OnClick() override { Back(); }
    void Back() override;
    void Next() override {}
    IDevGUIContainer* PrevPannel() const override { return prevPannel_; }
    IDevGUIContainer* NextPannel() const override { return nullptr; }

  private:
    // The parent page, which owns this page and so outlives it.
    IDevGUIContainer* prevPannel_;
};

class DevButtonNext : public BaseDevButton, public IDevGUILinkerCommand {
  public:
    DevButtonNext(std::string nameID, std::shared_ptr<IDevGUIContainer> nextPannel);
    void OnClick() override { Next(); }
    void Back() override {}
    void Next() override;
    IDevGUIContainer* PrevPannel() const override { return nullptr; }
    IDevGUIContainer* NextPannel() const override { return nextPannel_.get(); }

  private:
    std::shared_ptr<IDevGUIContainer> nextPannel_;
};

class DevLabel : public IDevGUIRenderer {
  public:
    DevLabel(std::string nameID, std::function<std::string()> getName = {});
    std::string NameID() const override { return nameID_; }
    void OnGUI(engine::Rect guiRect) override;
    // What the label shows: getName() when set, else its name.
    std::string Text() const;

    std::function<std::string()> getName;

  private:
    std::string nameID_;
};

class DevInput : public IDevGUIRenderer {
  public:
    DevInput(std::string nameID, std::function<void(const std::string&)> onInputComplete,
             std::string defaultInput = {});
    std::string NameID() const override { return nameID_; }
    void OnGUI(engine::Rect guiRect) override;

    std::function<void(const std::string&)> onInputComplete;
    std::string m_Input;

  private:
    std::string nameID_;
};

class DevPannel : public IDevGUIContainer {
  public:
    // The screen's shape at construction chooses the portrait or the landscape grid.
    explicit DevPannel(std::string nameID);

    std::string NameID() const override { return nameID_; }
    const std::vector<std::shared_ptr<IDevGUIRenderer>>& GetContents() const override {
        return contents_;
    }
    // An object already on the page is not added twice.
    void AddContent(std::shared_ptr<IDevGUIRenderer> content) override;
    IDevGUIRenderer* FindChild(std::string_view nameID) const override;
    void OnGUI(engine::Rect guiRect) override;

    // Where entry i is drawn inside the scroll content: columns of perColumnShowCount, top
    // to bottom, then the next column to the right.
    engine::Rect GetRect(int i) const;
    // The scroll content: as wide as its columns with their spacing, so the last column is
    // not clipped.
    engine::Rect ContentRect() const;

    float btnWidth = 200;
    float btnHeight = 50;
    int perColumnShowCount = 15;
    float btnSpacing = 10;
    engine::Vector2 scrollPos;
    float ScrollViewY = 100;
    float ScrollViewW = 640;
    float ScrollViewH = 1138;

  private:
    std::string nameID_;
    std::vector<std::shared_ptr<IDevGUIRenderer>> contents_;
};

// The panel's state: its tree, the page shown and whether it is open. Held per engine run.
class DevGUIRenderer {
  public:
    // Builds the tree afresh: the root page with its close button, then every registrar.
    static void Init();
    static void OnGUI() {}
    // Draws the current page under the reference scale (nothing while closed or unbuilt).
    static void Draw();
    static void SetMatrix();
    static void BackMatrix();
    static void SetPannel(IDevGUIContainer* pannel);
    static void ToggleVisible(bool isOpen);

    static std::shared_ptr<DevPannel>& root();
    static IDevGUIContainer*& m_CurrentContainer();
    static bool& IsOpen();
};

class DevViewMaker {
  public:
    // Places an entry at a page path ("A/B"; empty: the root page).
    static void AddContent(std::string_view path, std::shared_ptr<IDevGUIRenderer> newGUIRender);
};

class DevDrawStyle {
  public:
    static void InitStylesIfNeed();
    static engine::GuiStyle& buttonStyle();
    static engine::GuiStyle& labelStyle();
    static engine::GuiStyle& labelBackgroundStyle();
};

}  // namespace Korvane::Develope

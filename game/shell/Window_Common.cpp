/*
 * Runs the window that lies over a level: the loading card, the page arrows, the side menu and the
 * small effect at a tap on the scene. Init builds the menu, tap and loading tweens once and keeps
 * them, so Open and the button handlers only restart or rewind them and depend on Init having run.
 * Open fills the card for the current level and returns the page strip's index to its first page.
 * Buttons that act on a level look it up on each tap, since it may have changed or gone.
 */
#include "game/shell/Window_Common.h"

#include <algorithm>
#include <string>

#include "assets/ABMgr.h"
#include "game/shell/AppConst.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowSupport.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"

namespace {

// One page of a level's panel strip, in canvas units.
constexpr float kPanelWidth = 640;
constexpr int kExchangeLevel = 14;  // Mission15
constexpr int kSpringLevel = 36;    // Mission37

// Switches the component alone; the object stays active, unlike with shell_ui::SetShown.
void SetEnabled(engine::Component* c, bool enabled) {
    if (c) c->set_enabled(enabled);
}

}  // namespace

void Window_Common::Describe(engine::ClassBuilder<Window_Common>& c) {
    c.field("m_PanelNext", &Window_Common::m_PanelNext)
        .field("m_PanelPre", &Window_Common::m_PanelPre)
        .field("m_ExchangeImage", &Window_Common::m_ExchangeImage)
        .field("m_SpringImage", &Window_Common::m_SpringImage)
        .field("m_OtherCloseImage", &Window_Common::m_OtherCloseImage)
        .field("m_RemoveAdImage", &Window_Common::m_RemoveAdImage)
        .field("m_LoadingImage", &Window_Common::m_LoadingImage)
        .field("m_LoadingBg", &Window_Common::m_LoadingBg)
        .field("m_LoadingText", &Window_Common::m_LoadingText)
        .field("m_TweenTrans", &Window_Common::m_TweenTrans)
        .field("m_ClickEffectTrans", &Window_Common::m_ClickEffectTrans)
        .handler("Btn_PanelMove", &Window_Common::Btn_PanelMove)
        .handler("Btn_OtherOpen", &Window_Common::Btn_OtherOpen)
        .handler("Btn_OtherClose", &Window_Common::Btn_OtherClose)
        .handler("Btn_RemoveAd", &Window_Common::Btn_RemoveAd)
        .handler("Btn_Exchange", &Window_Common::Btn_Exchange)
        .handler("Btn_Spring", &Window_Common::Btn_Spring)
        .handler("Btn_Help", &Window_Common::Btn_Help)
        .handler("Btn_BackToStart", &Window_Common::Btn_BackToStart)
        .handler("Btn_MoreGame", &Window_Common::Btn_MoreGame)
        .handler("Btn_Restart", &Window_Common::Btn_Restart);
}

void Window_Common::Init(WindowName Name) {
    WindowBase::Init(Name);
    SetEnabled(m_RemoveAdImage.get(), !GameDataManager::IsBuyAd());
    if (m_OtherCloseImage) FitToFullScreen(m_OtherCloseImage->rectTransform());

    m_MenuTweener = engine::tween::AnchorY(m_TweenTrans.get(), 0, 0.25f);
    // Without this the tween would be discarded when it finishes, and the later Restart and Rewind
    // calls need it.
    m_MenuTweener->SetAutoKill(false);
    m_MenuTweener->Pause();

    engine::RectTransform* effect = m_ClickEffectTrans.get();
    m_ClickTweener = engine::tween::NewSequence();
    // The turn runs from 0 to 0.5 seconds; the shrink and the fade start at 0.1 and last 0.4, so
    // all three end together.
    m_ClickTweener->Insert(
        0, engine::tween::LocalRotate(effect, {0, 0, -360}, 0.5f, engine::RotateMode::Raw)
               ->SetEase(engine::Ease::Linear));
    m_ClickTweener->Insert(0.1f, engine::tween::Scale(effect, 0.0f, 0.4f));
    if (auto* effectImage = effect ? effect->GetComponent<engine::Image>() : nullptr)
        m_ClickTweener->Insert(0.1f, engine::tween::Fade(effectImage, 0, 0.4f));
    m_ClickTweener->SetTarget(this);
    m_ClickTweener->SetAutoKill(false);
    // Jumps to the end state, shrunk to nothing and faded out, so the effect is not seen before
    // the first tap.
    m_ClickTweener->Complete(false);

    m_LoadingTweener = engine::tween::NewSequence();
    if (m_LoadingText)
        m_LoadingTweener->Append(engine::tween::AnchorX(m_LoadingText->rectTransform(), 0, 0.5f));
    // With the text sliding for 0.5 seconds, the card is taken away at 1.5 seconds; without a text
    // it goes after 1 second.
    m_LoadingTweener->AppendInterval(1);
    m_LoadingTweener->AppendCallback([this] {
        shell_ui::SetShown(m_LoadingText.get(), false);
        shell_ui::SetShown(m_LoadingImage.get(), false);
        shell_ui::SetShown(m_LoadingBg.get(), false);
        // The card may still be sliding when the player leaves the level.
        if (gameObject()->activeInHierarchy() && shell_ui::CurrentMission())
            shell_ui::ShowBannerAd();
    });
    m_LoadingTweener->SetTarget(this);
    m_LoadingTweener->SetAutoKill(false);
    m_LoadingTweener->Pause();
}

// Prepares the card before its tween starts and then sets the pages for this level. Without a
// level it logs a warning, and the card still plays and goes away.
void Window_Common::Open() {
    WindowBase::Open();
    shell_ui::SetShown(m_LoadingText.get(), true);
    shell_ui::SetShown(m_LoadingImage.get(), true);
    shell_ui::SetShown(m_LoadingBg.get(), true);
    IMission* mission = shell_ui::CurrentMission();
    if (mission) {
        const std::string n = std::to_string(ValueOf(mission->m_MissionName));
        if (m_LoadingImage) {
            m_LoadingImage->sprite =
                ABMgr::LoadAsset<engine::Sprite>(ABNames::textures, "Loading" + n);
            if (m_LoadingImage->sprite)
                m_LoadingImage->SetNativeSize();
            else
                engine::LogWarning("没有关卡加载图：Loading" + n);
        }
        if (m_LoadingText) m_LoadingText->set_text(LanguageManager::Instance()->GetText(n));
    } else {
        engine::LogWarning("Window_Common: 没有当前关卡");
    }
    m_LoadingTweener->Restart();
    m_PanelIndex = 0;
    // The old slide is stopped before the start position is read, so it cannot move the strip away
    // from it afterwards.
    if (m_PanelTweener) m_PanelTweener->Kill();
    // The strip's position at opening counts as page 0, and Btn_PanelMove measures each page from
    // here.
    m_PanelStartX =
        mission && mission->m_PanelsTrans ? mission->m_PanelsTrans->anchoredPosition().x : 0;
    ShowPanelArrows(mission ? mission->m_PanelNums : 0);
}

// Pages run from 0 to panelNums inclusive, so a value of 2 means three pages: the first shows only
// the next arrow, the last only the previous one. With 0 both arrows are off.
void Window_Common::ShowPanelArrows(int panelNums) {
    SetEnabled(m_PanelPre.get(), m_PanelIndex > 0);
    SetEnabled(m_PanelNext.get(), m_PanelIndex < panelNums);
}

// Plays the effect for a press on the scene, not for one on a button or other UI.
void Window_Common::Update() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    const engine::Vector2 pointer = engine::Input::mousePosition();
    engine::RaycastAll(pointer, &m_Hits);
    const bool onUi =
        std::any_of(m_Hits.begin(), m_Hits.end(),
                    [this](const engine::RaycastResult& hit) { return IsUiHit(hit); });
    // Emptied at once so that the hits are not kept until the next press.
    m_Hits.clear();
    if (onUi || !m_ClickEffectTrans) return;
    // Under a screen-space canvas world units are screen pixels.
    m_ClickEffectTrans->set_position({pointer.x, pointer.y, 0});
    m_ClickTweener->Restart();
}

// Tells whether a hit belongs to the interface. Hits on another canvas or inside the level's panel
// do not count; without a UI root every hit on a live object does, which keeps the effect from
// playing.
bool Window_Common::IsUiHit(const engine::RaycastResult& hit) const {
    engine::SceneObject* object = hit.gameObject.get();
    if (!object) return false;
    UIRoot* root = UIRoot::Instance();
    if (!root) return true;
    if (root->m_GraphicRaycast && hit.canvas.get() != root->m_GraphicRaycast.get()) return false;
    // The level's pictures sit on the same canvas but are the scene, not the UI.
    engine::RectTransform* levels = root->m_MissionPanel.get();
    return !(levels && object->IsChildOf(levels->gameObject()));
}

// Moves the strip by value pages and stops at either end. From a start of 0, page 2 lies at 0 - 2
// * 640 = -1280.
void Window_Common::Btn_PanelMove(int value) {
    shell_ui::PlayButtonEffect();
    IMission* mission = shell_ui::CurrentMission();
    if (!mission || !mission->m_PanelsTrans) return;
    const int panelNums = std::max(0, mission->m_PanelNums);
    // Aimed at the page itself, so a second tap during the slide lands on a page too.
    m_PanelIndex = std::clamp(m_PanelIndex + value, 0, panelNums);
    if (m_PanelTweener) m_PanelTweener->Kill();
    m_PanelTweener = engine::tween::AnchorX(
        mission->m_PanelsTrans.get(),
        m_PanelStartX - static_cast<float>(m_PanelIndex) * kPanelWidth, 0.5f);
    ShowPanelArrows(panelNums);
}

// Opens the side menu and hides both level buttons first, so one left from an earlier level cannot
// show. A button comes back only if the level is one of the two and currently offers it.
void Window_Common::Btn_OtherOpen() {
    m_MenuTweener->Restart();
    shell_ui::SetShown(m_OtherCloseImage.get(), true);
    shell_ui::SetShown(m_ExchangeImage.get(), false);
    shell_ui::SetShown(m_SpringImage.get(), false);
    IMission* mission = shell_ui::CurrentMission();
    // A null mission or a level without a menu button gives null here, and the test below covers
    // both.
    auto* level = dynamic_cast<ILevelMenuButton*>(mission);
    if (!level || !level->IsMenuButtonOffered()) return;
    const int n = ValueOf(mission->m_MissionName);
    if (n == kExchangeLevel) shell_ui::SetShown(m_ExchangeImage.get(), true);
    if (n == kSpringLevel) shell_ui::SetShown(m_SpringImage.get(), true);
}

void Window_Common::Btn_OtherClose() {
    // Rewind puts the menu back at its start at once, without playing the slide backwards.
    if (m_MenuTweener) m_MenuTweener->Rewind();
    shell_ui::SetShown(m_OtherCloseImage.get(), false);
}

void Window_Common::Btn_RemoveAd() {
    shell_ui::PlayButtonEffect();
    if (WindowManager* windows = WindowManager::Instance())
        windows->OpenWindow<Window_AdRemove>(WindowName::Window_AdRemove);
    Btn_OtherClose();
}

// Checks the level and its offer again at the tap, because either may have changed since the menu
// was opened. The button and the menu close even when the level's action did not run.
void Window_Common::LevelMenuAction(int level, engine::Image* button) {
    shell_ui::PlayButtonEffect();
    IMission* mission = shell_ui::CurrentMission();
    auto* menuLevel = dynamic_cast<ILevelMenuButton*>(mission);
    if (menuLevel && ValueOf(mission->m_MissionName) == level && menuLevel->IsMenuButtonOffered())
        menuLevel->OnMenuButton();
    shell_ui::SetShown(button, false);
    Btn_OtherClose();
}

void Window_Common::Btn_Exchange() {
    LevelMenuAction(kExchangeLevel, m_ExchangeImage.get());
}

void Window_Common::Btn_Spring() {
    LevelMenuAction(kSpringLevel, m_SpringImage.get());
}

void Window_Common::Btn_Help() {
    shell_ui::PlayButtonEffect();
    if (WindowManager* windows = WindowManager::Instance())
        windows->OpenWindow<Window_ShowTip>(WindowName::Window_ShowTip);
}

void Window_Common::Btn_BackToStart() {
    shell_ui::PlayButtonEffect();
    if (GameManager* game = GameManager::Instance()) game->BackToStart();
    Btn_OtherClose();
}

void Window_Common::Btn_MoreGame() {
    shell_ui::PlayButtonEffect();
    // An address that OpenStoreLink refuses only leaves an error line; the menu closes all the
    // same.
    shell_ui::OpenStoreLink(AppConst::MoreGameUrl);
    Btn_OtherClose();
}

void Window_Common::Btn_Restart() {
    shell_ui::PlayButtonEffect();
    GameManager* game = GameManager::Instance();
    // The name is copied out of the mission first, so GoTo does not depend on the old level object
    // staying alive.
    if (std::optional<MissionName> now = shell_ui::CurrentMissionName(); game && now)
        game->GoTo(*now);
    Btn_OtherClose();
}

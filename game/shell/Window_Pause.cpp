/*
 * Stops game time by setting the time scale to 0 on opening and sets it to 1 on closing, whatever
 * it was before, so each Open needs its Close.
 */
#include "game/shell/Window_Pause.h"

#include "game/shell/GameManager.h"

void Window_Pause::Describe(engine::ClassBuilder<Window_Pause>& c) {
    c.field("m_BgTrans", &Window_Pause::m_BgTrans);
}

void Window_Pause::Init(WindowName Name) {
    WindowBase::Init(Name);
}

void Window_Pause::Open() {
    WindowBase::Open();
    if (GameManager* gm = GameManager::Instance()) gm->GameTimeScale(0);
}

void Window_Pause::Close() {
    WindowBase::Close();
    m_PreShowBanner = false;
    if (GameManager* gm = GameManager::Instance()) gm->GameTimeScale(1);
}

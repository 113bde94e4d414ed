#!/usr/bin/env python3
"""Writes the game windows' object templates into content/prefabs/.

The windows are laid out for the 640 x 1136 portrait reference. Each window's root stretches
over its layer; later children draw (and take taps) over earlier ones, so masks and veils are
placed after what they must cover. Run it again after changing a layout here; the output is
committed.

Usage: tools/content/make_window_templates.py
"""

from template_kit import *  # noqa: F401,F403


# ---- Window_Start ----

LEVELS = 40
PAGE_SIZE = 10  # two columns of five
PAGES = LEVELS // PAGE_SIZE


def level_button(i):
    col, row = i % PAGE_SIZE % 2, i % PAGE_SIZE // 2
    pos = (-120 + 240 * col, 320 - 160 * row)
    return btn("Mission%d" % (i + 1), at(CENTER, pos, (200, 140)), "ui_level",
               "Btn_MissionClick", i, str(i + 1), caption_size=40)


def window_start():
    pages = [node("Page%d" % p, stretch(), [],
                  [level_button(i) for i in range(p * PAGE_SIZE, (p + 1) * PAGE_SIZE)],
                  active=(p == 0))
             for p in range(PAGES)]
    select = node("SelectPanel", stretch(), [image("ui_select_bg", raycast=True)], [
        node("Pages", stretch(), [], pages),
        btn("PagePre", at(BOTTOM_LEFT, (60, 90), (96, 96)), "ui_page_pre",
            "Btn_NextPrePage", -1, enabled=False),
        btn("PageNext", at(BOTTOM_RIGHT, (-60, 90), (96, 96)), "ui_page_next",
            "Btn_NextPrePage", 1),
        btn("BtnClose", at(TOP_RIGHT, (-30, -30), (80, 80)), "ui_btn_close",
            "Btn_CloseMission"),
    ], active=False)
    dev = node("DevButtons", at(BOTTOM_MID, (0, 20), (400, 60)), [], [
        btn("BtnUnLock", at(LEFT_MID, (0, 0), (120, 60)), "ui_btn_dev", "Btn_UnLockMission"),
        btn("BtnLock", at(CENTER, (0, 0), (120, 60)), "ui_btn_dev", "Btn_LockMission"),
        btn("BtnExit", at(RIGHT_MID, (0, 0), (120, 60)), "ui_btn_dev", "Btn_Exit"),
    ])
    children = [
        node("Bg", stretch(), [image("ui_start_bg", raycast=True)]),
        node("Title", at(TOP_MID, (0, -140), (480, 200)), [image("ui_title")]),
        btn("BtnStart", at(CENTER, (0, -60), (280, 100)), "ui_btn_start", "Btn_OpenMission"),
        btn("BtnSound", at(TOP_LEFT, (30, -30), (96, 96)), "ui_btn_sound_on",
            "Btn_SoundClick"),
        btn("BtnLike", at(TOP_RIGHT, (-30, -30), (96, 96)), "ui_btn_like", "Btn_Like"),
        btn("BtnMoreGame", at(CENTER, (0, -200), (200, 80)), "ui_btn_more", "Btn_MoreGame",
            caption=""),
        btn("BtnRemoveAd", at(BOTTOM_LEFT, (30, 120), (96, 96)), "ui_btn_removead",
            "Btn_RemoveAd"),
        node("BtnTip", at(BOTTOM_RIGHT, (-30, 120), (96, 96)),
             [image("ui_btn_tip", raycast=True), button("Btn_RemoveAd")],
             [node("Text", at(BOTTOM_MID, (0, -40), (200, 36), (0.5, 0.5)),
                   [text("", 24, WHITE)])]),
        node("BuildText", at(BOTTOM_MID, (0, 90), (600, 30)), [text("", 20, WHITE)]),
        dev,
        select,
    ]
    fields = {
        "m_PageNextImage": ref("SelectPanel/PageNext"),
        "m_PagePreImage": ref("SelectPanel/PagePre"),
        "m_BuildText": ref("BuildText"),
        "m_MoreGameText": ref("BtnMoreGame/Text"),
        "m_TipText": ref("BtnTip/Text"),
        "m_MissionImage": ref("Title"),
        "m_BgTrans": ref("Bg"),
        "m_SoundBtnImage": ref("BtnSound"),
        "m_SoundBtnSprites": [sprite("ui_btn_sound_on"), sprite("ui_btn_sound_off")],
        "m_MissionItems": [ref("SelectPanel/Pages/Page%d/Mission%d" % (i // PAGE_SIZE, i + 1))
                           for i in range(LEVELS)],
        "m_TipBtnGo": ref("BtnTip"),
        "m_RemoveAdBtnGo": ref("BtnRemoveAd"),
        "m_SelectPanelGo": ref("SelectPanel"),
        "m_SelectPagesGo": [ref("SelectPanel/Pages/Page%d" % p) for p in range(PAGES)],
    }
    return window("Window_Start", DOWN, fields, children)


# ---- Window_Common ----

def window_common():
    menu = node("Menu", at(TOP_LEFT, (20, 800), (150, 760)), [image("ui_menu_bg", raycast=True)], [
        btn("BtnHome", at(TOP_MID, (0, -20), (110, 110)), "ui_btn_home", "Btn_BackToStart"),
        btn("BtnRestart", at(TOP_MID, (0, -140), (110, 110)), "ui_btn_restart", "Btn_Restart"),
        btn("BtnMoreGame", at(TOP_MID, (0, -260), (110, 110)), "ui_btn_more", "Btn_MoreGame"),
        btn("BtnRemoveAd", at(TOP_MID, (0, -380), (110, 110)), "ui_btn_removead",
            "Btn_RemoveAd"),
        btn("BtnExchange", at(TOP_MID, (0, -500), (110, 110)), "ui_btn_exchange",
            "Btn_Exchange", active=False),
        btn("BtnSpring", at(TOP_MID, (0, -620), (110, 110)), "ui_btn_spring", "Btn_Spring",
            active=False),
    ])
    children = [
        btn("PanelPre", at(LEFT_MID, (10, 0), (80, 160)), "ui_arrow_left", "Btn_PanelMove", -1,
            enabled=False),
        btn("PanelNext", at(RIGHT_MID, (-10, 0), (80, 160)), "ui_arrow_right", "Btn_PanelMove",
            1, enabled=False),
        btn("BtnMenu", at(TOP_LEFT, (20, -20), (96, 96)), "ui_btn_menu", "Btn_OtherOpen"),
        btn("BtnHelp", at(TOP_RIGHT, (-20, -20), (96, 96)), "ui_btn_help", "Btn_Help"),
        node("OtherClose", at(CENTER, (0, 0), (640, 1136)),
             [image(None, "#00000060", raycast=True), button("Btn_OtherClose")], active=False),
        menu,
        node("LoadingBg", stretch(), [image(None, "#000000FF", raycast=True)], active=False),
        node("LoadingImage", at(CENTER, (0, 60), (560, 560)), [image("ui_loading_card")],
             active=False),
        node("LoadingText", at(BOTTOM_MID, (640, 220), (600, 80), (0.5, 0.5)),
             [text("", 44, WHITE)], active=False),
        node("ClickEffect", at(CENTER, (0, 0), (80, 80)), [image("ui_click_effect", "#FFFFFFC0")]),
    ]
    fields = {
        "m_PanelNext": ref("PanelNext"),
        "m_PanelPre": ref("PanelPre"),
        "m_ExchangeImage": ref("Menu/BtnExchange"),
        "m_SpringImage": ref("Menu/BtnSpring"),
        "m_OtherCloseImage": ref("OtherClose"),
        "m_RemoveAdImage": ref("Menu/BtnRemoveAd"),
        "m_LoadingImage": ref("LoadingImage"),
        "m_LoadingBg": ref("LoadingBg"),
        "m_LoadingText": ref("LoadingText"),
        "m_TweenTrans": ref("Menu"),
        "m_ClickEffectTrans": ref("ClickEffect"),
    }
    # Under the pop-ups and the bag, whose items are used on open pop-ups.
    return window("Window_Common", DOWN, fields, children)


# ---- Window_Pause ----

def window_pause():
    children = [
        node("Bg", at(CENTER, (0, 0), (640, 1136)), [image(None, DIM, raycast=True)]),
        node("Panel", at(CENTER, (0, 0), (480, 360)), [image("ui_dialog", raycast=True)], [
            node("Title", at(TOP_MID, (0, -50), (440, 80)), [text("暂停", 44)]),
            btn("BtnContinue", at(BOTTOM_MID, (0, 50), (240, 90)), "ui_btn_continue",
                "Btn_CloseWindow", caption="继续"),
        ]),
    ]
    return window("Window_Pause", TOP, {"m_BgTrans": ref("Bg")}, children)


# ---- end windows ----

def window_wakeup():
    letters = [node("Z%d" % i, at(CENTER, (0, 0), (64, 64)), [image("ui_z")])
               for i in range(3)]
    for z in letters:
        z["scale"] = [0.3, 0.3, 1]
    children = [
        node("Pictures", at(CENTER, (0, 80), (480, 480)), [], [
            node("Sleep", stretch(), [image("ui_wakeup_sleep", "#FFFFFF00")]),
            node("Waking", stretch(), [image("ui_wakeup_half", "#FFFFFF00")]),
            node("Awake", stretch(), [image("ui_wakeup_awake", "#FFFFFF00")]),
        ]),
        node("ZGroup", at(CENTER, (60, 260), (300, 200)), [], letters),
    ]
    fields = {
        "m_WakeUpImages": [ref("Pictures/Sleep"), ref("Pictures/Waking"), ref("Pictures/Awake")],
        "m_ZTrans": [ref("ZGroup/Z%d" % i) for i in range(3)],
        "m_ZGo": ref("ZGroup"),
        "m_WindowBackUI": ref(""),
    }
    return window("Window_WakeUp", TOP, fields, children,
                  [image(None, DIM, raycast=True), button("Btn_BgClick")])


def tap_window(name, picture, caption):
    children = [
        node("Picture", at(CENTER, (0, 80), (480, 480)), [image(picture)]),
        node("Hint", at(BOTTOM_MID, (0, 200), (600, 60)), [text(caption, 32, WHITE)]),
    ]
    return window(name, TOP, {}, children, [image(None, DIM, raycast=True),
                                            button("Btn_BgClick")])


def window_girlsleep():
    children = [
        node("Bg", at(CENTER, (0, 0), (640, 1136)),
             [image(None, "#00000000", raycast=True), button("Btn_BgClick")]),
    ]
    return window("Window_GirlSleep", TOP, {"m_Bg": ref("Bg")}, children)


def window_result():
    success = node("SuccessGo", stretch(), [], [
        node("Rays", at(CENTER, (0, 300), (600, 600)), [image("ui_result_rays", "#FFFFFF80")]),
        btn("BtnHome", at(BOTTOM_MID, (-200, 200), (110, 110)), "ui_btn_home", "Btn_Home"),
        btn("BtnRestart", at(BOTTOM_MID, (0, 200), (110, 110)), "ui_btn_restart",
            "Btn_Restart"),
        # The over button lies under the next button: it is only reachable on the last level,
        # where the next button is hidden.
        btn("BtnOver", at(BOTTOM_MID, (200, 210), (200, 90)), "ui_btn_over", "Btn_Over"),
        btn("BtnNext", at(BOTTOM_MID, (200, 210), (200, 90)), "ui_btn_next", "Btn_Next"),
    ])
    failed = node("FailedGo", stretch(), [], [
        node("FailedPic", at(CENTER, (0, -900), (400, 400)), [image("ui_result_sleeping")]),
        btn("BtnHome", at(BOTTOM_MID, (-200, 200), (110, 110)), "ui_btn_home", "Btn_Home"),
        btn("BtnRestart", at(BOTTOM_MID, (0, 200), (110, 110)), "ui_btn_restart",
            "Btn_Restart"),
        btn("BtnGetHint", at(BOTTOM_MID, (200, 210), (200, 90)), "ui_btn_hint", "Btn_GetHint"),
    ], active=False)
    children = [
        node("Bg", stretch(), [image(None, DIM, raycast=True)]),
        success,
        failed,
        node("SuccessText", at(CENTER, (0, 800), (480, 140)), [image("ui_result_success")],
             active=False),
        node("FailedText", at(CENTER, (0, 800), (480, 140)), [image("ui_result_failed")],
             active=False),
    ]
    fields = {
        "m_OverImage": ref("SuccessGo/BtnNext"),
        "m_SuccessGo": ref("SuccessGo"),
        "m_FailedGo": ref("FailedGo"),
        "m_SuccessTextTrans": ref("SuccessText"),
        "m_FailedTextTrans": ref("FailedText"),
        "m_SuccessTrans": ref("SuccessGo/Rays"),
        "m_FailedTrans": ref("FailedGo/FailedPic"),
        "m_BgTrans": ref("Bg"),
    }
    return window("Window_Result", TOP, fields, children)


# ---- dialogs ----

def sliding_panel(children, height=720):
    """The dialog panel starts below the screen; its slide brings it to the centre."""
    return node("Panel", at(CENTER, (0, -1136), (560, height)), [image("ui_dialog", raycast=True)],
                children)


def window_showtip():
    full = node("FullHintBtn", at(BOTTOM_MID, (0, 130), (320, 90)),
                [image("ui_btn_video", raycast=True), button("OnClickFullHint")], [
                    node("FullIcon", at(LEFT_MID, (16, 0), (56, 56)), [image("ui_icon_video")]),
                    node("FullHintText", at(CENTER, (24, 0), (240, 80)), [text("看视频获取答案", 26, WHITE)]),
                    node("HaveFullHintText", at(CENTER, (0, 0), (300, 80)), [text("查看答案", 28, WHITE)],
                         active=False),
                ])
    panel = sliding_panel([
        node("Title", at(TOP_MID, (0, -30), (500, 60)), [text("提示", 40)]),
        node("ContentText", at(TOP_MID, (0, -130), (480, 160)), [text("观看一段视频即可获得本关提示", 28)]),
        btn("HintBtn", at(TOP_MID, (0, -320), (320, 90)), "ui_btn_video", "OnClickHint",
            caption="看视频获取提示"),
        node("TitleBg", at(TOP_MID, (0, -110), (500, 320)), [image(None, "#FFF8E1FF", raycast=True)], [
            node("HintText", at(CENTER, (0, 0), (460, 300)), [text("", 28, DARK_TEXT, 0)]),
        ], active=False),
        full,
        btn("BtnClose", at(TOP_RIGHT, (-10, -10), (80, 80)), "ui_btn_close", "Btn_CloseWindow"),
    ])
    fields = {
        "m_MaskTrans": ref("Mask"),
        "m_TweenTrans": ref("Panel"),
        "m_hintBtn": ref("Panel/HintBtn"),
        "m_fullHintBtn": ref("Panel/FullHintBtn"),
        "m_titleBg": ref("Panel/TitleBg"),
        "m_title": ref("Panel/TitleBg/HintText"),
        "m_fullIcon": ref("Panel/FullHintBtn/FullIcon"),
        "m_fullHintText": ref("Panel/FullHintBtn/FullHintText"),
        "m_haveFullHintText": ref("Panel/FullHintBtn/HaveFullHintText"),
        "m_contentText": ref("Panel/ContentText"),
    }
    return window("Window_ShowTip", TOP, fields, [dim_mask("Mask", "Btn_CloseWindow"), panel])


def window_tips():
    content = node("Content", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                               "pos": [0, 0], "size": [0, 1400]}, [], [
        node("TipImage", at(TOP_MID, (0, -10), (500, 500)),
             [image(None, WHITE), {"type": "AspectRatioFitter", "aspectMode": 1,
                                    "aspectRatio": 1}]),
        node("ContentText", {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                             "pos": [0, -530], "size": [-40, 860]}, [text("", 28, DARK_TEXT, 0)]),
    ])
    view = node("Viewport", {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                             "pos": [0, -20], "size": [-40, -160]},
                [image(None, "#FFFFFF01", raycast=True), {"type": "RectMask2D"},
                 {"type": "ScrollRect", "content": ref("Panel/Viewport/Content"),
                  "horizontal": False, "vertical": True, "movementType": 1}],
                [content])
    panel = node("Panel", at(CENTER, (0, 0), (560, 900)), [image("ui_dialog", raycast=True)], [
        node("Title", at(TOP_MID, (0, -20), (500, 60)), [text("答案", 40)]),
        view,
        btn("BtnClose", at(TOP_RIGHT, (-10, -10), (80, 80)), "ui_btn_close", "Btn_CloseWindow"),
    ])
    fields = {
        "m_TipImage": ref("Panel/Viewport/Content/TipImage"),
        "m_TipRatio": ref("Panel/Viewport/Content/TipImage"),
        "m_TipContentTrans": ref("Panel/Viewport/Content"),
        "m_BgTrans": ref("Bg"),
        "m_contentText": ref("Panel/Viewport/Content/ContentText"),
    }
    return window("Window_Tips", TOP, fields, [node("Bg", stretch(), [image(None, DIM, raycast=True)]),
                                                panel])


def window_cw():
    panel = sliding_panel([
        node("Title", at(TOP_MID, (0, -30), (500, 60)), [text("", 40)]),
        node("Content", at(CENTER, (0, 40), (480, 240)), [text("", 30)]),
        node("OkGo", at(BOTTOM_MID, (0, 40), (500, 90)), [], [
            btn("BtnOk", at(CENTER, (0, 0), (200, 80)), "ui_btn_ok", "Btn_CWYes", caption=""),
        ]),
        node("YNGo", at(BOTTOM_MID, (0, 40), (500, 90)), [], [
            btn("BtnYes", at(CENTER, (120, 0), (200, 80)), "ui_btn_yes", "Btn_CWYes", caption=""),
            btn("BtnNo", at(CENTER, (-120, 0), (200, 80)), "ui_btn_no", "Btn_CWCancel",
                caption=""),
        ], active=False),
    ], height=480)
    fields = {
        "m_CWTitleText": ref("Panel/Title"),
        "m_CWContent": ref("Panel/Content"),
        "m_CWOKText": ref("Panel/OkGo/BtnOk/Text"),
        "m_CWYesText": ref("Panel/YNGo/BtnYes/Text"),
        "m_CWNoText": ref("Panel/YNGo/BtnNo/Text"),
        "m_CWYNGo": ref("Panel/YNGo"),
        "m_CWOkGo": ref("Panel/OkGo"),
        "m_MaskTrans": ref("Mask"),
        "m_TweenTrans": ref("Panel"),
    }
    # The dialog's mask takes taps without closing it: the player must answer.
    return window("Window_CW", TOP, fields, [dim_mask("Mask"), panel])


def window_adremove():
    panel = node("Panel", at(CENTER, (0, 0), (560, 500)), [image("ui_dialog", raycast=True)], [
        node("TipText", at(TOP_MID, (0, -30), (500, 60)), [text("", 40)]),
        node("TipInfoText", at(TOP_MID, (0, -110), (480, 60)), [text("", 28, DARK_TEXT, 1)]),
        node("TipPriceText", at(BOTTOM_MID, (0, 150), (300, 40)), [text("", 28)]),
        btn("BtnBuy", at(BOTTOM_MID, (0, 40), (240, 80)), "ui_btn_buy", "Btn_BuyAd"),
        node("RestoreGo", at(BOTTOM_MID, (0, -60), (240, 80)),
             [image("ui_btn_restore", raycast=True), button("Btn_RestorePurchase")],
             [node("Text", stretch(), [text("", 24, WHITE)])]),
        btn("BtnClose", at(TOP_RIGHT, (-10, -10), (80, 80)), "ui_btn_close", "Btn_CloseWindow"),
    ])
    fields = {
        "m_TipText": ref("Panel/TipText"),
        "m_RestoreText": ref("Panel/RestoreGo/Text"),
        "m_TipPriceText": ref("Panel/TipPriceText"),
        "m_TipInfoText": ref("Panel/TipInfoText"),
        "m_TipTrans": ref("Panel"),
        "m_RestoreGo": ref("Panel/RestoreGo"),
    }
    return window("Window_AdRemove", TOP, fields, [dim_mask("Mask", "Btn_CloseWindow"), panel])


WINDOWS = [
    window_start(),
    window_common(),
    window_pause(),
    window_wakeup(),
    tap_window("Window_Dance", "ui_dance", "点击继续"),
    tap_window("Window_Cry", "ui_cry", "点击继续"),
    window_girlsleep(),
    window_result(),
    window_showtip(),
    window_tips(),
    window_cw(),
    window_adremove(),
]


def main():
    for w in WINDOWS:
        write_template(w)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the templates of levels 14 and 15 and their placeholder pictures.

Usage: tools/content/levels/levels_14_15.py
Writes content/prefabs/Mission14.template.json, Mission15.template.json and the pictures
"m14_..." and "m15_..." in content/textures/ (the packer must be built). The output is
committed; run it again after changing the layout below.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (HORIZONTAL, at, fill, level, node, pic, sprite,  # noqa: E402
                          make_pictures, write_template)


def plain_button():
    """A button whose click listeners the level adds in code."""
    return {"type": "Button", "onClick": []}


def filled(picture, pos, size, name):
    """A bar that drains towards its left end by its fill amount (a health bar), full at the
    start."""
    return node(name, at((0.5, 0.5), pos, size),
                [fill({"type": "Image", "color": "#FFFFFFFF", "raycastTarget": False,
                       "sprite": sprite(picture)}, HORIZONTAL, 0, 1.0)])


# ---- level 14: the phone, the carpet, the fridge, the oven and the window ----

M14_PICTURES = [
    ("m14_room", 640, 1136, "frame", "EFE6D8", "living room"),
    ("m14_sofa", 300, 160, "rounded", "8E6C4A", "sofa"),
    ("m14_man_sofa", 160, 240, "rounded", "6FA8DC", "man"),
    ("m14_man_phone", 50, 80, "rounded", "333333", "phone"),
    ("m14_man_magic", 160, 240, "rounded", "B07CD9", "magic!"),
    ("m14_carpet", 360, 140, "rounded", "C0504D", "carpet"),
    ("m14_carpet_phone", 360, 140, "frame", "333333", "phone on carpet"),
    ("m14_fly_phone", 50, 80, "rounded", "444444", "phone"),
    ("m14_kitchen", 640, 1136, "frame", "E6EEF2", "kitchen"),
    ("m14_fridge", 220, 420, "rounded", "DDE7EE", "fridge"),
    ("m14_fridge_open", 220, 420, "frame", "9FC5E8", "open fridge"),
    ("m14_fridge_phone", 60, 90, "rounded", "444444", "phone"),
    ("m14_oven", 200, 200, "rounded", "7F7F7F", "oven"),
    ("m14_oven_phone", 200, 200, "frame", "444444", "phone in oven"),
    ("m14_oven_chicken", 200, 200, "frame", "E69138", "roast"),
    ("m14_hall", 640, 1136, "frame", "F3EFE0", "hall"),
    ("m14_window", 240, 200, "frame", "A4C2F4", "window"),
    ("m14_street", 640, 1136, "frame", "B7B7B7", "below the house"),
    ("m14_stand_man", 120, 200, "rounded", "6AA84F", "man below"),
]


def mission14():
    room = [
        pic("Room", (0, 0), (640, 1136), "m14_room"),
        pic("Sofa", (-25, -40), (300, 160), "m14_sofa"),
        # The man on the sofa: tapping him takes his phone; the phone in his hand moves with him.
        pic("ManSofa", (-25, 40), (160, 240), "m14_man_sofa", handler="Btn_GetManPhone",
            children=[pic("ManPhone", (0, 97), (50, 80), "m14_man_phone")]),
        pic("ManMagic", (-25, 40), (160, 240), "m14_man_magic", alpha=0),
        pic("Carpet", (0, -311), (360, 140), "m14_carpet"),
        # The carpet's tap area; it shows the phone lying there once it is put down.
        pic("CarpetPhone", (0, -311), (360, 140), "m14_carpet_phone", alpha=0,
            handler="Btn_SetCarpetPhone"),
        pic("CarpetFlyPhone", (1.5, -311), (50, 80), "m14_fly_phone", alpha=0),
    ]
    kitchen = [
        pic("Kitchen", (0, 0), (640, 1136), "m14_kitchen"),
        # The fridge and the oven get their click listeners from the level.
        pic("Refrigerator", (-101, 0), (220, 420), "m14_fridge", raycast=True,
            extra=[plain_button()]),
        pic("RefrigeratorOpen", (-101, 0), (220, 420), "m14_fridge_open", alpha=0),
        pic("FridgePhone", (-101, 40), (60, 90), "m14_fridge_phone", alpha=0),
        pic("Oven", (180, -200), (200, 200), "m14_oven"),
        pic("OvenChicken", (180, -200), (200, 200), "m14_oven_chicken", alpha=0),
        # The oven's tap area; it flashes the phone going in.
        pic("OvenPhone", (180, -200), (200, 200), "m14_oven_phone", raycast=True, alpha=0,
            extra=[plain_button()]),
    ]
    hall = [
        pic("Hall", (0, 0), (640, 1136), "m14_hall"),
        pic("Window", (57, 330), (240, 200), "m14_window", handler="Btn_WindowClick"),
        # Below the house, shown when the view follows the phone down.
        pic("Street", (0, -1136), (640, 1136), "m14_street"),
        pic("StandMan", (0, -1250), (120, 200), "m14_stand_man"),
        pic("FlyPhone", (0, -250), (50, 80), "m14_fly_phone", alpha=0),
    ]
    fields = {
        "m_CarpetPhoneImage": ref_of("Panels/Page0/CarpetPhone"),
        "m_RefrigeratorImage": ref_of("Panels/Page1/Refrigerator"),
        "m_OvenPhoneImage": ref_of("Panels/Page1/OvenPhone"),
        "m_RefrigeratorOpenImage": ref_of("Panels/Page1/RefrigeratorOpen"),
        "m_PhoneImage": ref_of("Panels/Page1/FridgePhone"),
        "m_OvenChickenImage": ref_of("Panels/Page1/OvenChicken"),
        "m_CarpetFlyPhone": ref_of("Panels/Page0/CarpetFlyPhone"),
        "m_ManSofa": ref_of("Panels/Page0/ManSofa"),
        "m_ManPhone": ref_of("Panels/Page0/ManSofa/ManPhone"),
        "m_ManMagic": ref_of("Panels/Page0/ManMagic"),
        "m_FlyPhoneTrans": ref_of("Panels/Page2/FlyPhone"),
        "m_StandManTrans": ref_of("Panels/Page2/StandMan"),
        "m_PhoneSprite": sprite("item_Phone"),
        "m_IsMove": False,
    }
    return level("Mission14", fields, [room, kitchen, hall], panel_nums=2)


# ---- level 15: the fight ----

M15_PICTURES = [
    ("m15_ring", 640, 1136, "frame", "F4E1C1", "ring"),
    ("m15_one_man", 200, 260, "rounded", "6FA8DC", "you"),
    ("m15_vest_man", 200, 260, "rounded", "CC4125", "vest man"),
    ("m15_vest_down", 260, 120, "rounded", "CC4125", "vest man down"),
    ("m15_one_man_down", 260, 120, "rounded", "6FA8DC", "you down"),
    ("m15_change_man", 200, 260, "rounded", "8E7CC3", "new opponent"),
    ("m15_change_down", 260, 120, "rounded", "8E7CC3", "opponent down"),
    ("m15_hp", 360, 30, "frame", "E06666", "HP"),
    ("m15_hp_back", 360, 30, "frame", "666666", ""),
    ("m15_shield", 120, 120, "disc", "A4C2F4", "shield"),
    ("m15_blow", 80, 80, "disc", "F1C232", "pow"),
    ("m15_btn_attack", 160, 80, "rounded", "CC0000", "Attack"),
    ("m15_btn_skill", 160, 80, "rounded", "E69138", "Skill"),
    ("m15_btn_defend", 160, 80, "rounded", "3C78D8", "Defend"),
    ("m15_btn_change", 200, 70, "rounded", "674EA7", "Change opponent"),
]

# Where each fighter stands, and where the blows start (at the player's fighter).
M15_PLAYER = (-150, -120)
M15_OPPONENT = (150, 180)
M15_BLOW_START = (-100, -60)


def mission15():
    kids = [
        pic("Ring", (0, 0), (640, 1136), "m15_ring"),
        pic("HpBack", (0, 400), (360, 30), "m15_hp_back"),
        filled("m15_hp", (0, 400), (360, 30), "VestManHp"),
        pic("OneMan", M15_PLAYER, (200, 260), "m15_one_man"),
        pic("VestMan", M15_OPPONENT, (200, 260), "m15_vest_man"),
        pic("VestDown", M15_OPPONENT, (260, 120), "m15_vest_down", alpha=0),
        pic("ChangeMan", M15_OPPONENT, (200, 260), "m15_change_man", alpha=0),
        pic("ChangeDown", M15_OPPONENT, (260, 120), "m15_change_down", alpha=0),
        # After the swap the player's fighter stands where the opponent stood, and falls there.
        pic("OneManExchange", M15_OPPONENT, (200, 260), "m15_one_man", alpha=0),
        pic("OneManExchangeDown", M15_OPPONENT, (260, 120), "m15_one_man_down", alpha=0),
        pic("VestManExchange", M15_PLAYER, (200, 260), "m15_vest_man", alpha=0),
        pic("Defend", (96, 232), (120, 120), "m15_shield"),
        pic("Attack1", M15_BLOW_START, (80, 80), "m15_blow", alpha=0),
        pic("Attack2", M15_BLOW_START, (80, 80), "m15_blow", alpha=0),
        pic("Attack3", M15_BLOW_START, (80, 80), "m15_blow", alpha=0),
        # The choice of another opponent, gone once the fighters swap or the opponent changes.
        node("Exchange", at((0.5, 0.5), (0, -230), (200, 70)), [], [
            pic("BtnChangeMan", (0, 0), (200, 70), "m15_btn_change", handler="Btn_ChangeMan"),
        ]),
        pic("BtnAttack", (-200, -340), (160, 80), "m15_btn_attack", handler="Btn_Attack"),
        pic("BtnSkill", (0, -340), (160, 80), "m15_btn_skill", handler="Btn_Skill"),
        pic("BtnDefend", (200, -340), (160, 80), "m15_btn_defend", handler="Btn_Defend"),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_OneManImage": ref_of(p + "OneMan"),
        "m_VestManImage": ref_of(p + "VestMan"),
        "m_VestDown": ref_of(p + "VestDown"),
        "m_OneManExchangeImage": ref_of(p + "OneManExchange"),
        "m_OneManExchangeDown": ref_of(p + "OneManExchangeDown"),
        "m_VestManExchangeImage": ref_of(p + "VestManExchange"),
        "m_ChangeImage": ref_of(p + "ChangeMan"),
        "m_ChangeDown": ref_of(p + "ChangeDown"),
        "m_VestManHpImage": ref_of(p + "VestManHp"),
        "m_DefendImage": ref_of(p + "Defend"),
        "m_AttackImage1": ref_of(p + "Attack1"),
        "m_AttackImage2": ref_of(p + "Attack2"),
        "m_AttackImage3": ref_of(p + "Attack3"),
        "m_ExchangeGo": ref_of(p + "Exchange"),
        "m_Exchange": False,
        "m_Change": False,
    }
    return level("Mission15", fields, [kids])


def ref_of(path):
    return {"ref": path}


def main():
    make_pictures(M14_PICTURES + M15_PICTURES)
    write_template(mission14())
    write_template(mission15())


if __name__ == "__main__":
    main()

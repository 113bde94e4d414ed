#!/usr/bin/env python3
"""Writes the templates of levels 8 and 9 and their placeholder pictures.

Usage: tools/content/levels/levels_08_09.py [BUILD_DIR]
  BUILD_DIR: where the packer is built (default build/). The output is committed.

Both levels are one screen. Several of level 8's tap areas are the picture that the tap
reveals, lying transparent over the drawn scene (a cupboard's open look over the closed
cupboard, the open safe over the safe, the rung alarm over the alarm): revealing it with
taps off is what stops a second tap.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (HORIZONTAL, fill, level, make_pictures, pic, ref, sprite,  # noqa: E402
                          write_template)


def hidden(name, pos, size, picture, handler=None, arg=None, children=None):
    """A picture that starts hidden with taps off; with a handler it becomes a button once
    the level turns its taps on."""
    node = pic(name, pos, size, picture, alpha=0, handler=handler, arg=arg, children=children)
    node["components"][0]["raycastTarget"] = False
    return node


def decor(name, pos, size, picture, alpha=1.0, children=None):
    return pic(name, pos, size, picture, alpha=alpha, children=children)


# ---- level 8 ----

SAFE = (150, -10)

M8_PICTURES = [
    ("m8_cupboard", 140, 160, "frame", "8B5A2B", "cupboard"),
    ("m8_cupboard_open", 140, 160, "frame", "C48A4F", "open"),
    ("m8_table", 200, 120, "rounded", "8B5A2B", "table"),
    ("m8_table_break", 200, 120, "frame", "5C3A1A", "broken"),
    ("m8_safe", 180, 200, "rounded", "6E7B85", "safe"),
    ("m8_safe_open", 180, 200, "frame", "A9B6BF", "safe open"),
    ("m8_safe_board", 180, 50, "rounded", "C48A4F", "board"),
    ("m8_rope_close", 190, 30, "rounded", "C9A66B", "rope"),
    ("m8_rope_open", 190, 30, "frame", "C9A66B", "cut"),
    ("m8_rope_light", 190, 14, "rounded", "FFF176", "cut"),
    ("m8_alarm", 100, 100, "disc", "C0392B", "alarm"),
    ("m8_alarm_open", 100, 100, "disc", "FF5252", "ringing"),
    ("m8_thief", 120, 200, "rounded", "37474F", "thief"),
    ("m8_thief_money", 140, 200, "rounded", "2E7D32", "thief+money"),
    ("m8_knife", 60, 30, "rounded", "B0BEC5", "knife"),
    ("m8_boob", 50, 50, "disc", "212121", "bomb"),
    ("m8_boom", 260, 260, "disc", "FF9800", "boom"),
    ("m8_police", 110, 200, "rounded", "1565C0", "police"),
    ("m8_gandaofu", 100, 60, "rounded", "795548", "lever"),
    ("m8_captaion", 80, 120, "rounded", "607D8B", "captain"),
]


def mission8():
    scene = [
        decor("Cupboard0", (-200, 300), (140, 160), "m8_cupboard"),
        decor("Cupboard1", (-40, 300), (140, 160), "m8_cupboard"),
        decor("Table", (-170, 60), (200, 120), "m8_table"),
        decor("Alarm", (200, 300), (100, 100), "m8_alarm"),
        decor("SafeBox", SAFE, (180, 200), "m8_safe"),
        pic("Rope", (-230, -320), (90, 90), "item_Rope", handler="Btn_GetRope"),
        decor("Captaion", (-270, -120), (80, 120), "m8_captaion"),
        decor("GanDaoFu", (250, -250), (100, 60), "m8_gandaofu"),
        # Tap areas: transparent until the tap reveals them.
        pic("TableOpen0", (-200, 300), (140, 160), "m8_cupboard_open", alpha=0,
            handler="Btn_OpenTable", arg=0),
        pic("TableOpen1", (-40, 300), (140, 160), "m8_cupboard_open", alpha=0,
            handler="Btn_OpenTable", arg=1),
        hidden("Axe", (-200, 300), (80, 80), "item_Axe", "Btn_GetAxe"),
        hidden("Ring", (-40, 300), (80, 80), "item_Ring", "Btn_GetRing"),
        hidden("TableBreak", (-170, 60), (200, 120), "m8_table_break", "Btn_BreakTables"),
        hidden("Board", (-170, 60), (100, 60), "item_Board", "Btn_GetBoard"),
        pic("SafeBoxOpen", SAFE, (180, 200), "m8_safe_open", alpha=0,
            handler="Btn_OpenSafeBox"),
        hidden("SafeBoxBoard", SAFE, (180, 50), "m8_safe_board"),
        hidden("RopeClose", (SAFE[0], SAFE[1] + 40), (190, 30), "m8_rope_close"),
        hidden("RopeOpen", (SAFE[0], SAFE[1] + 40), (190, 30), "m8_rope_open"),
        decor("RopeKnifeLight", (SAFE[0], SAFE[1] + 40), (190, 14), "m8_rope_light"),
        hidden("RingOnSafe", (SAFE[0], SAFE[1] + 70), (50, 50), "item_Ring"),
        pic("AlarmOpen", (200, 300), (100, 100), "m8_alarm_open", alpha=0,
            handler="Btn_OpenAlarm"),
        decor("Thief", (-40, -220), (120, 200), "m8_thief", children=[
            hidden("Knife", (50, 0), (60, 30), "m8_knife"),
            hidden("Boob", (-50, -60), (50, 50), "m8_boob"),
        ]),
        hidden("ThiefMoney", (59.5, -10), (140, 200), "m8_thief_money"),
        decor("Boom", SAFE, (260, 260), "m8_boom"),
        hidden("Police0", (450, -250), (110, 200), "m8_police"),
        hidden("Police1", (-450, -250), (110, 200), "m8_police"),
    ]
    by_name = {n["name"]: n for n in scene}
    # The knife's light runs along the rope as the thief cuts it.
    fill(by_name["RopeKnifeLight"]["components"][0], HORIZONTAL, 0, 0)
    by_name["Boom"]["scale"] = [0, 0, 1]

    p = "Panels/Page0/"
    fields = {
        "m_ThiefImage": ref(p + "Thief"),
        "m_ThiefMoney": ref(p + "ThiefMoney"),
        "m_TableImages": [ref(p + "TableOpen0"), ref(p + "TableOpen1")],
        "m_TableItemImages": [ref(p + "Axe"), ref(p + "Ring")],
        "m_TableBreakImage": ref(p + "TableBreak"),
        "m_BoardImage": ref(p + "Board"),
        "m_RopeImage": ref(p + "Rope"),
        "m_SafeBoxOpenImage": ref(p + "SafeBoxOpen"),
        "m_AlarmOpenImage": ref(p + "AlarmOpen"),
        "m_RopeCloseImage": ref(p + "RopeClose"),
        "m_RopeOpenImage": ref(p + "RopeOpen"),
        "m_RopeKnifeLight": ref(p + "RopeKnifeLight"),
        "m_KnifeImage": ref(p + "Thief/Knife"),
        "m_RingImage": ref(p + "RingOnSafe"),
        "m_SafeBoxBoardImage": ref(p + "SafeBoxBoard"),
        "m_BoomImage": ref(p + "Boom"),
        "m_BoobImage": ref(p + "Thief/Boob"),
        "m_PoliceImage": [ref(p + "Police0"), ref(p + "Police1")],
        "m_GanDaoFuTrans": ref(p + "GanDaoFu"),
        "m_CaptaionTrans": ref(p + "Captaion"),
        "m_BoardSprite": sprite("item_Board"),
        "m_AxeSprite": sprite("item_Axe"),
        "m_RingSprite": sprite("item_Ring"),
        "m_RopeSprite": sprite("item_Rope"),
    }
    return level("Mission8", fields, [scene])


# ---- level 9 ----

ITEMS = ["Egg", "Box", "Banana", "Magazine"]
STAND = (150, 200)

M9_PICTURES = [
    ("m9_player", 160, 260, "rounded", "8D6E63", "player"),
    ("m9_stand", 280, 160, "frame", "A1887F", "places"),
    ("m9_go", 160, 70, "rounded", "43A047", "Go"),
    ("m9_man", 140, 140, "disc", "FFB74D", "man"),
    ("m9_predator", 300, 300, "rounded", "6A1B9A", "predator"),
] + [("m9_player_" + n.lower(), 160, 260, "rounded", "A1887F", "player+" + n.lower())
     for n in ITEMS]


def mission9():
    scene = [
        pic("Player", (-170, 120), (160, 260), "m9_player", handler="Btn_SetPlayer"),
        hidden("SetPlayer", (-170, 120), (96, 96), "m9_predator"),
        decor("ManHappy", (170, -250), (140, 140), "m9_man"),
        pic("Stand", STAND, (280, 160), "m9_stand", handler="Btn_SetItems"),
    ]
    for i, name in enumerate(ITEMS):
        scene.append(hidden("Set" + name, (STAND[0] - 96 + 64 * i, STAND[1] + 45),
                            (60, 60),
                            "item_" + name, "Btn_GetSetItems", i))
    scene.append(pic("Go", (150, 60), (160, 70), "m9_go", handler="Btn_Go"))
    for i, name in enumerate(ITEMS):
        scene.append(pic("Item" + name, (-240 + 160 * i, -330), (96, 96), "item_" + name,
                         handler="Btn_GetItem", arg=i))

    p = "Panels/Page0/"
    fields = {
        "m_PlayerImage": ref(p + "Player"),
        "m_SetPlayerImage": ref(p + "SetPlayer"),
        "m_ItemImages": [ref(p + "Item" + n) for n in ITEMS],
        "m_SetImages": [ref(p + "Set" + n) for n in ITEMS],
        "m_ItemSprites": [sprite("item_" + n) for n in ITEMS],
        "m_PlayerSprites": [sprite("m9_player_" + n.lower()) for n in ITEMS],
        "m_PredatorSprite": sprite("m9_predator"),
        "m_ManHappy": ref(p + "ManHappy"),
    }
    return level("Mission9", fields, [scene])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    make_pictures(M8_PICTURES + M9_PICTURES, build)
    write_template(mission8())
    write_template(mission9())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Templates and placeholder pictures of levels 37 to 40: the pool table, the skydive, the
spinning top and the stack of furniture.

Usage: tools/content/levels/levels_37_40.py
Writes content/prefabs/Mission37.template.json ... Mission40.template.json and the pictures
"m37_..." to "m40_..." in content/textures/ (the packer must be built). The output is
committed; run it again after changing the layout below.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (at, level, node, pic, ref, sprite, make_pictures,  # noqa: E402
                          write_template, CENTER)

PICTURES = [
    ("m37_table", 160, 284, "frame", "2E7D32", "pool table"),
    ("m37_pocket", 60, 60, "disc", "1B1B1B", ""),
    ("m37_man", 150, 55, "rounded", "6FA8DC", "man"),
    ("m37_man_hit", 150, 55, "rounded", "E06666", "man hit!"),
    ("m37_white", 50, 50, "disc", "FFFFFF", "white"),
    ("m37_black", 50, 50, "disc", "222222", "8"),
    ("m37_spring", 120, 50, "frame", "B7B7B7", "spring"),
    ("m37_left", 120, 90, "rounded", "F1C232", "<"),
    ("m37_right", 120, 90, "rounded", "F1C232", ">"),
    ("m38_sky", 160, 284, "frame", "CFE2F3", "sky"),
    ("m38_cloud", 200, 100, "rounded", "FFFFFF", "cloud"),
    ("m38_ground", 300, 40, "frame", "6AA84F", "ground"),
    ("m38_man", 100, 130, "rounded", "E69138", "diver"),
    ("m38_man_hang", 100, 130, "rounded", "B45F06", "hanging"),
    ("m38_parachute", 180, 120, "rounded", "E06666", "parachute"),
    ("m38_reserve", 180, 120, "rounded", "8E7CC3", "reserve"),
    ("m38_lines", 150, 40, "frame", "674EA7", "lines"),
    ("m38_knife", 60, 30, "rounded", "999999", "knife"),
    ("m39_room", 160, 284, "frame", "FCE5CD", "dream room"),
    ("m39_top_a", 140, 166, "rounded", "CC4125", "top /"),
    ("m39_top_b", 140, 166, "rounded", "E69138", "top \\"),
    ("m39_sleeper", 200, 100, "rounded", "6FA8DC", "dreamer"),
    ("m40_room", 160, 284, "frame", "EFEFEF", "room"),
    ("m40_stump", 200, 140, "rounded", "8E6C4A", "stump"),
    ("m40_table", 160, 160, "frame", "B07C4A", "table"),
    ("m40_chair", 120, 120, "frame", "C27C0E", "chair"),
    ("m40_man", 200, 120, "rounded", "6FA8DC", "man asleep"),
    ("m40_man_hit", 200, 120, "rounded", "E06666", "man awake"),
    ("m40_left", 100, 100, "rounded", "F1C232", "tilt <"),
    ("m40_right", 100, 100, "rounded", "F1C232", "tilt >"),
]


def scaled(n, s):
    n["scale"] = [s, s, 1]
    return n


def rotated(n, z):
    n["rotation"] = [0, 0, z]
    return n


# ---- level 37: the pool table ----

def mission37():
    kids = [
        pic("Table", (0, 0), (640, 1136), "m37_table"),
        pic("PocketLeft", (-175, 373), (60, 60), "m37_pocket"),
        pic("PocketRight", (175, 373), (60, 60), "m37_pocket"),
        # The spring goes under the man; it shows once put there.
        pic("Spring", (0, -180), (120, 50), "m37_spring", alpha=0),
        # Tapping the man with the spring selected puts it under him.
        pic("Man", (0, -110), (300, 110), "m37_man", handler="Btn_SetSpring"),
        pic("ManHited", (0, -110), (300, 110), "m37_man_hit", alpha=0),
        pic("BlackBall", (-20, 290), (50, 50), "m37_black"),
        pic("WhiteBall", (0, 130), (50, 50), "m37_white"),
        pic("LeftArrow", (-200, -330), (120, 90), "m37_left", handler="Btn_LeftArrowClick"),
        pic("RightArrow", (200, -330), (120, 90), "m37_right", handler="Btn_RightArrowClick"),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_Spring": ref(p + "Spring"),
        "m_LeftArrow": ref(p + "LeftArrow"),
        "m_RightArrow": ref(p + "RightArrow"),
        "m_ManHited": ref(p + "ManHited"),
        "m_WhiteBall": ref(p + "WhiteBall"),
        "m_BlackBall": ref(p + "BlackBall"),
        "m_ManTrans": ref(p + "Man"),
        "m_GetSpring": False,
    }
    return level("Mission37", fields, [kids])


# ---- level 38: the skydive ----

# The fall covers 2200 units of the group's y; the sky it falls through is drawn at this scale
# so that the diver stays in view from the jump down to the ground: at the jump his canopy,
# were he to pull it at once, still opens below the top edge (its top at 548 of the screen's
# 568), and he lands on the ground's top at -397, just above the bag's bar along the bottom.
M38_SKY_SCALE = 0.35
# The diver's height inside the falling group, which starts at y 0.
M38_MAN_Y = 1195
M38_CANOPY_Y = M38_MAN_Y + 250


def mission38():
    group = node("Group", at(CENTER, (0, 0), (400, 400)), [], [
        pic("Parachute1", (0, M38_CANOPY_Y), (360, 240), "m38_parachute", alpha=0),
        pic("Parachute3", (0, M38_CANOPY_Y - 110), (300, 80), "m38_lines", alpha=0),
        # The reserve takes the cutting drag once it opens (its taps go on then).
        pic("Parachute2", (0, M38_CANOPY_Y), (360, 240), "m38_reserve", alpha=0,
            extra=[{"type": "M38Cut", "m_Mission": ref(""), "m_value": 0}]),
        pic("ManNormal", (0, M38_MAN_Y), (200, 260), "m38_man"),
        pic("ManParachute", (0, M38_MAN_Y), (200, 260), "m38_man_hang", alpha=0),
        # One tap area for the diver, whichever picture shows him.
        pic("ManHit", (0, M38_MAN_Y), (200, 260), None, alpha=0, handler="Btn_ManClick"),
        pic("Knife", (0, M38_CANOPY_Y), (120, 60), "m38_knife", alpha=0),
    ])
    fall = scaled(node("Fall", at(CENTER, (0, 0), (640, 1136)), [], [
        pic("Ground", (0, M38_MAN_Y - 2200 - 230), (1500, 200), "m38_ground"),
        group,
    ]), M38_SKY_SCALE)
    # The sky itself takes no taps: a press on it is a press on empty space.
    kids = [
        pic("Sky", (0, 0), (640, 1136), "m38_sky"),
        pic("Cloud1", (-180, -650), (200, 100), "m38_cloud"),
        pic("Cloud2", (170, -720), (200, 100), "m38_cloud"),
        pic("Cloud3", (0, -820), (200, 100), "m38_cloud"),
        fall,
    ]
    p = "Panels/Page0/"
    g = p + "Fall/Group/"
    fields = {
        "m_ManNormal": ref(g + "ManNormal"),
        "m_ManParachute": ref(g + "ManParachute"),
        "m_Parachute1": ref(g + "Parachute1"),
        "m_Parachute2": ref(g + "Parachute2"),
        "m_Parachute3": ref(g + "Parachute3"),
        "m_Knife": ref(g + "Knife"),
        "m_MoveTrans": ref(p + "Fall/Group"),
        "m_Clounds": [ref(p + "Cloud1"), ref(p + "Cloud2"), ref(p + "Cloud3")],
        "m_Started": False,
        "m_Step": 0,
    }
    return level("Mission38", fields, [kids])


# ---- level 39: the spinning top ----

def mission39():
    # The room spins with everything in it; the top stands where presses on it are measured
    # (x -70 to 70, y 34 to 200 of the room).
    top = pic("Top", (0, 117), (140, 166), "m39_top_a", handler="Btn_TopClick",
              extra=[{"type": "PlayFrameBySprites", "m_MyImage": ref("Panels/Page0/Room/Top"),
                      "m_SpriteList": [sprite("m39_top_a"), sprite("m39_top_b")],
                      "m_PlayType": 0, "m_EndType": 0, "m_PlaySpd": 0.1,
                      "m_PlayOnEnable": True, "m_Delay": 0, "m_RepeatTime": -1}])
    room = pic("Room", (0, 0), (640, 1136), "m39_room", handler="Btn_BgClick", children=[
        pic("Sleeper", (0, -200), (200, 100), "m39_sleeper"),
        top,
    ])
    p = "Panels/Page0/"
    fields = {
        "m_Anim": ref(p + "Room/Top"),
        "m_BgTrans": ref(p + "Room"),
        "m_TopTrans": ref(p + "Room/Top"),
        "m_ClickTimes": 0,
        "m_DownTime": 0,
    }
    return level("Mission39", fields, [[room]])


# ---- level 40: the stack ----

# Each piece of the stack stands on the one below it and rides along when that one sinks: it
# hangs, through a "Seat" node, under the support it stands on. The level drops a piece to a
# fixed place in its seat once its support is pulled (the table to y -50, the chair to
# (72.5, -70), the man to (-24, -65)); each seat lies where that place rests the piece on the
# support's own base, so the supports can be pulled in any order and nothing sinks through
# what is still below it.
M40_FLOOR = -300  # in the stack's frame
M40_STUMP = (200, 78)
M40_TABLE = 100  # a square, drawn at its resting tilt of -60 degrees (index 0)
M40_CHAIR = (120, 140)
M40_MAN = (200, 80)
# The table's upright height at that tilt.
M40_TABLE_H = M40_TABLE * (math.sin(math.radians(60)) + math.cos(math.radians(60)))


def seated(support_h, piece, piece_h, drop_to, children=None):
    """The seat of a piece on a support of height support_h (in the support's upright frame,
    origin at its centre) and the piece resting on it; drop_to is the piece's place in its
    seat once the support is pulled."""
    seat_y = -support_h / 2 + piece_h / 2 - drop_to
    piece["rect"]["pos"] = [piece["rect"]["pos"][0], round(drop_to + support_h, 2)]
    return node("Seat", at(CENTER, (0, round(seat_y, 2)), (0, 0)), [], [piece] + (children or []))


def mission40():
    man = pic("Man", (-24, 0), M40_MAN, "m40_man")
    # Where the pull of the two fingers throws him ((-160, -280) in his seat), so the swap of
    # pictures does not jump.
    man_hitted = pic("ManHitted", (-160, -280), M40_MAN, "m40_man_hit", alpha=0)
    chair = pic("Chair", (72.5, 0), M40_CHAIR, "m40_chair", handler="Btn_ChairClick",
                children=[seated(M40_CHAIR[1], man, M40_MAN[1], -65, [man_hitted])])
    # The table turns; what stands on it sits on an upright frame that leans with it.
    upright = rotated(node("Upright", at(CENTER, (0, 0), (0, 0)), [], [
        seated(M40_TABLE_H, chair, M40_CHAIR[1], -70)]), 60)
    table = rotated(pic("Table", (0, 0), (M40_TABLE, M40_TABLE), "m40_table",
                        handler="Btn_TableClick", children=[upright]), -60)
    stump = pic("Stump", (0, M40_FLOOR + M40_STUMP[1] / 2), M40_STUMP, "m40_stump",
                handler="Btn_StumpClick",
                children=[seated(M40_STUMP[1], table, M40_TABLE_H, -50)])
    stack = node("Stack", at(CENTER, (0, -100), (640, 900)), [], [stump])
    kids = [
        # The whole page: the middle (x 0) parts the two fingers.
        node("Area", at(CENTER, (0, 0), (640, 1136))),
        pic("Room", (0, 0), (640, 1136), "m40_room"),
        stack,
        pic("BtnLeft", (-220, 380), (100, 100), "m40_left", handler="Btn_LeftClick"),
        pic("BtnRight", (220, 380), (100, 100), "m40_right", handler="Btn_RightClick"),
    ]
    p = "Panels/Page0/"
    st = p + "Stack/Stump"
    tb = st + "/Seat/Table"
    ch = tb + "/Upright/Seat/Chair"
    fields = {
        "m_ManHitted": ref(ch + "/Seat/ManHitted"),
        "m_PartentTrans": ref(p + "Area"),
        "m_StumpTrans": ref(st),
        "m_TableTrans": ref(tb),
        "m_ChairTrans": ref(ch),
        "m_ManTrans": ref(ch + "/Seat/Man"),
        "m_RotateIndex": 0,
    }
    return level("Mission40", fields, [kids])


def main():
    make_pictures(PICTURES)
    write_template(mission37())
    write_template(mission38())
    write_template(mission39())
    write_template(mission40())


if __name__ == "__main__":
    main()

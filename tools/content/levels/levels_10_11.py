#!/usr/bin/env python3
"""Writes the templates of levels 10 and 11 and their placeholder pictures.

Usage: tools/content/levels/levels_10_11.py
Needs the packer (build/tools/packer; built on demand). Run it again after changing a layout;
the output (content/prefabs/Mission10.template.json, Mission11.template.json and the pictures
content/textures/m10_*.png, m11_*.png) is committed.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, giver, level, make_pictures, node, pic,  # noqa: E402
                          ref, sprite, write_template)

PICTURES = [
    # Level 10
    ("m10_man", 80, 130, "rounded", "3A7BD5", "man"),
    ("m10_downman", 130, 80, "rounded", "3A7BD5", "down"),
    ("m10_getman", 80, 130, "rounded", "5C9BE8", "rich"),
    ("m10_gold", 80, 50, "rounded", "E8C53A", "gold"),
    ("m10_diamond", 80, 50, "rounded", "9FE3F0", "gems"),
    ("m10_car", 200, 100, "rounded", "C0392B", "car"),
    ("m10_water", 260, 140, "frame", "2E86C1", "water"),
    ("m10_diamondbg", 260, 140, "frame", "76D7EA", "diamonds"),
    ("m10_waterwin", 160, 50, "rounded", "F4D03F", "gold!"),
    ("m10_circle", 100, 100, "disc", "1F5FBF", "circle"),
    ("m10_ring", 130, 130, "disc", "9CC3F5", "on"),
    ("m10_slot", 100, 100, "frame", "1F5FBF", "circle"),
    ("m10_block", 100, 100, "rounded", "7D3C98", "block"),
    ("m10_clock", 140, 140, "disc", "ECF0F1", "clock"),
    ("m10_hand", 12, 60, "rounded", "2C3E50", ""),
    ("m10_hero", 120, 80, "rounded", "E74C3C", "hero"),
    ("m10_z", 30, 30, "rounded", "FFFFFF", "z"),
    ("m10_roof", 300, 30, "rounded", "7F8C8D", "roof"),
    ("m10_ground", 400, 30, "rounded", "27AE60", "ground"),
    # Level 11
    ("m11_man", 80, 130, "rounded", "C0392B", "man"),
    ("m11_man_jump", 80, 130, "rounded", "E67E22", "jump"),
    ("m11_man_win", 90, 130, "rounded", "F1C40F", "win"),
    ("m11_brick", 90, 60, "frame", "A04000", "brick"),
    ("m11_goldbrick", 90, 60, "frame", "D4AC0D", "gold brick"),
    ("m11_topbrick", 90, 60, "frame", "6E2C00", "top"),
    ("m11_gold", 60, 40, "rounded", "F4D03F", "gold"),
    ("m11_mushroom", 60, 60, "disc", "E74C3C", "mush"),
    ("m11_stairs", 60, 380, "frame", "935116", "ladder"),
    ("m11_tile", 160, 40, "rounded", "839192", "column"),
    ("m11_left", 90, 90, "rounded", "5D6D7E", "<"),
    ("m11_right", 90, 90, "rounded", "5D6D7E", ">"),
    ("m11_jump", 90, 90, "rounded", "5D6D7E", "jump"),
    ("m11_down", 90, 90, "rounded", "5D6D7E", "down"),
]

P0 = "Panels/Page0/"


def mission10():
    below = "Below/"
    # What lies below the roof: the strip rises 950 units to show it when he falls.
    below_kids = [
        pic("Car", (-21, 120), (200, 100), "m10_car", alpha=0),
        pic("Water", (250, 0), (260, 140), "m10_water", alpha=0),
        pic("DiamondBg", (250, 0), (260, 140), "m10_diamondbg", alpha=0),
        pic("Gold", (250, 20), (80, 50), "m10_gold", alpha=0),
        pic("GetMan", (250, 60), (80, 130), "m10_getman", alpha=0),
        pic("Diamond", (250, 130), (80, 50), "m10_diamond", alpha=0),
        pic("WaterWin", (250, 190), (160, 50), "m10_waterwin", alpha=0),
        pic("DownMan", (-21, 170), (130, 80), "m10_downman", alpha=0),
    ]
    letters = node("Zs", at(CENTER, (105, 190), (200, 100)), [], [
        pic("Z%d" % i, (-60 + 20 * i, 10 * i), (30, 30), "m10_z") for i in range(3)])
    clock = pic("Clock", (-180, 300), (140, 140), "m10_clock", handler="Btn_ClockClick",
                children=[node("Hand", at(CENTER, (0, 0), (12, 60), (0.5, 0)),
                               [{"type": "Image", "color": "#FFFFFFFF", "raycastTarget": False,
                                 "sprite": sprite("m10_hand")}])])
    # The filled circle shows where the block lands and then takes taps: a tap on it makes
    # the ring live, and from then on the clock decides the jump.
    circle = pic("BlueCircle", (150, -250), (100, 100), "m10_circle", alpha=0,
                 extra=[giver(taps_on=[P0 + "BlueCircle2"], show=[P0 + "BlueCircle2"],
                              taps_off=[P0 + "BlueCircle"])])
    # The block stays below the clock so it can never cover the clock's taps.
    block = pic("Block", (-200, -250), (100, 100), "m10_block", raycast=True,
                extra=[{"type": "DragToPoint", "m_Max": [270, 150], "m_Min": [-270, -330],
                        "m_Mission": ref(""), "m_TargetPos": [150, -250]}])
    page0 = [
        pic("Roof", (105, 20), (300, 30), "m10_roof"),
        node("Below", at(CENTER, (0, -1400), (640, 400)), [], below_kids),
        clock,
        pic("BlueCircle2", (150, -250), (130, 130), "m10_ring", alpha=0),
        # The empty circle drawn on the roof: where the block fits.
        pic("CircleSlot", (150, -250), (100, 100), "m10_slot"),
        circle,
        block,
        letters,
        pic("JumpMan", (105, 100), (80, 130), "m10_man", handler="Btn_JumpManClick"),
        pic("SuperMan", (504, -613), (120, 80), "m10_hero"),
    ]
    page1 = [pic("Ground", (140, -200), (400, 30), "m10_ground")]
    fields = {
        "m_JumpManImage": ref(P0 + "JumpMan"),
        "m_DownManImage": ref(P0 + below + "DownMan"),
        "m_GetManImage": ref(P0 + below + "GetMan"),
        "m_GoldImage": ref(P0 + below + "Gold"),
        "m_DiamondImage": ref(P0 + below + "Diamond"),
        "m_CarImage": ref(P0 + below + "Car"),
        "m_WaterImage": ref(P0 + below + "Water"),
        "m_DiamondBg": ref(P0 + below + "DiamondBg"),
        "m_WaterWin": ref(P0 + below + "WaterWin"),
        "m_BlueCircle": ref(P0 + "BlueCircle"),
        "m_BlueCircle2": ref(P0 + "BlueCircle2"),
        "m_SuperManTrans": ref(P0 + "SuperMan"),
        "m_ClockTagTrans": ref(P0 + "Clock/Hand"),
        "m_ZTrans": [ref(P0 + "Zs/Z%d" % i) for i in range(3)],
    }
    # The second page is only where he lands: the level moves the strip there itself.
    return level("Mission10", fields, [page0, page1], panel_nums=0)


def mission11():
    xs = (-200, 0, 200)
    bricks = ["m11_goldbrick", "m11_brick", "m11_brick"]
    page = []
    for i, x in enumerate(xs):
        page.append(pic("Column%d" % i, (x, -300), (160, 40), "m11_tile",
                        handler="Btn_GetSetStairs", arg=i))
    # A ladder is taken by a tap on it (taps only while it shows) and set down by a tap on
    # a column's foot.
    for i, x in enumerate(xs):
        page.append(pic("Stairs%d" % i, (x, -20), (60, 380), "m11_stairs",
                        alpha=1 if i == 1 else 0, handler="Btn_GetSetStairs", arg=i))
        if i != 1:
            page[-1]["components"][0]["raycastTarget"] = False
    # The mushroom waits behind the third brick until a bump pushes it out.
    page.append(pic("Mushroom", (200, 20), (60, 60), "m11_mushroom"))
    for i, x in enumerate(xs):
        page.append(pic("Brick%d" % i, (x, 20), (90, 60), bricks[i]))
    page.append(pic("Brick3", (0, 330), (90, 60), "m11_topbrick"))
    page.append(pic("Gold", (-200, 70), (60, 40), "m11_gold"))
    page.append(pic("Man", (-200, -200), (80, 130), "m11_man"))
    for name, x, picture, handler, arg in (("Left", -230, "m11_left", "Btn_Move", -1),
                                           ("Right", -120, "m11_right", "Btn_Move", 1),
                                           ("Down", 120, "m11_down", "Btn_Down", None),
                                           ("Jump", 230, "m11_jump", "Btn_Jump", None)):
        page.append(pic(name, (x, -370), (90, 90), picture, handler=handler, arg=arg))
    fields = {
        "m_ManImage": ref(P0 + "Man"),
        "m_StairImages": [ref(P0 + "Stairs%d" % i) for i in range(3)],
        "m_MushroomImage": ref(P0 + "Mushroom"),
        "m_ManSprites": [sprite("m11_man"), sprite("m11_man_jump"), sprite("m11_man_win")],
        "m_StairSprite": sprite("item_Stairs"),
        "m_GoldTrans": ref(P0 + "Gold"),
        "m_BrikeTrans": [ref(P0 + "Brick%d" % i) for i in range(4)],
        "m_ManPos": list(xs),
    }
    return level("Mission11", fields, [page])


def main():
    make_pictures(PICTURES)
    write_template(mission10())
    write_template(mission11())


if __name__ == "__main__":
    main()

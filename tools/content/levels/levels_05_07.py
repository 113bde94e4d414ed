#!/usr/bin/env python3
"""Writes the templates of levels 5 to 7 and their placeholder pictures.

Usage: tools/content/levels/levels_05_07.py [BUILD_DIR]
  BUILD_DIR: where the packer is built (default build/).

Level 5 is two pages: the sleeper, his cupboards, the bird and the ball on the first, the X,
the plane and the ball player on the second; the slingshot stands over the strip at the
bottom of the screen, so it aims from every page. Levels 6 and 7 share one layout: three
girls, a card standing in front of each (its laid-down look is a child, so it lies where the
card ends up), and a clear start area over the cards that takes the first tap.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, button, image, label, level, make_pictures, node, pic,  # noqa: E402
                          ref, sprite, write_template)

PICTURES = [
    # name, w, h, shape, rgb, label
    ("m5_man", 200, 240, "rounded", "8FB3E0", "sleeper"),
    ("m5_man_get", 200, 240, "rounded", "E08F8F", "sleeper hit"),
    ("m5_man_out", 200, 240, "rounded", "B08FE0", "sleeper out"),
    ("m5_hit_bird", 90, 70, "disc", "E0C08F", "bird hit"),
    ("m5_hit_plane", 90, 70, "disc", "E0C08F", "plane hit"),
    ("m5_hit_console", 90, 70, "disc", "E0C08F", "console hit"),
    ("m5_bird", 90, 70, "rounded", "F2D16B", "bird"),
    ("m5_plane", 110, 70, "rounded", "9AD0C2", "plane"),
    ("m5_console", 100, 70, "rounded", "7A7A7A", "console"),
    ("m5_ball", 80, 80, "disc", "F28C38", "ball"),
    ("m5_table", 160, 200, "frame", "A0522D", "cupboard"),
    ("m5_table_open", 160, 200, "frame", "D2A679", "open"),
    ("m5_x", 120, 120, "frame", "C0392B", "X"),
    ("m5_player", 160, 220, "rounded", "5CB85C", "ball player"),
    ("m5_player_hit", 160, 220, "rounded", "E74C3C", "player hit"),
    ("m5_sling", 160, 200, "frame", "8B5A2B", "slingshot"),
    ("m5_sling_bend", 160, 200, "frame", "D35400", "drawn"),
    ("m5_load", 70, 70, "disc", "FFFFFF", "load"),
    ("m6_girl", 150, 240, "rounded", "F5A9C6", "girl"),
    ("m6_grandma", 150, 240, "rounded", "B0B0B0", "grandma"),
    ("m6_card", 170, 250, "frame", "FFFFFF", "card"),
    ("m6_card_down", 170, 90, "frame", "E8E8E8", "laid down"),
    ("m7_eye_button", 140, 90, "rounded", "6C5CE7", "eye"),
    ("m7_eye", 60, 40, "disc", "A29BFE", "eye"),
    ("m7_eye_tag", 160, 60, "rounded", "FDCB6E", "eye open"),
]

HIDDEN = 0.0


def hidden(name, pos, size, picture, **kw):
    """A picture that starts transparent and takes no taps."""
    return pic(name, pos, size, picture, alpha=HIDDEN, **kw)


def mission5():
    page0 = [
        pic("Man", (0, 283), (200, 240), "m5_man", handler="Btn_ManClick"),
        hidden("ManGet", (0, 283), (200, 240), "m5_man_get"),
        hidden("ManOut", (0, 283), (200, 240), "m5_man_out"),
        hidden("GetBird", (0, 360), (90, 70), "m5_hit_bird"),
        hidden("GetPlane", (0, 360), (90, 70), "m5_hit_plane"),
        hidden("GetConsole", (0, 360), (90, 70), "m5_hit_console"),
        pic("Bird", (210, 150), (90, 70), "m5_bird", handler="Btn_GetBird"),
        pic("LeftTable", (-200, -200), (160, 200), "m5_table"),
        pic("RightTable", (200, -200), (160, 200), "m5_table"),
        # A cupboard's open look is the tap area of its closed door: clear until the door is
        # tapped, then shown with its taps off, so each cupboard opens (and gives) once.
        pic("LeftTableOpen", (-200, -200), (160, 200), "m5_table_open", alpha=HIDDEN,
            handler="Btn_OpenLeftTable"),
        pic("RightTableOpen", (200, -200), (160, 200), "m5_table_open", alpha=HIDDEN,
            handler="Btn_OpenRightTable"),
        hidden("GameConsolo", (200, -200), (100, 70), "m5_console",
               extra=[button("Btn_GetGameConsolo")]),
        # The ball sits on the shelf over the bed and falls beside the left cupboard.
        pic("Ball", (-160, 450), (80, 80), "m5_ball", handler="Btn_GetBall"),
    ]
    page1 = [
        pic("X", (-150, 100), (120, 120), "m5_x", handler="Btn_XClick"),
        pic("AirPlane", (-200, -220), (110, 70), "m5_plane", handler="Btn_GetAirPlane"),
        hidden("BallPlayer", (91, 283), (160, 220), "m5_player",
               extra=[button("Btn_BallPlayerClick")]),
        hidden("BallPlayerHit", (91, 283), (160, 220), "m5_player_hit"),
    ]
    loads = ["SetBird", "SetAirPlane", "SetGameConsolo", "SetBall", "SetMan"]
    sling = node("SlingShot", at(CENTER, (0, -300), (160, 200)), [], [
        pic("Straight", (0, 0), (160, 200), "m5_sling"),
        hidden("Bend", (0, 0), (160, 200), "m5_sling_bend"),
        *[hidden(n, (0, 0), (70, 70), "m5_load", children=[label(n[3:], 14)]) for n in loads],
        # A clear tap area over the slingshot.
        pic("ShotTrigger", (0, 0), (160, 200), None, alpha=HIDDEN, handler="Btn_SetSlingShot"),
    ])
    p0, p1, s = "Panels/Page0/", "Panels/Page1/", "SlingShot/"
    fields = {
        "m_ManImage": ref(p0 + "Man"),
        "m_BirdImage": ref(p0 + "Bird"),
        "m_AirPlaneImage": ref(p1 + "AirPlane"),
        "m_GameConsoloImage": ref(p0 + "GameConsolo"),
        "m_TableImages": [ref(p0 + "LeftTableOpen"), ref(p0 + "RightTableOpen")],
        "m_BallImage": ref(p0 + "Ball"),
        "m_XImage": ref(p1 + "X"),
        "m_BallPlayerImage": ref(p1 + "BallPlayer"),
        "m_BallPlayerHitImage": ref(p1 + "BallPlayerHit"),
        "m_ManGetImage": ref(p0 + "ManGet"),
        "m_GetImages": [ref(p0 + "GetBird"), ref(p0 + "GetPlane"), ref(p0 + "GetConsole")],
        "m_SetImages": [ref(s + n) for n in loads],
        "m_ShotTrigger": ref(s + "ShotTrigger"),
        "m_StraightImage": ref(s + "Straight"),
        "m_BendImage": ref(s + "Bend"),
        "m_ManOutImage": ref(p0 + "ManOut"),
        "m_GameConsoloSprite": sprite("item_GameConsolo"),
        "m_AirPlaneSprite": sprite("item_AirPlane"),
        "m_BirdSprite": sprite("item_Bird"),
        "m_ManSprite": sprite("item_Man"),
        "m_BallSprite": sprite("item_Ball"),
    }
    return level("Mission5", fields, [page0, page1], panel_nums=1, extra=[sling])


CARD_X = (-200, 0, 200)


def cards():
    """The girls and their cards. The standing cards start transparent but take taps: the
    start area over them catches every tap until the shuffle is done."""
    girls = [pic("Girl%d" % i, (x, 150), (150, 240), "m6_girl", children=[label(str(i), 20)])
             for i, x in enumerate(CARD_X)]
    pokers = [node("Poker%d" % i, at(CENTER, (x, 120), (170, 250)),
                   [image("m6_card", "#FFFFFF00", raycast=True),
                    button("Btn_PokerClick", i)],
                   [pic("Down", (0, -230), (170, 90), "m6_card_down")])
              for i, x in enumerate(CARD_X)]
    trigger = pic("Trigger", (0, 0), (600, 520), None, alpha=HIDDEN, handler="Btn_Start")
    return girls + pokers + [trigger]


def card_fields():
    p = "Panels/Page0/"
    return {
        "m_Pokers": [ref(p + "Poker%d" % i) for i in range(3)],
        "m_DownPokers": [ref(p + "Poker%d/Down" % i) for i in range(3)],
        "m_GirlImages": [ref(p + "Girl%d" % i) for i in range(3)],
        "m_Trigger": ref(p + "Trigger"),
        "m_GrandMonSprite": sprite("m6_grandma"),
    }


def mission6():
    return level("Mission6", card_fields(), [cards()])


def mission7():
    p = "Panels/Page0/"
    page = cards() + [
        pic("Eye", (0, 410), (140, 90), "m7_eye_button", handler="Btn_OpenEye"),
        hidden("EyeLeft", (-70, 330), (60, 40), "m7_eye"),
        hidden("EyeRight", (70, 330), (60, 40), "m7_eye"),
        hidden("EyeTag", (0, 500), (160, 60), "m7_eye_tag"),
    ]
    fields = card_fields()
    fields.update({
        "m_EyeImages": [ref(p + "EyeLeft"), ref(p + "EyeRight")],
        "m_EyeTag": ref(p + "EyeTag"),
    })
    return level("Mission7", fields, [page])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else None
    make_pictures(PICTURES, build)
    for tree in (mission5(), mission6(), mission7()):
        write_template(tree)


if __name__ == "__main__":
    main()

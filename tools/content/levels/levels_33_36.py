#!/usr/bin/env python3
"""Writes the templates of levels 33 to 36 and their placeholder pictures.

Usage: tools/content/levels/levels_33_36.py
Writes content/prefabs/Mission33.template.json to Mission36.template.json and the pictures
"m33_..." to "m36_..." in content/textures/ (the packer must be built). The output is
committed; run it again after changing the layout below.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, VERTICAL, at, fill, giver, level, make_pictures,  # noqa: E402
                          node, pic, ref, sprite, text, write_template)

P = "Panels/Page0/"


def hidden(name, pos, size, picture):
    """A picture that starts hidden with taps off."""
    return pic(name, pos, size, picture, alpha=0)


def scaled_out(name, pos, size, picture):
    """A picture that appears by growing from scale 0."""
    n = pic(name, pos, size, picture)
    n["scale"] = [0, 0, 1]
    return n


def filled(name, pos, size, picture, origin, amount, color="#FFFFFFFF"):
    """A picture filled vertically from the bottom (origin 0) or the top (origin 1)."""
    return node(name, at(CENTER, pos, size),
                [fill({"type": "Image", "color": color, "raycastTarget": False,
                       "sprite": sprite(picture)}, VERTICAL, origin, amount)])


def item_giver(name, pos, size, item):
    """An item lying in the scene: a tap puts it into the bag and it fades away."""
    return pic(name, pos, size, "item_" + item, raycast=True,
               extra=[giver(get=[item], hide=[P + name], taps_off=[P + name])])


# ---- level 33: the gunfight at dawn ----

M33_PICTURES = [
    ("m33_dawn", 640, 1136, "frame", "F6D7A7", "dawn"),
    ("m33_man", 140, 260, "rounded", "6FA8DC", "man"),
    ("m33_man_shot_enemy", 140, 260, "rounded", "3D85C6", "man fires"),
    ("m33_man_shot_self", 140, 260, "rounded", "93C47D", "bang! awake"),
    ("m33_gun", 100, 50, "rounded", "434343", "gun"),
    ("m33_enemy", 140, 260, "rounded", "CC4125", "rival"),
    ("m33_enemy_shot", 140, 260, "rounded", "990000", "rival fires"),
    ("m33_boom", 120, 120, "disc", "F1C232", "bang"),
]


def mission33():
    page = [
        pic("Dawn", (0, 0), (640, 1136), "m33_dawn"),
        pic("ManStand", (-170, -120), (140, 260), "m33_man"),
        hidden("ManShotEnemy", (-170, -120), (140, 260), "m33_man_shot_enemy"),
        hidden("ManShotSelf", (-170, -120), (140, 260), "m33_man_shot_self"),
        # The man's gun: a tap turns it round, to point at himself.
        pic("Gun", (-70, -90), (100, 50), "m33_gun", handler="Btn_GunClick"),
        # The rival: tapping him fires the man's gun, whichever way it points.
        pic("EnemyStand", (170, 120), (140, 260), "m33_enemy", handler="Btn_ShotEnemy"),
        hidden("EnemyShotSelf", (170, 120), (140, 260), "m33_enemy_shot"),
        scaled_out("ManBoom", (-170, -40), (120, 120), "m33_boom"),
        scaled_out("EnemyBoom", (170, 160), (120, 120), "m33_boom"),
        node("TimeText", at(CENTER, (0, 330), (200, 140)), [text("", 96)]),
    ]
    fields = {
        "m_ManStand": ref(P + "ManStand"), "m_ManShotEnemy": ref(P + "ManShotEnemy"),
        "m_ManShotSelf": ref(P + "ManShotSelf"), "m_Gun": ref(P + "Gun"),
        "m_EnemyStand": ref(P + "EnemyStand"), "m_EnemyShotSelf": ref(P + "EnemyShotSelf"),
        "m_ManBoom": ref(P + "ManBoom"), "m_EnemyBoom": ref(P + "EnemyBoom"),
        "m_TimeText": ref(P + "TimeText"), "m_Started": False, "m_GunFlip": False,
    }
    return level("Mission33", fields, [page])


# ---- level 34: the escape artist in the water tank ----

M34_PICTURES = [
    ("m34_stage", 640, 1136, "frame", "5B3F6E", "stage"),
    ("m34_tank", 260, 400, "frame", "CFE2F3", "water tank"),
    ("m34_water", 260, 340, "frame", "6FA8DC", "water"),
    ("m34_man_water", 140, 240, "rounded", "F6B26B", "man in tank"),
    ("m34_man_die", 140, 240, "rounded", "B7B7B7", "stuck"),
    ("m34_glass_break", 260, 400, "frame", "FFFFFF", "broken glass"),
    ("m34_curtain", 300, 440, "frame", "990000", "curtain"),
    ("m34_cord", 40, 200, "rounded", "F1C232", "cord"),
    ("m34_door", 130, 280, "frame", "7F6000", "door"),
    ("m34_door_open", 130, 280, "frame", "FFFFFF", "open"),
    ("m34_man_door", 100, 220, "rounded", "F6B26B", "escaped"),
    ("m34_assistant", 120, 220, "rounded", "C27BA0", "assistant"),
    ("m34_assistant_hit", 180, 90, "rounded", "C27BA0", "knocked out"),
]


def mission34():
    page = [
        pic("Stage", (0, 0), (640, 1136), "m34_stage"),
        # The tank's glass: the hammer breaks it.
        pic("Tank", (-60, 40), (260, 400), "m34_tank", handler="Btn_GlassClick"),
        filled("Water", (-60, 10), (260, 340), "m34_water", 0, 1, "#FFFFFFA0"),
        pic("ManWater", (-60, 40), (140, 240), "m34_man_water"),
        hidden("ManDie", (-60, 40), (140, 240), "m34_man_die"),
        hidden("GlassBreak", (-60, 40), (260, 400), "m34_glass_break"),
        filled("Curtain", (-60, 40), (300, 440), "m34_curtain", 1, 0),
        # The cord beside the tank draws the curtain.
        pic("CurtainCord", (130, 180), (40, 200), "m34_cord", handler="Btn_CurtainClick"),
        pic("Door", (225, 200), (130, 280), "m34_door", handler="Btn_DoorClick"),
        hidden("DoorOpen", (225, 200), (130, 280), "m34_door_open"),
        hidden("ManDoorStand", (225, 170), (100, 220), "m34_man_door"),
        pic("AssistantStand", (150, -230), (120, 220), "m34_assistant",
            handler="Btn_AssistantClick"),
        hidden("AssistantHit", (150, -290), (180, 90), "m34_assistant_hit"),
        item_giver("Hammer", (-200, -330), (100, 60), "M34Hummer"),
    ]
    fields = {
        "m_ManWater": ref(P + "ManWater"), "m_ManDie": ref(P + "ManDie"),
        "m_ManDoorStand": ref(P + "ManDoorStand"), "m_CurtainImage": ref(P + "Curtain"),
        "m_DoorOpenImage": ref(P + "DoorOpen"), "m_GlassBreakImage": ref(P + "GlassBreak"),
        "m_WaterImage": ref(P + "Water"), "m_AssistantStand": ref(P + "AssistantStand"),
        "m_AssistantHit": ref(P + "AssistantHit"), "m_HitAssistant": False,
    }
    return level("Mission34", fields, [page])


# ---- level 35: the man on the railway ----

M35_PICTURES = [
    ("m35_field", 640, 1136, "frame", "D9EAD3", "railway"),
    ("m35_rails", 640, 40, "frame", "666666", "rails"),
    ("m35_man", 100, 200, "rounded", "6FA8DC", "man"),
    ("m35_crack", 140, 60, "rounded", "A67C52", "cracked ground"),
    ("m35_hole", 160, 80, "disc", "222222", "hole"),
    ("m35_train", 240, 160, "rounded", "3C78D8", "train"),
    ("m35_train_broken", 240, 160, "rounded", "7F7F7F", "broken train"),
    ("m35_train2", 300, 140, "rounded", "E69138", "second train"),
    ("m35_light", 80, 200, "rounded", "434343", "light"),
    ("m35_red", 50, 50, "disc", "FF0000", ""),
    ("m35_hero", 80, 160, "rounded", "CC0000", "hero"),
    ("m35_switch", 120, 100, "rounded", "B45F06", "switch"),
    ("m35_hammer_hit", 100, 60, "rounded", "F1C232", "bonk"),
]


def mission35():
    page = [
        pic("Field", (0, 0), (640, 1136), "m35_field"),
        pic("Rails", (0, 60), (640, 40), "m35_rails"),
        pic("Rails2", (0, 31.4), (640, 40), "m35_rails"),
        # The cracked ground just below the man's feet: the hammer breaks it open.
        pic("Crack", (-40, -120), (140, 60), "m35_crack", handler="Btn_Hole"),
        hidden("Hole", (-40, -120), (160, 80), "m35_hole"),
        pic("Man", (-40, 60), (100, 200), "m35_man", handler="Btn_ManClick"),
        pic("Train", (480, 60), (240, 160), "m35_train"),
        pic("Train2", (-760, 31.4), (300, 140), "m35_train2"),
        hidden("SpiderMan", (0, 80), (80, 160), "m35_hero"),
        hidden("HummerImage", (60, 130), (100, 60), "m35_hammer_hit"),
        pic("TrafficLight", (-230, 280), (80, 200), "m35_light",
            handler="Btn_TrafficLightClick"),
        hidden("RedLight", (-230, 330), (50, 50), "m35_red"),
        pic("Switch", (220, -260), (120, 100), "m35_switch", handler="Btn_SwitchCLick"),
        item_giver("Hammer", (-220, -300), (100, 60), "M35Hummer"),
    ]
    fields = {
        "m_RedLight": ref(P + "RedLight"), "m_SpiderMan": ref(P + "SpiderMan"),
        "m_HummerImage": ref(P + "HummerImage"), "m_HoleImage": ref(P + "Hole"),
        "m_ManTrans": ref(P + "Man"), "m_TrainTrans": ref(P + "Train"),
        "m_TrainTran2": ref(P + "Train2"), "m_TrainBreak": sprite("m35_train_broken"),
    }
    return level("Mission35", fields, [page])


# ---- level 36: the man on the tightrope ----

M36_PICTURES = [
    ("m36_sky", 640, 1136, "frame", "CFE2F3", "sky"),
    ("m36_rope", 640, 12, "frame", "783F04", ""),
    ("m36_post", 30, 500, "frame", "783F04", ""),
    ("m36_man", 80, 160, "rounded", "6FA8DC", "man"),
    ("m36_pole", 260, 16, "frame", "434343", ""),
    ("m36_crawl", 160, 60, "rounded", "6FA8DC", "crawls off"),
    ("m36_die", 80, 160, "rounded", "93C47D", "falls"),
]


def mission36():
    g = P + "ManMove/"
    walker = node("ManMove", at(CENTER, (-160, 0), (200, 300)), [], [
        pic("Balance", (0, 80), (260, 16), "m36_pole"),
        # Tapping the man turns him upside down (and back).
        pic("ManUp", (0, 80), (80, 160), "m36_man", handler="Btn_ManClick"),
        hidden("ManCrawl", (0, 20), (160, 60), "m36_crawl"),
        hidden("ManDie", (0, 80), (80, 160), "m36_die"),
    ])
    page = [
        pic("Sky", (0, 0), (640, 1136), "m36_sky"),
        pic("PostLeft", (-300, -250), (30, 500), "m36_post"),
        pic("PostRight", (300, -250), (30, 500), "m36_post"),
        pic("Rope", (0, 0), (640, 12), "m36_rope"),
        walker,
    ]
    fields = {
        "m_ManUpImage": ref(g + "ManUp"), "m_BalanceImage": ref(g + "Balance"),
        "m_ManCrawlImage": ref(g + "ManCrawl"), "m_ManDieImage": ref(g + "ManDie"),
        "m_ManMoveTrans": ref(P + "ManMove"), "m_RopeTrans": ref(P + "Rope"),
        "m_Started": False, "m_ManDown": False, "m_Finish": False,
        "m_LastDownMoveDir": 0.0, "m_LastUpMoveDir": 0.0,
        "m_DownMoveTimes": 0, "m_UpMoveTimes": 0,
    }
    return level("Mission36", fields, [page])


def main():
    make_pictures(M33_PICTURES + M34_PICTURES + M35_PICTURES + M36_PICTURES)
    write_template(mission33())
    write_template(mission34())
    write_template(mission35())
    write_template(mission36())


if __name__ == "__main__":
    main()

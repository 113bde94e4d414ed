"""Templates and placeholder pictures of level 19 (the thunderstorm) and level 20 (the sad
girl). Run from anywhere: writes content/prefabs/Mission19/20.template.json and the m19_/m20_
pictures in content/textures/."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import level, pic, ref, sprite, write_template, make_pictures  # noqa: E402

PICTURES = [
    ("m19_sky", 160, 284, "frame", "9FC6E8", "sky"),
    ("m19_house", 240, 220, "frame", "B08060", "house"),
    ("m19_antenna", 50, 200, "frame", "707070", "antenna"),
    ("m19_tree", 160, 280, "rounded", "3C8C3C", "tree"),
    ("m19_firetree", 160, 280, "rounded", "E05A1E", "fire"),
    ("m19_man", 100, 180, "rounded", "4060C0", "man"),
    ("m19_manfly", 140, 260, "rounded", "4060C0", "kite-man"),
    ("m19_manflyfire", 140, 260, "rounded", "202020", "struck"),
    ("m19_cloud", 280, 140, "rounded", "606070", "cloud"),
    ("m19_flash", 60, 160, "frame", "FFE040", "flash"),
    ("m20_room", 160, 284, "frame", "E8DCC8", "room"),
    ("m20_man", 140, 260, "rounded", "5070A0", "man"),
    ("m20_tank", 220, 140, "rounded", "607040", "tank"),
    ("m20_boom", 120, 120, "disc", "F08020", "boom"),
    ("m20_girlsad", 160, 260, "rounded", "8080A0", "sad"),
    ("m20_girlhappy", 160, 260, "rounded", "F0A0C0", "happy"),
    ("m20_girlbear", 90, 90, "disc", "A06A3C", "bear"),
    ("m20_photo_man", 400, 300, "frame", "FFFFFF", "photo-man"),
    ("m20_photo_girl", 400, 300, "frame", "FFFFFF", "photo-girl"),
]


def scaled(n, s):
    n["scale"] = [s, s, 1]
    return n


def mission19():
    # The start area lies over the whole scene but the kite: the storm starts at the first tap
    # on the scene, and the kite can be taken before it.
    page = [
        pic("Sky", (0, 0), (640, 1136), "m19_sky"),
        pic("House", (-170, 20), (240, 220), "m19_house"),
        pic("Antenna", (-170, 230), (50, 200), "m19_antenna", handler="Btn_AntennaClick"),
        pic("Tree", (190, -170), (160, 280), "m19_tree", handler="Btn_TreeClick"),
        pic("FireTree", (190, -170), (160, 280), "m19_firetree", alpha=0),
        pic("ManStand", (0, -300), (100, 180), "m19_man", handler="Btn_ManClick"),
        pic("ManFly", (0, -300), (140, 260), "m19_manfly", alpha=0),
        pic("Cloud", (-480, 380), (280, 140), "m19_cloud",
            children=[pic("Flash", (0, 0), (60, 160), "m19_flash", alpha=0)]),
        pic("Trigger", (0, 75), (640, 986), None, alpha=0, handler="Btn_Start"),
        pic("Kite", (-220, -330), (90, 90), "item_Kite", handler="Btn_GetKite"),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_ManStand": ref(p + "ManStand"),
        "m_ManFly": ref(p + "ManFly"),
        "m_FireTree": ref(p + "FireTree"),
        "m_Flash": ref(p + "Cloud/Flash"),
        "m_KiteImage": ref(p + "Kite"),
        "m_Trigger": ref(p + "Trigger"),
        "m_KiteSprite": sprite("item_Kite"),
        "m_ManFlyFire": sprite("m19_manflyfire"),
        "m_Clound": ref(p + "Cloud"),
        "m_Antenna": ref(p + "Antenna"),
    }
    write_template(level("Mission19", fields, [page]))


BOOMS = [(170, 150), (100, 210), (245, 105), (190, 245)]


def mission20():
    page = [
        pic("Room", (0, 0), (640, 1136), "m20_room"),
        pic("Man", (-200, 120), (140, 260), "m20_man", handler="Btn_ManClick"),
        pic("Tank", (170, 150), (220, 140), "m20_tank", handler="Btn_TankClick"),
    ]
    page += [scaled(pic("Boom%d" % i, pos, (120, 120), "m20_boom"), 0)
             for i, pos in enumerate(BOOMS)]
    page += [
        pic("GirlSad", (0, -200), (160, 260), "m20_girlsad", handler="Btn_GirlClick"),
        pic("GirlHappy", (0, -200), (160, 260), "m20_girlhappy", alpha=0),
        pic("GirlBear", (0, -240), (90, 90), "m20_girlbear", alpha=0),
        pic("TeddyBear", (-200, -330), (90, 90), "item_Bear", handler="Btn_GetBear"),
        # Each photo starts small over what it shows and flies to the middle of the screen.
        scaled(pic("Photo", (-200, 120), (400, 300), "m20_photo_man", alpha=0), 0.2),
        scaled(pic("Photo2", (0, -200), (400, 300), "m20_photo_girl", alpha=0), 0.2),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_SuccessImages": [ref(p + "GirlHappy"), ref(p + "GirlBear")],
        "m_GirlSad": ref(p + "GirlSad"),
        "m_TeddyBear": ref(p + "TeddyBear"),
        "m_Photo": ref(p + "Photo"),
        "m_Photo2": ref(p + "Photo2"),
        "m_BoomTrans": [ref(p + "Boom%d" % i) for i in range(len(BOOMS))],
        "m_TeddySprite": sprite("item_Bear"),
    }
    write_template(level("Mission20", fields, [page]))


if __name__ == "__main__":
    make_pictures(PICTURES)
    mission19()
    mission20()

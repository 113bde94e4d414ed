"""Templates and placeholder pictures of level 21 (the street race), 22 (hiding from the
policeman), 23 (whack-a-mole) and 24 (knocking the man out). Run from anywhere: writes
content/prefabs/Mission21..24.template.json and the m21_..m24_ pictures in content/textures/."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, giver, level, node, pic, ref, sprite,  # noqa: E402
                          write_template, make_pictures)

PICTURES = [
    ("m21_road", 320, 284, "frame", "808080", "road"),
    ("m21_car", 200, 110, "rounded", "3060C0", "my car"),
    ("m21_enemycar", 200, 110, "rounded", "C03030", "rival"),
    ("m21_ropecar", 80, 40, "frame", "C8A060", "rope"),
    ("m21_breakcar", 80, 40, "frame", "505050", "hammer"),
    ("m21_light", 90, 220, "frame", "303030", "light"),
    ("m21_red", 60, 60, "disc", "E02020", "red"),
    ("m21_green", 60, 60, "disc", "20C040", "green"),
    ("m21_line", 24, 420, "frame", "FFFFFF", "line"),
    ("m21_manwin", 200, 200, "rounded", "F0C040", "rival wins"),
    ("m22_street", 160, 284, "frame", "B0B8C0", "street"),
    ("m22_wall", 200, 160, "frame", "A06040", "wall"),
    ("m22_phone", 120, 220, "frame", "D04040", "phone"),
    ("m22_garbage", 120, 140, "rounded", "507050", "bin"),
    ("m22_pole", 30, 240, "frame", "606060", "pole"),
    ("m22_poleman", 100, 180, "rounded", "4060C0", "behind pole"),
    ("m22_tv", 180, 140, "frame", "303030", "tv"),
    ("m22_hole", 180, 70, "disc", "202020", "hole"),
    ("m22_cover", 180, 70, "disc", "8C8C8C", "cover"),
    ("m22_man", 100, 180, "rounded", "4060C0", "man"),
    ("m22_manup", 100, 180, "rounded", "60A0F0", "man up"),
    ("m22_police", 110, 200, "rounded", "203070", "police"),
    ("m23_lawn", 160, 284, "frame", "70B050", "lawn"),
    ("m23_hole", 130, 200, "frame", "5A3C20", "hole"),
    ("m23_man", 100, 160, "rounded", "4060C0", "man"),
    ("m23_hitedman", 160, 120, "rounded", "C06060", "ouch"),
    ("m23_hammer", 120, 120, "frame", "8C6030", "hammer"),
    ("m23_star", 120, 120, "disc", "FFE040", "hit"),
    ("m24_yard", 160, 284, "frame", "C8D8B0", "yard"),
    ("m24_man", 160, 240, "rounded", "4060C0", "man"),
    ("m24_mandown", 160, 240, "rounded", "404060", "down"),
    ("m24_manroped", 160, 240, "rounded", "C8A060", "tied"),
    ("m24_manflower", 160, 240, "rounded", "F0A0C0", "flower"),
    ("m24_manhited", 160, 240, "rounded", "202020", "knocked"),
    ("m24_soccer", 110, 110, "disc", "FFFFFF", "ball"),
    ("m24_soccerbreak", 110, 110, "disc", "A0A0A0", "burst"),
]


def mission21():
    # One road picture runs under both panels, so the cars stay in sight as they drive into
    # the second one; the start line waits there.
    p = "Panels/Page0/"
    q = "Panels/Page1/"
    my_car = pic("MyCar", (-80, -200), (200, 110), "m21_car", handler="Btn_CarClcik",
                 children=[pic("RopeCar", (0, 40), (80, 40), "m21_ropecar", alpha=0),
                           pic("BreakCar", (0, -40), (80, 40), "m21_breakcar", alpha=0)])
    light = pic("Light", (180, 250), (90, 220), "m21_light", handler="Btn_LightClick",
                children=[pic("Red", (0, 50), (60, 60), "m21_red"),
                          pic("Green", (0, -50), (60, 60), "m21_green", alpha=0)])
    page0 = [
        pic("Road", (320, 0), (1280, 1136), "m21_road"),
        pic("EnemyCar", (-80, 60), (200, 110), "m21_enemycar"),
        my_car,
        light,
        pic("Rope", (-200, -340), (90, 90), "item_M21Rope", raycast=True,
            extra=[giver(get=["M21Rope"], hide=[p + "Rope"], taps_off=[p + "Rope"])]),
        pic("Hummer", (200, -340), (90, 90), "item_M21Hummer", raycast=True,
            extra=[giver(get=["M21Hummer"], hide=[p + "Hummer"], taps_off=[p + "Hummer"])]),
    ]
    page1 = [
        pic("Line", (-20, -70), (24, 420), "m21_line"),
        pic("ManWin", (100, 260), (200, 200), "m21_manwin", alpha=0),
    ]
    fields = {
        "m_ManWin": ref(q + "ManWin"),
        "m_LigtRed": ref(p + "Light/Red"),
        "m_LightGreen": ref(p + "Light/Green"),
        "m_RopeCar": ref(p + "MyCar/RopeCar"),
        "m_BreakCar": ref(p + "MyCar/BreakCar"),
        "m_LineTrans": ref(q + "Line"),
        "m_EnemyCar": ref(p + "EnemyCar"),
        "m_MyCar": ref(p + "MyCar"),
    }
    write_template(level("Mission21", fields, [page0, page1], panel_nums=1))


def tinted(n):
    # Hiding places start greyed; the one the man hides behind turns opaque white.
    n["components"][0]["color"] = "#C0C0C0FF"
    return n


# Fully inside the 640-wide screen: his right edge at 305.
POLICE_START_X = 250


def mission22():
    # The policeman stands in view at the right edge from the start, so that even a quick
    # double tap on the hole plays out in front of him; the hole lies at x 0, so his x says on
    # which side of it he has stopped.
    page = [
        pic("Street", (0, 0), (640, 1136), "m22_street"),
        tinted(pic("TV", (0, 360), (180, 140), "m22_tv", handler="Btn_HideTV")),
        tinted(pic("Wall", (-190, 150), (200, 160), "m22_wall", handler="Btn_HideWall")),
        tinted(pic("Phone", (190, 170), (120, 220), "m22_phone", handler="Btn_HidePhone")),
        tinted(pic("Garbage", (-200, -120), (120, 140), "m22_garbage")),
        pic("GarbageTrigger", (-200, -120), (120, 140), None, alpha=0,
            handler="Btn_HideGarbage"),
        pic("Pole", (150, -180), (30, 240), "m22_pole"),
        pic("PoleMan", (150, -180), (100, 180), "m22_poleman", alpha=0),
        pic("PoleTrigger", (150, -180), (110, 240), None, alpha=0, handler="Btn_HidePole"),
        pic("Man", (0, -190), (100, 180), "m22_man"),
        pic("Hole", (0, -330), (180, 70), "m22_hole", handler="Btn_HoleClick",
            children=[pic("Cover", (0, 0), (180, 70), "m22_cover")]),
        pic("ManUp", (0, -304), (100, 180), "m22_manup", alpha=0),
        pic("Police", (POLICE_START_X, -200), (110, 200), "m22_police"),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_WallImage": ref(p + "Wall"),
        "m_PhoneImage": ref(p + "Phone"),
        "m_GarbageImage": ref(p + "Garbage"),
        "m_TVImage": ref(p + "TV"),
        "m_GarbageTrigger": ref(p + "GarbageTrigger"),
        "m_PoleTrigger": ref(p + "PoleTrigger"),
        "m_PoleManImage": ref(p + "PoleMan"),
        "m_CoverImage": ref(p + "Hole/Cover"),
        "m_ManImage": ref(p + "Man"),
        "m_ManUp": ref(p + "ManUp"),
        "m_PoliceTrans": ref(p + "Police"),
    }
    write_template(level("Mission22", fields, [page]))


HOLE_X = (-138, 0, 138)  # clear of the page arrows at the edges
HOLE_Y = (220, 10, -200)  # row 0 at the top


def mission23():
    # Each hole clips what lies in it: the man waits below its rim and only his pop (up to
    # y -122 inside the hole) shows him. He starts in the middle hole.
    man = node("Man", at(CENTER, (0, -260), (100, 160)),
               [{"type": "Image", "color": "#FFFFFFFF", "raycastTarget": False,
                 "sprite": sprite("m23_man")}])
    holes = []
    for row in range(3):
        for col in range(3):
            i = col + 3 * row
            h = pic("Hole%d" % i, (HOLE_X[col], HOLE_Y[row]), (130, 200), "m23_hole",
                    handler="Btn_HoleClick", arg=i, extra=[{"type": "RectMask2D"}],
                    children=[man] if i == 4 else None)
            holes.append(h)
    star = node("Star", at(CENTER, (0, 0), (120, 120)),
                [{"type": "Image", "color": "#FFFFFFFF", "raycastTarget": False,
                  "sprite": sprite("m23_star")}])
    star["scale"] = [0, 0, 1]
    page = [pic("Lawn", (0, 0), (640, 1136), "m23_lawn")] + holes + [
        pic("HitedMan", (0, 420), (160, 120), "m23_hitedman", alpha=0),
        pic("Hammer", (220, -350), (120, 120), "m23_hammer", children=[star]),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_HitedMan": ref(p + "HitedMan"),
        "m_ParentTrans": [ref(p + "Hole%d" % i) for i in range(9)],
        "m_HummerTrans": ref(p + "Hammer"),
        "m_HitEffectTrans": ref(p + "Hammer/Star"),
        "m_ManTrans": ref(p + "Hole4/Man"),
    }
    write_template(level("Mission23", fields, [page]))


MAN_AT = (0, 312)


def mission24():
    p = "Panels/Page0/"
    # The man's pictures take no taps; one tap area over them all stands for the man.
    men = [pic(name, MAN_AT, (160, 240), picture, alpha=1 if name == "Man" else 0)
           for name, picture in (("Man", "m24_man"), ("ManDown", "m24_mandown"),
                                 ("ManRoped", "m24_manroped"), ("ManFlower", "m24_manflower"),
                                 ("ManHited", "m24_manhited"))]
    page = [pic("Yard", (0, 0), (640, 1136), "m24_yard")] + men + [
        pic("ManTrigger", MAN_AT, (160, 240), None, alpha=0, handler="Btn_ManClick"),
        pic("SoccerBreak", (-200, -250), (110, 110), "m24_soccerbreak", alpha=0),
        # Uncovered by the burst ball; until then it is hidden with its taps off.
        pic("Rope", (-200, -250), (90, 90), "item_M24Rope", alpha=0,
            extra=[giver(get=["M24Rope"], hide=[p + "Rope"], taps_off=[p + "Rope"])]),
        pic("Soccer", (-200, -250), (110, 110), "m24_soccer", handler="Btn_GetSoccer"),
        pic("Brick", (0, -300), (100, 60), "item_M24Brick", raycast=True,
            extra=[giver(get=["M24Brick"], hide=[p + "Brick"], taps_off=[p + "Brick"])]),
        pic("Flower", (200, -250), (80, 120), "item_M24Flower", raycast=True,
            extra=[giver(get=["M24Flower"], hide=[p + "Flower"], taps_off=[p + "Flower"])]),
    ]
    fields = {
        "m_ManImage": ref(p + "Man"),
        "m_ManDownImage": ref(p + "ManDown"),
        "m_ManRopedImage": ref(p + "ManRoped"),
        "m_ManFlowerImage": ref(p + "ManFlower"),
        "m_ManHitedImage": ref(p + "ManHited"),
        "m_SoccerImage": ref(p + "Soccer"),
        "m_SoccerBreakImage": ref(p + "SoccerBreak"),
        "m_RopeImage": ref(p + "Rope"),
        "m_FlowerImage": ref(p + "Flower"),
        "m_BrickImage": ref(p + "Brick"),
        "m_SoccerSprite": sprite("item_M24Soccer"),
    }
    write_template(level("Mission24", fields, [page]))


if __name__ == "__main__":
    make_pictures(PICTURES)
    mission21()
    mission22()
    mission23()
    mission24()

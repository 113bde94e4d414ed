"""Templates and placeholder pictures of levels 1 to 4 and the pop-up of the book "M4Bible".

Run from anywhere: python3 tools/content/levels/levels_01_04.py (draws the pictures with the
packer of build/, building it first when missing). Every level here is one screen.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (  # noqa: E402
    CENTER, HORIZONTAL, LEFT_MID, TOP_RIGHT, at, button, fill, giver, level, make_pictures, node,
    pic, pop, ref, sprite, text, write_template)

P = "Panels/Page0/"  # where a one-screen level's pictures live


def hidden(name, pos, size, picture, handler=None, **kw):
    """A picture that starts transparent with taps off (handlers get taps when shown)."""
    return pic(name, pos, size, picture, alpha=0, **kw) if handler is None else \
        _no_taps(pic(name, pos, size, picture, alpha=0, handler=handler, **kw))


def _no_taps(n):
    n["components"][0]["raycastTarget"] = False
    return n


def opens_once(n):
    """Adds an item giver that only turns the tapped picture's taps off: a closed drawer or
    quilt opens once, so a taken item cannot be shown (and taken) again."""
    n["components"].append(giver(taps_off=[P + n["name"]]))
    return n


def calls(n, *pairs):
    """Makes the picture's button call several handlers: pairs of (handler, target)."""
    for c in n["components"]:
        if c["type"] == "Button":
            c["onClick"] = [{"target": t, "handler": h} for h, t in pairs]
    return n


def background(picture):
    return pic("Bg", (0, 0), (640, 1136), picture)


def letters(prefix, pos):
    """The sleeping letters over a sleeper: three small pictures that drift to (190, 43) of
    their holder."""
    kids = [pic("Z%d" % i, (40 + 20 * i, 10 * i), (40, 40), prefix + "_z") for i in range(3)]
    for z in kids:
        z["scale"] = [0.5, 0.5, 1]
    return node("Letters", at(CENTER, pos, (240, 120)), [], kids)


def refs(*paths):
    return [ref(P + p) for p in paths]


# ---- level 1 ----

def mission1():
    kids = [
        background("m1_room"),
        pic("Sleeper", (-60, 300), (300, 180), "m1_sleeper"),
        pic("Desk", (0, -150), (520, 340), "m1_desk"),
        pic("Spot", (0, -40), (180, 90), "m1_spot", handler="Btn_Eraser"),
        hidden("Drawing", (0, -40), (180, 90), "m1_drawing", handler="Btn_Draw"),
        opens_once(pic("Drawer0", (-130, -210), (210, 120), "m1_drawer", handler="Btn_OpenTable",
                       arg=0)),
        opens_once(pic("Drawer1", (130, -210), (210, 120), "m1_drawer", handler="Btn_OpenTable",
                       arg=1)),
        hidden("Drawer0Open", (-130, -210), (210, 120), "m1_drawer_open"),
        hidden("Drawer1Open", (130, -210), (210, 120), "m1_drawer_open"),
        hidden("Pen", (-130, -210), (120, 60), "item_Pen", handler="Btn_GetPen"),
        hidden("Eraser", (130, -210), (100, 60), "item_Eraser", handler="Btn_GetEraser"),
        hidden("EraserWork", (0, -40), (100, 60), "item_Eraser"),
        hidden("PenWork", (0, -40), (120, 60), "item_Pen"),
        hidden("Mom", (200, 120), (200, 360), "m1_mom"),
        hidden("MomHead", (200, 340), (110, 110), "m1_mom_head"),
    ]
    fields = {
        "m_TableImages": refs("Drawer0Open", "Drawer1Open"),
        "m_TableItemImages": refs("Pen", "Eraser"),
        "m_EraseredImage": ref(P + "Spot"),
        "m_DrawedImage": ref(P + "Drawing"),
        "m_EraserImage": ref(P + "EraserWork"),
        "m_DrawImage": ref(P + "PenWork"),
        "m_MomImage": ref(P + "Mom"),
        "m_MomHeadImages": refs("MomHead"),
        "m_EraserSprite": sprite("item_Eraser"),
        "m_PenSprite": sprite("item_Pen"),
    }
    return level("Mission1", fields, [kids])


# ---- level 2 ----

def mission2():
    # The crow is placed from the left edge, so its flight to x -200 leaves the screen.
    crow_x = 170
    kids = [
        background("m2_room"),
        pic("Sleeper", (0, 330), (300, 170), "m2_sleeper"),
        _filled(hidden("Rainbow", (60, 170), (500, 160), "m2_rainbow")),
        pic("CrowCage", (crow_x, 0), (200, 240), "m2_crow_cage", handler="Btn_OpenCrowCage",
            anchor=LEFT_MID),
        pic("DoveCage", (150, 0), (200, 240), "m2_dove_cage", handler="Btn_OpenDoveCage"),
        hidden("DoveCageOpen", (150, 0), (200, 240), "m2_cage_open"),
        hidden("CrowCageOpen", (crow_x, 0), (200, 240), "m2_cage_open", anchor=LEFT_MID),
        hidden("CrowFly", (crow_x, 0), (120, 80), "m2_crow"),
        # Flies off to the right facing right, and turns back (scale 1) with the paper.
        _mirrored(hidden("DoveFly", (150, 0), (120, 80), "m2_dove")),
        hidden("Paper", (70, -60), (70, 50), "m2_paper"),
        calls(_no_taps(pic("PaperTrigger", (70, -40), (140, 120), None, alpha=0,
                           handler="Btn_GetExam")),
              ("Btn_GetExam", ""), ("Btn_Open", "ExamPop")),
        hidden("Mom", (-200, 200), (200, 360), "m2_mom"),
        hidden("MomHead", (-200, 420), (110, 110), "m2_mom_head"),
        node("Dots", at(CENTER, (0, -250), (420, 70)), [text("", 40)]),
    ]
    exam = pop("ExamPop", (480, 620), [
        pic("Exam", (0, -20), (400, 500), "m2_exam", handler="Btn_ExamClick"),
        pic("Close", (-20, -20), (72, 72), "m2_close", handler="Btn_Close", target="ExamPop",
            anchor=TOP_RIGHT),
    ])
    fields = {
        "m_CrowImages": refs("CrowCage", "CrowFly"),
        "m_DoveImages": refs("DoveCage", "DoveFly"),
        "m_CageImages": refs("DoveCageOpen", "CrowCageOpen"),
        "m_PaperImage": ref(P + "Paper"),
        "m_RainbowImage": ref(P + "Rainbow"),
        "m_PaperTrigger": ref(P + "PaperTrigger"),
        "m_MomImage": ref(P + "Mom"),
        "m_MomHeadImages": refs("MomHead"),
        "m_Text": ref(P + "Dots"),
        "m_DoveSprite": sprite("m2_dove_paper"),
    }
    return level("Mission2", fields, [kids], extra=[exam])


def _filled(n):
    """Starts as an empty horizontal fill that is drawn fully opaque as it fills."""
    fill(n["components"][0], HORIZONTAL, 0, 0)["color"] = "#FFFFFFFF"
    return n


def _mirrored(n):
    n["scale"] = [-1, 1, 1]
    return n


# ---- level 3 ----

def mission3():
    eggs_from = [(-230, -330), (-120, -330), (120, -330), (230, -330)]
    lands = [(-70, 240), (-20, 200), (30, 250), (70, 205)]
    kids = [
        background("m3_room"),
        pic("Bed", (0, 120), (480, 360), "m3_bed"),
        pic("Man", (0, 230), (220, 130), "m3_man", handler="Btn_ManClick"),
        hidden("ManFailed", (0, 230), (220, 130), "m3_man_awake"),
        hidden("ManSuccess", (0, 230), (220, 130), "m3_man_dreaming"),
        hidden("SuccessImage", (150, 380), (200, 120), "m3_sweet_dream"),
        hidden("FailedImage", (-150, 380), (200, 120), "m3_egg_rain"),
        hidden("Flag", (-200, 120), (90, 140), "m3_flag"),
        opens_once(pic("Quilt", (0, 30), (420, 150), "m3_quilt", handler="Btn_OpenQuilt")),
        hidden("QuiltOpen", (0, 30), (420, 150), "m3_quilt_open"),
        hidden("Egg", (90, 30), (80, 60), "m3_egg", handler="Btn_GetEgg"),
        pic("Flower", (-200, -250), (100, 140), "m3_flower", handler="Btn_GetFlower"),
        hidden("FlyFlower", (-200, -250), (80, 110), "m3_flower"),
    ]
    kids += [hidden("EggBreak%d" % i, p, (70, 50), "m3_egg_broken") for i, p in enumerate(lands)]
    kids += [hidden("FlyEgg%d" % i, p, (60, 45), "m3_egg") for i, p in enumerate(eggs_from)]
    kids.append(letters("m3", (170, 300)))
    fields = {
        "m_FlowerImage": ref(P + "Flower"),
        "m_EggImage": ref(P + "Egg"),
        "m_QuiltImage": ref(P + "QuiltOpen"),
        "m_SuccessImage": ref(P + "SuccessImage"),
        "m_FailedImage": ref(P + "FailedImage"),
        "m_FlyFlowerImage": ref(P + "FlyFlower"),
        "m_ManFailed": ref(P + "ManFailed"),
        "m_EggImages": refs(*["FlyEgg%d" % i for i in range(4)]),
        "m_EggBreakImages": refs(*["EggBreak%d" % i for i in range(4)]),
        "m_Flag": ref(P + "Flag"),
        "m_ManSuccess": ref(P + "ManSuccess"),
        "m_FlowerSprite": sprite("item_Flower"),
        "m_EggSprite": sprite("item_Egg"),
        "m_ZTrans": refs(*["Letters/Z%d" % i for i in range(3)]),
    }
    return level("Mission3", fields, [kids])


# ---- level 4 ----

def mission4():
    kids = [
        background("m4_room"),
        pic("Sleeper", (-40, 330), (240, 140), "m4_sleeper"),
        pic("Window", (170, 330), (150, 150), "m4_window", handler="Btn_WindowClick"),
        pic("Zous", (170, 220), (80, 80), "m4_zous"),
        pic("Poster", (-160, 60), (190, 250), "m4_poster", handler="Btn_BreakPoster"),
        hidden("PosterBreak", (-160, 60), (190, 250), "m4_poster_torn"),
        hidden("WallBreak", (-160, 60), (150, 110), "m4_big_hole"),
        hidden("Holder", (-160, 60), (100, 50), "m4_brick_in_hole"),
        pic("Wall", (150, 40), (180, 130), "m4_wall", handler="Btn_BreakWall"),
        pic("Chai", (150, 40), (90, 60), "m4_chai"),
        hidden("WallHole", (150, 40), (180, 130), "m4_wall_hole", handler="Btn_GetBrike"),
        hidden("Brike", (150, 40), (100, 50), "m4_brick"),
        pic("Toilet", (-170, -250), (150, 150), "m4_toilet"),
        hidden("TollietWater", (-170, -200), (110, 50), "m4_water"),
        hidden("TollietMusic", (-170, -120), (110, 70), "m4_music"),
        pic("Writing", (20, -250), (170, 90), "m4_writing", handler="Btn_EraserText",
            children=[node("Text", at(CENTER, (0, 0), (170, 90)), [text("???", 22)])]),
        pic("Bible", (190, -250), (100, 80), "m4_bible", handler="Btn_GetBible"),
        letters("m4", (60, 300)),
    ]
    fields = {
        "m_BibleImage": ref(P + "Bible"),
        "m_PosterBreak": ref(P + "PosterBreak"),
        "m_HolderImage": ref(P + "Holder"),
        "m_WallBreak": ref(P + "WallBreak"),
        "m_BreakWallTrigger": ref(P + "Wall"),
        "m_BreakWall2Image": ref(P + "WallHole"),
        "m_BrikeImage": ref(P + "Brike"),
        "m_TollietWaterImage": ref(P + "TollietWater"),
        "m_TollietMusicImage": ref(P + "TollietMusic"),
        "m_chaiImage": ref(P + "Chai"),
        "m_BibleSprite": sprite("item_M4Bible"),
        "m_BrikeSprite": sprite("item_Brike"),
        "m_EraserText": ref(P + "Writing/Text"),
        "m_ZousTrans": ref(P + "Zous"),
        "m_ZTrans": refs(*["Letters/Z%d" % i for i in range(3)]),
        "m_BreakPoster": False,
        "m_BigHole": False,
    }
    return level("Mission4", fields, [kids])


def m4_bible():
    """The book's pop-up: the hammer hidden in its pages is taken once."""
    page = pop("M4Bible", (460, 520), [
        pic("Pages", (0, -10), (400, 440), "m4_bible_open"),
        pic("Hammer", (0, -10), (200, 110), "m4_hammer", raycast=True,
            extra=[giver(get=["M4Hummer"], hide=["Hammer"], taps_off=["Hammer"])]),
        pic("Close", (-20, -20), (72, 72), "m4_close", handler="Btn_Close", anchor=TOP_RIGHT),
    ], kind="BagPopBase")
    return page


PICTURES = [
    ("m1_room", 64, 114, "frame", "F3E6CC", "room"),
    ("m1_sleeper", 150, 90, "rounded", "9FB8D8", "sleeper"),
    ("m1_desk", 130, 85, "frame", "B07A4A", "desk"),
    ("m1_spot", 90, 45, "disc", "5A4A3A", "spot"),
    ("m1_drawing", 90, 45, "rounded", "E0508A", "drawing"),
    ("m1_drawer", 105, 60, "frame", "8A5A30", "drawer"),
    ("m1_drawer_open", 105, 60, "frame", "4A2E18", "open"),
    ("m1_mom", 100, 180, "rounded", "F0A0A0", "mom"),
    ("m1_mom_head", 55, 55, "disc", "F5C8A0", "mom head"),
    ("m2_room", 64, 114, "frame", "DDEEFF", "room"),
    ("m2_sleeper", 150, 85, "rounded", "9FB8D8", "sleeper"),
    ("m2_rainbow", 250, 80, "rounded", "FF9944", "rainbow"),
    ("m2_crow_cage", 100, 120, "frame", "333333", "crow cage"),
    ("m2_dove_cage", 100, 120, "frame", "BBBBBB", "dove cage"),
    ("m2_cage_open", 100, 120, "frame", "777777", "open cage"),
    ("m2_crow", 60, 40, "rounded", "222222", "crow"),
    ("m2_dove", 60, 40, "rounded", "F8F8F8", "dove"),
    ("m2_dove_paper", 60, 40, "rounded", "F8F8E0", "dove+paper"),
    ("m2_paper", 35, 25, "frame", "FFFFFF", "paper"),
    ("m2_exam", 200, 250, "frame", "FFFFF0", "exam 100"),
    ("m2_close", 36, 36, "disc", "CC3333", "X"),
    ("m2_mom", 100, 180, "rounded", "F0A0A0", "mom"),
    ("m2_mom_head", 55, 55, "disc", "F5C8A0", "mom head"),
    ("m3_room", 64, 114, "frame", "E8E0F0", "room"),
    ("m3_bed", 120, 90, "frame", "C0A080", "bed"),
    ("m3_man", 110, 65, "rounded", "9FB8D8", "man"),
    ("m3_man_awake", 110, 65, "rounded", "FFD080", "awake"),
    ("m3_man_dreaming", 110, 65, "rounded", "C0E0FF", "dreaming"),
    ("m3_sweet_dream", 100, 60, "rounded", "FFC0E0", "sweet dream"),
    ("m3_egg_rain", 100, 60, "rounded", "FFF0A0", "eggs!"),
    ("m3_flag", 45, 70, "frame", "DD3333", "flag"),
    ("m3_quilt", 140, 50, "rounded", "6699CC", "quilt"),
    ("m3_quilt_open", 140, 50, "rounded", "334D66", "lifted"),
    ("m3_egg", 40, 30, "disc", "FFF5DD", "egg"),
    ("m3_egg_broken", 35, 25, "disc", "FFD040", "broken"),
    ("m3_flower", 50, 70, "rounded", "FF6688", "flower"),
    ("m3_z", 20, 20, "disc", "FFFFFF", "z"),
    ("m4_room", 64, 114, "frame", "D8D8D0", "cell"),
    ("m4_sleeper", 120, 70, "rounded", "9FB8D8", "sleeper"),
    ("m4_window", 75, 75, "frame", "88BBEE", "window"),
    ("m4_zous", 40, 40, "disc", "555555", "guard"),
    ("m4_poster", 95, 125, "frame", "EECC66", "poster"),
    ("m4_poster_torn", 95, 125, "frame", "AA8833", "torn"),
    ("m4_big_hole", 75, 55, "disc", "222222", "big hole"),
    ("m4_brick_in_hole", 50, 25, "frame", "AA4422", "brick"),
    ("m4_wall", 90, 65, "frame", "998877", "wall"),
    ("m4_chai", 45, 30, "disc", "DD2222", "chai"),
    ("m4_wall_hole", 90, 65, "frame", "444444", "hole"),
    ("m4_brick", 50, 25, "frame", "AA4422", "brick"),
    ("m4_toilet", 75, 75, "rounded", "F0F0F0", "toilet"),
    ("m4_water", 55, 25, "rounded", "66AAFF", "water"),
    ("m4_music", 55, 35, "rounded", "AA66FF", "music"),
    ("m4_writing", 85, 45, "frame", "C8C0B0", "writing"),
    ("m4_bible", 50, 40, "frame", "553322", "bible"),
    ("m4_bible_open", 200, 220, "frame", "F5EEDD", "bible"),
    ("m4_hammer", 100, 55, "rounded", "777777", "hammer"),
    ("m4_close", 36, 36, "disc", "CC3333", "X"),
    ("m4_z", 20, 20, "disc", "FFFFFF", "z"),
]


def main():
    # Drawn at the size they are laid out at (the backgrounds fill the screen).
    make_pictures([(n, 640, 1136, s, c, t) if n.endswith("_room") else (n, 2 * w, 2 * h, s, c, t)
                   for n, w, h, s, c, t in PICTURES])
    for tree in (mission1(), mission2(), mission3(), mission4(), m4_bible()):
        write_template(tree)


if __name__ == "__main__":
    main()

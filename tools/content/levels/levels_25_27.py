"""Templates and placeholder pictures of levels 25 (the dreamer), 26 (the man on the road) and
27 (the television). Run from anywhere; writes content/prefabs/Mission25..27.template.json and
the m25_/m26_/m27_ pictures."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, giver, level, make_pictures, node, pic, ref,  # noqa: E402
                          write_template)

PICTURES = [
    ("m25_body", 260, 420, "rounded", "3366CC", "m25 body"),
    ("m25_quilt", 320, 260, "rounded", "CC8844", "m25 quilt"),
    ("m25_sleep", 140, 140, "disc", "FFCC99", "m25 asleep"),
    ("m25_wake", 140, 140, "disc", "FFDDAA", "m25 half awake"),
    ("m25_left_hit", 140, 140, "disc", "FF9999", "m25 slap left"),
    ("m25_right_hit", 140, 140, "disc", "FF9999", "m25 slap right"),
    ("m25_angry", 140, 140, "disc", "EE3333", "m25 angry"),
    ("m25_judge", 260, 420, "rounded", "222222", "m25 judge"),
    ("m25_dream", 150, 120, "rounded", "EEEEFF", "m25 dream"),
    ("m25_money", 120, 90, "rounded", "33AA33", "m25 money"),
    ("m25_flower", 120, 90, "disc", "EE66AA", "m25 flower"),
    ("m26_wall", 540, 200, "frame", "AA7755", "m26 wall"),
    ("m26_wheel", 100, 100, "disc", "333333", "m26 wheel"),
    ("m26_road", 640, 220, "frame", "555555", "m26 road"),
    ("m26_man_down", 300, 110, "rounded", "3366CC", "m26 man lying"),
    ("m26_man_up", 110, 240, "rounded", "3366CC", "m26 man up"),
    ("m26_man_die", 320, 130, "rounded", "99AACC", "m26 flattened"),
    ("m26_wheel_small", 70, 70, "disc", "333333", "m26 wheel"),
    ("m27_tv", 280, 220, "frame", "444444", "m27 tv"),
    ("m27_screen1", 220, 150, "frame", "66CCFF", "m27 channel 1"),
    ("m27_screen2", 220, 150, "frame", "FFCC66", "m27 channel 2"),
    ("m27_screen_break", 220, 150, "frame", "AAAAAA", "m27 sawn screen"),
    ("m27_tv_break", 280, 220, "frame", "772222", "m27 broken tv"),
    ("m27_off", 60, 44, "rounded", "EE2222", "m27 off"),
    ("m27_magic_fix", 280, 220, "disc", "CC88FF", "m27 magic"),
    ("m27_fix_effect", 280, 220, "disc", "FFEE88", "m27 repair"),
    ("m27_bandage", 120, 40, "rounded", "FFFFEE", "m27 bandage"),
    ("m27_boom", 300, 300, "disc", "FF6600", "m27 boom"),
    ("m27_man", 180, 300, "rounded", "3366CC", "m27 man"),
    ("m27_man_control", 180, 300, "rounded", "4477DD", "m27 remote"),
    ("m27_man_fix", 180, 300, "rounded", "44AA77", "m27 repairing"),
    ("m27_man_hited", 300, 160, "rounded", "8899CC", "m27 knocked out"),
    ("m27_hand", 90, 60, "rounded", "FFCC99", "m27 hand"),
    ("m27_hand_magic", 90, 60, "rounded", "CC88FF", "m27 magic hand"),
]

CLEAR = "#FFFFFF00"


def hidden(name, pos, size, picture, handler=None, arg=None):
    """A picture that starts hidden with taps off; a handler is bound for when its taps go
    on."""
    n = pic(name, pos, size, picture, alpha=0, handler=handler, arg=arg)
    n["components"][0]["raycastTarget"] = False
    return n


def area(name, pos, size, handler, arg=None, extra=None, raycast=True):
    """An invisible hit area."""
    n = pic(name, pos, size, None, handler=handler, arg=arg, extra=extra)
    n["components"][0]["color"] = CLEAR
    n["components"][0]["raycastTarget"] = raycast
    return n


def inactive(tree):
    tree["active"] = False
    return tree


def mission25():
    p = "Panels/Page0/"
    face = "Face/"
    dreams = [("Dream0", (-200, 330)), ("Dream1", (0, 390)), ("Dream2", (200, 330))]
    faces = ["ManSleep", "ManWake", "ManLeftHit", "ManRightHit", "ManAngry"]
    face_pics = {"ManSleep": "m25_sleep", "ManWake": "m25_wake", "ManLeftHit": "m25_left_hit",
                 "ManRightHit": "m25_right_hit", "ManAngry": "m25_angry"}
    page = [
        pic("ManBody", (0, -60), (260, 420), "m25_body"),
        pic("Quilt", (0, -200), (320, 260), "m25_quilt"),
        hidden("ManJudge", (0, -60), (260, 420), "m25_judge"),
    ] + [pic(f, (0, 80), (140, 140), face_pics[f]) if f == "ManSleep" else
         hidden(f, (0, 80), (140, 140), face_pics[f]) for f in faces] + [
        # The face reads swipes; its two tap areas lie on top of each other: the first poke
        # turns its own taps off and the second area's on.
        node("Face", at(CENTER, (0, 80), (160, 160)),
             [{"type": "M25DragFace", "m_Mission": ref("")}], [
                 area("FaceTap0", (0, 0), (160, 160), "Btn_FaceClick", 0,
                      extra=[giver(taps_off=[p + face + "FaceTap0"],
                                   taps_on=[p + face + "FaceTap1"])]),
                 area("FaceTap1", (0, 0), (160, 160), "Btn_FaceClick", 1, raycast=False),
             ]),
    ] + [pic(d, pos, (150, 120), "m25_dream", handler="Btn_DreamClick", arg=i)
         for i, (d, pos) in enumerate(dreams)] + [
        hidden("Money", (-200, 330), (120, 90), "m25_money"),
        hidden("Flower", (200, 330), (120, 90), "m25_flower"),
    ]
    fields = {"m_" + f: ref(p + f) for f in faces}
    fields.update({
        "m_ManBody": ref(p + "ManBody"), "m_ManJudge": ref(p + "ManJudge"),
        "m_Money": ref(p + "Money"), "m_Flower": ref(p + "Flower"),
        "m_QuiltTrans": ref(p + "Quilt"), "m_DreamGos": [ref(p + d) for d, _ in dreams],
        "m_FacePos": 0, "m_Count": 0,
    })
    return level("Mission25", fields, [page])


def mission26():
    p = "Panels/Page0/"
    man = p + "Man/"
    wall_x = [-195, -65, 65, 195]
    places = [-95, 0, 95]
    down = pic("DownMan", (0, 0), (300, 110), "m26_man_down", handler="Btn_ManClick",
               children=[inactive(pic("Wheel%d" % i, (x, 40), (70, 70), "m26_wheel_small"))
                         for i, x in enumerate(places)])
    # Standing, he still takes the drag (the level's drag helper sits on their parent).
    up = inactive(pic("UpMan", (0, 0), (110, 240), "m26_man_up", raycast=True,
                      children=[inactive(pic("Wheel%d" % i, (0, 80 - 60 * i), (70, 70),
                                             "m26_wheel_small")) for i in range(3)]))
    page = [
        pic("Wall", (0, 250), (540, 200), "m26_wall"),
    ] + [pic("Whell%d" % i, (x, 250), (100, 100), "m26_wheel", handler="Btn_AddWhell", arg=i)
         for i, x in enumerate(wall_x)] + [
        pic("Road", (0, -180), (640, 220), "m26_road"),
        node("Man", at(CENTER, (0, -180), (300, 240)),
             [{"type": "M26Down", "m_Mission": ref(""), "m_value": 0}], [
                 down, up,
                 # Covers the lying man and his wheels.
                 inactive(pic("ManDie", (0, 0), (320, 130), "m26_man_die")),
             ]),
    ]
    fields = {
        "m_Whells": [ref(p + "Whell%d" % i) for i in range(len(wall_x))],
        "m_DownMan": ref(man + "DownMan"), "m_UpMan": ref(man + "UpMan"),
        "m_ManDie": ref(man + "ManDie"),
        "m_DownWhells": [ref(man + "DownMan/Wheel%d" % i) for i in range(3)],
        "m_UpWhells": [ref(man + "UpMan/Wheel%d" % i) for i in range(3)],
        "m_WhellIndex": 0,
    }
    return level("Mission26", fields, [page])


def mission27():
    p = "Panels/Page0/"
    tv = (130, 180)
    man = (-150, -170)
    page = [
        pic("TVNormal", tv, (280, 220), "m27_tv", handler="Btn_ScreenClick"),
        pic("TVScreen1", (tv[0], tv[1] + 10), (220, 150), "m27_screen1"),
        hidden("TVScreen2", (tv[0], tv[1] + 10), (220, 150), "m27_screen2"),
        hidden("TVScreenBreak", (tv[0], tv[1] + 10), (220, 150), "m27_screen_break"),
        hidden("TVBreak", tv, (280, 220), "m27_tv_break"),
        hidden("MagicFix", tv, (280, 220), "m27_magic_fix"),
        hidden("FixEffect", tv, (280, 220), "m27_fix_effect"),
        hidden("Bandage1", (tv[0] - 40, tv[1] + 40), (120, 40), "m27_bandage"),
        hidden("Bandage2", (tv[0] + 40, tv[1] - 30), (120, 40), "m27_bandage"),
        pic("CloseTV", (tv[0] + 100, tv[1] - 80), (60, 44), "m27_off", handler="Btn_CloseTV"),
        pic("ManNormal", man, (180, 300), "m27_man", handler="Btn_ManClick"),
        hidden("ManControl", man, (180, 300), "m27_man_control"),
        hidden("ManFix", man, (180, 300), "m27_man_fix"),
        hidden("ManHited", (man[0], man[1] - 70), (300, 160), "m27_man_hited"),
        hidden("HandControl", (man[0] + 110, man[1] + 40), (90, 60), "m27_hand"),
        hidden("HandMagic", (man[0] + 110, man[1] + 40), (90, 60), "m27_hand_magic"),
        # A tap takes the toolbox; the bag splits it into the saw and the bomb.
        pic("Toolbox", (-170, 230), (120, 90), "item_M27Toolbox", raycast=True,
            extra=[giver(get=["M27Toolbox"], hide=[p + "Toolbox"], taps_off=[p + "Toolbox"])]),
    ]
    boom = pic("Boom", tv, (300, 300), "m27_boom")
    boom["scale"] = [0, 0, 1]
    page.append(boom)
    names = ["ManNormal", "ManControl", "ManFix", "ManHited", "HandControl", "HandMagic",
             "TVNormal", "TVScreen1", "TVScreen2", "TVScreenBreak", "TVBreak", "CloseTV",
             "MagicFix", "FixEffect", "Bandage1", "Bandage2"]
    fields = {"m_" + n: ref(p + n) for n in names}
    fields.update({"m_BoomTrans": ref(p + "Boom"), "m_SwitchScreen": 0, "m_ManClickTime": 0})
    return level("Mission27", fields, [page])


def main():
    make_pictures(PICTURES)
    for tree in (mission25(), mission26(), mission27()):
        write_template(tree)


if __name__ == "__main__":
    main()

"""Templates and placeholder pictures of levels 28 (the claw machine) and 29 (the archer).
Run from anywhere; writes content/prefabs/Mission28.template.json, Mission29.template.json
and the m28_/m29_ pictures."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (BOTTOM_MID, VERTICAL, at, fill, image, level,  # noqa: E402
                          make_pictures, node, pic, ref, write_template)

PRIZE_COLOURS = ["EE4444", "44AA44", "4477DD", "DDAA22"]

PICTURES = [
    ("m28_machine", 440, 840, "frame", "CC66AA", "m28 claw machine"),
    ("m28_line", 24, 331, "rounded", "444444", "m28 line"),
    ("m28_claw", 60, 40, "rounded", "888888", "m28 claw"),
    ("m28_chute", 90, 240, "frame", "999999", "m28 chute"),
    ("m28_tray", 90, 140, "frame", "999999", "m28 tray"),
    ("m28_man", 110, 440, "rounded", "3366CC", "m28 man"),
    ("m28_man_hold", 110, 440, "rounded", "3366CC", "m28 man holding"),
    ("m28_man_hit", 110, 440, "rounded", "222222", "m28 man blown up"),
    ("m28_boom", 160, 160, "disc", "FF8800", "m28 boom"),
] + [("m28_prize%d" % i, 50, 50, "disc", c, "m28 prize %d" % (i + 1))
     for i, c in enumerate(PRIZE_COLOURS)] + [
    ("m29_man", 120, 440, "rounded", "3366CC", "m29 archer"),
    ("m29_man_up", 120, 440, "rounded", "3366CC", "m29 aiming up"),
    ("m29_man_get", 120, 440, "rounded", "3366CC", "m29 holding"),
    ("m29_man_hurt", 120, 440, "rounded", "222222", "m29 hit"),
    ("m29_bow", 50, 160, "frame", "8B5A2B", "m29 bow"),
    ("m29_arrow", 100, 16, "rounded", "553311", "m29 arrow"),
    ("m29_arrow_up", 16, 100, "rounded", "553311", "m29 arrow up"),
    ("m29_target", 80, 80, "disc", "EE3333", "m29 target"),
    ("m29_target_hit", 80, 80, "disc", "993333", "m29 hit target"),
]

# The claw's x over each prize, in the machine's frame.
PRIZE_X = [-37.5, 30, 87.5, 140]
# Where the arrow lands on each target; the targets sit there.
TARGETS = [(192, 104.5), (26, 132), (117.5, 300)]


def hidden(name, pos, size, picture, handler=None):
    """A picture that starts hidden with taps off."""
    n = pic(name, pos, size, picture, alpha=0, handler=handler)
    n["components"][0]["raycastTarget"] = False
    return n


def clip(name, pos, size, picture):
    """A chute area: what drops into it shows only inside its rect."""
    n = pic(name, pos, size, picture)
    n["components"].append({"type": "RectMask2D"})
    return n


def mission28():
    m = "Panels/Page0/Machine/"
    prizes = [pic("Prize%d" % i, (x, 40), (50, 50), "m28_prize%d" % i, handler="BtnItemClick",
                  arg=i) for i, x in enumerate(PRIZE_X)]
    # The line hangs from the machine's top: its bottom end (the claw) is at its anchored y
    # and it is filled up from there, so the top end stays at 331 + 331 / 4 whatever its
    # length. It starts at its shortest over the chute, taps off until the claw hangs over
    # the fourth prize.
    line = node("Line", at((0.5, 0.5), (-140, 331), (24, 331), (0.5, 0)),
                [fill(image("m28_line"), VERTICAL, 0, 0.25),
                 {"type": "M28DragLine", "m_Mission": ref(""), "m_value": 0.25}],
                [node("Claw", at(BOTTOM_MID, (0, -10), (60, 40), (0.5, 0.5)),
                      [image("m28_claw")])])
    machine = pic("Machine", (20, 30), (440, 840), "m28_machine", children=prizes + [
        clip("ChuteUp", (-140, 150), (90, 240), "m28_chute"),
        clip("ChuteDown", (-140, -300), (90, 140), "m28_tray"),
        line,
    ])
    man = (-255, -180)
    boom = pic("Boom", (man[0] - 12, man[1] + 210), (160, 160), "m28_boom")
    boom["scale"] = [0, 0, 1]
    page = [
        machine,
        pic("Man", man, (110, 440), "m28_man"),
        hidden("ManHold", man, (110, 440), "m28_man_hold"),
        hidden("ManHit", man, (110, 440), "m28_man_hit"),
        boom,
    ]
    p = "Panels/Page0/"
    fields = {
        "m_ManImage": ref(p + "ManHold"), "m_ManHited": ref(p + "ManHit"),
        "m_Line": ref(m + "Line"), "m_BoomEffect": ref(p + "Boom"),
        "m_ItemTrans": [ref(m + "Prize%d" % i) for i in range(4)],
        "m_MaskTrans": [ref(m + "ChuteUp"), ref(m + "ChuteDown")],
        "m_Pos": PRIZE_X,
    }
    return level("Mission28", fields, [page])


def mission29():
    man = (-160, -170)
    bow = (-60, -150)
    targets = [pic("Target%d" % i, xy, (80, 80), "m29_target", handler="Btn_TargerClick", arg=i)
               for i, xy in enumerate(TARGETS)]
    hits = [hidden("TargetHit%d" % i, xy, (80, 80), "m29_target_hit")
            for i, xy in enumerate(TARGETS)]
    page = targets + hits + [
        pic("ManStand", man, (120, 440), "m29_man", handler="Btn_ManClick"),
        hidden("ManUp", man, (120, 440), "m29_man_up"),
        hidden("ManGet", man, (120, 440), "m29_man_get"),
        hidden("ManHurt", man, (120, 440), "m29_man_hurt"),
        pic("Bow", bow, (50, 160), "m29_bow"),
        pic("Arrow", bow, (100, 16), "m29_arrow"),
        hidden("FlyArrow1", bow, (100, 16), "m29_arrow"),
        hidden("FlyArrow2", (man[0], 60), (16, 100), "m29_arrow_up"),
    ]
    p = "Panels/Page0/"
    fields = {
        "m_ManHurt": ref(p + "ManHurt"), "m_ManStand": ref(p + "ManStand"),
        "m_ManUp": ref(p + "ManUp"), "m_ManGet": ref(p + "ManGet"),
        "m_BowImage": ref(p + "Bow"), "m_ArrowImage": ref(p + "Arrow"),
        "m_FlyArrow1": ref(p + "FlyArrow1"), "m_FlyArrow2": ref(p + "FlyArrow2"),
        "m_Targets": [ref(p + "Target%d" % i) for i in range(len(TARGETS))],
        "m_TargetsHurts": [ref(p + "TargetHit%d" % i) for i in range(len(TARGETS))],
    }
    return level("Mission29", fields, [page])


def main():
    make_pictures(PICTURES)
    for tree in (mission28(), mission29()):
        write_template(tree)


if __name__ == "__main__":
    main()

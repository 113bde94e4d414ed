"""Templates and placeholder pictures of levels 30 (the three signs), 31 (the corridor of
doors) and 32 (the baseball duel). Run from anywhere; writes
content/prefabs/Mission30..32.template.json and the m30_/m31_/m32_ pictures."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, giver, level, make_pictures, node, pic, ref,  # noqa: E402
                          write_template)

PICTURES = [
    ("m30_man", 200, 120, "rounded", "3366CC", "m30 sleeper"),
    ("m30_sign_rocket", 150, 100, "frame", "DDAA55", "m30 sign 1"),
    ("m30_sign_stones", 150, 100, "frame", "DDAA55", "m30 sign 2"),
    ("m30_sign_picture", 150, 100, "frame", "DDAA55", "m30 sign 3"),
    ("m30_rocket", 50, 110, "rounded", "CC3333", "m30 rocket"),
    ("m30_stone", 50, 50, "disc", "888888", "m30 stone"),
    ("m30_mark", 80, 80, "disc", "FFEE00", "m30 mark"),
    ("m30_final_rocket", 360, 260, "frame", "FF8844", "m30 rocket hit"),
    ("m30_final_stones", 360, 260, "frame", "999999", "m30 stones hit"),
    ("m30_final_picture", 360, 260, "frame", "AA66CC", "m30 picture"),
    ("m30_final_boom", 360, 260, "frame", "FF4400", "m30 awake"),
    ("m30_boom_effect", 220, 220, "disc", "FFAA00", "m30 rocket boom"),
    ("m30_explosion", 400, 400, "disc", "FF3300", "m30 explosion"),
    ("m31_corridor", 600, 700, "frame", "776655", "m31 corridor"),
    ("m31_door", 160, 300, "rounded", "8B5A2B", "m31 door"),
    ("m31_door_open", 160, 300, "rounded", "222222", "m31 open"),
    ("m31_man", 100, 200, "rounded", "3366CC", "m31 sleeper"),
    ("m31_sign_1", 140, 60, "frame", "EEEEEE", "m31 sign 1"),
    ("m31_sign_2", 140, 60, "frame", "EEEEEE", "m31 sign 2"),
    ("m31_sign_3", 140, 60, "frame", "EEEEEE", "m31 sign 3"),
    ("m31_block", 180, 110, "frame", "666666", "m31 block"),
    ("m31_block_open", 180, 110, "frame", "333333", "m31 broken block"),
    ("m31_arrow", 30, 110, "rounded", "AA7733", "m31 arrow"),
    ("m32_field", 600, 800, "frame", "5FA85F", "m32 field"),
    ("m32_enemy", 120, 200, "rounded", "CC3333", "m32 enemy"),
    ("m32_enemy_hit", 120, 200, "rounded", "992222", "m32 enemy hit"),
    ("m32_ball", 36, 36, "disc", "FFFFFF", "ball"),
    ("m32_man", 120, 220, "rounded", "3366CC", "m32 man"),
    ("m32_man_leg", 120, 220, "rounded", "3366CC", "m32 man leg"),
    ("m32_man_hit", 120, 220, "rounded", "3366CC", "m32 man hit"),
    ("m32_man_pot", 120, 220, "rounded", "3366CC", "m32 man pot"),
    ("m32_man_die", 220, 120, "rounded", "3366CC", "m32 man out"),
    ("m32_bat", 30, 140, "rounded", "AA7733", "bat"),
    ("m32_spot", 90, 60, "frame", "FFFFFF", "m32 spot"),
    ("m32_plate", 70, 50, "rounded", "FFFFFF", "plate"),
]


def hidden(name, pos, size, picture, handler=None, arg=None):
    """A picture that starts hidden with taps off; a handler is bound for when the level
    turns its taps on."""
    n = pic(name, pos, size, picture, alpha=0, handler=handler, arg=arg)
    n["components"][0]["raycastTarget"] = False
    return n


def scaled_out(name, pos, size, picture):
    """A picture that appears by growing from scale 0."""
    n = pic(name, pos, size, picture)
    n["scale"] = [0, 0, 1]
    return n


def scene(name, children):
    """A full-screen frame centred on the page, so its local coordinates are the screen's
    measured from the centre."""
    return node(name, at(CENTER, (0, 0), (640, 1136)), [], children)


# Mission30's marks: each in the middle of its open interval of x, all in the band y -190..-90.
M30_MARKS = [(-160, -140), (-28, -140), (105, -140)]


def mission30():
    s = "Panels/Page0/Scene/"
    signs = ["m30_sign_rocket", "m30_sign_stones", "m30_sign_picture"]
    finals = ["m30_final_rocket", "m30_final_stones", "m30_final_picture", "m30_final_boom"]
    stones = [(40, 460), (100, 430), (150, 470)]
    children = [
        pic("Man", (0, 40), (200, 120), "m30_man"),
    ] + [pic("Sign%d" % i, (-200 + 200 * i, 300), (150, 100), p, handler="Btn_SignClick", arg=i)
         for i, p in enumerate(signs)] + [
        pic("Rocket", (-200, -300), (50, 110), "m30_rocket"),
    ] + [pic("Stone%d" % i, xy, (50, 50), "m30_stone") for i, xy in enumerate(stones)] + [
        pic("Mark%d" % i, xy, (80, 80), "m30_mark") for i, xy in enumerate(M30_MARKS)] + [
        hidden("Final%d" % i, (0, 40), (360, 260), p) for i, p in enumerate(finals)] + [
        hidden("BoomEffect", (0, 40), (220, 220), "m30_boom_effect"),
        scaled_out("Boom", (0, -60), (400, 400), "m30_explosion"),
    ]
    fields = {
        "m_Finals": [ref(s + "Final%d" % i) for i in range(len(finals))],
        "m_Rocket": ref(s + "Rocket"), "m_BoomEffect": ref(s + "BoomEffect"),
        "m_BoomTrans": ref(s + "Boom"), "m_Parent": ref(s[:-1]),
        "m_StoneTrans": [ref(s + "Stone%d" % i) for i in range(len(stones))],
    }
    return level("Mission30", fields, [[scene("Scene", children)]])


def mission31():
    v = "Panels/Page0/View/"
    # The first door on the left; the view zooms to x +315 into it and to x -315 into the
    # others, which stand on the right.
    doors = [((-160, 0), (160, 300)), ((60, 60), (110, 220)), ((175, 90), (90, 180))]
    arrow = hidden("Arrow", (-160, -360), (30, 110), "m31_arrow")
    children = [
        pic("Corridor", (0, 0), (600, 700), "m31_corridor"),
    ] + [pic("Door%d" % i, xy, size, "m31_door") for i, (xy, size) in enumerate(doors)] + [
        # The open doorways take the doors' taps while still transparent.
        pic("DoorOpen%d" % i, xy, size, "m31_door_open", alpha=0, handler="Btn_DoorClick",
            arg=i) for i, (xy, size) in enumerate(doors)] + [
        hidden("Man", (-160, 0), (100, 200), "m31_man"),
        pic("Sign0", (-160, 190), (140, 60), "m31_sign_1"),
        hidden("Sign1", (-160, 190), (140, 60), "m31_sign_2"),
        hidden("Sign2", (-160, 190), (140, 60), "m31_sign_3"),
        hidden("Block", (-160, -150), (180, 110), "m31_block", handler="Btn_BlockClick"),
        hidden("BlockOpen", (-160, -150), (180, 110), "m31_block_open"),
        arrow,
        # The arrow's two halves lie in the corridor; the bag puts them together.
        pic("Stick", (90, -260), (120, 30), "item_M31Stick", raycast=True,
            extra=[giver(get=["M31Stick"], hide=[v + "Stick"], taps_off=[v + "Stick"])]),
        pic("Feather", (220, -260), (60, 100), "item_M31Feather", raycast=True,
            extra=[giver(get=["M31Feather"], hide=[v + "Feather"], taps_off=[v + "Feather"])]),
    ]
    fields = {
        "m_DoorOpens": [ref(v + "DoorOpen%d" % i) for i in range(len(doors))],
        "m_ArrowImage": ref(v + "Arrow"), "m_BlockImage": ref(v + "Block"),
        "m_BlockOpen": ref(v + "BlockOpen"), "m_Man": ref(v + "Man"),
        "m_DoorTexts": [ref(v + "Sign%d" % i) for i in range(3)],
        "m_Trans": ref(v[:-1]), "m_ArrowTrans": ref(v + "Arrow"), "m_Step": 0,
    }
    return level("Mission31", fields, [[scene("View", children)]])


def mission32():
    f = "Panels/Page0/Field/"
    man = (-150, 60)
    plate = pic("White", (150, -300), (70, 50), "m32_plate", handler="Btn_WhiteClick",
                extra=[{"type": "M32DragWhite", "m_Mission": ref(""),
                        "m_Parent": ref(f[:-1])}])
    children = [
        pic("Ground", (0, 0), (600, 800), "m32_field"),
        pic("EnemyStand", (80, 300), (120, 200), "m32_enemy", handler="Btn_EnemyClick"),
        hidden("EnemyHit", (80, 300), (120, 200), "m32_enemy_hit"),
        pic("ManStand", man, (120, 220), "m32_man", handler="Btn_ManClick"),
        hidden("ManLeg", man, (120, 220), "m32_man_leg"),
        hidden("ManHit", man, (120, 220), "m32_man_hit"),
        hidden("ManPot", man, (120, 220), "m32_man_pot"),
        hidden("ManDie", (-150, 0), (220, 120), "m32_man_die"),
        pic("Bat", (-90, 100), (30, 140), "m32_bat"),
        pic("Spot", (-165, -272), (90, 60), "m32_spot"),
        plate,
        pic("Ball", (40, 240), (36, 36), "m32_ball"),
    ]
    fields = {
        "m_ManStand": ref(f + "ManStand"), "m_ManLeg": ref(f + "ManLeg"),
        "m_ManHit": ref(f + "ManHit"), "m_ManPot": ref(f + "ManPot"),
        "m_ManDie": ref(f + "ManDie"), "m_BaseballBar": ref(f + "Bat"),
        "m_EnemyStand": ref(f + "EnemyStand"), "m_EnemyHit": ref(f + "EnemyHit"),
        "m_BaseballTrans": ref(f + "Ball"), "m_MovePos": False, "m_WhiteClick": False,
    }
    return level("Mission32", fields, [[scene("Field", children)]])


def main():
    make_pictures(PICTURES)
    for tree in (mission30(), mission31(), mission32()):
        write_template(tree)


if __name__ == "__main__":
    main()

"""Templates and placeholder pictures of levels 16 (the penalty kick), 17 (the bomb) and
18 (the crossing). Run from anywhere; writes content/prefabs/Mission16..18.template.json and
the m16_/m17_/m18_ pictures."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, at, image, level, make_pictures, node, pic, ref,  # noqa: E402
                          sprite, text, write_template)

PICTURES = [
    ("m16_field", 440, 830, "frame", "5FA85F", "m16 field"),
    ("m16_goal", 400, 200, "frame", "EEEEEE", "m16 goal"),
    ("m16_man", 90, 150, "rounded", "3366CC", "m16 keeper"),
    ("m16_dive", 150, 90, "rounded", "3366CC", "m16 dive"),
    ("m16_spot", 100, 50, "disc", "FFFFFF", "m16 spot"),
    ("m16_boom", 220, 220, "disc", "FF8800", "m16 boom"),
    ("m17_window", 160, 140, "frame", "88CCEE", "m17 window"),
    ("m17_wire", 200, 24, "rounded", "CC3333", "m17 wire"),
    ("m17_wire_cut", 140, 60, "rounded", "CC3333", "m17 cut wire"),
    ("m17_blast", 360, 360, "disc", "FF4400", "m17 blast"),
    ("m17_effect", 360, 360, "disc", "FFDD00", "m17 fireworks"),
    ("m18_road", 640, 120, "frame", "555555", "m18 road"),
    ("m18_car", 200, 90, "rounded", "DD3333", "m18 car"),
    ("m18_shadow", 200, 30, "rounded", "222222", "m18 shadow"),
    ("m18_man", 60, 120, "rounded", "3366CC", "m18 man"),
    ("m18_man_down", 120, 60, "rounded", "3366CC", "m18 man down"),
    ("m18_light", 80, 200, "frame", "333333", "m18 light"),
    ("m18_go", 50, 50, "disc", "33CC33", "m18 go"),
    ("m18_red", 50, 50, "disc", "EE2222", "m18 red"),
]

CLEAR = "#FFFFFF00"


def hidden(name, pos, size, picture, handler=None):
    """A picture that starts hidden with taps off; a handler is bound for when the level
    turns its taps on."""
    n = pic(name, pos, size, picture, alpha=0, handler=handler)
    n["components"][0]["raycastTarget"] = False
    return n


def scaled_out(name, pos, size, picture):
    """A picture that appears by growing from scale 0."""
    n = pic(name, pos, size, picture)
    n["scale"] = [0, 0, 1]
    return n


def area(name, pos, size, handler):
    """An invisible hit area."""
    n = pic(name, pos, size, None, handler=handler)
    n["components"][0]["color"] = CLEAR
    return n


def mission16():
    f = "Panels/Page0/Field/"
    balls = [("BasketBall", -140), ("BaseBall", 0), ("SoccerBall", 140)]
    field = pic("Field", (0, 0), (440, 830), "m16_field", handler="Btn_PlayFieldClick",
                children=[
                    pic("Goal", (0, 260), (400, 200), "m16_goal"),
                    pic("ManStand", (0, 230), (90, 150), "m16_man", handler="Btn_DropPhone"),
                    hidden("ManPull", (0, 230), (150, 90), "m16_dive"),
                    pic("Spot", (0, -180), (100, 50), "m16_spot", handler="Btn_SetPenalty"),
                ] + [pic(b, (x, -330), (70, 70), "item_" + b, handler="Btn_Get" + b)
                     for b, x in balls] + [
                    hidden("Phone", (-40, 200), (40, 60), "item_Phone", handler="Btn_GetPhone"),
                    scaled_out("Boom", (0, 0), (220, 220), "m16_boom"),
                ])
    fields = {"m_%sImage" % b: ref(f + b) for b, _ in balls}
    fields.update({"m_%sSprite" % b: sprite("item_" + b) for b, _ in balls})
    fields.update({
        "m_PhoneImage": ref(f + "Phone"), "m_SetPenaltyTrigger": ref(f + "Spot"),
        "m_ManStandIamge": ref(f + "ManStand"), "m_ManPullBallImage": ref(f + "ManPull"),
        "m_PhoneSpirte": sprite("item_Phone"), "m_BoomTrans": ref(f + "Boom"),
        "m_PanelTrans": ref(f[:-1]),
    })
    return level("Mission16", fields, [[field]])


def mission17():
    p = "Panels/Page0/"
    bomb = pic("Bomb", (0, -60), (120, 120), "item_Boom", raycast=True,
               extra=[{"type": "Boom", "m_Mission": ref("")}])
    count = node("Count", at(CENTER, (0, -60), (120, 120)), [text("5", 56, "#FFFFFFFF")])
    page = [
        pic("Window", (-32, 320), (160, 140), "m17_window", handler="Btn_DropWindow"),
        pic("Saw", (-190, 120), (110, 70), "item_Saw", handler="Btn_GetSaw"),
        pic("Axe", (190, 120), (90, 90), "item_Axe", handler="Btn_GetAxe"),
        bomb,
        count,
        # Lies over the bomb: the first touch of the bomb lights its fuse.
        area("Trigger", (0, -60), (140, 140), "Btn_Start"),
        hidden("LineComplete", (0, -150), (200, 24), "m17_wire"),
        hidden("LineBreak", (0, -220), (140, 60), "m17_wire_cut", handler="Btn_CompleteLine"),
        hidden("BoomBreak", (0, -60), (360, 360), "m17_blast"),
        scaled_out("BoomEffect", (0, -60), (360, 360), "m17_effect"),
    ]
    fields = {
        "m_Text": ref(p + "Count"), "m_Trigger": ref(p + "Trigger"),
        "m_BoomImage": ref(p + "Bomb"), "m_BoomBreakImage": ref(p + "BoomBreak"),
        "m_BoomLineCompleteImage": ref(p + "LineComplete"),
        "m_BoomLineBreakImage": ref(p + "LineBreak"), "m_SawImage": ref(p + "Saw"),
        "m_AxeImage": ref(p + "Axe"), "m_BoomEffectTrans": ref(p + "BoomEffect"),
        "m_SawSprite": sprite("item_Saw"), "m_AxeSprite": sprite("item_Axe"),
        "m_BoomSprite": sprite("item_Boom"), "m_Timer": 5,
    }
    return level("Mission17", fields, [page])


def mission18():
    p = "Panels/Page0/"
    cars = range(2)
    page = [
        pic("Road", (0, -98), (640, 120), "m18_road"),
        pic("Light", (-200, 230), (80, 200), "m18_light", handler="Btn_LightClick"),
        pic("Go", (-200, 270), (50, 50), "m18_go"),
        hidden("Red", (-200, 270), (50, 50), "m18_red"),
        # Starts on the near pavement, where the cars can't reach him.
        pic("Man", (138, -300), (60, 120), "m18_man"),
    ] + [hidden("Shadow%d" % i, (-534.5, -98), (200, 30), "m18_shadow") for i in cars] + [
        pic("Car%d" % i, (-534.5, -98), (200, 90), "m18_car") for i in cars] + [
        # The cars race past too fast to hit: the whole stretch of road they use takes the tap.
        area("CarTrigger", (0, -60), (420, 200), "Btn_CarClick"),
    ]
    fields = {
        "m_RedLights": [ref(p + "Go"), ref(p + "Red")],
        "m_CarShadows": [ref(p + "Shadow%d" % i) for i in cars],
        "m_ManDownSprite": sprite("m18_man_down"),
        "m_CarTrans": [ref(p + "Car%d" % i) for i in cars],
        "m_ManTrans": ref(p + "Man"),
    }
    return level("Mission18", fields, [page])


def main():
    make_pictures(PICTURES)
    for tree in (mission16(), mission17(), mission18()):
        write_template(tree)


if __name__ == "__main__":
    main()

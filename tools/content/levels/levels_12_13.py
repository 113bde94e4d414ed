"""Templates and placeholder pictures of level 12 (the race to the office) and level 13 (the
car race). Run from anywhere; writes content/prefabs/Mission12/13.template.json and the
m12_* / m13_* pictures."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from template_kit import (CENTER, LEFT_MID, at, level, make_pictures, node, pic, ref,  # noqa: E402
                          sprite, write_template)

PICTURES = [
    # level 12
    ("m12_bed", 300, 140, "rounded", "8899CC", "bed"),
    ("m12_bedtable", 140, 150, "frame", "AA7744", "bedside table"),
    ("m12_bedtable_open", 140, 150, "frame", "CC9955", "table open"),
    ("m12_man_stand", 150, 300, "rounded", "4477AA", "man"),
    ("m12_man_lookclock", 150, 300, "rounded", "5588CC", "looks at clock"),
    ("m12_man_small", 60, 120, "rounded", "4477AA", "man"),
    ("m12_clock", 180, 180, "disc", "EEEEEE", "clock"),
    ("m12_hand", 12, 80, "frame", "222222", ""),
    ("m12_poketdoor", 90, 130, "rounded", "DD66CC", "pocket door"),
    ("m12_window", 160, 180, "frame", "88CCEE", "window"),
    ("m12_dragonfly", 90, 60, "disc", "66AA44", "dragonfly"),
    ("m12_door", 150, 260, "frame", "996633", "door"),
    ("m12_door_open", 150, 260, "frame", "332211", "door open"),
    ("m12_spot1", 140, 200, "frame", "BBBBBB", "portal spot 1"),
    ("m12_spot2", 140, 200, "frame", "BBBBBB", "portal spot 2"),
    ("m12_portal", 140, 200, "rounded", "AA66DD", "portal"),
    ("m12_portal_open", 140, 200, "rounded", "DDAAFF", "portal open"),
    ("m12_sleepportal", 160, 90, "rounded", "AA66DD", "portal"),
    ("m12_sleepportal_open", 160, 90, "rounded", "DDAAFF", "portal open"),
    ("m12_sleepman", 100, 160, "rounded", "6688BB", "sleeper"),
    ("m12_desk", 200, 100, "frame", "AA7744", "office desk"),
    ("m12_desk_open", 200, 100, "frame", "CC9955", "desk open"),
    ("m12_officeportal", 120, 180, "rounded", "AA66DD", "portal"),
    ("m12_officeportal_open", 120, 180, "rounded", "DDAAFF", "portal open"),
    ("m12_flashman", 120, 90, "rounded", "EEAA22", "messenger"),
    # level 13
    ("m13_track", 640, 100, "frame", "777777", "track"),
    ("m13_car1", 160, 80, "rounded", "CC3333", "car 1"),
    ("m13_car2", 160, 80, "rounded", "3366CC", "car 2"),
    ("m13_face1", 200, 200, "disc", "EEBB88", "car 1 late"),
    ("m13_face2", 200, 200, "disc", "EEBB88", "car 2 late"),
    ("m13_face_win", 200, 200, "disc", "FFDD44", "winner"),
    ("m13_sleepman", 260, 120, "rounded", "6688BB", "sleeper"),
    ("m13_wrench", 120, 40, "rounded", "999999", "wrench"),
    ("m13_lever1", 70, 150, "frame", "555555", "lever 1"),
    ("m13_lever2", 70, 120, "frame", "555555", "lever 2"),
    ("m13_knob", 60, 30, "rounded", "DD4444", ""),
    ("m13_damper", 110, 150, "frame", "886644", "damper"),
    ("m13_go", 130, 100, "rounded", "44AA44", "GO"),
]

P0, P1, P2 = "Panels/Page0/", "Panels/Page1/", "Panels/Page2/"


def hidden(name, pos, size, picture, handler=None):
    """A picture that starts transparent with taps off (a handler is only reached once the
    level turns its taps on)."""
    n = pic(name, pos, size, picture, alpha=0, handler=handler)
    n["components"][0]["raycastTarget"] = False
    return n


def decor(name, pos, size, picture, children=None):
    return pic(name, pos, size, picture, children=children)


def mission12():
    pointer = node("Pointer", at(CENTER, (0, 0), (12, 80), (0.5, 0)),
                   [{"type": "Image", "color": "#FFFFFFFF", "raycastTarget": False,
                     "sprite": sprite("m12_hand")}])
    pointer["rotation"] = [0, 0, 30]  # five to the hour; the last 30 degrees strike it
    bedroom = [
        decor("Bed", (60, -330), (300, 140), "m12_bed"),
        pic("BedTable", (-200, -250), (140, 150), "m12_bedtable", handler="Btn_TableClick"),
        hidden("BedTableOpen", (-200, -250), (140, 150), "m12_bedtable_open"),
        hidden("TableMan", (-200, -250), (60, 120), "m12_man_small"),
        decor("Clock", (0, 330), (180, 180), "m12_clock", children=[pointer]),
        decor("ManStand", (0, -20), (150, 300), "m12_man_stand"),
        hidden("ManLookClock", (0, -20), (150, 300), "m12_man_lookclock"),
        decor("PoketDoor", (190, -150), (90, 130), "m12_poketdoor"),
        pic("DemensionTrigger", (190, -150), (90, 130), None, alpha=0,
            handler="Btn_GetPoketDoor"),
    ]
    hall = [
        pic("Window", (190, 250), (160, 180), "m12_window", handler="Btn_WindowClick"),
        decor("Dragonfly", (60, 240), (90, 60), "m12_dragonfly"),
        pic("Door", (-150, 200), (150, 260), "m12_door", handler="Btn_DoorClick"),
        hidden("DoorOpen", (-150, 200), (150, 260), "m12_door_open"),
        hidden("DoorMan", (-150, 170), (60, 120), "m12_man_small"),
        pic("Spot1", (-150, -230), (140, 200), "m12_spot1", handler="Btn_SetPoketDoor"),
        hidden("DemensionDoor", (-150, -230), (140, 200), "m12_portal",
               handler="Btn_DemensionDoorClick"),
        hidden("DemensionDoorOpen", (-150, -230), (140, 200), "m12_portal_open"),
        hidden("DemensionMan", (-150, -230), (60, 120), "m12_man_small"),
        pic("Spot2", (150, -230), (140, 200), "m12_spot2", handler="Btn_SetSuccessDimension"),
        hidden("SuccessDoor", (150, -230), (140, 200), "m12_portal",
               handler="Btn_SuccessDimensionClick"),
        hidden("SuccessOpen", (150, -230), (140, 200), "m12_portal_open"),
        hidden("SuccessMan", (150, -230), (60, 120), "m12_man_small"),
        hidden("SleepDoor", (0, 60), (160, 90), "m12_sleepportal"),
        hidden("SleepOpen", (0, 60), (160, 90), "m12_sleepportal_open"),
        # Waits above the screen until the sleep portal drops him into the hall.
        decor("SleepMan", (2.3, 760), (100, 160), "m12_sleepman"),
    ]
    office = [
        decor("OfficeDesk", (170, -60), (200, 100), "m12_desk"),
        hidden("OfficeTableOpen", (170, -60), (200, 100), "m12_desk_open"),
        decor("OfficeDoorOpen", (-181, 100), (150, 260), "m12_door_open"),
        hidden("DemensinOfficeDoor", (-160, -220), (120, 180), "m12_officeportal"),
        hidden("OfficeDemensionDoorOpen", (-160, -220), (120, 180), "m12_officeportal_open"),
        # The messenger waits off the right edge, carrying the man.
        decor("FlashMan", (420, 300), (120, 90), "m12_flashman",
              children=[decor("SendMan", (0, -90), (60, 120), "m12_man_small")]),
        # Over all three pages: the first tap anywhere wakes him and starts the clock.
        node("Trigger", at(LEFT_MID, (-1280, 0), (1920, 1136), (0, 0.5)),
             [{"type": "Image", "color": "#FFFFFF00", "raycastTarget": True},
              {"type": "Button", "onClick": [{"target": "", "handler": "Btn_Start"}]}]),
    ]
    fields = {
        "m_ManStandImage": ref(P0 + "ManStand"),
        "m_ManLookClock": ref(P0 + "ManLookClock"),
        "m_BedTableOpen": ref(P0 + "BedTableOpen"),
        "m_OfficeTableOpen": ref(P2 + "OfficeTableOpen"),
        "m_DoorManImage": ref(P1 + "DoorMan"),
        "m_DoorOpenImage": ref(P1 + "DoorOpen"),
        "m_OfficeDoorOpen": ref(P2 + "OfficeDoorOpen"),
        "m_PoketDoorImage": ref(P0 + "PoketDoor"),
        "m_DemensionTrigger": ref(P0 + "DemensionTrigger"),
        "m_DemensionDoorImage": ref(P1 + "DemensionDoor"),
        "m_DemensionDoorOpen": ref(P1 + "DemensionDoorOpen"),
        "m_DemensinOfficeDoor": ref(P2 + "DemensinOfficeDoor"),
        "m_OfficeDemensionDoorOpen": ref(P2 + "OfficeDemensionDoorOpen"),
        "m_DemensionManImage": ref(P1 + "DemensionMan"),
        "m_SuccessDimensionDoor": ref(P1 + "SuccessDoor"),
        "m_SuccessDimensionOpen": ref(P1 + "SuccessOpen"),
        "m_SleepDimensionDoor": ref(P1 + "SleepDoor"),
        "m_SleepDimensionOpen": ref(P1 + "SleepOpen"),
        "m_SleepMan": ref(P1 + "SleepMan"),
        "m_SuccessMan": ref(P1 + "SuccessMan"),
        "m_Trigger": ref(P2 + "Trigger"),
        "m_DoorSprite": sprite("item_PoketDoor"),
        "m_TableManTrans": ref(P0 + "TableMan"),
        "m_FlashManTrans": ref(P2 + "FlashMan"),
        "m_SendManTrans": ref(P2 + "FlashMan/SendMan"),
        "m_PointerTrans": ref(P0 + "Clock/Pointer"),
        "m_ManDragonflyTrans": ref(P1 + "Dragonfly"),
    }
    return level("Mission12", fields, [bedroom, hall, office], panel_nums=2)


def mission13():
    page = [
        decor("Track", (0, -129.5), (640, 100), "m13_track"),
        pic("Car0", (20, -129.5), (160, 80), "m13_car1", handler="Btn_ExchangeCar"),
        hidden("Car1", (20, -129.5), (160, 80), "m13_car2"),
        hidden("Face0", (0, 330), (200, 200), "m13_face1"),
        hidden("Face1", (0, 330), (200, 200), "m13_face2"),
        hidden("Face2", (0, 330), (200, 200), "m13_face_win"),
        hidden("Wrench", (0, -10), (120, 40), "m13_wrench", handler="Btn_GetWrench"),
        pic("SleepMan", (0, 20), (260, 120), "m13_sleepman", handler="Btn_UpSleepMan"),
        pic("Lever1", (-170, -265), (70, 150), "m13_lever1", handler="Btn_Value1Change"),
        decor("Knob1", (-170, -315), (60, 30), "m13_knob"),
        hidden("Lever2", (0, -262), (70, 120), "m13_lever2", handler="Btn_Value2Change"),
        decor("Knob2", (0, -235), (60, 30), "m13_knob"),
        pic("Damp", (0, -262), (110, 150), "m13_damper", handler="Btn_RemoveDamp"),
        pic("Go", (190, -265), (130, 100), "m13_go", handler="Btn_Go"),
    ]
    # The second lever's slot is drawn from the start; only its taps wait for the damper.
    page[10]["components"][0]["color"] = "#FFFFFFFF"
    p = "Panels/Page0/"
    fields = {
        "m_CarImages": [ref(p + "Car0"), ref(p + "Car1")],
        "m_FaceImages": [ref(p + "Face0"), ref(p + "Face1"), ref(p + "Face2")],
        "m_Trigger2": ref(p + "Lever2"),
        "m_WrenchImage": ref(p + "Wrench"),
        "m_DampImage": ref(p + "Damp"),
        "m_WrenchSprite": sprite("item_Wrench"),
        "m_SleepManTrans": ref(p + "SleepMan"),
        "m_ValueTrans": [ref(p + "Knob1"), ref(p + "Knob2")],
        "m_value1Pos": [-315, -265, -216],
        "m_value2Pos": [-235, -290],
        "m_value1": 0,
        "m_value2": 0,
        "m_carIndex": 0,
    }
    return level("Mission13", fields, [page])


def main():
    make_pictures(PICTURES)
    write_template(mission12())
    write_template(mission13())


if __name__ == "__main__":
    main()

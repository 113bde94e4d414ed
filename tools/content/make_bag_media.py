#!/usr/bin/env python3
"""Writes the bag's item table and its placeholder pictures.

Usage: tools/content/make_bag_media.py [PACKER]
  PACKER: the packer executable (default build/tools/packer; build it first with
  `cmake --build build --target packer`).

Writes content/gamedatas/BagItems.json from the ITEMS table below, a slot picture
"item_<name>" (96 x 96) for every item, a big picture "item_<name>_big" (400 x 400) for the
items that show one, and the bag window's own pictures ("bag_..."), all in content/textures/.
Run it again after changing the table; the output is committed.
"""

import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
TEXTURES = ROOT / "content" / "textures"
TABLE = ROOT / "content" / "gamedatas" / "BagItems.json"

NORMAL, BAG_POP, TIP, COMBI, SPLIT = 0, 1, 2, 3, 4
COLOURS = {NORMAL: "4A90D9", BAG_POP: "D98E4A", TIP: "F0AD4E", COMBI: "5CB85C", SPLIT: "9B59B6"}

# (name, kind, has a big picture). Names are the levels' own; a Combi or Split item needs its
# big picture, since tapping that picture is what combines or splits it.
ITEMS = [
    ("Eraser", NORMAL, False),
    ("Pen", NORMAL, False),
    ("Egg", NORMAL, False),
    ("Flower", NORMAL, False),
    ("M4Bible", BAG_POP, False),
    ("M4Hummer", NORMAL, False),
    ("Brike", NORMAL, False),
    ("Bird", NORMAL, False),
    ("AirPlane", NORMAL, False),
    ("GameConsolo", NORMAL, False),
    ("Ball", NORMAL, False),
    ("Man", NORMAL, False),
    ("Axe", NORMAL, False),
    ("Ring", NORMAL, False),
    ("Board", NORMAL, False),
    ("Rope", NORMAL, False),
    ("Box", NORMAL, False),
    ("Banana", NORMAL, False),
    ("Magazine", NORMAL, False),
    ("Stairs", NORMAL, False),
    ("PoketDoor", NORMAL, False),
    ("Wrench", NORMAL, False),
    ("Phone", NORMAL, False),
    ("BasketBall", NORMAL, False),
    ("BaseBall", NORMAL, False),
    ("SoccerBall", NORMAL, False),
    ("Saw", NORMAL, False),
    ("Boom", NORMAL, False),
    ("Kite", NORMAL, False),
    ("Bear", NORMAL, False),
    ("M21Rope", NORMAL, False),
    ("M21Hummer", NORMAL, False),
    ("M24Brick", NORMAL, False),
    ("M24Flower", NORMAL, False),
    ("M24Rope", NORMAL, False),
    ("M24Soccer", NORMAL, False),
    # Level 27's saw and bomb come out of one toolbox, split in the bag.
    ("M27Toolbox", SPLIT, True),
    ("M27Saw", NORMAL, False),
    ("M27Boom", NORMAL, False),
    ("M27Switch", NORMAL, False),
    # Level 31's arrow is put together from a stick and a feather.
    ("M31Stick", COMBI, True),
    ("M31Feather", COMBI, True),
    ("M31Arrow", NORMAL, False),
    ("M34Hummer", NORMAL, False),
    ("M35Hummer", NORMAL, False),
    ("M37Spring", NORMAL, False),
]

# The bag window's own pictures: (name, width, height, shape, colour, label).
CHROME = [
    ("bag_Strip", 640, 150, "frame", "2F4F6F", "Bag"),
    ("bag_Slot", 120, 120, "rounded", "8FA9C4", ""),
    ("bag_Close", 64, 64, "disc", "C0392B", "X"),
]


def picture(packer, name, w, h, shape, colour, label):
    out = TEXTURES / (name + ".png")
    subprocess.run([packer, "picture", str(out), str(w), str(h), shape, colour, label], check=True)


def main():
    packer = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "tools" / "packer")
    if not pathlib.Path(packer).is_file():
        sys.exit(f"no packer at {packer}: cmake --build build --target packer")
    infos = []
    for name, kind, big in ITEMS:
        slot = "item_" + name
        big_name = slot + "_big" if big else ""
        picture(packer, slot, 96, 96, "rounded", COLOURS[kind], name)
        if big:
            picture(packer, big_name, 400, 400, "frame", COLOURS[kind], name)
        infos.append({"Texts": [name, slot, str(kind), big_name]})
    for args in CHROME:
        picture(packer, *args)
    temp = TABLE.with_suffix(".json.tmp")
    rows = ",\n".join("  " + json.dumps(row, ensure_ascii=False) for row in infos)
    temp.write_text('{"Infos": [\n' + rows + "\n]}\n")
    temp.replace(TABLE)


if __name__ == "__main__":
    main()

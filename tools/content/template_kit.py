"""Building blocks of the game's object templates (windows, levels, pop-ups).

Everything is laid out for the 640 x 1136 portrait reference. A node's children draw (and take
taps) after, so over, their parent and earlier siblings. Fields that refer to objects of the
same template are written as ref("Path/From/Root").
"""

import json
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "prefabs")

# Window layers (the UI root's Depth).
DOWN, MID, TOP = 0, 1, 2

DIM = "#000000A0"
WHITE = "#FFFFFFFF"
DARK_TEXT = "#333333FF"


def stretch():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "pos": [0, 0],
            "size": [0, 0]}


def at(anchor, pos, size, pivot=None):
    return {"anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot if pivot is not None else anchor), "pos": list(pos),
            "size": list(size)}


CENTER = (0.5, 0.5)
TOP_MID = (0.5, 1)
BOTTOM_MID = (0.5, 0)
TOP_LEFT = (0, 1)
TOP_RIGHT = (1, 1)
LEFT_MID = (0, 0.5)
RIGHT_MID = (1, 0.5)
BOTTOM_LEFT = (0, 0)
BOTTOM_RIGHT = (1, 0)


def node(name, rect, components=None, children=None, active=True):
    return {"name": name, "active": active, "rect": rect, "rotation": [0, 0, 0],
            "scale": [1, 1, 1], "components": components or [], "children": children or []}


def image(picture=None, color=WHITE, raycast=False, enabled=True):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if picture:
        c["sprite"] = sprite(picture)
    if not enabled:
        c["enabled"] = False
    return c


def sprite(picture):
    return {"bundle": "textures", "name": picture}


# Fill methods of a filled image, and the image type that draws only the filled share.
HORIZONTAL, VERTICAL = 0, 1
FILLED = 3


def fill(component, method, origin, amount):
    """Makes an image component a filled one: only the share `amount` of it is drawn, from
    origin 0 (left or bottom) or 1 (right or top). Levels fill or drain it by that amount."""
    component.update({"imageType": FILLED, "fillMethod": method, "fillOrigin": origin,
                      "fillAmount": amount})
    return component


def text(value, size=28, color=DARK_TEXT, align=4):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align,
            "color": color, "raycastTarget": False}


def button(handler, arg=None, target=""):
    call = {"target": target, "handler": handler}
    if arg is not None:
        call["arg"] = arg
    return {"type": "Button", "onClick": [call]}


def ref(path):
    return {"ref": path}


def label(value, size=28, color=WHITE):
    return node("Text", stretch(), [text(value, size, color)])


def btn(name, rect, picture, handler, arg=None, caption=None, active=True, enabled=True,
        caption_size=28):
    children = [label(caption, caption_size)] if caption is not None else []
    return node(name, rect, [image(picture, raycast=True, enabled=enabled),
                             button(handler, arg)], children, active)


def window(name, depth, fields, children, root_components=None):
    comp = {"type": name, "m_Depth": depth}
    comp.update(fields)
    return node(name, stretch(), (root_components or []) + [comp], children)


def dim_mask(name, handler=None):
    """A dark full-screen mask that swallows taps; sized to the full screen by code."""
    comps = [image(None, DIM, raycast=True)]
    if handler:
        comps.append(button(handler))
    return node(name, at(CENTER, (0, 0), (640, 1136)), comps)


def write_template(tree, name=None):
    """Writes one template into content/prefabs/ through a temporary file and a rename."""
    path = os.path.join(OUT, (name or tree["name"]) + ".template.json")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(tree, f, ensure_ascii=False, indent=1)
        f.write("\n")
    os.replace(path + ".tmp", path)


# ---- levels ----

PAGE = 640  # the pitch of a level's side-by-side panels


def level(name, fields, panels, panel_nums=0, extra=None):
    """A level: its component on the root, the strip "Panels" holding one node per page
    (each a list of children, laid out in the page's own 640 x 1136 frame), then the extra
    nodes (pop-ups, panels) over the strip."""
    pages = [node("Page%d" % i, at(LEFT_MID, (PAGE * i, 0), (PAGE, 1136), (0, 0.5)), [], kids)
             for i, kids in enumerate(panels)]
    strip = node("Panels", at(LEFT_MID, (0, 0), (PAGE * len(panels), 1136), (0, 0.5)), [], pages)
    comp = {"type": name, "m_PanelsTrans": ref("Panels"), "m_PanelNums": panel_nums}
    comp.update(fields)
    return node(name, stretch(), [comp], [strip] + (extra or []))


def pic(name, pos, size, picture, raycast=False, alpha=1.0, handler=None, arg=None,
        extra=None, children=None, active=True, anchor=CENTER, target=""):
    """A picture; with a handler it is a button calling that handler on the template root's
    component (or on the object at path target, e.g. a pop-up's Btn_Open). alpha 0 makes it
    start hidden (hidden pictures should start with taps off)."""
    img = image(picture, color="#FFFFFF%02X" % round(alpha * 255), raycast=raycast or
                bool(handler))
    comps = [img]
    if handler:
        comps.append(button(handler, arg, target))
    return node(name, at(anchor, pos, size), comps + (extra or []), children, active)


def giver(get=(), delete=(), need="", hide=(), show=(), taps_off=(), taps_on=(),
          invisible=(), visible=(), delete_bag_pop=None):
    """An item giver component (OperationGetItem); picture lists are refs."""
    c = {"type": "OperationGetItem", "m_NeedItemName": need, "m_GetItemName": list(get),
         "m_DeleteItemName": list(delete), "m_HideImages": [ref(p) for p in hide],
         "m_ShowImages": [ref(p) for p in show], "m_RayCastFalseImages": [ref(p) for p in taps_off],
         "m_RayCastTrueImages": [ref(p) for p in taps_on],
         "m_InVisiableImages": [ref(p) for p in invisible],
         "m_VisiableImages": [ref(p) for p in visible]}
    if delete_bag_pop:
        c["m_DeleteBagPop"] = ref(delete_bag_pop)
    return c


def pop(name, size, children, cut_out=False, kind="PopBase", fields=None, picture=None):
    """A pop-up of a level (opened by a button calling Btn_Open on it, closed by its own
    close button); starts inactive. kind "BagPopBase" for a bag item's pop-up template."""
    comp = {"type": kind}
    if cut_out:
        comp["m_CutOut"] = True
    comp.update(fields or {})
    comps = [image(picture, raycast=True)] if picture else [image(None, "#FFFFFFFF", True)]
    return node(name, at(CENTER, (0, 0), size), comps + [comp], children, active=False)


def make_pictures(table, build=None):
    """Draws placeholder pictures with the packer: rows of (name, w, h, shape, rgb, label),
    shape one of frame, rounded, disc. Written to content/textures/NAME.png."""
    build = build or os.path.join(ROOT, "build")
    packer = os.path.join(build, "tools", "packer")
    if not os.access(packer, os.X_OK):
        subprocess.run(["cmake", "--build", build, "--target", "packer"], check=True)
    out = os.path.join(ROOT, "content", "textures")
    for name, w, h, shape, rgb, label_text in table:
        subprocess.run([packer, "picture", os.path.join(out, name + ".png"), str(w), str(h),
                        shape, rgb, label_text], check=True)

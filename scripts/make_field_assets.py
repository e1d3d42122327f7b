#!/usr/bin/env python3
"""Writes the field's authored data under assets/field/: the numbered blocks, the gift-box block, the
guns, the bullet stop, the goal, the ending, the gates, the hit effects and the sky materials (the
stage's sounds come from scripts/make_assets). Run from anywhere; the output is committed. Python
standard library only."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "field")

BLOCK_MAX_LV = 53
GUN_LEVELS = 10


def dump(value, indent=0):
    # Objects one key a line, lists of plain values and small objects on one line.
    pad = "  " * indent
    flat = json.dumps(value)
    if len(flat) + len(pad) <= 100 or not isinstance(value, (dict, list)):
        return flat
    if isinstance(value, list):
        items = [pad + "  " + dump(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    items = [pad + "  " + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def write_json(folder, name, doc):
    path = os.path.join(ROOT, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(doc) + "\n")


def template(folder, name, root):
    root = {"name": name, **root}
    write_json(folder, name + ".template.json", {"root": root})


def material(folder, name, color, shader="Standard"):
    write_json(folder, name + ".material.json", {"color": [round(c, 3) for c in color], "shader": shader})


def label(text, y, size=60, color=(1, 1, 1, 1), name="Label", z=0.0):
    # A level label lying on the top face, its text's top towards the field (+z).
    return {"name": name, "position": [0, y, z], "rotation": [90, 0, 0],
            "components": [{"kind": "Text3D", "text": text, "fontSize": size, "color": list(color)}]}


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


# --- blocks -----------------------------------------------------------------------------------------------

def block_color(lv):
    # Green for the weakest, through yellow and orange to red and purple for the strongest.
    f = (lv - 1) / (BLOCK_MAX_LV - 1)
    h = (0.33 - 0.33 * min(f / 0.7, 1.0)) if f <= 0.7 else (1.0 - 0.17 * (f - 0.7) / 0.3)
    r, g, b = hsv(h % 1.0, 0.75, 0.95)
    return (r, g, b, 1.0)


def blocks():
    for lv in range(1, BLOCK_MAX_LV + 1):
        material("blocks", f"BlockMat{lv}", block_color(lv))
        template("blocks", f"Block{lv}", {
            "tag": "Block", "scale": [0.9, 0.9, 0.9],
            "components": [
                {"kind": "MeshRenderer", "mesh": "Cube", "materials": [f"BlockMat{lv}"]},
                {"kind": "BoxCollider", "isTrigger": True},
                {"kind": "Block", "_maxHP": lv, "_hpText": f"Block{lv}/Label"},
                {"kind": "Poolable"},
            ],
            "children": [label(str(lv), 0.505, 64, (0.1, 0.1, 0.12, 1))],
        })
        template("effects", f"Block{lv}Particle", {
            "components": [{"kind": "ParticleSystem", "duration": 0.6, "loop": False},
                           {"kind": "Poolable"}],
        })
    material("blocks", "GiftBoxMat", (0.95, 0.3, 0.55, 1))
    material("blocks", "GiftRibbonMat", (1.0, 0.9, 0.25, 1))
    template("blocks", "GiftBoxBlock", {
        "tag": "GiftBox", "scale": [0.8, 0.8, 0.8],
        "components": [
            {"kind": "MeshRenderer", "mesh": "Cube", "materials": ["GiftBoxMat"]},
            {"kind": "BoxCollider", "isTrigger": True},
            {"kind": "Poolable"},
        ],
        "children": [
            {"name": "RibbonX", "scale": [1.02, 1.02, 0.2],
             "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": ["GiftRibbonMat"]}]},
            {"name": "RibbonZ", "scale": [0.2, 1.02, 1.02],
             "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": ["GiftRibbonMat"]}]},
        ],
    })


# --- guns, the bullet stop, the track -------------------------------------------------------------------

def guns():
    for lv in range(GUN_LEVELS):
        r, g, b = hsv((0.6 + lv * 0.09) % 1.0, 0.55, 0.8)
        material("guns", f"GunMat{lv}", (r, g, b, 1))
        template("guns", f"Gun{lv}", {
            "tag": "Gun",
            "components": [
                {"kind": "BoxCollider", "size": [0.8, 0.8, 1.2]},
                {"kind": "Gun", "Dmg": lv + 1, "ShotPos": f"Gun{lv}/ShotPos"},
                {"kind": "Poolable"},
            ],
            "children": [
                {"name": "Body", "scale": [0.5, 0.5, 0.8],
                 "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": [f"GunMat{lv}"]}]},
                {"name": "Barrel", "position": [0, 0.1, 0.55], "rotation": [90, 0, 0],
                 "scale": [0.18, 0.35, 0.18],
                 "components": [{"kind": "MeshRenderer", "mesh": "Cylinder", "materials": ["GunBarrelMat"]}]},
                {"name": "Grip", "position": [0, -0.35, -0.2], "scale": [0.22, 0.4, 0.25],
                 "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": [f"GunMat{lv}"]}]},
                label(str(lv + 1), 0.26, 40, (1, 1, 1, 1)),
                {"name": "ShotPos", "position": [0, 0.1, 0.95]},
            ],
        })
    material("guns", "GunBarrelMat", (0.2, 0.2, 0.24, 1))

    # The bullet stop behind the guns: a trigger across all five lanes at bullet height (y 1 when
    # placed at y 0), and a dark strip on the ground to show where bullets end.
    material("track", "StopMat", (0.25, 0.22, 0.3, 1))
    template("track", "Destory", {
        "tag": "Destory",
        "components": [{"kind": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [6, 2, 1]}],
        "children": [{"name": "Strip", "position": [0, 0.02, 0], "scale": [6, 0.04, 1],
                      "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": ["StopMat"]}]}],
    })

    # The goal, the ending and the gates that the run plays on are written, with their components, by
    # make_run_assets.py.


def effects():
    for name, duration in (("ShotParticle", 0.4), ("GiftBoxParticle", 0.8), ("DestoryBulletParticle", 0.4)):
        template("effects", name, {
            "components": [{"kind": "ParticleSystem", "duration": duration, "loop": False},
                           {"kind": "Poolable"}],
        })


def skies():
    # Seven skies drawn at random after each stage: the colour overhead.
    colors = [(0.42, 0.68, 0.93), (0.98, 0.62, 0.45), (0.55, 0.45, 0.85), (0.35, 0.78, 0.72),
              (0.96, 0.78, 0.38), (0.92, 0.5, 0.68), (0.3, 0.4, 0.65)]
    for i, rgb in enumerate(colors):
        material("sky", f"Sky{i}", (*rgb, 1), shader="Skybox")


if __name__ == "__main__":
    blocks()
    guns()
    effects()
    skies()

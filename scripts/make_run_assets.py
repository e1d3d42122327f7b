#!/usr/bin/env python3
"""Writes the run's data under assets/gameplay/run/:

- Runner.template.json: the runner the Game scene holds as "@Player" (tag "Player", a trigger, Player);
- bullets/RBullet1..34.template.json: the gun-head bullets, one per bullet level (tag "Bullet", a trigger
  sphere, RBullet with LV = the level, pooled), coloured like the board bullet of their level;
- the effects MoneyParticle, MoneyParticleSP, HitParticle and EndBoxParticle (told apart by colour, size
  and lifetime), and the goal's money piece "Money" (no tag, no trigger);
- the track templates that field generation lays out, with the run's components: the gates FireRate,
  Triple, Panta and Size; Ending, thirty end boxes in a row in their colour-band order; Goal1, which
  also carries the road, the money pickups and the chests along the track, and the goal's trigger
  beyond the last end box, across the whole track, so that every run ends;
- the materials (Green and Red among them). The gate's sprite GateBack comes from scripts/make_assets.

Run it from anywhere; it rewrites those files in full.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "gameplay" / "run"
MAX_LV = 34

# Track layout, in the goal's local space (field generation puts "Goal1" 4.3 behind the runner's start,
# "Ending" 85 ahead of the goal and the gates 30, 40, 50, 60 and 70 ahead of it).
ENDING_Z = 85.0
BOXES = 30
BOX_STEP = 2.5
GOAL_Z = ENDING_Z + (BOXES - 1) * BOX_STEP + 6.0  # beyond the last end box
GOAL_Y = 0.5  # the goal's own height above the road
BULLET_SPEED = 25


def write(path, doc):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=1) + "\n")


def mesh(mesh_name, material, **extra):
    entry = {"kind": "MeshRenderer", "mesh": mesh_name, "materials": material if isinstance(material, list) else [material]}
    entry.update(extra)
    return entry


def box_trigger(size, center=(0, 0, 0)):
    return {"kind": "BoxCollider", "isTrigger": True, "center": list(center), "size": list(size)}


def text(value, size, color=(1, 1, 1, 1)):
    return {"kind": "Text3D", "text": value, "fontSize": size, "color": list(color), "alignment": "MiddleCenter"}


def part(name, position, scale, component, rotation=None):
    entry = {"name": name, "position": list(position), "scale": list(scale), "components": [component]}
    if rotation:
        entry["rotation"] = list(rotation)
    return entry


# --- materials and the sprite ----------------------------------------------------------------------------

MATERIALS = {
    # The fire-rate gate's sign, drawn over its panel (slot 1 of the gate's renderer).
    "Green": [0.1, 0.9, 0.3, 0.6],
    "Red": [0.95, 0.15, 0.15, 0.6],
    "GatePanel": [1, 1, 1, 0.3],
    "GatePost": [0.85, 0.87, 0.9, 1],
    "ModeGate": [0.25, 0.5, 1, 0.5],
    "EndBox": [1, 1, 1, 1],
    "ChestBody": [0.55, 0.33, 0.14, 1],
    "ChestLid": [0.9, 0.68, 0.16, 1],
    "ChestLidSP": [0.72, 0.35, 0.95, 1],
    "ChestLidRV": [0.25, 0.65, 1, 1],
    "Coin": [1, 0.82, 0.1, 1],
    "Cash": [0.3, 0.78, 0.38, 1],
    "Road": [0.5, 0.52, 0.58, 1],
    "RoadEdge": [0.95, 0.95, 0.95, 1],
    "GoalGate": [1, 0.84, 0.2, 1],
    "RunnerBody": [0.2, 0.45, 0.95, 1],
    "RunnerHead": [1, 0.82, 0.65, 1],
}


def make_materials():
    for name, color in MATERIALS.items():
        write(ROOT / "materials" / f"{name}.material.json", {"color": color, "shader": "Standard"})


# --- the runner and its bullets --------------------------------------------------------------------------

def make_runner():
    write(ROOT / "Runner.template.json", {"root": {
        "name": "Runner", "tag": "Player",
        "components": [box_trigger((1, 2, 1), (0, 1, 0)), {"kind": "Player"}],
        "children": [
            part("Body", (0, 0.75, 0), (0.7, 0.55, 0.7), mesh("Capsule", "RunnerBody")),
            part("Head", (0, 1.55, 0), (0.5, 0.5, 0.5), mesh("Sphere", "RunnerHead")),
        ],
    }})


def make_bullets():
    for lv in range(1, MAX_LV + 1):
        name = f"RBullet{lv}"
        write(ROOT / "bullets" / f"{name}.template.json", {"root": {
            "name": name, "tag": "Bullet",
            "components": [
                {"kind": "Poolable"},
                {"kind": "SphereCollider", "isTrigger": True, "radius": 0.3},
                {"kind": "RBullet", "LV": lv, "Speed": BULLET_SPEED},
            ],
            "children": [
                part("Ball", (0, 0, 0), (0.32, 0.32, 0.5), mesh("Sphere", f"BulletColor{lv}", castShadows=False)),
            ],
        }})


# --- effects and the goal's money piece ------------------------------------------------------------------

def particles(name, pooled, duration, loop, color, size, lifetime, speed):
    components = [{"kind": "Poolable"}] if pooled else []
    components.append({"kind": "ParticleSystem", "duration": duration, "loop": loop, "startColor": color,
                       "startSize": size, "startLifetime": lifetime, "startSpeed": speed})
    write(ROOT / "effects" / f"{name}.template.json", {"root": {"name": name, "components": components}})


def make_effects():
    # Money: gold coins rising; the SP chest's purple and larger; a hit: quick orange sparks; a box
    # breaking: a big white burst.
    particles("MoneyParticle", True, 0.8, False, [1, 0.82, 0.1, 1], 0.32, 0.8, 2.5)
    particles("MoneyParticleSP", False, 1.2, True, [0.8, 0.4, 1, 1], 0.45, 1.0, 2.0)
    particles("HitParticle", True, 0.1, False, [1, 0.45, 0.1, 1], 0.3, 0.1, 8.0)
    particles("EndBoxParticle", True, 0.5, False, [0.92, 0.96, 1, 1], 0.6, 0.5, 6.0)
    # Placed by the goal at its own z: the bill shows where the goal's trigger stands, on its pedestal.
    write(ROOT / "Money.template.json", {"root": {
        "name": "Money", "components": [{"kind": "Poolable"}],
        "children": [part("Cash", (0, 0, GOAL_Z), (1.3, 0.08, 0.7), mesh("Cube", "Cash"))],
    }})


# --- gates ------------------------------------------------------------------------------------------------

def posts():
    return [part("PostL", (-1.35, 1.2, 0), (0.18, 2.4, 0.18), mesh("Cube", "GatePost")),
            part("PostR", (1.35, 1.2, 0), (0.18, 2.4, 0.18), mesh("Cube", "GatePost"))]


GATE_TRIGGER = ((2.6, 3, 0.6), (0, 1, 0))


def make_gates():
    write(ROOT / "gates" / "FireRate.template.json", {"root": {
        "name": "FireRate",
        "components": [box_trigger(*GATE_TRIGGER),
                       {"kind": "FireRate", "backGround": "FireRate/BackGround", "rateText": "FireRate/RateText"}],
        "children": [
            # The renderer the gate reads: the panel, then its sign in slot 1.
            part("Panel", (0, 1.2, 0), (2.5, 2.4, 0.1), mesh("Cube", ["GatePanel", "Green"])),
            part("BackGround", (0, 2.75, -0.08), (2.0, 2.0, 1),
                 {"kind": "SpriteRenderer", "sprite": "GateBack", "color": [0, 1, 0, 1]}),
            part("RateText", (0, 2.75, -0.16), (0.1, 0.1, 0.1), text("+0", 420)),
            part("Label", (0, 1.2, -0.12), (1, 1, 1), text("RATE", 60, (1, 1, 1, 0.9))),
        ] + posts(),
    }})
    for name, label in (("Triple", "x3"), ("Panta", "x5"), ("Size", "BIG")):
        write(ROOT / "gates" / f"{name}.template.json", {"root": {
            "name": name, "tag": name,
            "components": [box_trigger(*GATE_TRIGGER)],
            "children": [
                part("Panel", (0, 1.2, 0), (2.5, 2.4, 0.1), mesh("Cube", "ModeGate")),
                part("Label", (0, 1.3, -0.12), (1, 1, 1), text(label, 130)),
            ] + posts(),
        }})


# --- the ending -------------------------------------------------------------------------------------------

def box_hp(i):
    # 5, 15, 30, 50, ...: a weak run breaks a few boxes, a strong one all thirty.
    return 5 * (i + 1) * (i + 2) // 2


def make_ending():
    boxes = []
    refs = []
    for i in range(BOXES):
        name = f"EndBox{i + 1:02d}"
        dark_text = i < 18  # light bands (cyan, yellow, green) carry dark numbers
        boxes.append({
            "name": name, "tag": "EndBox", "position": [0, 0, i * BOX_STEP],
            "components": [box_trigger((6.4, 1.8, 1), (0, 0.9, 0)),
                           {"kind": "EndingBox", "HP": box_hp(i), "_hpText": f"Ending/{name}/HP"}],
            "children": [
                part("Body", (0, 0.9, 0), (6.4, 1.8, 1), mesh("Cube", "EndBox")),
                part("HP", (0, 0.95, -0.56), (1, 1, 1),
                     text(str(box_hp(i)), 110, (0.08, 0.1, 0.16, 1) if dark_text else (1, 1, 1, 1))),
            ],
        })
        refs.append(f"Ending/{name}/Body")
    write(ROOT / "track" / "Ending.template.json", {"root": {
        "name": "Ending",
        "components": [{"kind": "EndingSet", "BoxMaterialList": refs}],
        "children": boxes,
    }})


# --- the goal and the track's furniture --------------------------------------------------------------------

def coin(name, x, z):
    return {"name": name, "tag": "Money", "position": [x, 0.3, z],
            "components": [box_trigger((0.9, 1.6, 0.9), (0, 0.3, 0))],
            "children": [part("Face", (0, 0.35, 0), (0.7, 0.06, 0.7), mesh("Cylinder", "Coin"), rotation=(90, 0, 0))]}


def chest(name, kind, x, z, lid, sp=False):
    component = {"kind": kind, "head": f"Goal1/{name}/Head"}
    if sp:
        component["isSP"] = True
    return {"name": name, "position": [x, -GOAL_Y, z],
            "components": [box_trigger((1.3, 1.3, 1.1), (0, 0.6, 0)), component],
            "children": [
                part("Base", (0, 0.35, 0), (1.1, 0.7, 0.8), mesh("Cube", "ChestBody")),
                {"name": "Head", "position": [0, 0.7, 0.4],
                 "children": [part("Lid", (0, 0.1, -0.4), (1.15, 0.22, 0.85), mesh("Cube", lid))]},
            ]}


def make_goal():
    children = [
        # The road under the whole track, from the field's end to beyond the goal.
        part("Road", (0, -GOAL_Y - 0.03, GOAL_Z / 2 + 2), (6.8, 0.1, GOAL_Z + 12), mesh("Cube", "Road")),
        part("EdgeL", (-3.45, -GOAL_Y + 0.05, GOAL_Z / 2 + 2), (0.1, 0.12, GOAL_Z + 12), mesh("Cube", "RoadEdge")),
        part("EdgeR", (3.45, -GOAL_Y + 0.05, GOAL_Z / 2 + 2), (0.1, 0.12, GOAL_Z + 12), mesh("Cube", "RoadEdge")),
        # The goal: an arch across the road and the pedestal the money pieces stack on.
        part("ArchL", (-3.6, 2, GOAL_Z), (0.4, 5, 0.4), mesh("Cube", "GoalGate")),
        part("ArchR", (3.6, 2, GOAL_Z), (0.4, 5, 0.4), mesh("Cube", "GoalGate")),
        part("ArchTop", (0, 4.6, GOAL_Z), (7.6, 0.5, 0.4), mesh("Cube", "GoalGate")),
        part("GoalText", (0, 4.6, GOAL_Z - 0.25), (1, 1, 1), text("GOAL", 110, (0.2, 0.12, 0.02, 1))),
        part("Pedestal", (0, 0.46, GOAL_Z), (1.8, 1.9, 1.0), mesh("Cube", "GoalGate")),
    ]
    # Money pickups in short lines between the gates (which stand 30..70 ahead at x +-1.5).
    lines = [(0, 12), (-1.5, 20), (1.5, 24), (0, 34), (-1.5, 44), (1.5, 54), (0, 64), (-1.5, 74), (1.5, 78)]
    n = 0
    for x, z in lines:
        for k in range(3):
            n += 1
            children.append(coin(f"Coin{n:02d}", x, z + 1.5 * k))
    # Chests that the bullets open: plain, SP (pays 100) and rewarded-kind, one more plain near the end.
    children.append(chest("Chest", "Chest", 1.5, 17, "ChestLid"))
    children.append(chest("ChestSP", "Chest", -1.5, 37, "ChestLidSP", sp=True))
    children.append(chest("RVChest", "RVChest", 1.5, 57, "ChestLidRV"))
    children.append(chest("Chest2", "Chest", -1.5, 80, "ChestLid"))
    write(ROOT / "track" / "Goal1.template.json", {"root": {
        "name": "Goal1",
        "components": [box_trigger((16, 6, 2), (0, 1.5, GOAL_Z)), {"kind": "Goal"}],
        "children": children,
    }})


def main():
    make_materials()
    make_runner()
    make_bullets()
    make_effects()
    make_gates()
    make_ending()
    make_goal()


if __name__ == "__main__":
    main()

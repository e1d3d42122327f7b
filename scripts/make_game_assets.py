#!/usr/bin/env python3
"""Writes the game's board and screen data under assets/gameplay/:

- bullets/Bullet1..34.template.json and BulletColor1..34.material.json: a bullet per level, a capsule
  coloured by its level lying along +z (its flight direction), a 3D label with the level facing the
  board camera, a box collider for presses and a small trigger sphere for the shot (no tag);
- GiftBox.template.json, RVGiftBox.template.json: the board's gift box (a wrapped box with a collider for
  presses, not tagged, so flying bullets pass it) and the rewarded one (a gold box with an "AD" label and
  its countdown ring, a radial fill on a small world-space canvas facing the board camera);
  OpenParticle.template.json: the burst of an opened box;
- Coin.template.json: a pooled coin picture for the quest reward's flights over the game screen;
- UI_GameScene.template.json: the game screen for a 540 x 960 portrait screen, every element named
  after its member of the screen's three enums, in its start state (panels, tick, guide and touch
  area hidden; the building controls shown).

Run it from anywhere; it rewrites those files in full.
"""
import colorsys
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "gameplay"
MAX_LV = 34


def write(path, doc, compact_depth=None):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(doc, indent=1) + "\n")


# --- bullets ------------------------------------------------------------------------------------------

def bullet_color(lv):
    # Neighbouring levels differ clearly in hue; higher tiers grow a little deeper.
    hue = ((lv - 1) * 0.618034) % 1.0
    tier = (lv - 1) // 12
    r, g, b = colorsys.hsv_to_rgb(hue, 0.55 + 0.15 * tier, 0.98 - 0.08 * tier)
    return [round(r, 3), round(g, 3), round(b, 3), 1]


def bullet(lv):
    name = f"Bullet{lv}"
    return {"root": {
        "name": name,
        "components": [
            {"kind": "Bullet", "LV": lv, "_lvText": f"{name}/Label"},
            {"kind": "BoxCollider", "center": [0, 0.1, 0], "size": [0.86, 0.6, 0.86]},
            {"kind": "SphereCollider", "isTrigger": True, "radius": 0.3},
            # Moved by the shot, fast at a long frame: tested along its path so it meets every block.
            {"kind": "Rigidbody", "isKinematic": True, "useGravity": False, "collisionDetectionMode": "Continuous"},
        ],
        "children": [
            {"name": "Body", "rotation": [90, 0, 0], "scale": [0.62, 0.42, 0.62],
             "components": [{"kind": "MeshRenderer", "mesh": "Capsule", "materials": [f"BulletColor{lv}"]}]},
            {"name": "Label", "position": [0, 0.34, 0], "rotation": [90, 0, 0],
             "components": [{"kind": "Text3D", "text": str(lv), "fontSize": 38 if lv < 10 else 32,
                             "color": [0.08, 0.08, 0.12, 1], "alignment": "MiddleCenter"}]},
        ],
    }}


def make_bullets():
    folder = ROOT / "bullets"
    for lv in range(1, MAX_LV + 1):
        write(folder / f"Bullet{lv}.template.json", bullet(lv))
        write(folder / f"BulletColor{lv}.material.json", {"color": bullet_color(lv), "shader": "Standard"})


# --- gift boxes and quest coins -----------------------------------------------------------------------

def material(path, color):
    write(path, {"color": color, "shader": "Standard"})


def ribbons(mat):
    return [
        {"name": "RibbonX", "scale": [1.02, 1.02, 0.2],
         "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": [mat]}]},
        {"name": "RibbonZ", "scale": [0.2, 1.02, 1.02],
         "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": [mat]}]},
    ]


def gift_box():
    # The collider takes presses; no tag, so the shot's contact rules pass it by.
    return {"root": {
        "name": "GiftBox",
        "components": [
            {"kind": "GiftBox"},
            {"kind": "BoxCollider", "size": [0.8, 0.8, 0.8]},
        ],
        "children": [
            {"name": "Body", "scale": [0.7, 0.7, 0.7],
             "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": ["BoardGiftBoxMat"]}],
             "children": ribbons("BoardGiftRibbonMat")},
        ],
    }}


def rv_gift_box():
    ring_size = 100
    return {"root": {
        "name": "RVGiftBox",
        "components": [
            {"kind": "RVGiftBox", "_countImg": "RVGiftBox/Count/Ring"},
            {"kind": "BoxCollider", "size": [0.8, 0.8, 0.8]},
        ],
        "children": [
            {"name": "Body", "scale": [0.7, 0.7, 0.7],
             "components": [{"kind": "MeshRenderer", "mesh": "Cube", "materials": ["RVGiftBoxMat"]}],
             "children": ribbons("RVGiftRibbonMat")},
            {"name": "AdLabel", "position": [0, 0.37, 0], "rotation": [90, 0, 0],
             "components": [{"kind": "Text3D", "text": "AD", "fontSize": 30, "color": [1, 1, 1, 1],
                             "alignment": "MiddleCenter"}]},
            # A world-space canvas without a raycaster: it draws the ring and takes no touches.
            {"name": "Count", "position": [0, 0.4, 0], "rotation": [90, 0, 0], "scale": [0.0095, 0.0095, 0.0095],
             "components": [
                 {"kind": "RectTransform", "sizeDelta": [ring_size, ring_size]},
                 {"kind": "Canvas", "renderMode": "WorldSpace"},
             ],
             "children": [
                 {"name": "Ring", "components": [
                     {"kind": "RectTransform", "sizeDelta": [ring_size, ring_size]},
                     {"kind": "Image", "sprite": "CountRing", "color": [1, 0.86, 0.25, 1], "raycastTarget": False,
                      "type": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 1},
                 ]},
             ]},
        ],
    }}


def open_particle():
    return {"root": {
        "name": "OpenParticle",
        "scale": [1.6, 1.6, 1.6],
        "components": [{"kind": "ParticleSystem", "duration": 0.8, "loop": False}],
    }}


def coin():
    # Pooled: every claim flies twenty of them.
    return {"root": {
        "name": "Coin",
        "components": [
            {"kind": "RectTransform", "sizeDelta": [36 * K, 36 * K]},
            image(sprite="CoinIcon"),
            {"kind": "Poolable"},
        ],
    }}


def make_boxes():
    material(ROOT / "BoardGiftBoxMat.material.json", [0.95, 0.3, 0.55, 1])
    material(ROOT / "BoardGiftRibbonMat.material.json", [1.0, 0.9, 0.25, 1])
    material(ROOT / "RVGiftBoxMat.material.json", [0.55, 0.3, 0.9, 1])
    material(ROOT / "RVGiftRibbonMat.material.json", [1.0, 0.84, 0.2, 1])
    write(ROOT / "GiftBox.template.json", gift_box())
    write(ROOT / "RVGiftBox.template.json", rv_gift_box())
    write(ROOT / "OpenParticle.template.json", open_particle())
    write(ROOT / "Coin.template.json", coin())


# --- the game screen ----------------------------------------------------------------------------------

WHITE = [1, 1, 1, 1]
DARK = [0.1, 0.12, 0.18, 1]
CLEAR = [0, 0, 0, 0]


# The layout is written in the pixels of a 540 x 960 screen; the canvas scaler's reference resolution is
# twice that (as the framework's popups have it), so every length is doubled on the way out.
K = 2


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"kind": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "anchoredPosition": [v * K for v in pos], "sizeDelta": [v * K for v in size]}


def stretch():
    return rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1))


def node(name, components, children=(), active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = list(children)
    return n


def image(color=WHITE, sprite=None, raycast=False, **extra):
    c = {"kind": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def text(value, size=28, color=WHITE, align="MiddleCenter", bold=False):
    c = {"kind": "Text", "text": value, "fontSize": size * K, "color": color, "alignment": align,
         "raycastTarget": False}
    if bold:
        c["fontStyle"] = "Bold"
    return c


def label(name, value, pos=(0, 0), size=(200, 50), font=28, color=WHITE, align="MiddleCenter", bold=True,
          anchor=(0.5, 0.5), pivot=(0.5, 0.5), active=True):
    return node(name, [rect(pos, size, anchor, pivot=pivot), text(value, font, color, align, bold)],
                active=active)


def button(name, caption, pos, size, color, font=30, sprite=None, children=(), anchor=(0.5, 0.5),
           pivot=(0.5, 0.5), caption_color=WHITE, active=True):
    kids = list(children)
    if caption:
        kids.append(label("Label", caption, size=size, font=font, color=caption_color))
    # A button drawn by a sprite keeps the sprite's own colours.
    tint = WHITE if sprite else color
    return node(name, [rect(pos, size, anchor, pivot=pivot), image(tint, sprite, raycast=True),
                       {"kind": "Button"}], kids, active)


def pic(name, pos, size, color=WHITE, sprite=None, anchor=(0.5, 0.5), pivot=(0.5, 0.5), children=(),
        active=True, raycast=False, **extra):
    return node(name, [rect(pos, size, anchor, pivot=pivot), image(color, sprite, raycast, **extra)], children,
                active)


def panel(name, children, color=(0.02, 0.03, 0.08, 0.86)):
    # A full-screen panel takes every touch while it is shown, so nothing behind it reacts.
    return node(name, [stretch(), image(list(color), raycast=True)], children, active=False)


def screen():
    top = (0.5, 1)
    top_left, top_right = (0, 1), (1, 1)
    hud = [
        pic("Money", (14, -14), (196, 58), [0.08, 0.1, 0.16, 0.78], anchor=top_left, pivot=(0, 1), children=[
            pic("Coin", (32, 0), (42, 42), sprite="CoinIcon", anchor=(0, 0.5)),
            label("MoneyText", "160", (112, 0), (130, 50), 32, [1, 0.92, 0.45, 1], anchor=(0, 0.5)),
        ]),
        label("StageText", "LEVEL 0", (0, -44), (240, 56), 36, anchor=top),
        button("SettingBtn", None, (-14, -14), (60, 60), WHITE, sprite="GearIcon", anchor=top_right,
               pivot=(1, 1)),
        button("QuestButton", None, (14, -86), (196, 92), [1, 1, 1, 1], sprite="QuestDefault", anchor=top_left,
               pivot=(0, 1), children=[
                   label("QuestTitle", "QUEST", (0, 30), (180, 26), 18, DARK),
                   pic("QuestBulletImg", (-52, -10), (52, 52), sprite="BulletImg1"),
                   label("QuestText", "0 / 1", (30, -10), (110, 44), 28, DARK),
                   pic("Check", (-10, -10), (40, 40), sprite="CheckIcon", anchor=(1, 1), active=False),
               ]),
    ]
    ready = node("Ready", [rect((0, 0), (0, 250), (0, 0), (1, 0), pivot=(0.5, 0)), image(CLEAR)], [
        button("AddBullet", None, (-128, 22), (236, 128), WHITE, sprite="ButtonGreen", children=[
            label("BuyLabel", "BUY", (28, 28), (140, 44), 34),
            pic("BulletImg", (-78, 6), (64, 64), sprite="BulletImg1"),
            pic("PriceCoin", (-30, -30), (30, 30), sprite="CoinIcon"),
            label("BulletPriceText", "100", (42, -30), (104, 40), 28, [1, 0.95, 0.6, 1], align="MiddleLeft"),
        ]),
        pic("FillBack", (-128, -70), (236, 30), sprite="BarBack", children=[
            pic("Fill", (0, 0), (236, 30), sprite="BarFill", type="Filled", fillMethod="Horizontal",
                fillOrigin=0, fillAmount=0),
            label("BulletStackText", "0 / 52", size=(236, 30), font=18),
        ]),
        button("ShotBtn", "SHOT", (128, 0), (236, 172), WHITE, 44, sprite="ButtonOrange"),
    ])
    guide = pic("Guide", (0, 300), (380, 64), [1, 1, 1, 0.92], anchor=(0.5, 0), active=False, children=[
        label("GuideText", "Tap BUY, then drag two equal\nbullets together to merge them", size=(370, 60),
              font=18, color=DARK, bold=False),
        pic("Hand", (-128, -92), (72, 84), sprite="HandIcon"),
    ])
    touch = pic("PlayerController", (0, 0), (0, 0), [1, 1, 1, 0], anchor=(0, 0), active=False, raycast=True)
    touch["components"][0] = stretch()
    # The run's control rides on the touch area: it runs exactly while the area is shown.
    touch["components"].append({"kind": "PlayerController"})

    end = panel("EndGamePanel", [
        pic("ClearImg", (0, 250), (380, 130), sprite="StageClear"),
        label("EarnedLabel", "EARNED", (0, 120), (300, 40), 26),
        label("RewardMoneyText", "0", (0, 70), (300, 60), 48, [1, 0.92, 0.45, 1]),
        label("GiftLabel", "GIFT BOXES", (0, 10), (300, 36), 22),
        label("RewardGiftBoxText", "0", (0, -28), (300, 44), 34),
        button("RVRewardBtn", None, (0, -140), (320, 100), WHITE, sprite="ButtonPurple", children=[
            label("RVLabel", "WATCH AD  x5", (0, 22), (300, 40), 26),
            label("RVRewardMoneyText", "0", (0, -20), (300, 44), 32, [1, 0.92, 0.45, 1]),
        ]),
        button("NextBtn", "NEXT", (0, -280), (240, 84), WHITE, 34, sprite="ButtonGreen"),
    ])
    unlock = panel("UnLockBulletPanel", [
        label("UnLockBulletText", "TIER 3\nBULLET\nUNLOCK", (0, 300), (420, 170), 40),
        pic("UnLockBulletImg", (0, 110), (50, 50), sprite="BulletImg3"),
        pic("OfferBox", (0, -110), (420, 150), [1, 1, 1, 0.12], children=[
            label("OfferLabel", "GET ONE MORE", (0, 50), (400, 36), 22),
            pic("UnLockRewardBulletImg", (-60, -15), (72, 72), sprite="BulletImg2"),
            label("UnLockRewardBulletLvText", "2", (40, -15), (100, 72), 48),
        ]),
        button("RVUnLockRewardBtn", "WATCH AD", (0, -250), (300, 88), WHITE, 30, sprite="ButtonPurple"),
        button("UnLockBulletNoThanks", "NO THANKS", (0, -350), (220, 60), WHITE, 22, sprite="ButtonGrey"),
    ])
    gun = panel("GunUpgradePanel", [
        label("GunTitle", "GUN UPGRADE", (0, 280), (420, 70), 42),
        pic("UpgradeGunImg", (0, 110), (200, 200), sprite="GunImg1"),
        button("RvGunUpgradeBtn", "WATCH AD", (0, -110), (300, 88), WHITE, 30, sprite="ButtonPurple"),
        button("GunUpgradeNoThanks", "NO THANKS", (0, -210), (220, 60), WHITE, 22, sprite="ButtonGrey"),
    ])
    kunai = panel("KunaiPanel", [
        pic("KuaniImg", (0, 110), (160, 160)),
        label("KunaiText", "", (0, 260), (400, 60), 36),
        label("KunaiLvText", "", (0, 10), (200, 50), 30),
        button("RVKunaiBtn", "WATCH AD", (0, -110), (300, 88), WHITE, 30, sprite="ButtonPurple"),
        button("KuaniNoThanks", "NO THANKS", (0, -210), (220, 60), WHITE, 22, sprite="ButtonGrey"),
    ])
    settings = node("SettingPanel", [stretch(), image([0, 0, 0, 0.6], raycast=True), {"kind": "Button"}], [
        pic("SettingBox", (0, 0), (400, 420), sprite="Panel", raycast=True, children=[
            label("SettingTitle", "SETTINGS", (0, 160), (300, 60), 36),
            label("SoundLabel", "SOUND", (-80, 50), (160, 60), 28, align="MiddleLeft"),
            button("SoundBtn", None, (100, 50), (120, 60), WHITE, sprite="SettingON"),
            label("HapticLabel", "HAPTIC", (-80, -50), (160, 60), 28, align="MiddleLeft"),
            button("HapticBtn", None, (100, -50), (120, 60), WHITE, sprite="SettingON"),
            button("SettingExitBtn", "CLOSE", (0, -155), (180, 60), WHITE, 24, sprite="ButtonGrey"),
        ]),
    ], active=False)

    return {"root": {
        "name": "UI_GameScene",
        "components": [
            {"kind": "Canvas", "renderMode": "ScreenSpaceOverlay"},
            {"kind": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [540 * K, 960 * K],
             "matchWidthOrHeight": 0.5},
            {"kind": "GraphicRaycaster"},
            {"kind": "UI_GameScene"},
        ],
        "children": hud + [ready, guide, touch, end, unlock, gun, kunai, settings],
    }}


def main():
    make_bullets()
    make_boxes()
    write(ROOT / "UI_GameScene.template.json", screen())


if __name__ == "__main__":
    main()

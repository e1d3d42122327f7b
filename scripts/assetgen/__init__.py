"""Small drawing and sound-making tools for the game's generated assets (Python standard library only).

    image.py  an RGBA canvas with anti-aliased shapes (signed distance fields), gradients and PNG output
    font.py   a stroke font for numbers and short words, drawn on a canvas with an outline
    sound.py  oscillators, envelopes, a seeded noise source and WAV output

scripts/make_assets uses them; each asset there is one small function registered by name.
"""

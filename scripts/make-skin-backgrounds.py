#!/usr/bin/env python3
"""Writes the background pictures of the skin panel's set (skin/backgrounds/*.svg) and the
default background (skin/common/background.png, through ImageMagick). All of it is drawn
here from gradients and simple shapes; run it again after changing a picture."""
import math
import random
import subprocess
from pathlib import Path

W, H = 1500, 960  # the main window's aspect (1000 x 640) at 1.5 times its size
SKIN = Path(__file__).resolve().parent.parent / "skin"


def svg(body, defs):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n<defs>\n{defs}\n</defs>\n{body}\n</svg>\n')


def radial(id_, colour, opacity):
    return (f'<radialGradient id="{id_}" cx="0.5" cy="0.5" r="0.5">'
            f'<stop offset="0" stop-color="{colour}" stop-opacity="{opacity}"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient>')


def linear(id_, stops, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
    return f'<linearGradient id="{id_}" x1="0" y1="0" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def glow(id_, cx, cy, rx, ry):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="url(#{id_})"/>'


def wave(y, amp, length, phase, depth):
    pts = [f"M0,{H}", f"L0,{y:.1f}"]
    for x in range(0, W + 25, 25):
        pts.append(f"L{x},{y + amp * math.sin(2 * math.pi * x / length + phase):.1f}")
    pts.append(f"L{W},{H}Z")
    return " ".join(pts)


def nebula():
    rnd = random.Random(527)
    defs = "\n".join([
        linear("base", [(0, "#0b0c1c", 1), (1, "#120a22", 1)], 1, 1),
        radial("g1", "#6a3cff", 0.55), radial("g2", "#00a8ff", 0.45),
        radial("g3", "#ff3c9a", 0.35), radial("g4", "#2c1c7a", 0.6)])
    stars = "".join(
        f'<circle cx="{rnd.uniform(0, W):.0f}" cy="{rnd.uniform(0, H):.0f}" '
        f'r="{rnd.choice([0.8, 1, 1.2, 1.6, 2.2]):.1f}" fill="#ffffff" '
        f'fill-opacity="{rnd.uniform(0.25, 0.9):.2f}"/>' for _ in range(260))
    body = (f'<rect width="{W}" height="{H}" fill="url(#base)"/>' + glow("g4", 750, 480, 900, 520) +
            glow("g1", 1050, 330, 620, 380) + glow("g2", 420, 640, 560, 330) +
            glow("g3", 1250, 760, 420, 260) + stars)
    return svg(body, defs)


def aurora():
    defs = "\n".join([
        linear("base", [(0, "#04121a", 1), (1, "#061a1c", 1)]),
        linear("b1", [(0, "#3dffb0", 0), (0.45, "#3dffb0", 0.55), (1, "#0a6b6b", 0)]),
        linear("b2", [(0, "#37c8ff", 0), (0.5, "#37c8ff", 0.4), (1, "#123a7a", 0)]),
        linear("b3", [(0, "#a06bff", 0), (0.5, "#a06bff", 0.28), (1, "#2a1a5a", 0)]),
        radial("g1", "#1fffb0", 0.18)])

    def band(grad, y, amp, length, phase, thick):
        # Layers of one ribbon, each narrower and offset into it, soften its edges (the
        # pictures keep to SVG Tiny, which has no blur).
        out = ""
        for k, scale in enumerate((1.0, 0.8, 0.6, 0.4)):
            shift = thick * (1 - scale) / 2
            top = [(x, y + shift + amp * math.sin(2 * math.pi * x / length + phase))
                   for x in range(0, W + 25, 25)]
            bottom = [(x, yy + scale * thick * (0.6 + 0.4 * math.sin(x / 170.0 + phase)))
                      for x, yy in reversed(top)]
            d = "M" + " L".join(f"{x},{yy:.1f}" for x, yy in top + bottom) + "Z"
            out += f'<path d="{d}" fill="url(#{grad})" fill-opacity="{0.3 + 0.1 * k:.1f}"/>'
        return out

    body = (f'<rect width="{W}" height="{H}" fill="url(#base)"/>' + glow("g1", 750, 300, 900, 380) +
            band("b3", 170, 60, 1300, 0.6, 260) + band("b1", 230, 80, 1100, 1.7, 300) +
            band("b2", 330, 50, 900, 3.1, 220))
    return svg(body, defs)


def ember():
    defs = "\n".join([
        linear("base", [(0, "#120c0c", 1), (1, "#1a0e08", 1)], 1, 1),
        radial("g1", "#ff5a1f", 0.55), radial("g2", "#ffb02e", 0.35), radial("g3", "#b0142e", 0.4)])
    lines = "".join(
        f'<line x1="{x}" y1="{H}" x2="{x + 700}" y2="0" stroke="#ff8a3d" '
        f'stroke-opacity="{0.05 + 0.05 * (i % 3):.2f}" stroke-width="{1 + i % 2}"/>'
        for i, x in enumerate(range(-700, W, 60)))
    body = (f'<rect width="{W}" height="{H}" fill="url(#base)"/>' + glow("g3", 300, 900, 700, 380) +
            glow("g1", 1250, 880, 760, 520) + glow("g2", 1380, 960, 420, 300) + lines)
    return svg(body, defs)


def ocean():
    layers = [("#0b3a6b", 0.55), ("#0d4f8a", 0.45), ("#1565a8", 0.35), ("#1e7fc4", 0.28), ("#36a2e0", 0.2)]
    defs = "\n".join([linear("base", [(0, "#030a16", 1), (0.6, "#06162c", 1), (1, "#0a2442", 1)]),
                      radial("g1", "#3aa0ff", 0.25)])
    body = f'<rect width="{W}" height="{H}" fill="url(#base)"/>' + glow("g1", 1100, 200, 700, 300)
    for i, (colour, alpha) in enumerate(layers):
        body += (f'<path d="{wave(520 + i * 85, 28 + 6 * i, 700 + 150 * i, i * 1.3, 0)}" '
                 f'fill="{colour}" fill-opacity="{alpha}"/>')
    return svg(body, defs)


def hexgrid():
    defs = "\n".join([linear("base", [(0, "#121419", 1), (1, "#0b0c10", 1)], 1, 1),
                      radial("g1", "#1f8fff", 0.35), radial("g2", "#7a5cff", 0.3)])
    r = 34
    dx, dy = r * math.sqrt(3), r * 1.5
    cells = []
    for row in range(int(H / dy) + 2):
        for col in range(int(W / dx) + 2):
            cx = col * dx + (dx / 2 if row % 2 else 0)
            cy = row * dy
            pts = " ".join(f"{cx + r * math.cos(math.radians(60 * k + 30)):.1f},"
                           f"{cy + r * math.sin(math.radians(60 * k + 30)):.1f}" for k in range(6))
            # Brighter towards the lower right, where the light comes from.
            a = 0.05 + 0.13 * max(0.0, (cx / W + cy / H) / 2 - 0.35)
            cells.append(f'<polygon points="{pts}" fill="none" stroke="#5fb4ff" '
                         f'stroke-opacity="{a:.3f}" stroke-width="1.2"/>')
    body = (f'<rect width="{W}" height="{H}" fill="url(#base)"/>' + glow("g1", 1250, 800, 700, 450) +
            glow("g2", 200, 120, 600, 360) + "".join(cells))
    return svg(body, defs)


def dusk():
    defs = "\n".join([
        linear("sky", [(0, "#120a2a", 1), (0.45, "#3a1450", 1), (0.72, "#a03a5a", 1), (1, "#f08a4b", 1)]),
        radial("sun", "#ffc07a", 0.7)])
    body = f'<rect width="{W}" height="{H}" fill="url(#sky)"/>' + glow("sun", 1050, 720, 260, 200)
    hills = [("#2a1038", 560, 90, 1400, 0.3), ("#1c0b28", 640, 70, 1000, 2.2), ("#10061a", 740, 50, 800, 4.0)]
    for colour, y, amp, length, phase in hills:
        body += f'<path d="{wave(y, amp, length, phase, 0)}" fill="{colour}"/>'
    return svg(body, defs)


def default_png():
    out = SKIN / "common" / "background.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    # The window's own dark gradient with a cool glow at the top right and a violet one at the
    # lower left, as the default look has always been.
    subprocess.run([
        "convert", "-size", f"{W}x{H}", "gradient:#171a21-#0c0e12",
        "(", "-size", "1400x900", "-define", "gradient:radii=700,450", "radial-gradient:#1f6fd0-black", "-evaluate", "multiply", "0.35",
        ")", "-geometry", "+650-420", "-compose", "screen", "-composite",
        "(", "-size", "1300x800", "-define", "gradient:radii=650,400", "radial-gradient:#5a3fc0-black", "-evaluate", "multiply", "0.28",
        ")", "-geometry", "-520+420", "-compose", "screen", "-composite",
        "-depth", "8", "-define", "png:compression-level=9", "-strip", str(out)], check=True)


if __name__ == "__main__":
    folder = SKIN / "backgrounds"
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in [("nebula", nebula), ("aurora", aurora), ("ember", ember), ("ocean", ocean),
                       ("hexgrid", hexgrid), ("dusk", dusk)]:
        (folder / f"{name}.svg").write_text(make())
    default_png()

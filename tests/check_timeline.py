#!/usr/bin/env python3
"""Draws a scenario's timeline with brimmaloch-sim and checks the SVG as a browser and librsvg
meet it: well-formed XML, plain SVG 1.1 elements with nothing fetched from outside (no scripts,
images, style sheets, fonts or links), and rendered by rsvg-convert to a PNG of the picture's own
size. Nothing is lost on the way to a PNG: every spoken line has its label written beside its mark,
and no ink falls outside the picture (judged from a rendering with a margin around it, so that
text running past an edge shows up there).

    check_timeline.py SIM SCENARIO WORKDIR
"""
import os
import re
import struct
import subprocess
import sys
import zlib
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
# What the timeline draws with; anything else would be a change to look at.
ALLOWED = {"svg", "g", "title", "rect", "line", "polyline", "path", "circle", "text"}
MARGIN = 60


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check_document(path):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        fail(f"{path} is not well-formed XML: {error}")
    if root.tag != SVG + "svg" or root.get("version") != "1.1":
        fail(f"{path}: the root is {root.tag} version {root.get('version')}, not SVG 1.1")
    width, height = float(root.get("width")), float(root.get("height"))
    if root.get("viewBox") != f"0 0 {root.get('width')} {root.get('height')}":
        fail(f"{path}: the viewBox does not match the size")
    titles = 0
    for element in root.iter():
        if not element.tag.startswith(SVG):
            fail(f"{path}: an element outside SVG: {element.tag}")
        name = element.tag[len(SVG):]
        if name not in ALLOWED:
            fail(f"{path}: a <{name}> element")
        for attribute, value in element.attrib.items():
            if "href" in attribute or "url(" in value or attribute == "style":
                fail(f"{path}: <{name} {attribute}=\"{value}\"> may fetch from outside")
        titles += name == "title"
    if titles < 2:
        fail(f"{path}: no tooltips")
    check_labels(path, root)
    return width, height


def check_labels(path, root):
    """Each spoken line's group holds its tooltip "frame N: LABEL" and LABEL as visible text."""
    for group in root.iter(SVG + "g"):
        if group.get("class") != "spoken":
            continue
        title = group.find(SVG + "title").text
        label = title.split(": ", 1)[1]
        texts = [text.text for text in group.iter(SVG + "text")]
        if label not in texts:
            fail(f"{path}: the spoken line \"{title}\" has no visible label")


def check_render(svg_path, png_path, width, height):
    result = subprocess.run(["rsvg-convert", "--format", "png", "--output", png_path, svg_path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"rsvg-convert refused {svg_path}: {result.stderr.strip()}")
    with open(png_path, "rb") as png:
        head = png.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(f"{png_path} is not a PNG")
    drawn = struct.unpack(">II", head[16:24])
    if drawn != (round(width), round(height)):
        fail(f"{png_path} is {drawn[0]}x{drawn[1]}, the picture {width}x{height}")
    return drawn


def png_rows(png_path):
    """The PNG's size and its rows still filtered: the filter byte, then the row's bytes."""
    with open(png_path, "rb") as png:
        data = png.read()
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if (depth, colour) != (8, 6):
        fail(f"{png_path}: not 8-bit RGBA")
    idat, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 4 * width + 1
    return width, height, [raw[row * stride:(row + 1) * stride] for row in range(height)]


def check_ink_inside(svg_path, workdir, width, height):
    """Renders the picture with a margin and only the margin visible: it must come out empty.

    Every PNG filter predicts 0 from neighbours that are 0, so in a fully transparent image every
    row's bytes after the filter byte are 0, and the first row that is not holds ink itself."""
    with open(svg_path, encoding="utf-8") as svg:
        text = svg.read()
    w, h = round(width), round(height)
    outer_w, outer_h = w + 2 * MARGIN, h + 2 * MARGIN
    head = re.search(r"<svg [^>]*>", text)
    root = re.sub(r' width="[^"]*" height="[^"]*" viewBox="[^"]*"',
                  f' width="{outer_w}" height="{outer_h}" '
                  f'viewBox="{-MARGIN} {-MARGIN} {outer_w} {outer_h}"', head.group(0))
    # The margin, one pixel off the picture's edges: a clip path of the outer box less the picture.
    clip = (f'<defs><clipPath id="margin"><path clip-rule="evenodd" d="M{-MARGIN},{-MARGIN} '
            f'h{outer_w} v{outer_h} h{-outer_w} Z M-1,-1 v{h + 2} h{w + 2} v{-h - 2} Z"/>'
            f'</clipPath></defs><g clip-path="url(#margin)">')
    body = text[head.end():text.rindex("</svg>")]
    margin_svg = os.path.join(workdir, os.path.basename(svg_path) + ".margin.svg")
    margin_png = margin_svg[:-4] + ".png"
    with open(margin_svg, "w", encoding="utf-8") as out:
        out.write(text[:head.start()] + root + clip + body + "</g></svg>\n")
    result = subprocess.run(["rsvg-convert", "--format", "png", "--output", margin_png,
                             margin_svg], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"rsvg-convert refused {margin_svg}: {result.stderr.strip()}")
    _, _, rows = png_rows(margin_png)
    for y, row in enumerate(rows):
        if row.count(0, 1) != len(row) - 1:
            x = next(at for at in range(1, len(row)) if row[at]) // 4
            fail(f"{svg_path}: ink outside the picture near x={x - MARGIN}, y={y - MARGIN} "
                 f"(the picture is {w}x{h}; see {margin_png})")


def main():
    sim, scenario, workdir = sys.argv[1:4]
    os.makedirs(workdir, exist_ok=True)
    name = os.path.splitext(os.path.basename(scenario))[0]
    svg_path = os.path.join(workdir, name + ".svg")
    png_path = os.path.join(workdir, name + ".png")
    for stale in (svg_path, png_path):
        if os.path.exists(stale):
            os.remove(stale)
    run = subprocess.run([sim, "run", scenario, "--seed", "1", "--timeline", svg_path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"brimmaloch-sim exits {run.returncode}: {run.stderr.strip()}")
    width, height = check_document(svg_path)
    drawn = check_render(svg_path, png_path, width, height)
    check_ink_inside(svg_path, workdir, width, height)
    print(f"{svg_path}: well-formed SVG 1.1, every spoken line labelled, all ink inside, "
          f"rendered to {drawn[0]}x{drawn[1]} ({png_path})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws a scenario's timeline with brimmaloch-sim and checks the SVG as a browser and librsvg
meet it: well-formed XML, plain SVG 1.1 elements with nothing fetched from outside (no scripts,
images, style sheets, fonts or links), and rendered by rsvg-convert to a PNG of the picture's own
size.

    check_timeline.py SIM SCENARIO WORKDIR
"""
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
# What the timeline draws with; anything else would be a change to look at.
ALLOWED = {"svg", "g", "title", "rect", "line", "polyline", "path", "circle", "text"}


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
    return width, height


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
    print(f"{svg_path}: well-formed SVG 1.1, rendered to {drawn[0]}x{drawn[1]} ({png_path})")


if __name__ == "__main__":
    main()

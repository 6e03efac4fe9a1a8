#!/usr/bin/env python3
"""Draws a scenario's timeline with brimmaloch-sim and checks the SVG as a browser and librsvg
meet it: well-formed XML, plain SVG 1.1 elements with nothing fetched from outside (no scripts,
images, style sheets, fonts or links), and rendered by rsvg-convert to a PNG of the picture's own
size. Nothing is lost on the way to a PNG: every spoken line has its label written beside its mark,
and no ink falls outside the picture (judged from a rendering with a margin around it, so that
text running past an edge shows up there). No stem or mark strikes through another label: each
text's box, measured with the font's own advance widths, ascender and descender, is crossed by no
line, circle, path or polyline but those of its own group.

    check_timeline.py SIM SCENARIO WORKDIR [SETTINGS.ini]
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib
import xml.etree.ElementTree as ElementTree
from bisect import bisect_left, bisect_right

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
    check_uncrossed(path, root)
    return width, height


def check_labels(path, root):
    """Each spoken line's group holds its tooltip "frame N: LABEL" and LABEL as visible text, or
    as much of it as fits, ended with an ellipsis."""
    for group in root.iter(SVG + "g"):
        if group.get("class") != "spoken":
            continue
        title = group.find(SVG + "title").text
        label = title.split(": ", 1)[1]
        texts = [text.text for text in group.iter(SVG + "text")]
        if label not in texts and not any(
                text and len(text) > 1 and text.endswith("\u2026") and label.startswith(text[:-1]) for text in texts):
            fail(f"{path}: the spoken line \"{title}\" has no visible label")


class Font:
    """A TrueType font's horizontal metrics: enough to measure a line of text as it is set."""

    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = data = file.read()
        count = struct.unpack(">H", data[4:6])[0]
        tables = {}
        for index in range(count):
            tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * index:28 + 16 * index])
            tables[tag] = offset
        self.units = struct.unpack(">H", data[tables[b"head"] + 18:tables[b"head"] + 20])[0]
        hhea = tables[b"hhea"]
        self.ascender, self.descender = struct.unpack(">hh", data[hhea + 4:hhea + 8])
        metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        hmtx = tables[b"hmtx"]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0]
                         for i in range(metrics)]
        self.glyphs = self.read_cmap(tables[b"cmap"])

    def read_cmap(self, cmap):
        """The Unicode BMP map (platform 3, encoding 1, format 4): code point to glyph."""
        data = self.data
        for index in range(struct.unpack(">H", data[cmap + 2:cmap + 4])[0]):
            platform, encoding, offset = struct.unpack(
                ">HHI", data[cmap + 4 + 8 * index:cmap + 12 + 8 * index])
            table = cmap + offset
            if (platform, encoding) != (3, 1) or struct.unpack(">H", data[table:table + 2])[0] != 4:
                continue
            segments = struct.unpack(">H", data[table + 6:table + 8])[0] // 2
            ends_at = table + 14
            starts_at = ends_at + 2 * segments + 2
            deltas_at = starts_at + 2 * segments
            ranges_at = deltas_at + 2 * segments
            glyphs = {}
            for segment in range(segments):
                end, start, delta, range_offset = (
                    struct.unpack(">H", data[at + 2 * segment:at + 2 * segment + 2])[0]
                    for at in (ends_at, starts_at, deltas_at, ranges_at))
                for code in range(start, min(end, 0xFFFE) + 1):
                    if range_offset == 0:
                        glyphs[code] = (code + delta) & 0xFFFF
                    else:
                        at = ranges_at + 2 * segment + range_offset + 2 * (code - start)
                        glyph = struct.unpack(">H", data[at:at + 2])[0]
                        glyphs[code] = (glyph + delta) & 0xFFFF if glyph else 0
            return glyphs
        fail("the font has no Unicode map")

    def width(self, text, size):
        advances = self.advances
        units = sum(advances[min(self.glyphs.get(ord(c), 0), len(advances) - 1)] for c in text)
        return units * size / self.units


def font_file(pattern):
    if shutil.which("fc-match") is None:
        fail("fc-match is missing: the labels cannot be measured")
    found = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True)
    if found.returncode != 0 or not found.stdout.endswith(".ttf"):
        fail(f"no TrueType font for {pattern}: {found.stdout.strip()}")
    return found.stdout


def number(element, name, default=0.0):
    value = element.get(name)
    return float(value) if value is not None else default


def text_boxes(root, fonts):
    """Every text of the marks as (left, top, right, bottom, group, words)."""
    size_default = float(root.get("font-size"))
    boxes = []
    for group, element in marked(root, "text"):
        size = number(element, "font-size", size_default)
        font = fonts[element.get("font-weight") == "bold"]
        words = element.text or ""
        width = font.width(words, size)
        x, y = number(element, "x"), number(element, "y")
        left = {"start": x, "middle": x - width / 2, "end": x - width}[
            element.get("text-anchor", "start")]
        boxes.append((left, y - font.ascender * size / font.units, left + width,
                      y - font.descender * size / font.units, group, words))
    return boxes


def marked(root, name):
    """The `name` elements of the marks group, each with the group that holds it (or None)."""
    marks = next(g for g in root.iter(SVG + "g") if g.get("class") == "marks")

    def walk(parent, group):
        for child in parent:
            if child.tag == SVG + name:
                yield group, child
            if child.tag == SVG + "g":
                yield from walk(child, child)
    yield from walk(marks, None)


def segments(root):
    """Every stem and mark as line segments (x1, y1, x2, y2, half its stroke, group, what)."""
    found = []
    for group, line in marked(root, "line"):
        found.append((number(line, "x1"), number(line, "y1"), number(line, "x2"),
                      number(line, "y2"), number(line, "stroke-width", 1.0) / 2, group, "a stem"))
    for group, path in marked(root, "path"):
        half = number(path, "stroke-width", 0.0) / 2
        points, first = [], None
        for command, x, y in re.findall(r"([MLZ])\s*(?:([-0-9.]+),([-0-9.]+))?", path.get("d")):
            if command == "Z":
                points.append(first)
                continue
            point = (float(x), float(y))
            if command == "M":
                first = point
                points.append(None)
            points.append(point)
        for a, b in zip(points, points[1:]):
            if a is not None and b is not None:
                found.append((*a, *b, half, group, "a mark"))
    for group, polyline in marked(root, "polyline"):
        pairs = [tuple(map(float, p.split(","))) for p in polyline.get("points").split()]
        half = number(polyline, "stroke-width", 1.0) / 2
        for a, b in zip(pairs, pairs[1:]):
            found.append((*a, *b, half, group, "a line"))
    return found


def crosses(segment, box):
    """Whether the segment, widened by half its stroke, meets the box (Liang-Barsky clipping)."""
    x1, y1, x2, y2, half = segment[:5]
    left, top, right, bottom = box[0] - half, box[1] - half, box[2] + half, box[3] + half
    start, end = 0.0, 1.0
    dx, dy = x2 - x1, y2 - y1
    for p, q in ((-dx, x1 - left), (dx, right - x1), (-dy, y1 - top), (dy, bottom - y1)):
        if p == 0:
            if q < 0:
                return False
        else:
            t = q / p
            if p < 0:
                start = max(start, t)
            else:
                end = min(end, t)
    return start <= end


def check_uncrossed(path, root):
    """No stem or mark of one group over the text of another."""
    fonts = {False: Font(font_file("DejaVu Sans")), True: Font(font_file("DejaVu Sans:bold"))}
    boxes = sorted(text_boxes(root, fonts))
    shapes = segments(root)
    for group, circle in marked(root, "circle"):
        cx, cy, r = number(circle, "cx"), number(circle, "cy"), number(circle, "r")
        # The circle's square: a little strict at its corners.
        shapes.append((cx - r, cy, cx + r, cy, r, group, "a mark"))
    lefts = [box[0] for box in boxes]
    widest = max((box[2] - box[0] for box in boxes), default=0.0)
    crossed = []
    for shape in shapes:
        low, high = min(shape[0], shape[2]) - shape[4], max(shape[0], shape[2]) + shape[4]
        first = bisect_left(lefts, low - widest)
        for box in boxes[first:bisect_right(lefts, high)]:
            if (box[4] is None or box[4] is not shape[5]) and crosses(shape, box):
                crossed.append(f"{shape[6]} at x={shape[0]:.1f}, y={shape[1]:.1f} crosses "
                               f"\"{box[5]}\" (x={box[0]:.1f}, y={box[3]:.1f})")
    if crossed:
        fail(f"{path}: {len(crossed)} texts struck through, first: " + "; ".join(crossed[:5]))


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
    settings = ["--ini", sys.argv[4]] if len(sys.argv) > 4 else []
    os.makedirs(workdir, exist_ok=True)
    name = os.path.splitext(os.path.basename(scenario))[0]
    svg_path = os.path.join(workdir, name + ".svg")
    png_path = os.path.join(workdir, name + ".png")
    for stale in (svg_path, png_path):
        if os.path.exists(stale):
            os.remove(stale)
    run = subprocess.run([sim, "run", scenario, "--seed", "1", "--timeline", svg_path, *settings],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"brimmaloch-sim exits {run.returncode}: {run.stderr.strip()}")
    width, height = check_document(svg_path)
    drawn = check_render(svg_path, png_path, width, height)
    check_ink_inside(svg_path, workdir, width, height)
    print(f"{svg_path}: well-formed SVG 1.1, every spoken line labelled, no label struck "
          f"through, all ink inside, "
          f"rendered to {drawn[0]}x{drawn[1]} ({png_path})")


if __name__ == "__main__":
    main()

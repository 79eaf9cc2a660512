"""Checks that a file is a picture of a run as vantrel draws it: a
well-formed XML document (expat, the parser of Python's standard library)
whose root element is an SVG element, and

  - at most 1400 pixels wide (the cases' captions are short enough);
  - three view frames, none under 200 pixels (and its padding) on a side,
    and in each the drawing at least 200 pixels on each side, or nothing
    (a flat model seen edge on): the cases hold no model so thin that its
    axis can't be drawn that long;
  - every stroke keeps its width when zoomed (non-scaling-stroke);
  - every number in path data and positions has at most two decimals.

    python3 check_svg.py FILE

Exits 0 when it is, 1 with the reason on standard output when it isn't.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
SVG_ROOT = SVG + "svg"
PAGE_PIXELS = 1400
MIN_FRAME_PIXELS = 200 + 2 * 8
FRAME_STROKE = "#c8ccd2"
NUMBER = re.compile(r"-?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?")
PLAIN_NUMBER = re.compile(r"-?\d+(?:\.\d{1,2})?$")
POSITIONS = ("x", "y", "width", "height")
MIN_DRAWING_PIXELS = 200
TOKEN = re.compile(r"[MmlhvzZ]|" + NUMBER.pattern)


def path_points(d):
    """The points a path of M, m, l, h, v and z commands passes through."""
    tokens = TOKEN.findall(d)
    points, x, y, command, i = [], 0.0, 0.0, None, 0
    while i < len(tokens):
        if tokens[i] in "MmlhvzZ":
            command = tokens[i]
            i += 1
            continue
        if command in "hv":
            value = float(tokens[i])
            x, y = (x + value, y) if command == "h" else (x, y + value)
            i += 1
        else:
            dx, dy = float(tokens[i]), float(tokens[i + 1])
            x, y = (dx, dy) if command == "M" else (x + dx, y + dy)
            i += 2
        points.append((x, y))
    return points


def drawing_problems(group):
    points = [p for path in group.iter(SVG + "path")
              for p in path_points(path.get("d", ""))]
    if not points:
        return
    for axis, name in ((0, "wide"), (1, "high")):
        extent = max(p[axis] for p in points) - min(p[axis] for p in points)
        if 0.005 < extent < MIN_DRAWING_PIXELS - 0.005:
            yield f"a view's drawing {extent:.2f} pixels {name}"


def problems(root):
    width = float(root.get("width", "0"))
    if width > PAGE_PIXELS:
        yield f"{width} pixels wide, more than {PAGE_PIXELS}"
    frames = 0
    for element in root.iter():
        name = element.tag.replace(SVG, "")
        if element.get("stroke") is not None and \
                element.get("vector-effect") != "non-scaling-stroke":
            yield f"a <{name}> whose stroke scales when zoomed"
        numbers = [element.get(a) for a in POSITIONS if element.get(a)]
        numbers += NUMBER.findall(element.get("d", ""))
        for number in numbers:
            if not PLAIN_NUMBER.match(number):
                yield f"a <{name}> with the number {number}"
        if name == "rect" and element.get("stroke") == FRAME_STROKE:
            frames += 1
            sides = (float(element.get("width")), float(element.get("height")))
            if min(sides) < MIN_FRAME_PIXELS:
                yield f"a view frame of {sides[0]} x {sides[1]} pixels"
    if frames != 3:
        yield f"{frames} view frames, not 3"
    for group in root.iter(SVG + "g"):
        yield from drawing_problems(group)


def main(path):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        print(f"{path}: not well-formed XML: {error}")
        return 1
    if root.tag != SVG_ROOT:
        print(f"{path}: the root element is {root.tag}, not {SVG_ROOT}")
        return 1
    found = list(problems(root))
    for problem in found:
        print(f"{path}: {problem}")
    return 1 if found else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: check_svg.py FILE")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))

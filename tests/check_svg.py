"""Checks that a file is a picture of a run as vantrel draws it: a
well-formed XML document (expat, the parser of Python's standard library)
whose root element is an SVG element, and

  - at most 1400 pixels wide (the cases' captions are short enough);
  - three view frames, none under 200 pixels (and its padding) on a side;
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

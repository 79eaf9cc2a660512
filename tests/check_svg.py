"""Checks that a file is a well-formed XML document (expat, the parser of
Python's standard library) whose root element is an SVG element.

    python3 check_svg.py FILE

Exits 0 when it is, 1 with the reason on standard output when it isn't.
"""

import sys
import xml.etree.ElementTree as ElementTree

SVG_ROOT = "{http://www.w3.org/2000/svg}svg"


def main(path):
    try:
        root = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        print(f"{path}: not well-formed XML: {error}")
        return 1
    if root.tag != SVG_ROOT:
        print(f"{path}: the root element is {root.tag}, not {SVG_ROOT}")
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: check_svg.py FILE")
        sys.exit(2)
    sys.exit(main(sys.argv[1]))

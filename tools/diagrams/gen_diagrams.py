#!/usr/bin/env python3
"""Writes the numbered circuit diagrams as SVG files into resources/diagrams/ and the Qt resource list
diagrams.qrc beside them. Run it after changing a picture:  python3 tools/diagrams/gen_diagrams.py

The layer convention of the circuit diagram (regions and connection points) is described in
layers.py; the drawing style in schematic.py.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import power_stages  # noqa: E402
import modulators  # noqa: E402
import compensators  # noqa: E402
import controller_pictures  # noqa: E402
import coefficient_pictures  # noqa: E402

PICTURES = {}
for module in (power_stages, modulators, compensators, controller_pictures, coefficient_pictures):
    for number, draw in module.PICTURES.items():
        if number in PICTURES:
            raise SystemExit(f"picture {number} defined twice")
        PICTURES[number] = draw


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = os.path.join(root, "resources", "diagrams")
    os.makedirs(out, exist_ok=True)
    only = {int(a) for a in sys.argv[1:]}
    for number in sorted(PICTURES):
        if only and number not in only:
            continue
        drawing = PICTURES[number]()
        with open(os.path.join(out, f"{number}.svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(drawing.svg())
    with open(os.path.join(out, "diagrams.qrc"), "w", encoding="utf-8", newline="\n") as f:
        f.write("<RCC>\n  <qresource prefix=\"/diagrams\">\n")
        for number in sorted(PICTURES):
            f.write(f"    <file>{number}.svg</file>\n")
        f.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()

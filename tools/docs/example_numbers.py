#!/usr/bin/env python3
"""Print the numbers the user guide quotes for one design, straight from vek-cli.

usage: example_numbers.py VEK_CLI DESIGN.vek NAME[,NAME...]

Each named symbol is printed as vek-cli's table shows it (display units), followed by the
stability extremes over the operating range, every symbol message and every active symbol
outside its recommended range: the same things the program's pages and message pane show.
"""
import json
import math
import re
import subprocess
import sys

ROW = re.compile(r"^\s*(\d+)\s+(\S+)\s+(\S+)\s+(?:(\S+)\s+)?(\S+)\s+([A-][U-])(?:\s+(.*))?$")


def as_float(v):
    if isinstance(v, str):
        return {"inf": math.inf, "-inf": -math.inf}.get(v, math.nan)
    return float(v)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cli, design, names = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
    table = subprocess.run([cli, "calc", design], check=True, capture_output=True, text=True).stdout
    data = json.loads(subprocess.run([cli, "calc", design, "--json"], check=True, capture_output=True,
                                     text=True).stdout)
    rows = {}
    for line in table.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(2)] = (m.group(3), m.group(4) or "", m.group(6), m.group(7) or "")
    for name in names:
        value, unit, flags, _ = rows[name]
        print(f"  {name:18s} {value:>12s} {unit:6s} {flags}")
    st = data["stability"]
    print(f"  over the input range: Fx {st['FxMin']:.4g} .. {st['FxMax']:.4g} Hz, "
          f"PM {st['PmMin']:.4g} .. {st['PmMax']:.4g} deg, GM {st['GmMin']:.4g} .. {st['GmMax']:.4g} dB")
    for name, s in data["symbols"].items():
        if s["message"]:
            print(f"  message of {name}: {s['message']!r}")
        lo, hi, v = as_float(s["recMin"]), as_float(s["recMax"]), as_float(s["value"])
        if s["active"] and lo != hi and (v < lo or v > hi):
            print(f"  out of range: {name} = {v:.6g} (recommended {lo:.6g} .. {hi:.6g})")


if __name__ == "__main__":
    main()

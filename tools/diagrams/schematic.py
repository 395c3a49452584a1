"""A small schematic drawing kit that writes SVG (Tiny 1.2 subset that Qt's SVG renderer draws).

Every picture is black strokes on a transparent background. Two-terminal parts are drawn between two
points on one axis: the leads fill the distance and the symbol sits in the middle, so a part is placed
exactly like a piece of wire. Text is never rotated.

Style, kept the same in every picture: zigzag resistors, two-plate capacitors, four-loop inductors,
triangle-and-bar diodes, enhancement MOSFETs, triangle amplifiers, three-bar grounds, filled junction
dots where three or more wires meet, and no dot where wires only cross.
"""

import math

STROKE = 2.4
FONT = 18  # component names
SMALL = 15  # annotations and pin names
FAMILY = "DejaVu Sans, Arial, Helvetica, sans-serif"

# Approximate advance widths of the sans-serif font in em, good enough to lay out formulas and to
# size boxes around text.
_NARROW = set("il.,:;!|'ijlI")
_SEMI = set("frt()[]{}-/ ·")
_WIDE = set("mwMW")
_CAPS = set("ABCDEFGHJKLNOPQRSTUVXYZ")


def text_width(s, size=FONT):
    w = 0.0
    for c in s:
        if c in _NARROW:
            w += 0.30
        elif c in _SEMI:
            w += 0.38
        elif c in _WIDE:
            w += 0.92
        elif c in _CAPS:
            w += 0.70
        elif c in "+=−×<>«»≪≫":
            w += 0.84
        else:
            w += 0.62
    return w * size


def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


class Drawing:
    def __init__(self, width, height, title):
        self.width = width
        self.height = height
        self.title = title
        self.items = []

    # ---- raw elements -------------------------------------------------------------------------
    def path(self, d, fill="none", width=STROKE, dash=None):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        self.items.append(
            f'<path d="{d}" fill="{fill}" stroke="#000000" stroke-width="{fmt(width)}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>'
        )

    def poly(self, pts, closed=False, fill="none", width=STROKE, dash=None):
        d = "M " + " L ".join(f"{fmt(x)} {fmt(y)}" for x, y in pts)
        self.path(d + (" Z" if closed else ""), fill=fill, width=width, dash=dash)

    def circle(self, c, r, fill="none", width=STROKE, dash=None):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        self.items.append(
            f'<circle cx="{fmt(c[0])}" cy="{fmt(c[1])}" r="{fmt(r)}" fill="{fill}" stroke="#000000" '
            f'stroke-width="{fmt(width)}"{extra}/>'
        )

    def text(self, p, s, anchor="middle", size=FONT, italic=False, bold=False, valign="middle"):
        """Text at p; valign middle centres the capitals on p.y, top/bottom put them below/above it."""
        y = p[1]
        if valign == "middle":
            y += 0.36 * size
        elif valign == "top":
            y += 0.75 * size
        esc = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        style = ' font-style="italic"' if italic else ""
        style += ' font-weight="bold"' if bold else ""
        self.items.append(
            f'<text x="{fmt(p[0])}" y="{fmt(y)}" font-family="{FAMILY}" font-size="{fmt(size)}" '
            f'text-anchor="{anchor}" fill="#000000" stroke="none"{style}>{esc}</text>'
        )

    # ---- wiring -------------------------------------------------------------------------------
    def wire(self, *pts):
        self.poly(pts)

    def hwire(self, y, x0, x1, hops=()):
        """A horizontal wire that hops (a small arc) over the vertical wires at the x values in hops."""
        r = 6
        lo, hi = min(x0, x1), max(x0, x1)
        d = f"M {fmt(lo)} {fmt(y)}"
        for x in sorted(hops):
            d += f" L {fmt(x - r)} {fmt(y)} A {r} {r} 0 0 1 {fmt(x + r)} {fmt(y)}"
        d += f" L {fmt(hi)} {fmt(y)}"
        self.path(d)

    def dot(self, p):
        self.circle(p, 3.6, fill="#000000", width=0.5)

    def arrow_head(self, tip, direction, size=9):
        """A filled arrow head with its tip at `tip`, pointing along `direction` (dx, dy)."""
        dx, dy = direction
        n = math.hypot(dx, dy)
        dx, dy = dx / n, dy / n
        bx, by = tip[0] - dx * size, tip[1] - dy * size
        px, py = -dy * size * 0.42, dx * size * 0.42
        self.poly([tip, (bx + px, by + py), (bx - px, by - py)], closed=True, fill="#000000", width=1)

    def signal(self, *pts):
        """A signal-flow line with an arrow head at its end (block diagrams)."""
        self.poly(pts)
        a, b = pts[-2], pts[-1]
        self.arrow_head(b, (b[0] - a[0], b[1] - a[1]))

    def label(self, p, s, side="right", size=FONT, gap=8):
        """A name placed beside a point: side is right, left, above or below."""
        x, y = p
        if side == "right":
            self.text((x + gap, y), s, anchor="start", size=size)
        elif side == "left":
            self.text((x - gap, y), s, anchor="end", size=size)
        elif side == "above":
            self.text((x, y - gap), s, anchor="middle", size=size, valign="bottom")
        else:
            self.text((x, y + gap), s, anchor="middle", size=size, valign="top")

    def net(self, p, name, side="right"):
        """A net name written at the open end of a wire (connects by name)."""
        self.label(p, name, side=side, size=SMALL, gap=5)

    # ---- two-terminal parts --------------------------------------------------------------------
    def _frame(self, a, b):
        ax, ay = a
        bx, by = b
        length = math.hypot(bx - ax, by - ay)
        d = ((bx - ax) / length, (by - ay) / length)
        n = (-d[1], d[0])
        mid = ((ax + bx) / 2, (ay + by) / 2)

        def at(u, v=0.0):
            return (mid[0] + u * d[0] + v * n[0], mid[1] + u * d[1] + v * n[1])

        return at, length, d, n, mid

    def _leads(self, a, b, body):
        at, length, _, _, _ = self._frame(a, b)
        if length < body:
            raise ValueError(f"part from {a} to {b} shorter than its symbol ({body})")
        self.wire(a, at(-body / 2))
        self.wire(at(body / 2), b)
        return at

    def _name(self, a, b, name, side, offset):
        if not name:
            return
        at, _, d, _, mid = self._frame(a, b)
        horizontal = abs(d[0]) > 0.5
        if side is None:
            side = "above" if horizontal else "right"
        if horizontal:
            self.label(mid, name, "above" if side == "above" else "below", gap=offset)
        else:
            self.label(mid, name, "left" if side == "left" else "right", gap=offset)

    def resistor(self, a, b, name=None, side=None):
        at = self._leads(a, b, 40)
        zig = [(-20, 0), (-16.67, -7), (-10, 7), (-3.33, -7), (3.33, 7), (10, -7), (16.67, 7), (20, 0)]
        self.poly([at(u, v) for u, v in zig])
        self._name(a, b, name, side, 12)

    def capacitor(self, a, b, name=None, side=None):
        at = self._leads(a, b, 10)
        self.poly([at(-5, -14), at(-5, 14)], width=STROKE + 0.6)
        self.poly([at(5, -14), at(5, 14)], width=STROKE + 0.6)
        self._name(a, b, name, side, 19)

    def inductor(self, a, b, name=None, side=None, bulge=-1, loops=4):
        """Loops bulge to the left of the direction a->b for bulge=-1 (above for a left-to-right part)."""
        r = 6.0
        body = loops * 2 * r
        at = self._leads(a, b, body)
        sweep = 1 if bulge < 0 else 0
        d = f"M {fmt(at(-body / 2)[0])} {fmt(at(-body / 2)[1])}"
        for i in range(loops):
            e = at(-body / 2 + (i + 1) * 2 * r)
            d += f" A {fmt(r)} {fmt(r)} 0 0 {sweep} {fmt(e[0])} {fmt(e[1])}"
        self.path(d)
        self._name(a, b, name, side, 14)

    def _diode_body(self, at, bar="plain"):
        self.poly([at(-9, -10), at(-9, 10), at(8, 0)], closed=True)
        if bar == "zener":
            self.poly([at(4, -13), at(8, -10), at(8, 10), at(12, 13)])
        else:
            self.poly([at(8, -10), at(8, 10)])

    def diode(self, a, b, name=None, side=None):
        """Anode at a, cathode at b."""
        at = self._leads(a, b, 18)
        self._diode_body(at)
        self._name(a, b, name, side, 15)

    def zener(self, a, b, name=None, side=None):
        """Anode at a, cathode at b (draw it from ground upwards for a shunt zener)."""
        at = self._leads(a, b, 18)
        self._diode_body(at, bar="zener")
        self._name(a, b, name, side, 15)

    def led(self, a, b, name=None, side=None, light=(1, 0)):
        """Anode at a, cathode at b; two arrows leave the body in direction `light`."""
        at = self._leads(a, b, 18)
        self._diode_body(at)
        self._name(a, b, name, side, 15)
        lx, ly = light
        for v in (-4, 6):
            s = at(0, 0)
            # start just beside the body, perpendicular offset along the diode axis
            _, _, d, _, _ = self._frame(a, b)
            sx = s[0] + lx * 12 + d[0] * v
            sy = s[1] + ly * 12 + d[1] * v
            ex, ey = sx + lx * 14, sy + ly * 14
            self.wire((sx, sy), (ex, ey))
            self.arrow_head((ex + lx * 3, ey + ly * 3), (lx, ly), size=7)

    def source(self, a, b, name=None, side=None):
        """A DC voltage source, + terminal at a."""
        at = self._leads(a, b, 34)
        c = at(0)
        self.circle(c, 17)
        p = at(-8)
        m = at(8)
        self.poly([(p[0] - 5, p[1]), (p[0] + 5, p[1])], width=2)
        self.poly([(p[0], p[1] - 5), (p[0], p[1] + 5)], width=2)
        self.poly([(m[0] - 5, m[1]), (m[0] + 5, m[1])], width=2)
        self._name(a, b, name, side, 24)

    # ---- supplies and ground -----------------------------------------------------------------
    def ground(self, p):
        x, y = p
        self.wire((x, y), (x, y + 7))
        self.wire((x - 12, y + 7), (x + 12, y + 7))
        self.wire((x - 7.5, y + 12), (x + 7.5, y + 12))
        self.wire((x - 3, y + 17), (x + 3, y + 17))

    def supply(self, p, name):
        """A supply rail: a short bar with the supply's name above it."""
        x, y = p
        self.wire((x, y), (x, y - 8))
        self.wire((x - 11, y - 8), (x + 11, y - 8), )
        self.text((x, y - 14), name, size=SMALL, valign="bottom")

    # ---- multi-terminal parts -----------------------------------------------------------------
    @staticmethod
    def _place(origin, rot, mirror):
        """Maps local symbol coordinates to the page: mirror about the vertical axis, then rotate by
        rot quarter turns clockwise, then move to origin."""
        ox, oy = origin

        def m(u, v):
            if mirror:
                u = -u
            for _ in range(rot % 4):
                u, v = -v, u
            return (ox + u, oy + v)

        return m

    def nmos(self, c, rot=0, mirror=False):
        """N-channel enhancement MOSFET. Unrotated: drain up, source down, gate to the left.
        Returns the pins d, s, g."""
        m = self._place(c, rot, mirror)
        self.poly([m(-17, -16), m(-17, 13)])
        self.poly([m(-30, 13), m(-17, 13)])
        for v0, v1 in ((-18, -9), (-5, 5), (9, 18)):
            self.poly([m(-10, v0), m(-10, v1)], width=STROKE + 0.8)
        self.poly([m(-10, -14), m(0, -14), m(0, -30)])
        self.poly([m(-10, 14), m(0, 14), m(0, 30)])
        self.poly([m(0, 0), m(0, 14)])
        self.poly([m(-10, 0), m(0, 0)])
        tip = m(-10, 0)
        base = m(0, 0)
        self.arrow_head(tip, (tip[0] - base[0], tip[1] - base[1]), size=8)
        return {"d": m(0, -30), "s": m(0, 30), "g": m(-30, 13)}

    def npn_photo(self, c, mirror=False):
        """Phototransistor: collector up, emitter down, base facing left (right when mirrored).
        Returns pins c, e and the point the light arrows should aim at."""
        m = self._place(c, 0, mirror)
        self.poly([m(-8, -16), m(-8, 16)], width=STROKE + 1)
        self.poly([m(-8, -6), m(8, -18), m(8, -30)])
        self.poly([m(-8, 6), m(8, 18), m(8, 30)])
        tip = m(8, 18)
        base = m(-8, 6)
        self.arrow_head(tip, (tip[0] - base[0], tip[1] - base[1]), size=8)
        return {"c": m(8, -30), "e": m(8, 30), "light": m(-14, 0)}

    def amplifier(self, c, facing="right", size=64, signs=("−", "+"), name=None):
        """Op-amp or comparator triangle. Inputs on the back, first input in signs at the top.
        Returns pins in1 (top), in2 (bottom), out."""
        x, y = c
        h = size / 2
        s = 1 if facing == "right" else -1
        back = x - s * h
        tip = (x + s * h, y)
        self.poly([(back, y - h), (back, y + h), tip], closed=True)
        in1 = (back - s * 14, y - h / 2)
        in2 = (back - s * 14, y + h / 2)
        self.wire(in1, (back, in1[1]))
        self.wire(in2, (back, in2[1]))
        self.text((back + s * 10, in1[1]), signs[0], size=SMALL + 2)
        self.text((back + s * 10, in2[1]), signs[1], size=SMALL + 2)
        if name:
            self.text((x - s * 4, y), name, size=SMALL - 2)
        return {"in1": in1, "in2": in2, "out": tip}

    def buffer(self, c, facing="up", size=26, name=None):
        """A gate driver: a small triangle; returns pins inp and out."""
        x, y = c
        h = size / 2
        if facing == "up":
            self.poly([(x - h, y + h), (x + h, y + h), (x, y - h)], closed=True)
            pins = {"inp": (x, y + h), "out": (x, y - h)}
        elif facing == "left":
            self.poly([(x + h, y - h), (x + h, y + h), (x - h, y)], closed=True)
            pins = {"inp": (x + h, y), "out": (x - h, y)}
        else:
            self.poly([(x - h, y - h), (x - h, y + h), (x + h, y)], closed=True)
            pins = {"inp": (x - h, y), "out": (x + h, y)}
        if name:
            self.label((x + h + 2, y), name, "right", size=SMALL, gap=4)
        return pins

    def shunt_reference(self, c, ref_side="right"):
        """TL431-type programmable shunt reference: cathode up, anode down, reference pin on the side.
        Returns pins k, a, ref."""
        x, y = c
        self.wire((x, y - 34), (x, y - 9))
        self.wire((x, y + 10), (x, y + 34))
        self.poly([(x - 11, y + 10), (x + 11, y + 10), (x, y - 9)], closed=True)
        self.poly([(x - 15, y - 13), (x - 11, y - 9), (x + 11, y - 9), (x + 15, y - 5)])
        s = 1 if ref_side == "right" else -1
        self.wire((x + s * 5.5, y + 0.5), (x + s * 16, y + 10), (x + s * 34, y + 10))
        return {"k": (x, y - 34), "a": (x, y + 34), "ref": (x + s * 34, y + 10)}

    def coil(self, x, y0, y1, loops_side="right", dot=None, loops=4, name=None, name_side=None):
        """A vertical winding from (x, y0) down to (x, y1), its loops on loops_side (towards the
        core). dot ('top' or 'bottom') marks the winding's dotted end, drawn on the outer side."""
        body = loops * 12
        self.inductor((x, y0), (x, y1), bulge=-1 if loops_side == "right" else 1, loops=loops)
        mid = (y0 + y1) / 2
        outer = -1 if loops_side == "right" else 1
        if dot:
            dy = mid - body / 2 + 2 if dot == "top" else mid + body / 2 - 2
            self.dot((x + outer * 9, dy))
        if name:
            side = name_side or ("left" if outer < 0 else "right")
            self.label((x, mid), name, side, gap=14)

    def core(self, x, y0, y1):
        self.wire((x - 3, y0), (x - 3, y1))
        self.wire((x + 3, y0), (x + 3, y1))

    # ---- blocks -------------------------------------------------------------------------------
    def block(self, x0, y0, x1, y1, lines, size=SMALL + 1, dash=None):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], closed=True, dash=dash)
        if isinstance(lines, str):
            lines = [lines]
        cy = (y0 + y1) / 2
        step = size * 1.2
        top = cy - step * (len(lines) - 1) / 2
        for i, s in enumerate(lines):
            self.text(((x0 + x1) / 2, top + i * step), s, size=size)

    def summer(self, c, r=12):
        """A summing junction: a circle with a plus; the signs of its inputs are written beside them."""
        x, y = c
        self.circle(c, r)
        k = r * 0.62
        self.wire((x - k, y), (x + k, y))
        self.wire((x, y - k), (x, y + k))

    def gain(self, tip, facing, name, size=28, name_side="above"):
        """A gain (multiplier) triangle whose tip is at `tip`, pointing left or right. Returns its input."""
        x, y = tip
        s = 1 if facing == "right" else -1
        back = x - s * size
        self.poly([(back, y - size / 2), (back, y + size / 2), (x, y)], closed=True)
        self.label(((x + back) / 2, y - size / 2 + (0 if name_side == "above" else size)), name,
                   name_side, size=SMALL, gap=3)
        return (back, y)

    def sawtooth(self, c, w=24, h=14):
        """A sawtooth glyph (ramp generators)."""
        x, y = c
        pts = [(x - w / 2, y + h / 2), (x - w / 6, y - h / 2), (x - w / 6, y + h / 2), (x + w / 6, y - h / 2),
               (x + w / 6, y + h / 2), (x + w / 2, y - h / 2)]
        self.poly(pts, width=1.8)

    # ---- output -------------------------------------------------------------------------------
    def svg(self):
        head = (
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{self.width}" height="{self.height}" viewBox="0 0 {self.width} {self.height}">\n'
            f"<title>{self.title}</title>\n"
        )
        return head + "\n".join(self.items) + "\n</svg>\n"

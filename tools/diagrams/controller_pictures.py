"""Pictures of the Controller Design page: the compensator's transfer function (142 Type II, 141
Type III) and its asymptotic magnitude sketch (167 Type II, 168 Type III). The frequencies carry the
program's names (Fcp0, Fcz1, ...), in hertz, as on the page."""

from schematic import Drawing, text_width

PICTURES = {}


def picture(number):
    def register(fn):
        PICTURES[number] = fn
        return fn

    return register


def formula(d, x, y, items, size=19, gap=10):
    """Lays out a formula left to right: items are plain strings or (numerator, denominator) pairs."""
    for item in items:
        if isinstance(item, tuple):
            num, den = item
            w = max(text_width(num, size), text_width(den, size)) + 10
            d.text((x + w / 2, y - 15), num, size=size)
            d.wire((x, y), (x + w, y))
            d.text((x + w / 2, y + 17), den, size=size)
        else:
            w = text_width(item, size)
            d.text((x, y), item, anchor="start", size=size)
        x += w + gap
    return x


def transfer_function(type3):
    width = 760 if type3 else 480
    d = Drawing(width, 130, "Compensator transfer function")
    if type3:
        num = "(1 + s/(2π·Fcz1)) · (1 + s/(2π·Fcz2))"
        den = "(1 + s/(2π·Fcp1)) · (1 + s/(2π·Fcp2))"
    else:
        num = "1 + s/(2π·Fcz1)"
        den = "1 + s/(2π·Fcp1)"
    formula(d, 14, 52, ["Gc(s) =", ("2π·Fcp0", "s"), "·", (num, den)])
    d.text((14, 112), "Fcp0: integrator unity-gain frequency, Fcz: zeros, Fcp: poles (Hz)", anchor="start",
           size=14)
    return d


@picture(142)
def transfer_function_type2():
    return transfer_function(False)


@picture(141)
def transfer_function_type3():
    return transfer_function(True)


def magnitude_sketch(type3):
    """Straight-line asymptotes of |Gc| over log frequency; the dashed line continues the integrator
    slope down to 0 dB at Fcp0."""
    d = Drawing(440, 260, "Compensator magnitude asymptotes")
    x0, x1, y0db = 50, 420, 150
    d.wire((x0, 20), (x0, 225))
    d.wire((x0, y0db), (x1, y0db))
    d.arrow_head((x0, 14), (0, -1), size=9)
    d.arrow_head((x1 + 6, y0db), (1, 0), size=9)
    d.text((x0 - 6, 26), "|Gc|", anchor="end", size=14)
    d.text((x0 - 6, y0db), "0 dB", anchor="end", size=13)
    d.text((x1, y0db + 22), "log f", anchor="end", size=14)
    slope = 0.75  # -20 dB/decade drawn at this steepness
    flat = 95
    if type3:
        fz1, fz2, fp1, fp2 = 120, 190, 270, 340
        top = flat - slope * (fp1 - fz2)
        pts = [(x0 + 10, flat - slope * (fz1 - x0 - 10)), (fz1, flat), (fz2, flat), (fp1, top), (fp2, top),
               (x1 - 10, top + slope * (x1 - 10 - fp2))]
        marks = [(fz1, "Fcz1"), (fz2, "Fcz2"), (fp1, "Fcp1"), (fp2, "Fcp2")]
    else:
        fz1, fp1 = 150, 290
        pts = [(x0 + 10, flat - slope * (fz1 - x0 - 10)), (fz1, flat), (fp1, flat),
               (x1 - 10, flat + slope * (x1 - 10 - fp1))]
        marks = [(fz1, "Fcz1"), (fp1, "Fcp1")]
    d.poly(pts, width=2.6)
    # slope of each sloped segment, written beside its middle
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        if abs(yb - ya) < 1:
            continue
        xm, ym = (xa + xb) / 2, (ya + yb) / 2
        if yb > ya:
            d.text((xm + 12, ym - 12), "−20", anchor="start", size=12)
        else:
            d.text((xm - 12, ym - 12), "+20", anchor="end", size=12)
    # integrator asymptote continued to 0 dB: Fcp0
    fcp0 = fz1 + (y0db - flat) / slope
    d.poly([(fz1, flat), (fcp0, y0db)], dash="5 4", width=1.4)
    d.dot((fcp0, y0db))
    d.text((fcp0 + 4, y0db + 8), "Fcp0", anchor="start", size=13, valign="top")
    for x, name in marks:
        y_curve = next(ya + (yb - ya) * (x - xa) / (xb - xa) for (xa, ya), (xb, yb) in zip(pts, pts[1:])
                       if xa <= x <= xb)
        d.poly([(x, y_curve + 4), (x, 200)], dash="3 4", width=1.1)
        d.text((x, 204), name, size=13, valign="top")
    d.text((x1, 250), "slopes in dB/decade", anchor="end", size=11, valign="bottom")
    return d


@picture(167)
def magnitude_type2():
    return magnitude_sketch(False)


@picture(168)
def magnitude_type3():
    return magnitude_sketch(True)

"""Pictures of the coefficient pages: the signal flow of the digital compensator as the firmware runs
it (direct form I difference equation), with the scalings of each family around it. The constants
carry the names of the #define lines the page copies to the clipboard (B0 ... A3, K, G, KE, KC_shift,
pre_shift, post_shift; MIN and MAX are DUTY_TICKS_MIN and DUTY_TICKS_MAX).

    Generic       298 Type II / 297 Type III (voltage mode), 300 / 299 (peak current mode)
    Microchip, TI 201 Type II / 202 Type III
    ST            316 / 317
    Infineon      314 / 315
"""

from schematic import Drawing, text_width

PICTURES = {}

ROW = 66  # distance between the rows of the difference equation
TOP = 62  # row of e[n] and u[n]
BOX_H = 34


def picture(number):
    def register(fn):
        PICTURES[number] = fn
        return fn

    return register


def chain(d, x, y, stages):
    """Blocks left to right joined by arrows, starting with an arrow from x. A stage is (lines, dashed)
    or ('SUM', label_of_second_input). Returns the x where the chain ends."""
    for stage in stages:
        lines, dashed = stage
        if lines == "SUM":
            d.signal((x, y), (x + 16, y))
            d.summer((x + 28, y))
            d.text((x + 14, y - 12), "−", size=14)
            d.block(x + 8, y + 40, x + 48, y + 64, dashed, size=12)
            d.signal((x + 28, y + 40), (x + 28, y + 12))
            d.text((x + 38, y + 24), "+", size=14)
            x += 40
            continue
        w = max(text_width(s, 13) for s in lines) + 16
        h = BOX_H + 16 * (len(lines) - 1)
        d.signal((x, y), (x + 16, y))
        d.block(x + 16, y - h / 2, x + 16 + w, y + h / 2, lines, size=13, dash="5 3" if dashed else None)
        x += 16 + w
    return x


def difference_equation(d, x_in, order, b_names, a_names):
    """Direct form I: the delayed errors times B0..Bn and the delayed outputs times A1..An summed into
    u[n]. Returns the x of the output node."""
    x_sum = x_in + 120
    x_out = x_sum + 130
    rows = [TOP + k * ROW for k in range(order + 1)]
    for k, y in enumerate(rows):
        # feed-forward tap
        if k > 0:
            d.block(x_in - 18, rows[k - 1] + 20, x_in + 18, y - 20, "z⁻¹", size=12)
            d.wire((x_in, rows[k - 1]), (x_in, rows[k - 1] + 20))
            d.wire((x_in, y - 20), (x_in, y))
        if k < order:
            d.dot((x_in, y))
        d.wire((x_in, y), (x_in + 30, y))
        d.gain((x_in + 62, y), "right", b_names[k], size=30)
        d.signal((x_in + 62, y), (x_sum - 12, y))
        d.summer((x_sum, y))
        if k > 0:
            d.signal((x_sum, y - 12), (x_sum, rows[k - 1] + 12))
            # feedback tap
            d.block(x_out - 18, rows[k - 1] + 20, x_out + 18, y - 20, "z⁻¹", size=12)
            d.wire((x_out, rows[k - 1]), (x_out, rows[k - 1] + 20))
            d.wire((x_out, y - 20), (x_out, y))
            if k < order:
                d.dot((x_out, y))
            d.wire((x_out, y), (x_out - 30, y))
            d.gain((x_out - 62, y), "left", a_names[k - 1], size=30)
            d.signal((x_out - 62, y), (x_sum + 12, y))
    d.wire((x_sum + 12, TOP), (x_out, TOP))
    d.dot((x_out, TOP))
    d.text((x_in - 6, TOP - 10), "e[n]", anchor="end", size=13, valign="bottom")
    d.text((x_out - 8, TOP - 8), "u[n]", anchor="end", size=13, valign="bottom")
    return x_out


def coefficient_picture(title, order, pre, post, output, b_names=None, a_names=None, legend=None):
    height = TOP + order * ROW + 60
    d = Drawing(0, height, title)
    b_names = b_names or [f"B{k}" for k in range(order + 1)]
    a_names = a_names or [f"A{k}" for k in range(1, order + 1)]
    d.text((14, TOP), pre[0], anchor="start", size=14)
    x = chain(d, 14 + text_width(pre[0], 14) + 4, TOP, pre[1:])
    x_in = x + 40
    d.wire((x, TOP), (x_in, TOP))
    x_out = difference_equation(d, x_in, order, b_names, a_names)
    x = chain(d, x_out, TOP, post)
    d.signal((x, TOP), (x + 20, TOP))
    d.text((x + 24, TOP), output, anchor="start", size=14)
    d.width = int(x + 24 + text_width(output, 14) + 16)
    if legend:
        d.text((14, height - 12), legend, anchor="start", size=12, valign="bottom")
        d.width = max(d.width, int(14 + text_width(legend, 12) + 14))
    return d


LIMIT = (["limit", "MIN … MAX"], False)


def generic(order, peak_current):
    gain = (["× Kdac"], False) if peak_current else (["× Kpwm"], False)
    output = "DAC" if peak_current else "PWM"
    names_b = [f"B{k}" for k in range(order + 1)]
    return coefficient_picture(
        "Normalised controller", order,
        ["ADC", ("SUM", "REF"), (["× KE"], False)],
        [(["× 2^−KC_shift"], False), gain, LIMIT], output, b_names=names_b,
        legend="Normalised coefficients B0 … A" + str(order) + "; KE scales the ADC error, KC_shift undoes"
        " the coefficient normalisation.")


@picture(298)
def generic_type2_voltage():
    return generic(2, False)


@picture(297)
def generic_type3_voltage():
    return generic(3, False)


@picture(300)
def generic_type2_current():
    return generic(2, True)


@picture(299)
def generic_type3_current():
    return generic(3, True)


def microchip_ti(order):
    return coefficient_picture(
        "Controller with scaled coefficients", order,
        ["ADC", ("SUM", "REF"), (["<< pre_shift"], True)],
        [(["<< post_shift"], True), (["× G"], False), LIMIT], "PWM / DAC",
        b_names=[f"B{k}·K" for k in range(order + 1)],
        legend="The gain K is folded into the B coefficients. Dashed: bit-shift (normalised) form only.")


@picture(201)
def microchip_ti_type2():
    return microchip_ti(2)


@picture(202)
def microchip_ti_type3():
    return microchip_ti(3)


def st(order):
    return coefficient_picture(
        "Controller for the main core or the FMAC", order,
        ["ADC", ("SUM", "REF"), (["<< pre_shift"], True)],
        [(["× K"], False), (["<< post_shift"], True), LIMIT], "PWM / DAC",
        legend="Main core: floating point with K. Dashed: FMAC fixed-point form, K folded into the"
        " coefficients.")


@picture(316)
def st_type2():
    return st(2)


@picture(317)
def st_type3():
    return st(3)


def infineon(order):
    return coefficient_picture(
        "Controller with output gain", order,
        ["ADC", ("SUM", "REF"), (["<< pre_shift"], True)],
        [(["× K"], False), (["× G"], False), (["<< post_shift"], True), LIMIT], "PWM / DAC",
        legend="Dashed: fixed-point form only (coefficients divided by G·2^post_shift).")


@picture(314)
def infineon_type2():
    return infineon(2)


@picture(315)
def infineon_type3():
    return infineon(3)

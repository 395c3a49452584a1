"""Compensator layer pictures: the error amplifier between the output voltage (OUT) and the modulator's
control input (CTRL). See layers.py for the regions and connection points.

Component names are the program's: the divider R1 (to Vout) and Rb (to ground), the network R2, R3,
C1, C2, C3, the reference Vref; for the isolated network the shunt reference with Rbias, Rled, the
optional zener pre-regulator Rz and Vz, and on the primary side Rpullup, C2 and Copto.
"""

from layers import CTRL, OUT, layer

PICTURES = {}


def picture(*numbers):
    def register(fn):
        for n in numbers:
            PICTURES[n] = fn
        return fn

    return register


# ---- non-isolated analog: operational amplifier network -------------------------------------------


def opamp_network(title, type3):
    """R1/Rb divider to the inverting input, Vref on the other input, R2-C1 in series and C3 across
    them in the feedback path; Type III adds R3-C2 across R1."""
    d = layer(title)
    a = d.amplifier((480, 396), facing="left", size=64, signs=("−", "+"))
    y_fb = a["in1"][1]
    xo, xf = 400, 560  # output node and inverting-input node columns
    d.wire(a["out"], (xo, a["out"][1]), (xo, 272))
    d.dot((xo, CTRL[1]))
    d.wire(CTRL, (xo, CTRL[1]))
    d.capacitor((xo, 272), (xf, 272), "C3")
    d.dot((xo, 322))
    d.resistor((xo, 322), (484, 322), "R2")
    d.capacitor((484, 322), (xf, 322), "C1")
    d.dot((xf, 322))
    d.wire((xf, 272), (xf, y_fb), a["in1"])
    d.dot((xf, y_fb))
    d.wire((xf, y_fb), (610, y_fb))
    d.dot((610, y_fb))
    d.resistor((610, y_fb), (610, 450), "Rb")
    d.ground((610, 450))
    if type3:
        d.wire((610, y_fb), (640, y_fb))
        d.dot((640, y_fb))
        d.resistor((640, y_fb), (750, y_fb), "R1", side="below")
        d.dot((750, y_fb))
        d.wire((640, y_fb), (640, 334))
        d.resistor((640, 334), (706, 334), "R3")
        d.capacitor((706, 334), (750, 334), "C2")
        d.wire((750, 334), (750, y_fb))
    else:
        d.resistor((610, y_fb), (740, y_fb), "R1")
    d.wire((740 if not type3 else 750, y_fb), (OUT[0], y_fb), OUT)
    d.wire(a["in2"], (xf, a["in2"][1]), (xf, 424))
    d.source((xf, 424), (xf, 474), "Vref", side="left")
    d.ground((xf, 474))
    return d


@picture(181)
def nonisolated_type2():
    return opamp_network("Type II error amplifier", False)


@picture(182)
def nonisolated_type3():
    return opamp_network("Type III error amplifier", True)


# ---- isolated analog: shunt reference and optocoupler ---------------------------------------------


def isolated_network(title, type3):
    """Secondary side: the divider R1/Rb sets the shunt reference's REF pin; R2-C1 from its cathode to
    REF (Type III adds R3-C3 across R1); the LED current flows from Vout (or from the optional zener
    pre-regulator Rz/Vz) through Rled and the optocoupler LED into the cathode; Rbias across the LED
    keeps the reference biased. Primary side: the phototransistor pulls CTRL down against Rpullup;
    C2 in parallel with the optocoupler's own Copto sets the first pole."""
    d = layer(title)
    y_top, y_k, y_ref = 274, 368, 412
    x_led, x_rbias, x_z, x_r3, x_r1 = 520, 560, 670, 720, 780
    # output rail and the optional zener pre-regulator (without it Rled connects to Vout)
    d.wire(OUT, (x_r1, y_top))
    d.dot((x_r1, y_top))
    d.resistor((x_r1, y_top), (x_z + 10, y_top), "Rz")
    d.wire((x_z + 10, y_top), (x_z, y_top))
    d.dot((x_z, y_top))
    d.zener((x_z, 326), (x_z, y_top), "Vz", side="left")
    d.ground((x_z, 326))
    d.text((730, 282), "(optional)", size=11, valign="top")
    d.resistor((x_z, y_top), (600, y_top), "Rled")
    d.wire((600, y_top), (x_led, y_top))
    d.dot((x_rbias, y_top))
    # optocoupler LED with Rbias across it, the shunt reference below
    d.led((x_led, y_top), (x_led, y_k), None, light=(-1, 0))
    d.resistor((x_rbias, y_top), (x_rbias, y_k), "Rbias")
    d.wire((x_led, y_k), (x_rbias, y_k))
    d.dot((x_led, y_k))
    tl = d.shunt_reference((x_led, y_k + 34))
    d.ground(tl["a"])
    d.dot((x_rbias, y_k))
    d.capacitor((x_rbias, y_k), (600, y_k), "C1")
    d.resistor((600, y_k), (664, y_k), "R2")
    d.wire((664, y_k), (680, y_k), (680, y_ref))
    d.wire(tl["ref"], (x_r1, y_ref))
    d.dot((680, y_ref))
    # divider
    d.dot((x_r1, y_ref))
    d.wire((x_r1, y_top), (x_r1, 300))
    d.resistor((x_r1, 300), (x_r1, y_ref), "R1", side="left")
    d.resistor((x_r1, y_ref), (x_r1, 466), "Rb", side="left")
    d.ground((x_r1, 466))
    if type3:
        d.dot((x_r1, 300))
        d.wire((x_r1, 300), (x_r3, 300))
        d.resistor((x_r3, 300), (x_r3, 358), "R3", side="right")
        d.capacitor((x_r3, 358), (x_r3, y_ref), "C3", side="right")
        d.dot((x_r3, y_ref))
    # primary side: phototransistor, pull-up and the capacitors on CTRL
    q = d.npn_photo((450, 321), mirror=True)
    d.poly([(428, 290), (544, 290), (544, 352), (428, 352)], closed=True, dash="6 4", width=1.4)
    d.ground(q["e"])
    d.wire(q["c"], (q["c"][0], 284), (400, 284))
    d.resistor((400, 284), (330, 284), "Rpullup", side="below")
    d.supply((330, 284), "Vpullup")
    d.wire((400, 284), (400, CTRL[1]))
    d.dot((400, CTRL[1]))
    d.wire(CTRL, (400, CTRL[1]))
    d.capacitor((400, CTRL[1]), (400, 410), "Copto")
    d.ground((400, 410))
    d.dot((340, CTRL[1]))
    d.capacitor((340, CTRL[1]), (340, 410), "C2")
    d.ground((340, 410))
    return d


@picture(179)
def isolated_type2():
    return isolated_network("Type II isolated error amplifier", False)


@picture(177)
def isolated_type3():
    return isolated_network("Type III isolated error amplifier", True)


# ---- digital ----------------------------------------------------------------------------------------


def digital_controller(title, type3, isolated):
    """The output voltage scaled by Kpd into the ADC; the error against REF through the discrete
    compensator C(z); the gain K gives the command for the modulator (PWM ticks in voltage mode,
    DAC code in peak current mode)."""
    d = layer(title)
    y = CTRL[1]
    d.wire(OUT, (OUT[0], y), (766, y))
    back = d.gain((734, y), "left", "Kpd", size=32)
    d.block(660, y - 26, 712, y + 26, ["ADC", "nADC"], size=13)
    d.signal((734, y), (712, y))
    d.summer((632, y))
    d.signal((660, y), (644, y))
    d.text((652, y - 14), "−", size=15)
    d.block(604, 412, 660, 440, "REF", size=13)
    d.signal((632, 412), (632, y + 12))
    d.text((644, y + 24), "+", size=15)
    x0, x1 = (386, 598) if type3 else (420, 598)
    d.signal((620, y), (x1, y))
    d.text((609, y - 14), "e", size=15, valign="bottom")
    d.poly([(x0, y - 44), (x1, y - 44), (x1, y + 44), (x0, y + 44)], closed=True)
    xm = (x0 + x1) / 2
    if type3:
        num = "B0 + B1·z⁻¹ + B2·z⁻² + B3·z⁻³"
        den = "1 − A1·z⁻¹ − A2·z⁻² − A3·z⁻³"
        size = 12
    else:
        num = "B0 + B1·z⁻¹ + B2·z⁻²"
        den = "1 − A1·z⁻¹ − A2·z⁻²"
        size = 13
    d.text((xm, y - 30), "C(z)", size=13)
    d.text((xm, y - 10), num, size=size)
    d.wire((x0 + 10, y + 2), (x1 - 10, y + 2))
    d.text((xm, y + 16), den, size=size)
    d.text((xm, y + 34), "Fsamp, delay Td", size=11)
    tip_x = 326
    d.gain((tip_x, y), "left", "K", size=30)
    d.signal((x0, y), (tip_x + 30, y))
    d.wire((tip_x, y), CTRL)
    box = "MCU (isolated output side)" if isolated else "MCU"
    d.poly([(318, 256), (718, 256), (718, 460), (318, 460)], closed=True, dash="6 4", width=1.4)
    d.text((324, 456), box, anchor="start", size=14, valign="bottom")
    return d


@picture(183)
def digital_type2():
    return digital_controller("Digital Type II controller", False, False)


@picture(184)
def digital_type3():
    return digital_controller("Digital Type III controller", True, False)


@picture(185)
def digital_isolated_type2():
    return digital_controller("Digital Type II controller, isolated", False, True)


@picture(186)
def digital_isolated_type3():
    return digital_controller("Digital Type III controller, isolated", True, True)


"""Modulator layer pictures: the PWM modulator between the compensator output (CTRL) and the switch
drive (G), and in peak current mode the current-sense input (CS). See layers.py for the regions."""

from layers import CS, CTRL, G, layer

PICTURES = {}


def picture(*numbers):
    def register(fn):
        for n in numbers:
            PICTURES[n] = fn
        return fn

    return register


CTRL_X = 282  # the control input runs down here to the comparator


def driver(d, isolated):
    """The gate driver between the modulator's logic (input at (50, 310)) and G. A digital controller
    on the isolated output side drives the switch through an isolated driver."""
    if isolated:
        d.wire(G, (G[0], 262))
        d.block(18, 262, 82, 310, "", size=13)
        d.poly([(18, 286), (82, 286)], dash="5 4", width=1.6)
        d.text((50, 274), "isolated", size=12)
        d.text((50, 298), "driver", size=12)
        return (G[0], 310)
    b = d.buffer((G[0], 285), facing="up", size=28, name="Driver")
    d.wire(b["out"], G)
    d.wire((G[0], 310), b["inp"])
    return (G[0], 310)


def latch_and_clock(d, r_y):
    """SR latch: set by the clock at the start of each period, reset by the comparator; Q drives
    the switch."""
    d.block(18, 340, 82, 430, "")
    d.text((50, 354), "Q", size=15)
    d.text((72, r_y), "R", size=15)
    d.text((50, 418), "S", size=15)
    d.wire((50, 340), (50, 310))
    d.block(18, 452, 82, 484, ["Clock", "Fs"], size=12)
    d.wire((50, 452), (50, 430))


def voltage_mode(title, isolated, digital):
    d = layer(title)
    driver(d, isolated)
    c = d.amplifier((152, 400), facing="left", size=60, signs=("−", "+"))
    d.wire(CTRL, (CTRL_X, CTRL[1]), (CTRL_X, c["in2"][1]), c["in2"])
    d.wire(c["out"], (G[0], c["out"][1]), (G[0], 310))
    if digital:
        # the digital PWM compares the duty command with its counter
        d.block(190, 282, 270, 336, "", size=13)
        d.sawtooth((230, 300), w=40, h=18)
        d.text((230, 324), "counter", size=12)
        d.label((230, 282), "PWMticks", "above", size=14, gap=5)
        d.text((152, 452), "digital PWM", size=14)
    else:
        d.block(196, 296, 266, 336, "", size=13)
        d.sawtooth((231, 316), w=44, h=22)
        d.label((231, 296), "Vramp", "above", size=15, gap=5)
        d.text((152, 452), "PWM comparator", size=14)
    d.wire((231 if not digital else 230, 336), (231 if not digital else 230, c["in1"][1]), c["in1"])
    return d


@picture(180)
def voltage_mode_analog():
    return voltage_mode("Voltage-mode PWM modulator", False, False)


@picture(275)
def voltage_mode_digital_isolated():
    return voltage_mode("Digital voltage-mode PWM with isolated driver", True, True)


def peak_current_mode(title, isolated, digital, note=None):
    d = layer(title)
    driver(d, isolated)
    latch_and_clock(d, 385)
    c = d.amplifier((152, 385), facing="left", size=60, signs=("+", "−"))
    d.wire(c["out"], (82, 385))
    d.wire(CTRL, (CTRL_X, CTRL[1]), (CTRL_X, c["in2"][1]))
    if digital:
        # the controller sets the peak current through a DAC whose output ramps down by RampDelta
        # per clock (digital slope compensation)
        d.block(196, 420, 274, 470, ["DAC", "RampDelta"], size=12)
        d.wire((CTRL_X, c["in2"][1]), (CTRL_X, 445), (270, 445))
        d.wire((238, 420), (238, c["in2"][1]), c["in2"])
        d.wire(CS, (CS[0], c["in1"][1]), c["in1"])
        d.label((CS[0], 300), "RI·iQ", "left", size=14, gap=6)
    else:
        d.wire((CTRL_X, c["in2"][1]), c["in2"])
        # slope compensation ramp added to the sensed current
        d.summer((230, 300))
        d.wire(CS, (230, 288))
        d.label((230, 262), "RI·iQ", "left", size=14, gap=6)
        d.block(150, 285, 200, 315, "", size=13)
        d.sawtooth((175, 300), w=30, h=16)
        d.label((175, 285), "Ve_ext", "above", size=14, gap=4)
        d.wire((200, 300), (218, 300))
        d.text((224, 282), "+", size=13)
        d.text((211, 292), "+", size=13)
        d.wire((230, 312), (230, c["in1"][1]), c["in1"])
    if note:
        d.text((180, 496), note, size=13, valign="bottom")
    return d


@picture(178)
def peak_current_mode_analog():
    return peak_current_mode("Peak-current-mode modulator", False, False)


@picture(1389)
def peak_current_mode_sepic():
    # The SEPIC's switch carries the currents of both windings of the coupled inductor, so the
    # sensed ramp is their sum.
    return peak_current_mode("Peak-current-mode modulator (SEPIC)", False, False,
                             note="iQ = sum of both Lc winding currents")


@picture(276)
def peak_current_mode_digital_isolated():
    return peak_current_mode("Digital peak-current-mode modulator with isolated driver", True, True)

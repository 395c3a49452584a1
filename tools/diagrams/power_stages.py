"""Power-stage layer pictures, one per topology (and per rectifier for the bridges and push-pull).

Each stage puts its input source on the left and its output node on the right, and leaves its region
only through the drive (G), current-sense (CS) and output (OUT) wires of the layer convention
(layers.py). The current-sense resistor is named RI after the current-sense gain it represents
(volts per ampere of switch current).
"""

from layers import RETURN, TOP, alternating_drive, gate_stub, layer, output_filter, sense_wire

PICTURES = {}


def picture(number):
    def register(fn):
        PICTURES[number] = fn
        return fn

    return register


# ---- building blocks shared by the topologies -----------------------------------------------------

X_CAP = 700  # output capacitor column


def input_source(d, x=55, bottom=140):
    """Vs from the top rail to ground."""
    d.source((x, TOP), (x, bottom), "Vs", side="left")
    d.ground((x, bottom))


def named_gate(d, q, name, side="left"):
    """A gate reached by name: a short stub carrying the drive's name."""
    gx, gy = q["g"]
    if side == "left":
        d.wire(q["g"], (gx - 10, gy))
        d.net((gx - 10, gy), name, side="left")
    elif side == "down":
        d.wire(q["g"], (gx, gy + 8))
        d.net((gx, gy + 16), name)
    else:  # up
        d.wire(q["g"], (gx, gy - 10))
        d.net((gx, gy - 10), name)


def low_side_switch(d, x, drain_y, name="Q1", ri="left", gate="PWM"):
    """A ground-referenced switch with RI from its source to ground; the source node is the current
    sense signal. Returns the drain pin."""
    q = d.nmos((x, drain_y + 30))
    d.label((x + 4, drain_y + 30), name, "right", gap=6)
    s = q["s"]
    end = (s[0] - 72, s[1]) if ri == "left" else (s[0] + 72, s[1])
    d.resistor(s, end, "RI", side="below")
    d.ground(end)
    d.dot(s)
    sense_wire(d, s)
    named_gate(d, q, gate)
    return q["d"]


def output_return(d, x_from, ground_x, x_to=X_CAP):
    d.wire((x_from, RETURN), (x_to, RETURN))
    d.dot((ground_x, RETURN))
    d.ground((ground_x, RETURN))


def forward_rectifier(d, x_sec, y_sec_top, y_sec_bottom, x_node=390, x_l0_end=560):
    """Secondary of a forward-type stage: D1 in series, D2 freewheeling, then L0 and C0."""
    d.wire((x_sec, y_sec_top), (x_sec, TOP))
    d.diode((x_sec, TOP), (x_node, TOP), "D1")
    d.dot((x_node, TOP))
    d.diode((x_node, RETURN), (x_node, TOP), "D2")
    d.inductor((x_node, TOP), (x_l0_end, TOP), "L0")
    output_filter(d, X_CAP, (x_l0_end, TOP))
    d.wire((x_sec, y_sec_bottom), (x_sec, RETURN))
    output_return(d, x_sec, 600)
    d.dot((x_node, RETURN))


def bridge_secondary(d, x_sec, rt):
    """Secondary of the half bridge, full bridge and push-pull: a centre-tapped winding with two
    diodes (rt = 1) or a single winding into a four-diode bridge (rt = 2); then L0 and C0."""
    if rt == 1:
        d.coil(x_sec, 62, 110, loops_side="left", dot="top")
        d.coil(x_sec, 110, 158, loops_side="left", dot="top")
        xk = 470  # the two cathodes meet here
        d.wire((x_sec, 62), (x_sec, TOP))
        d.diode((x_sec, TOP), (xk, TOP), "D1")
        d.dot((xk, TOP))
        d.wire((x_sec, 158), (x_sec, 190), (440, 190))
        d.diode((440, 190), (xk, 190), None)
        d.text((455, 206), "D2", valign="top")
        d.wire((xk, 190), (xk, TOP))
        d.dot((x_sec, 110))
        d.wire((x_sec, 110), (x_sec + 40, 110), (x_sec + 40, RETURN))
        d.hwire(RETURN, x_sec + 40, X_CAP, hops=[xk])
        d.dot((600, RETURN))
        d.ground((600, RETURN))
        l0_start = xk
    else:
        d.coil(x_sec, 70, 150, loops_side="left", dot="top", loops=5)
        xa, xb = 430, 490  # bridge columns: D1 over D3 meet at a, D2 over D4 meet at b
        ya, yb = 80, 140
        d.wire((x_sec, 70), (x_sec, ya), (xa, ya))
        d.wire((x_sec, 150), (x_sec, yb))
        d.hwire(yb, x_sec, xb, hops=[xa])
        d.dot((xa, ya))
        d.dot((xb, yb))
        d.diode((xa, ya), (xa, TOP), "D1")
        d.diode((xb, yb), (xb, TOP), "D2")
        d.wire((xa, TOP), (xb, TOP))
        d.dot((xb, TOP))
        d.wire((xa, RETURN), (xa, 124))  # D3 sits above the crossing of the lower winding wire
        d.diode((xa, 124), (xa, ya), None)
        d.text((xa + 15, 102), "D3", anchor="start")
        d.diode((xb, RETURN), (xb, yb), "D4")
        d.dot((xa, RETURN))
        d.dot((xb, RETURN))
        d.wire((xa, RETURN), (X_CAP, RETURN))
        d.dot((620, RETURN))
        d.ground((620, RETURN))
        l0_start = xb
    d.inductor((l0_start, TOP), (l0_start + 110, TOP), "L0")
    output_filter(d, X_CAP, (l0_start + 110, TOP))



def transformer_core(d, x, y0, y1, ratio="Np:1"):
    d.core(x, y0, y1)
    d.text((x, y0 - 6), ratio, size=15, valign="bottom")


def dcm_ccm_sketch(d, x, y, ccm):
    """A small sketch of the magnetising current over two periods: in DCM it returns to zero before
    the next cycle, in CCM it does not."""
    h = 40
    d.wire((x, y + h), (x + 130, y + h))
    d.wire((x, y + h), (x, y - 6))
    if ccm:
        d.poly([(x, y + 26), (x + 36, y + 4), (x + 60, y + 26), (x + 96, y + 4), (x + 120, y + 26)],
               width=1.8)
        text = "iLm, CCM"
    else:
        d.poly([(x, y + h), (x + 30, y + 4), (x + 50, y + h), (x + 60, y + h), (x + 90, y + 4),
                (x + 110, y + h), (x + 120, y + h)], width=1.8)
        text = "iLm, DCM"
    d.text((x + 62, y + h + 6), text, size=14, valign="top")


# ---- the topologies -------------------------------------------------------------------------------


def high_side_input(d):
    """Vs with RI in its return (the input current is the switch current of the buck and the
    inverting buck-boost) and Q1 in the top rail. Returns Q1's source pin."""
    d.source((55, TOP), (55, 140), "Vs", side="left")
    d.wire((55, 140), (55, RETURN), (86, RETURN))
    d.resistor((86, RETURN), (166, RETURN), "RI", side="below")
    d.dot((70, RETURN))
    sense_wire(d, (70, RETURN))
    q = d.nmos((160, TOP), rot=3)
    d.label((160, TOP - 18), "Q1", "above", gap=0)
    d.wire((55, TOP), q["d"])
    named_gate(d, q, "PWM", side="down")
    gate_stub(d)
    return q["s"]


@picture(187)
def buck():
    d = layer("Buck power stage")
    s = high_side_input(d)
    d.wire(s, (260, TOP))
    d.dot((260, TOP))
    d.diode((260, RETURN), (260, TOP), "D1")
    d.inductor((260, TOP), (440, TOP), "L0")
    output_filter(d, X_CAP, (440, TOP))
    d.wire((166, RETURN), (X_CAP, RETURN))
    d.dot((260, RETURN))
    d.dot((480, RETURN))
    d.ground((480, RETURN))
    return d


@picture(200)
def inverting_buck_boost():
    d = layer("Inverting buck-boost power stage")
    s = high_side_input(d)
    d.wire(s, (270, TOP))
    d.dot((270, TOP))
    d.inductor((270, TOP), (270, RETURN), "Lm")
    d.diode((440, TOP), (270, TOP), "D1")
    # the output is negative with respect to the return rail
    d.wire((440, TOP), (X_CAP, TOP))
    d.dot((X_CAP, TOP))
    d.capacitor((X_CAP, TOP), (X_CAP, TOP + 50), "C0")
    d.resistor((X_CAP, TOP + 50), (X_CAP, RETURN), "Resr")
    d.wire((X_CAP, TOP), (780, TOP), (780, 240))
    d.text((774, TOP - 8), "Vout (negative)", anchor="end", valign="bottom")
    d.wire((166, RETURN), (X_CAP, RETURN))
    d.dot((270, RETURN))
    d.dot((480, RETURN))
    d.ground((480, RETURN))
    return d


@picture(188)
def forward():
    d = layer("Forward power stage")
    input_source(d)
    # reset winding: returns the magnetising energy to the input through DR
    d.coil(112, 92, 140, loops_side="right", dot="bottom")
    d.ground((112, 140))
    d.diode((112, 92), (112, TOP), "DR", side="left")
    d.dot((112, TOP))
    d.wire((55, TOP), (215, TOP), (215, 58))
    d.coil(215, 58, 106, loops_side="right", dot="top", name="Lm", name_side="left")
    drain = low_side_switch(d, 215, 112)
    d.wire((215, 106), drain)
    gate_stub(d)
    transformer_core(d, 243, 58, 110)
    d.coil(270, 58, 106, loops_side="left", dot="top")
    forward_rectifier(d, 270, 58, 106)
    return d


@picture(193)
def two_switch_forward():
    d = layer("Two-switch forward power stage")
    input_source(d)
    # Q1 on the high side, Q2 on the low side, both driven together; DC1 and DC2 clamp the winding
    # to the input while the core resets.
    xp = 270
    q1 = d.nmos((170, TOP), rot=3, mirror=True)
    d.text((150, 24), "Q1", anchor="end")
    named_gate(d, q1, "PWM", side="up")
    d.wire((55, TOP), q1["d"])
    d.wire(q1["s"], (xp, TOP), (xp, 58))
    d.dot((235, TOP))
    d.diode((235, 90), (235, TOP), None)
    d.text((222, 74), "DC1", anchor="end", size=15)
    d.ground((235, 90))
    d.coil(xp, 58, 106, loops_side="right", dot="top")
    drain = low_side_switch(d, xp, 112, name="Q2")
    d.wire((xp, 106), drain)
    d.dot((xp, 112))
    d.wire((xp, 112), (100, 112))
    d.diode((100, 112), (100, TOP), "DC2", side="right")
    d.dot((100, TOP))
    gate_stub(d)
    transformer_core(d, 298, 58, 110)
    d.coil(325, 58, 106, loops_side="left", dot="top")
    forward_rectifier(d, 325, 58, 106, x_node=420)
    return d


def half_bridge(rt):
    d = layer("Half-bridge power stage")
    input_source(d, bottom=150)
    # The input is split by two capacitors; the winding sits between their midpoint and the switch
    # node. Q1 and Q2 conduct alternately.
    d.wire((55, TOP), (230, TOP))
    d.dot((130, TOP))
    d.capacitor((130, TOP), (130, 110))
    d.capacitor((130, 110), (130, 170))
    d.ground((130, 170))
    d.dot((130, 110))
    q1 = d.nmos((230, 80))
    q2 = d.nmos((230, 140))
    d.label((234, 80), "Q1", "right", gap=6)
    d.label((234, 140), "Q2", "right", gap=6)
    d.ground(q2["s"])
    named_gate(d, q1, "A")
    named_gate(d, q2, "B")
    d.dot((230, 110))
    d.wire((230, 110), (275, 110), (275, 70), (300, 70))
    d.coil(300, 70, 150, loops_side="right", dot="top", loops=5)
    d.wire((130, 110), (160, 110), (160, 196), (300, 196), (300, 150))
    transformer_core(d, 325, 62, 158)
    bridge_secondary(d, 350, rt)
    alternating_drive(d)
    return d


@picture(189)
def half_bridge_ct():
    return half_bridge(1)


@picture(197)
def half_bridge_fw():
    return half_bridge(2)


def full_bridge(rt):
    d = layer("Full-bridge power stage")
    input_source(d, bottom=150)
    # Two legs: Q1 with Q4 (drive A) and Q2 with Q3 (drive B) conduct alternately; RI in the
    # common return.
    xl, xr = 140, 250
    qs = {}
    for name, (x, y) in (("Q1", (xl, 80)), ("Q2", (xl, 140)), ("Q3", (xr, 80)), ("Q4", (xr, 140))):
        qs[name] = d.nmos((x, y))
        d.label((x + 4, y), name, "right", gap=6)
    named_gate(d, qs["Q1"], "A")
    named_gate(d, qs["Q2"], "B")
    named_gate(d, qs["Q3"], "B")
    named_gate(d, qs["Q4"], "A")
    d.hwire(TOP, 55, xr, hops=[195])
    d.dot((xl, TOP))
    d.wire((xl, 170), (xl, 184), (xr, 184), (xr, 170))
    d.dot((xr, 184))
    d.resistor((xr, 184), (xr + 72, 184), None)
    d.text((xr + 36, 166), "RI")
    d.ground((xr + 72, 184))
    d.dot((195, 184))
    sense_wire(d, (195, 184))
    # the winding between the two switch nodes
    d.dot((xl, 110))
    d.dot((xr, 110))
    d.wire((xl, 110), (195, 110), (195, 26), (330, 26), (330, 70))
    d.wire((xr, 110), (295, 110), (295, 150), (330, 150))
    d.coil(330, 70, 150, loops_side="right", dot="top", loops=5)
    transformer_core(d, 355, 62, 158)
    bridge_secondary(d, 380, rt)
    alternating_drive(d)
    return d


@picture(176)
def full_bridge_ct():
    return full_bridge(1)


@picture(198)
def full_bridge_fw():
    return full_bridge(2)


def push_pull(rt):
    d = layer("Push-pull power stage")
    input_source(d)
    # Vs feeds the primary's centre tap; Q1 and Q2 pull the two ends low alternately; RI in their
    # common source.
    xp = 262
    d.coil(xp, 58, 94, loops_side="right", dot="top", loops=3)
    d.coil(xp, 106, 142, loops_side="right", dot="top", loops=3)
    d.wire((xp, 94), (xp, 106))
    d.wire((55, TOP), (100, TOP), (100, 100))
    d.hwire(100, 100, xp, hops=[150])
    d.dot((xp, 100))
    q1 = d.nmos((150, 150))
    q2 = d.nmos((225, 172))
    d.text((130, 136), "Q1", anchor="end")
    d.text((206, 152), "Q2", anchor="end")
    d.wire((xp, 58), (xp, 42), (150, 42), q1["d"])
    d.wire((xp, 142), q2["d"])
    d.wire(q1["s"], (150, 202), (225, 202), q2["s"])
    d.dot((225, 202))
    d.resistor((225, 202), (297, 202), None)
    d.text((261, 184), "RI")
    d.ground((297, 202))
    d.dot((190, 202))
    sense_wire(d, (190, 202), via_y=216)
    named_gate(d, q1, "A")
    named_gate(d, q2, "B")
    transformer_core(d, 287, 58, 162)
    bridge_secondary(d, 312, rt)
    alternating_drive(d)
    return d


@picture(190)
def push_pull_ct():
    return push_pull(1)


@picture(199)
def push_pull_fw():
    return push_pull(2)


def flyback(ccm):
    d = layer("Flyback power stage")
    input_source(d)
    xp, xs = 270, 325
    d.wire((55, TOP), (xp, TOP), (xp, 58))
    d.coil(xp, 58, 106, loops_side="right", dot="top", name="Lm", name_side="left")
    # RCD clamp of the leakage energy
    d.dot((100, TOP))
    d.dot((200, TOP))
    d.resistor((100, TOP), (100, 112), "Rclamp")
    d.capacitor((200, TOP), (200, 112))
    d.wire((100, 112), (212, 112))
    d.dot((200, 112))
    d.diode((xp, 112), (212, 112), None)
    d.wire((xp, 106), (xp, 112))
    d.dot((xp, 112))
    low_side_switch(d, xp, 112)
    gate_stub(d)
    transformer_core(d, 298, 58, 110)
    d.coil(xs, 58, 106, loops_side="left", dot="bottom")
    d.wire((xs, 58), (xs, TOP))
    d.diode((xs, TOP), (430, TOP), "D1")
    output_filter(d, X_CAP, (430, TOP))
    d.wire((xs, 106), (xs, RETURN))
    output_return(d, xs, 620)
    dcm_ccm_sketch(d, 470, 92, ccm)
    return d


@picture(191)
def flyback_dcm():
    return flyback(False)


@picture(192)
def flyback_ccm():
    return flyback(True)


@picture(278)
def boost():
    d = layer("Boost power stage")
    input_source(d)
    d.inductor((55, TOP), (220, TOP), "L0")
    d.wire((220, TOP), (260, TOP))
    d.dot((260, TOP))
    drain = low_side_switch(d, 260, 100, ri="right")
    d.wire((260, TOP), drain)
    gate_stub(d)
    d.diode((260, TOP), (430, TOP), "D1")
    output_filter(d, X_CAP, (430, TOP))
    d.wire((X_CAP, RETURN), (600, RETURN))
    d.dot((600, RETURN))
    d.ground((600, RETURN))
    return d


@picture(318)
def sepic():
    d = layer("SEPIC power stage with coupled inductor")
    input_source(d)
    # The two windings of the coupled inductor Lc share one core (the dots mark equal polarity); Cc
    # couples the switch node to the output winding.
    d.inductor((55, TOP), (220, TOP), None)
    d.wire((113, TOP + 9), (161, TOP + 9))
    d.wire((113, TOP + 14), (161, TOP + 14))
    d.dot((105, TOP - 12))
    d.text((137, TOP - 18), "Lc", valign="bottom")
    d.wire((220, TOP), (260, TOP))
    d.dot((260, TOP))
    drain = low_side_switch(d, 260, 100, ri="right")
    d.wire((260, TOP), drain)
    gate_stub(d)
    d.capacitor((260, TOP), (370, TOP), "Cc")
    d.dot((370, TOP))
    d.wire((370, TOP), (370, 86))
    d.coil(370, 86, 134, loops_side="left", dot="bottom")
    d.wire((370, 134), (370, RETURN))
    d.core(346, 86, 134)
    d.text((334, 110), "Lc", anchor="end")
    d.diode((370, TOP), (470, TOP), "D1")
    output_filter(d, X_CAP, (470, TOP))
    d.wire((370, RETURN), (X_CAP, RETURN))
    d.dot((600, RETURN))
    d.ground((600, RETURN))
    return d

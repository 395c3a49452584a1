"""The shared canvas of the circuit diagram's three layers.

The Circuit page and the summary draw a power-stage picture, a modulator picture and a compensator
picture over each other in one rectangle. All three are drawn on the same 800 x 500 canvas and each
keeps to its own region, so they never paint over each other; they touch only at fixed connection
points on the region borders, where the wire of one layer ends exactly where the other's begins.

    +--------------------------------------------------------------+  y = 0
    |                       power stage                             |
    |  input on the left, output node on the right (x = 780);       |
    |  y = 195..240 is its routing band for the drive and sense     |
    |  wires that leave it                                          |
    +----------- G ----------- CS --------------------------- OUT --+  y = BORDER_Y = 240
    |   modulator              |   compensator                      |
    |   (x < 300)            CTRL  (x > 300)                        |
    |                          |                                    |
    +--------------------------+-----------------------------------+  y = 500
                             x = BORDER_X = 300

Connection points (all layers use exactly these coordinates):
    OUT  (780, 240)  power stage output voltage Vout -> compensator sense input
    G    ( 50, 240)  modulator gate drive output    -> power stage switch drive ("PWM")
    CS   (230, 240)  power stage current sense      -> modulator current input (peak current mode)
    CTRL (300, 345)  compensator output             -> modulator control input

The power stage draws its wires from its nodes down to OUT and CS and a short wire up from G; the
compensator draws from OUT down into its sense network and from its output to CTRL; the modulator
draws from CTRL, CS and G into its blocks. Each switch's gate carries the net name of its drive
("PWM", or "A"/"B" for the alternately driven switches of the bridges and the push-pull, which the
power stage derives from PWM in a small "A/B split" block beside G), and the power stage writes
"PWM" beside its wire at G; routing every gate by wire would cross the stage's own wiring.
The current-sense wire is named "CS"; in voltage mode it ends unconnected at the border, and the
half bridge (voltage mode only) has none. Text belongs to the region of the part it names.
"""

from schematic import Drawing

WIDTH = 800
HEIGHT = 500
BORDER_Y = 240
BORDER_X = 300

OUT = (780, BORDER_Y)
G = (50, BORDER_Y)
CS = (230, BORDER_Y)
CTRL = (BORDER_X, 345)

# Power-stage geometry shared by the topologies.
TOP = 50  # input and output rail
RETURN = 170  # return rail
BAND_CS = 205  # height of the current-sense wire in the routing band
BAND_G = 218  # top of the gate-drive stub


def layer(title):
    return Drawing(WIDTH, HEIGHT, title)


def gate_stub(d, name="PWM"):
    """The power stage's end of the gate drive: a short wire up from G carrying the drive's name."""
    d.wire(G, (G[0], BAND_G))
    d.net((G[0], BAND_G + 6), name, side="right")


def alternating_drive(d):
    """For the two alternately driven switch groups: the single PWM output of the modulator is split
    into the A and B drives (each at most half the period)."""
    x0, x1, y0, y1 = 14, 96, 203, 235
    d.wire(G, (G[0], y1))
    d.block(x0, y0, x1, y1, "A/B split", size=13)
    for y, name in ((y0 + 7, "A"), (y1 - 7, "B")):
        d.wire((x1, y), (x1 + 16, y))
        d.net((x1 + 16, y), name)


def sense_wire(d, node, via_y=BAND_CS):
    """Current-sense wire from the sense resistor's node down to CS, named so that it reads as the
    current-sense signal also where the modulator does not use it (voltage mode)."""
    d.wire(node, (node[0], via_y), (CS[0], via_y), CS)
    d.net((CS[0], CS[1] - 12), "CS")


def output_filter(d, x_cap, left, top=TOP, bottom=RETURN, label="Vout"):
    """C0 with its Resr from the output rail to the return rail, the output rail continuing to the
    right edge and down to OUT. `left` is where the output rail starts."""
    d.wire(left, (x_cap, top))
    d.dot((x_cap, top))
    d.capacitor((x_cap, top), (x_cap, top + 50), "C0")
    d.resistor((x_cap, top + 50), (x_cap, bottom), "Resr")
    d.wire((x_cap, top), (OUT[0], top), OUT)
    d.text((OUT[0] - 6, top - 8), label, anchor="end", valign="bottom")

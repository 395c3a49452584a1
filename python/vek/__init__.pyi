from typing import Mapping, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

Value = Union[float, int, str]

class Symbol:
    """One design quantity; values in base SI units (V, A, Ohm, H, F, Hz, s, W)."""
    name: str
    description: str
    unit: str
    """The unit the window shows the value in (shown = value / scale)."""
    scale: float
    value: float
    """Effective value in base SI units: the user's while user_set, otherwise the calculated one."""
    calculated: float
    active: bool
    user_set: bool
    message: str
    recommended: Optional[Tuple[float, float]]
    """(min, max) in base SI units, or None when no range applies."""

class Design:
    """A design document: the defaults, or a design opened from a .vek file."""
    def __init__(self) -> None: ...
    @staticmethod
    def open(path: str) -> "Design": ...
    def set(self, name: str, value: Value) -> None:
        """Enter a value as the user would (base SI units); an enumeration takes a member's integer.
        Raises KeyError for an unknown name, ValueError for a value the design cannot take."""
    def set_many(self, values: Mapping[str, Value]) -> None: ...
    def __getitem__(self, name: str) -> Symbol: ...
    def names(self) -> list[str]: ...
    def response(self) -> dict[str, npt.NDArray[np.float64]]:
        """frequency (Hz); plant_gain, comp_gain, loop_gain (dB); plant_phase, comp_phase, loop_phase (deg)."""
    def stability(self) -> dict[str, object]:
        """crossover (Hz), phase_margin (deg), gain_margin (dB), slope (dB/decade), ok, invalid,
        unstable, reasons, warnings."""
    def coefficients(self, kind: str) -> str: ...
    def summary_markup(self) -> str: ...
    def save(self, path: str) -> None: ...
    def undo(self) -> bool: ...
    def redo(self) -> bool: ...

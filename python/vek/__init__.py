"""Switch-mode power supply design from Python: the engine of Vek.

Values are in base SI units (V, A, Ohm, H, F, Hz, s, W); a value given as text may end in one SI
prefix ("4.7u", "200k"), as vek-cli's --set takes it.

    >>> import vek
    >>> d = vek.Design()
    >>> d.set("Vout", 5)
    >>> d["L0"].value
"""

from ._vek import Design, Symbol

__all__ = ["Design", "Symbol"]

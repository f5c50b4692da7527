"""Bulk data at NumPy speed: the fixes of an NMEA log and the rows of an event set as
structured arrays, decoded and gathered in C++ (NumPy is imported only when used)."""

import os

from morvek import _morvek

_LAYOUT, _ITEMSIZE = _morvek._fix_layout()

# The fields of a fix row: (name, meaning), in order.
FIX_FIELDS = tuple((name, meaning) for name, _format, _offset, meaning in _LAYOUT)

_CHUNK = 1 << 20


def _fix_dtype():
    import numpy

    return numpy.dtype(
        {
            "names": [f[0] for f in _LAYOUT],
            "formats": [f[1] for f in _LAYOUT],
            "offsets": [f[2] for f in _LAYOUT],
            "itemsize": _ITEMSIZE,
        }
    )


def _lines(iterable):
    it = iter(iterable)

    def next_chunk():
        for line in it:
            if isinstance(line, (bytes, bytearray)):
                return line if line.endswith(b"\n") else line + b"\n"
            return line if line.endswith("\n") else line + "\n"
        return None

    return next_chunk


def read_fixes(source, rules=2, *, date=None):
    """Decodes an NMEA log into a NumPy structured array, one row per fix (see
    morvek.FIX_FIELDS): gmt (datetime64[ms], UTC), locked, latitude and longitude
    (decimal degrees), speed (knots), direction (degrees), and the complete fix's altitude,
    geoid_separation (metres), quality, mode, satellites_used, satellites_in_view, pdop,
    hdop, vdop, error_latitude, error_longitude, error_altitude (metres) and
    magnetic_variation (degrees, east positive). Unknown values are NaN (NaT for gmt, -1
    for the whole-number fields).

    source: a path (str or os.PathLike), a file object opened in text or binary mode, or
    an iterable of lines. rules: 2 gathers every sentence of one time of day into one
    complete fix (GGA, GSA, GST, ... of any talker); 1 reads the RMC sentences of any
    receiver; 0 only "$GPRMC". date (rules 2): the UTC date of fixes before the log
    states one (else their gmt is NaT).

        fixes = morvek.read_fixes("drive.nmea")
        fixes[fixes["locked"]]["altitude"].mean()
    """
    import numpy

    if isinstance(source, (str, bytes, os.PathLike)):
        raw = _morvek._decode_fixes_path(source, rules, date)
    elif hasattr(source, "read"):
        raw = _morvek._decode_fixes_chunks(lambda: source.read(_CHUNK), rules, date)
    else:
        raw = _morvek._decode_fixes_chunks(_lines(source), rules, date)
    return numpy.frombuffer(raw, dtype=_fix_dtype())


def event_rows(events):
    """The rows of an event set as a structured array (Geocoded_EventSet.to_numpy)."""
    import numpy

    columns = _morvek._event_columns(events)
    arrays = {}
    for name, column in columns.items():
        if isinstance(column, tuple):
            arrays[name] = numpy.frombuffer(column[1], dtype=column[0])
        else:
            text = numpy.empty(len(column), dtype=object)
            text[:] = column
            arrays[name] = text
    dtype = numpy.dtype([(name, array.dtype) for name, array in arrays.items()])
    rows = numpy.empty(len(next(iter(arrays.values()))), dtype=dtype)
    for name, array in arrays.items():
        rows[name] = array
    return rows

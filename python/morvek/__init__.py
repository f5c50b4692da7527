"""Morvek from Python: every library object by class and member name.

    import morvek
    reading = morvek.create("Morvek.GPS_Reading")
    reading.Latitude = 35.7339                  # member names ignore letter case
    miles = reading.Distance_To(other, 1)       # `other`: any object with Latitude/Longitude
    speed, direction = reading.Relative_Velocity(other)   # out arguments come back as a tuple

Values cross as: int <-> Integer (16-bit) or Long (32-bit) by range, float <-> Double
(Single on the way back; members that store a Single convert it), str <-> String,
bool <-> Boolean, datetime.datetime <-> Date, None <-> Empty or Nothing, morvek.Null <->
Null, morvek.Array (a list of row lists with its lower bounds) <-> 2-D array, library
objects <-> morvek.Object, any other Python object -> an object whose members are its
attributes. Every failure of the library raises morvek.Error.
"""


class Error(Exception):
    """A failure reported by the library: `number`, `source` and `description`.

    Raise it from Python code that the library calls (an event handler, a member of a
    Python object) to hand the library an error with a number of your choosing.
    """

    def __init__(self, number, source="", description=""):
        super().__init__(number, source, description)
        self.number = number
        self.source = source
        self.description = description

    def __str__(self):
        return f"{self.description} (error {self.number}, {self.source})"


class MemberNotFoundError(Error, AttributeError):
    """Error 438, "Object doesn't support this property or method".

    Also an AttributeError, so that hasattr() and getattr() with a default work on
    library objects.
    """


class Array(list):
    """A two-dimensional array: a list of rows (each a list), with the lower bound of
    each dimension in `lower_bounds`. Element (i, j) of the library's array is
    `array[i - lower_bounds[0]][j - lower_bounds[1]]`. A plain list of lists passed to
    the library becomes an array with lower bounds (0, 0)."""

    def __init__(self, rows=(), lower_bounds=(0, 0)):
        super().__init__(list(row) for row in rows)
        self.lower_bounds = tuple(lower_bounds)

    def __repr__(self):
        return f"morvek.Array({list.__repr__(self)}, lower_bounds={self.lower_bounds})"


class _Marker:
    __slots__ = ("_name",)

    def __init__(self, name):
        self._name = name

    def __repr__(self):
        return "morvek." + self._name

    def __bool__(self):
        return False

    def __reduce__(self):
        return self._name


# The library's Null: "no valid data", distinct from None (Empty or Nothing).
Null = _Marker("Null")
# An optional argument left out in the middle of an argument list:
# reading.ETE(other, morvek.Missing, 4).
Missing = _Marker("Missing")

from morvek._morvek import *  # noqa: E402,F401,F403
from morvek._morvek import _bind_python_types  # noqa: E402

_bind_python_types(Error, MemberNotFoundError, Array, Null, Missing)
del _bind_python_types

for _cls in (Object, GPS, Member, ManualClock, RegionalSettings):  # noqa: F405
    _cls.__module__ = __name__
del _cls


def _monitor_events(monitor, track, observer=None):
    """monitor.events(track, observer=None): the geofence events of a track, as the
    monitor decides them, one fix at a time while the iteration advances.

    `track` is any iterable of readings (objects with Latitude, Longitude and GMT) or of
    geocoded events (each then stands for its reading, in its own observer's stream
    unless `observer` is given). Each event has Kind ("enter", "exit", "dwell"), Region,
    Region_Name, Observer, Time, Latitude, Longitude and Fix.
    """
    for item in track:
        reading = getattr(item, "GPS", None)
        if reading is None:
            reading, own = item, "" if observer is None else observer
        else:
            own = item.Observer if observer is None else observer
        yield from monitor.Check(reading, own)

"""Morvek from Python: GPS readings, places and geocoded events, by class and member name.

    import morvek
    reading = morvek.GPS_Reading(Latitude=35.7339, Longitude=-78.7478)
    reading.Speed = 5.3                            # knots; reads back 5.3
    miles = reading.Distance_To(other, theMetric=1)   # `other`: any object with Latitude/Longitude
    speed, direction = reading.Relative_Velocity(other)   # out arguments come back as a tuple
    events = morvek.Geocoded_EventSet()
    events.Load_All_for_Observer("ann")
    for event in events[:10]: ...                  # sets are sequences from 0
    fixes = morvek.read_fixes("drive.nmea")        # a NumPy array of the complete fix

Every library class is a Python class here (morvek.GPS_Reading, morvek.Geocoded_Event,
...) whose attributes are its members, each described: dir(), help() and
inspect.signature() show them, with their units. Member names also match in any letter
case. Values cross as: int <-> Integer (16-bit) or Long (32-bit) by range, float <->
Double (a Single reads as the float of its shortest decimal text), str <-> String,
bool <-> Boolean, datetime.datetime <-> Date (aware, in UTC; a naive one is taken as UTC),
None <-> Empty, Nothing and unknown values (Null), morvek.Array (a list of row lists with
its lower bounds) <-> 2-D array; library objects <-> their classes; any other Python
object -> an object whose members are its attributes. Every failure of the library
raises a morvek.Error subclass that is also the built-in exception a caller expects
(IndexError, KeyError, TypeError, ValueError, AttributeError).
"""


class Error(Exception):
    """A failure reported by the library: `number`, `source` and `description`, and the
    member and value it concerns in `context` ("GPS_Reading.Direction = 1e+300").

    Raise it from Python code that the library calls (an event handler, a member of a
    Python object) to hand the library an error with a number of your choosing.
    """

    def __init__(self, number, source="", description="", *, context=""):
        super().__init__(number, source, description)
        self.number = number
        self.source = source
        self.description = description
        self.context = context

    def __str__(self):
        text = f"{self.description} (error {self.number}, {self.source})"
        return f"{self.context}: {text}" if self.context else text


class InvalidArgumentError(Error, ValueError):
    """Error 5, "Invalid procedure call or argument": a value the member does not take."""


class ValueOverflowError(Error, ValueError):
    """Error 6, "Overflow": a value beyond its type's range, or NaN where a number belongs."""


class SubscriptError(Error, IndexError):
    """Error 9, "Subscript out of range": a position outside a set or an array."""


class KeyNotFoundError(InvalidArgumentError, KeyError):
    """Error 5 for a key that no member of a set has (s["key"], s.Item("key"))."""


class DivisionByZeroError(Error, ZeroDivisionError):
    """Error 11, "Division by zero"."""


class TypeMismatchError(Error, TypeError):
    """Error 13, "Type mismatch": a value of a kind the member cannot use."""


class ObjectNotSetError(Error, TypeError):
    """Error 91: None (Nothing) where the member needs an object."""


class NullValueError(Error, TypeError):
    """Error 94, "Invalid use of Null": an unknown value where the member needs one."""


class MemberNotFoundError(Error, AttributeError):
    """Error 438, "Object doesn't support this property or method".

    Also an AttributeError, so that hasattr() and getattr() with a default work on
    library objects.
    """


class WrongArgumentCountError(Error, TypeError):
    """Error 450: more arguments than the member takes, or a required one left out."""


class DuplicateKeyError(Error, ValueError):
    """Error 457: a key already used by another member of the set."""


class InvalidMetricError(Error, ValueError):
    """Error 0x80040201, "An Invalid Metric Type was specified" (a distance or time metric)."""


class DatabaseError(Error):
    """A failure of the database (error 0x80004005, the engine's own message) or of record
    access (3021 no current row, 3251 not updatable, 3265 unknown column, 3704 closed,
    3705 open). `sqlstate` is PostgreSQL's SQLSTATE ("23505") where it gives one, else
    None; `engine_code` is SQLite's extended result code (0 when none)."""

    sqlstate = None
    engine_code = 0


class WrongThreadError(Error, RuntimeError):
    """A batch ended (or entered) on another thread than the one that entered it."""


_ERROR_CLASSES = {
    5: InvalidArgumentError,
    6: ValueOverflowError,
    9: SubscriptError,
    11: DivisionByZeroError,
    13: TypeMismatchError,
    91: ObjectNotSetError,
    94: NullValueError,
    438: MemberNotFoundError,
    450: WrongArgumentCountError,
    457: DuplicateKeyError,
    -2147220991: InvalidMetricError,
    -2147467259: DatabaseError,
    3021: DatabaseError,
    3251: DatabaseError,
    3265: DatabaseError,
    3704: DatabaseError,
    3705: DatabaseError,
}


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


# The library's Null ("no valid data"), to pass where a member takes it. Values the
# library reports as Null read as None, except the members of a Collection, which come
# back as they went in.
Null = _Marker("Null")
# An optional argument left out in the middle of an argument list:
# reading.ETE(other, morvek.Missing, 4).
Missing = _Marker("Missing")

from morvek import _classes  # noqa: E402
from morvek._classes import _signature  # noqa: E402,F401
from morvek._morvek import *  # noqa: E402,F401,F403
from morvek._morvek import __version__, _bind_python_types, _class_of  # noqa: E402,F401

_MIXINS = _classes.MIXINS
_bind_python_types(globals())
del _bind_python_types

from morvek._bulk import read_fixes, FIX_FIELDS  # noqa: E402,F401

for _cls in (ManualClock, RegionalSettings, Batch):  # noqa: F405
    _cls.__module__ = __name__
del _cls

# The library's public classes, each a Python class made when first used.
CLASS_NAMES = (
    "GPS_Reading", "GPS", "Database", "Geocoded_Point", "Geocoded_Region",
    "Geocoded_Circle", "Geocoded_Polygon", "Geocoded_PointSet", "Event_Type",
    "Geocoded_Event", "Geocoded_EventSet", "Collection", "Connection", "Recordset",
    "XML_Document", "Geofence_Region", "Geofence_Monitor",
)


def __getattr__(name):
    if name in CLASS_NAMES:
        cls = _class_of(create("Morvek." + name))  # noqa: F405
        globals()[name] = cls
        return cls
    raise AttributeError(f"module 'morvek' has no attribute {name!r}")


def __dir__():
    return sorted(set(globals()) | set(CLASS_NAMES))

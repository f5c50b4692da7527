"""What the Python classes of library objects add to their members: reprs that show what
identifies an object, context managers where something opens, the receiver's events as
callables, pickling and copying of readings and points, and the signatures of methods.

Each MIXINS entry is a base of the Python class of that library class (made when the
first object of the class is met); the members themselves are descriptors made from the
class's own descriptions.
"""

import datetime as _dt
import typing as _typing

from morvek import _morvek

# Python types of the library's value types, for signatures and the type stubs.
PYTHON_TYPES = {
    "Single": float,
    "Double": float,
    "Integer": int,
    "Long": int,
    "String": str,
    "Boolean": bool,
    "Date": _dt.datetime,
    "Variant": _typing.Any,
    "Object": "Object",
    "Array": "Array",
    "Count_Table": _typing.Dict[_typing.Any, int],
}


def python_type(type_text):
    """The annotation for a described type: a Python type, or a class name as text."""
    if type_text == "":
        return None
    return PYTHON_TYPES.get(type_text, type_text)


def default_value(text):
    """An optional argument's default as a Python value (morvek.Missing when none)."""
    import morvek

    for convert in (int, float):
        try:
            return convert(text)
        except ValueError:
            pass
    return text if text else morvek.Missing


def _signature(description, with_self):
    """inspect.Signature of a described method (or of its unbound form, with self)."""
    import inspect

    name, kind, type_text, arguments, _text, _can_let, _can_set = description
    parameters = []
    if with_self:
        parameters.append(inspect.Parameter("self", inspect.Parameter.POSITIONAL_ONLY))
    for argument, argument_type, optional, out, default in arguments:
        annotation = python_type(argument_type)
        if annotation is None:
            annotation = inspect.Parameter.empty
        parameters.append(
            inspect.Parameter(
                argument,
                inspect.Parameter.POSITIONAL_OR_KEYWORD,
                default=default_value(default) if optional or out else inspect.Parameter.empty,
                annotation=annotation,
            )
        )
    # Out arguments come back after the result.
    results = [python_type(type_text)] if type_text else []
    results += [python_type(argument[1]) for argument in arguments if argument[3]]
    if not results:
        result = None
    elif len(results) == 1:
        result = results[0]
    else:
        result = _typing.Tuple[tuple(results)]
    return inspect.Signature(parameters, return_annotation=result)


def _text(value):
    return repr(value) if isinstance(value, str) else str(value)


def _when(moment):
    if moment is None:
        return "no time"
    text = moment.strftime("%Y-%m-%dT%H:%M:%S")
    if moment.microsecond:
        text += f".{moment.microsecond // 1000:03d}"
    return text + "Z"


def _position(obj):
    return f"{obj.Latitude} {obj.Longitude}"


def _stored(obj, text):
    identifier = obj.Id
    return f"{text} id={identifier}" if identifier not in (-1, 0) else text


def _safe_repr(describe):
    def __repr__(self):
        try:
            return f"<{type(self).__name__} {describe(self)}>"
        except Exception:  # a repr must not fail (it names objects in error messages)
            return object.__repr__(self)

    return __repr__


def _value_fields(obj):
    """The described properties that are values (read and assigned), in order. An exact
    form of a field (Exact_Latitude) that says no more than the field itself is left out,
    so that a copy holds no more than the original."""
    fields = {}
    for name, member in vars(type(obj)).items():
        if isinstance(member, _morvek.PropertyDescriptor):
            _name, kind, _type, _args, _text, can_let, _can_set = member._description
            if kind == "property" and can_let:
                value = getattr(obj, name)
                plain = name[len("Exact_"):]
                if name.startswith("Exact_") and plain in fields and fields[plain] == value:
                    continue
                fields[name] = value
    return fields


def _restore(class_name, fields):
    """A new object of the class with the given field values (pickling and copying)."""
    obj = _morvek.create("Morvek." + class_name)
    for name, value in fields.items():
        setattr(obj, name, value)
    return obj


class _Value_Record:
    """A record copied and pickled by its fields (a copy has no row: Id -1)."""

    __slots__ = ()

    def __reduce__(self):
        return (_restore, (type(self).__name__, _value_fields(self)))


class _Reading(_Value_Record):
    __slots__ = ()
    __repr__ = _safe_repr(
        lambda r: _stored(
            r, f"{_position(r)} {_when(r.GMT)} {'locked' if r.Locked else 'unlocked'}"
        )
    )


class _Point(_Value_Record):
    __slots__ = ()
    __repr__ = _safe_repr(lambda p: _stored(p, f"{p.Name!r} {_position(p)}"))


class _Event:
    __slots__ = ()

    @staticmethod
    def _describe(e):
        reading = e.GPS
        where = f"{_position(reading)} {_when(reading.GMT)}" if reading is not None else "no reading"
        return _stored(e, f"{e.Name!r} by {e.Observer!r} type {e.Event_Type} at {where}")

    __repr__ = _safe_repr(lambda e: _Event._describe(e))


def _counted(count, one, many):
    return f"{count} {one if count == 1 else many}"


def _named(s, text):
    return f"{s.Name!r} {text}" if s.Name else text


class _EventSet:
    __slots__ = ()
    __repr__ = _safe_repr(lambda s: _named(s, _counted(len(s), "event", "events")))

    def to_numpy(self):
        """The events as a NumPy structured array, one row per event in order: the
        event's fields (id, observer, event_type, name, notes) and its reading's
        (reading_id, gmt as datetime64[ms] in UTC, latitude, longitude, speed, direction,
        locked). Text columns hold Python str (object dtype)."""
        from morvek._bulk import event_rows

        return event_rows(self)

    def to_pandas(self):
        """The events as a pandas DataFrame (the columns of to_numpy, gmt in UTC).
        Raises ImportError when pandas is not installed."""
        import pandas

        frame = pandas.DataFrame(self.to_numpy())
        frame["gmt"] = frame["gmt"].dt.tz_localize("UTC")
        return frame


class _PointSet:
    __slots__ = ()
    __repr__ = _safe_repr(lambda s: _named(s, _counted(len(s), "point", "points")))


class _Collection:
    __slots__ = ()
    __repr__ = _safe_repr(lambda c: _counted(len(c), "item", "items"))


class _Circle:
    __slots__ = ()

    @staticmethod
    def _describe(c):
        centre = c.Center
        around = f"around {_position(centre)}" if centre is not None else "without a centre"
        return f"{c.Name!r} radius {c.Radius} mi {around}"

    __repr__ = _safe_repr(lambda c: _Circle._describe(c))


class _Polygon:
    __slots__ = ()
    __repr__ = _safe_repr(lambda p: f"{p.Name!r} {_counted(len(p.Points), 'vertex', 'vertices')}")


class _Region:
    __slots__ = ()
    __repr__ = _safe_repr(lambda r: f"{r.Name!r} type {r.Region_Type}")


class _Event_Type:
    __slots__ = ()
    __repr__ = _safe_repr(lambda t: f"{t.Name!r} category {t.Category_Id}")


class _Opens:
    """A context manager that closes what it opened: `with morvek.Connection() as c:`."""

    __slots__ = ()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.State == 1:
            self.Close()
        return False


class _Connection(_Opens):
    __slots__ = ()
    # The connection string may hold a password: it is never shown.
    __repr__ = _safe_repr(lambda c: "open" if c.State == 1 else "closed")


class _Recordset(_Opens):
    __slots__ = ()
    __repr__ = _safe_repr(
        lambda r: f"open, {_counted(r.RecordCount, 'row', 'rows')}" if r.State == 1 else "closed"
    )


class _Fields:
    __slots__ = ()
    __repr__ = _safe_repr(lambda f: _counted(len(f), "column", "columns"))


class _Field:
    __slots__ = ()

    @staticmethod
    def _describe(f):
        try:
            return f"{f.Name} = {f.Value!r}"
        except Exception:
            return f.Name

    __repr__ = _safe_repr(lambda f: _Field._describe(f))


class _GPS:
    """The receiver: events as Python callables, closed at the end of a `with` block."""

    __slots__ = ()

    def on_new_reading(self, handler):
        """Calls handler(position) for every valid fix (position: the live reading);
        returns handler, so that it also serves as a decorator."""
        return _morvek._gps_connect(self, "new_reading", handler)

    def on_unlocked(self, handler):
        """Calls handler() for a sentence without a valid fix; returns handler."""
        return _morvek._gps_connect(self, "unlocked", handler)

    def on_no_data(self, handler):
        """Calls handler() when the receiver has been silent past its timeout (60 s);
        returns handler."""
        return _morvek._gps_connect(self, "no_data", handler)

    def disconnect(self, handler):
        """Removes handler from every event it was added to."""
        _morvek._gps_disconnect(self, handler)

    @property
    def position(self):
        """The current reading: a new GPS_Reading with the receiver's values (Current_Reading())."""
        return self.Current_Reading()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.Disable()  # closes the port
        return False


class _Geofence_Monitor:
    __slots__ = ()

    def events(self, track, observer=None):
        """The geofence events of a track, as the monitor decides them, one fix at a time
        while the iteration advances.

        `track` is any iterable of readings (objects with Latitude, Longitude and GMT) or
        of geocoded events (each then stands for its reading, in its own observer's stream
        unless `observer` is given). Each event has Kind ("enter", "exit", "dwell"),
        Region, Region_Name, Observer, Time, Latitude, Longitude and Fix.
        """
        for item in track:
            reading = getattr(item, "GPS", None)
            if reading is None:
                reading, own = item, "" if observer is None else observer
            else:
                own = item.Observer if observer is None else observer
            yield from self.Check(reading, own)

    Events = events


MIXINS = {
    "GPS_Reading": _Reading,
    "Geocoded_Point": _Point,
    "Geocoded_Event": _Event,
    "Geocoded_EventSet": _EventSet,
    "Geocoded_PointSet": _PointSet,
    "Collection": _Collection,
    "Geocoded_Circle": _Circle,
    "Geocoded_Polygon": _Polygon,
    "Geocoded_Region": _Region,
    "Event_Type": _Event_Type,
    "Connection": _Connection,
    "Recordset": _Recordset,
    "Fields": _Fields,
    "Field": _Field,
    "GPS": _GPS,
    "Geofence_Monitor": _Geofence_Monitor,
}

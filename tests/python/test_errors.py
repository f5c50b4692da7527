"""Errors from Python: each library error is a morvek.Error subclass that is also the
built-in exception a Python caller catches, keeps its number, source and description, and
names the member and the value in its message."""

import pytest

import morvek


def reading(lat=0.0, lon=0.0):
    return morvek.GPS_Reading(Latitude=lat, Longitude=lon)


def nested_list(levels):
    value = [[0]]
    for _ in range(levels):
        value = [[value]]
    return value


# (what is done, the exception class, the built-in it also is, its number, text in str(e))
CASES = [
    ("s[3] of an empty set", lambda: morvek.Geocoded_PointSet()[3], morvek.SubscriptError,
     IndexError, 9, "Geocoded_PointSet[3]"),
    ("an unknown key", lambda: morvek.Collection()["nobody"], morvek.KeyNotFoundError,
     KeyError, 5, "Collection['nobody']"),
    ("Item with an unknown key", lambda: morvek.Collection().Item("nobody"),
     morvek.KeyNotFoundError, KeyError, 5, "Collection.Item('nobody')"),
    ("text for a number", lambda: setattr(reading(), "Latitude", "north"),
     morvek.TypeMismatchError, TypeError, 13, "GPS_Reading.Latitude = 'north'"),
    ("Nothing for an object", lambda: reading().Distance_To(None), morvek.ObjectNotSetError,
     TypeError, 91, "GPS_Reading.Distance_To(None)"),
    ("too many arguments", lambda: reading().Bearing_To(reading(), 1),
     morvek.WrongArgumentCountError, TypeError, 450, "GPS_Reading.Bearing_To("),
    ("NaN", lambda: setattr(reading(), "Speed", float("nan")), morvek.ValueOverflowError,
     ValueError, 6, "GPS_Reading.Speed = nan"),
    ("a 16-bit overflow", lambda: setattr(morvek.Geocoded_Event(), "Event_Type", 70000),
     morvek.ValueOverflowError, ValueError, 6, "Geocoded_Event.Event_Type = 70000"),
    ("an invalid argument", lambda: reading().Load_from_NMEA("$GPRMC", 9),
     morvek.InvalidArgumentError, ValueError, 5, "GPS_Reading.Load_from_NMEA('$GPRMC', 9)"),
    ("an invalid metric", lambda: reading().Distance_To(reading(), 7), morvek.InvalidMetricError,
     ValueError, -2147220991, ", 7)"),
    ("an unknown member", lambda: reading().Elevation, morvek.MemberNotFoundError,
     AttributeError, 438, "GPS_Reading.Elevation"),
    ("a read-only member", lambda: setattr(reading(), "Id", 3), morvek.MemberNotFoundError,
     AttributeError, 438, "GPS_Reading.Id = 3"),
    ("a key in use", lambda: [c := morvek.Collection(), c.Add(1, "k"), c.Add(2, "K")],
     morvek.DuplicateKeyError, ValueError, 457, "Collection.Add(2, 'K')"),
    ("a lone surrogate", lambda: reading().Load_from_NMEA("$GP\udc80"),
     morvek.InvalidArgumentError, ValueError, 5, "lone surrogate (U+DC80 at index 3)"),
    ("a list holding itself", lambda: morvek.Collection().Add((lambda a: (a[0].append(a), a)[1])([[]])),
     morvek.InvalidArgumentError, ValueError, 5, "a list that contains itself"),
    ("lists nested too deep", lambda: morvek.Collection().Add(nested_list(100_000)),
     morvek.InvalidArgumentError, ValueError, 5, "nested deeper than 64 levels"),
    ("array bounds beyond 32 bits", lambda: morvek.Collection().Add(
        morvek.Array([[1]], lower_bounds=(0, 2**31))), morvek.ValueOverflowError, ValueError, 6,
     "an array bound beyond 32 bits"),
    ("an empty dimension at the lowest bound", lambda: morvek.Collection().Add(
        morvek.Array([], lower_bounds=(-(2**31), 0))), morvek.ValueOverflowError, ValueError, 6,
     "array bounds beyond 32 bits"),
]


@pytest.mark.parametrize("what, action, cls, builtin, number, text", CASES,
                         ids=[case[0] for case in CASES])
def test_errors_are_the_exceptions_python_code_catches(what, action, cls, builtin, number, text):
    with pytest.raises(cls) as e:
        action()
    assert isinstance(e.value, morvek.Error) and isinstance(e.value, builtin)
    assert e.value.number == number and e.value.description and e.value.source
    assert text in str(e.value)


def test_the_library_text_stays_the_description():
    with pytest.raises(morvek.Error) as e:
        reading().Distance_To(reading(), 7)
    assert (e.value.number, e.value.source, e.value.description) == (
        -2147220991, "GPS_Reading Object", "An Invalid Metric Type was specified")
    assert str(e.value).endswith(
        ": An Invalid Metric Type was specified (error -2147220991, GPS_Reading Object)")


def test_database_errors(database):
    events = morvek.Geocoded_EventSet()
    with pytest.raises(morvek.DatabaseError) as e:
        events.Load_from_SQL("SELECT * FROM NO_SUCH_TABLE")
    assert e.value.number == -2147467259 and "NO_SUCH_TABLE" in e.value.description
    assert e.value.sqlstate is None and e.value.engine_code == 1  # SQLITE_ERROR
    assert "Geocoded_EventSet.Load_from_SQL('SELECT * FROM NO_SUCH_TABLE')" in str(e.value)
    rs = morvek.Recordset()
    rs.Open("SELECT * FROM GPS_READINGS", morvek.connection_string())
    with pytest.raises(morvek.DatabaseError) as e:
        rs.Fields["NO_COLUMN"]
    assert e.value.number == 3265
    with pytest.raises(morvek.DatabaseError) as e:
        morvek.create_database(database)  # exists already
    assert e.value.number == -2147467259
    rs.Close()

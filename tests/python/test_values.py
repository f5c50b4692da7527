"""Values between Python and the library: a collection keeps any variant as given, so a
value added and read back shows the conversion both ways; members show how Singles,
Booleans, dates, unknown values and tables read."""

import datetime as dt
import struct
import threading
from collections import namedtuple

import pytest

import morvek
from conftest import rmc

UTC = dt.timezone.utc


def echo(value):
    c = morvek.create("Morvek.Collection")
    c.Add(value)
    return c[0]


@pytest.mark.parametrize(
    "value",
    [
        None,
        True,
        False,
        0,
        -32768,
        32767,
        40000,
        -(2**31),
        2**31 - 1,
        0.1,
        -1e300,
        "",
        "Zoë 北 🛰",
        dt.datetime(2001, 1, 1, tzinfo=UTC),
        dt.datetime(2024, 5, 17, 12, 34, 56, 789012, tzinfo=UTC),
        dt.datetime(1899, 12, 29, 6, 0, tzinfo=UTC),
        dt.datetime(1, 1, 1, tzinfo=UTC),
        dt.datetime(9999, 12, 31, 23, 59, 59, tzinfo=UTC),
    ],
)
def test_a_value_comes_back_as_it_went_in(value):
    back = echo(value)
    assert back == value and type(back) is type(value)


def test_values_without_an_exact_python_twin():
    assert echo(2**40) == float(2**40)  # beyond 32 bits: a Double
    assert echo(dt.date(2020, 2, 29)) == dt.datetime(2020, 2, 29, tzinfo=UTC)
    # Naive datetimes are taken as UTC; aware ones are converted to UTC.
    assert echo(dt.datetime(2024, 1, 1, 12, 0)) == dt.datetime(2024, 1, 1, 12, 0, tzinfo=UTC)
    aware = dt.datetime(2024, 1, 1, 12, 0, tzinfo=dt.timezone(dt.timedelta(hours=2)))
    back = echo(aware)
    assert back == aware and back.tzinfo is UTC and back.hour == 10
    assert echo(morvek.Null) is morvek.Null  # a collection gives back what it was given
    assert repr(morvek.Null) == "morvek.Null" and not morvek.Null
    obj = object()
    assert echo(obj) is obj  # a Python object comes back as itself
    reading = morvek.create("Morvek.GPS_Reading")
    assert echo(reading) is reading


def test_arrays_keep_their_lower_bounds():
    back = echo(morvek.Array([[1, "a"], [2.5, None]], lower_bounds=(5, -1)))
    assert isinstance(back, morvek.Array)
    assert back == [[1, "a"], [2.5, None]] and back.lower_bounds == (5, -1)
    plain = echo([[1, 2, 3]])
    assert plain == [[1, 2, 3]] and plain.lower_bounds == (0, 0)
    assert echo([]) == [] and echo([]).lower_bounds == (0, 0)
    with pytest.raises(ValueError):
        echo([[1, 2], [3]])
    with pytest.raises(TypeError):
        echo([1, 2])


@pytest.mark.parametrize(
    "text, shown",
    [("5.3", 5.3), ("35.7339", 35.7339), ("0.1", 0.1), ("-78.7478", -78.7478), ("1e-45", 1e-45),
     ("3.4028235e38", 3.4028235e38), ("-0", -0.0), ("16777217", 16777216.0)],
)
def test_a_single_reads_as_its_shortest_decimal(text, shown):
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude = float(text)
    assert r.Latitude == shown and repr(r.Latitude) == repr(shown)
    # The stored value is still the 32-bit float: it writes back exactly.
    assert struct.pack("f", r.Latitude) == struct.pack("f", float(text))


def test_singles_from_a_sentence():
    r = morvek.create("Morvek.GPS_Reading")
    assert r.Load_from_NMEA(rmc("123519", "A", "4807.038", "N", "01131.000", "E", "5.3",
                                "084.4", "230394").strip()) is True
    assert (r.Speed, r.Direction) == (5.3, 84.4)
    r.Speed = 3  # an int converts too
    assert r.Speed == 3.0
    with pytest.raises(morvek.Error) as overflow:
        r.Direction = 1e300
    assert overflow.value.number == 6 and isinstance(overflow.value, ValueError)
    assert r.Direction == 84.4


def test_dates_and_booleans_of_a_reading_and_their_text_forms():
    r = morvek.create("Morvek.GPS_Reading")
    assert r.GMT == dt.datetime(2001, 1, 1, tzinfo=UTC) and r.GMT.tzinfo is UTC
    r.GMT = dt.datetime(2024, 5, 17, 12, 34, 56)  # naive: UTC
    r.Locked = True
    assert r.GMT == dt.datetime(2024, 5, 17, 12, 34, 56, tzinfo=UTC) and r.Locked is True
    assert "<GMT>5/17/2024 12:34:56 PM</GMT>" in r.XML
    r.GMT = dt.datetime(2024, 5, 17, 8, 34, 56, tzinfo=dt.timezone(dt.timedelta(hours=-4)))
    assert "<GMT>5/17/2024 12:34:56 PM</GMT>" in r.XML
    r.Locked = 0
    assert r.Locked is False


def test_flags_the_library_returns_as_numbers_are_booleans():
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude = 12.5
    back = morvek.create("Morvek.GPS_Reading")
    assert back.Load_From_XML(r.XML) is True
    assert back.Load_From_XML("<GPS_READING><LATITUDE>1") is False  # not well-formed
    assert back.Latitude == 12.5
    event = morvek.create("Morvek.Geocoded_Event")
    event.GPS = r
    assert event.Load_From_XML(event.XML) is True
    assert event.Load_From_XML("<OTHER/>") is False  # no event element


def test_unknown_values_read_as_none(database):
    rs = morvek.create("Morvek.Recordset")
    rs.Open("SELECT NULL AS UNKNOWN_VALUE, 1.5 AS SOMETHING", f"Data Source={database}")
    assert rs.Fields["UNKNOWN_VALUE"].Value is None and rs.Fields["SOMETHING"].Value == 1.5
    rs.Close()


def test_count_tables_are_dicts(database):
    events = morvek.create("Morvek.Geocoded_EventSet")
    assert events.Count_by_Observer == {} and events.Count_by_Event_Type == {}
    for observer, kind in (("ann", 1), ("bob", 1), ("ann", 2)):
        e = morvek.create("Morvek.Geocoded_Event")
        e.Observer, e.Event_Type, e.GPS = observer, kind, morvek.create("Morvek.GPS_Reading")
        events.Add(e)
    assert events.Count_by_Observer == {"ann": 2, "bob": 1}
    assert list(events.Count_by_Observer) == ["ann", "bob"]  # in order of first appearance
    # Types missing from EVENT_TYPES have no name: their counts add up under "".
    assert events.Count_by_Event_Type == {"": 3}


def test_regional_settings_belong_to_the_thread():
    r = morvek.create("Morvek.GPS_Reading")
    r.GMT = dt.datetime(2024, 5, 17, 12, 34, 56)
    r.Latitude = 1.5
    german = morvek.RegionalSettings(",", "dd.MM.yyyy", "HH:mm:ss")
    morvek.set_regional_settings(german)
    try:
        assert morvek.regional_settings().decimal_separator == ","
        assert "<GMT>17.05.2024 12:34:56</GMT>" in r.XML
        assert "<LATITUDE>1,5</LATITUDE>" in r.XML
        other = []
        t = threading.Thread(target=lambda: other.append(morvek.regional_settings().short_date_pattern))
        t.start()
        t.join()
        assert other == ["M/d/yyyy"]
    finally:
        morvek.set_regional_settings(morvek.RegionalSettings())
    assert "<GMT>5/17/2024 12:34:56 PM</GMT>" in r.XML


Place = namedtuple("Place", "Latitude Longitude")


def test_numbers_that_are_not_int_or_float_convert_by_what_they_are():
    from fractions import Fraction

    assert echo(Fraction(1, 4)) == 0.25
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude = Fraction(1, 2)
    assert r.Latitude == 0.5
    # A named tuple is an object with members, not an array.
    assert echo(Place(1.0, 2.0)) == Place(1.0, 2.0)

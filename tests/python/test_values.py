"""Values between Python and the library: a collection keeps any variant as given, so a
value added and read back shows the conversion both ways."""

import datetime as dt
import threading
from collections import namedtuple

import pytest

import morvek
from conftest import single

UTC = dt.timezone.utc


def echo(value):
    c = morvek.create("Morvek.Collection")
    c.Add(value)
    return c[1]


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
        "Zoë 北",
        dt.datetime(2001, 1, 1),
        dt.datetime(2024, 5, 17, 12, 34, 56, 789012),
        dt.datetime(1899, 12, 29, 6, 0),
        dt.datetime(1, 1, 1),
        dt.datetime(9999, 12, 31, 23, 59, 59),
    ],
)
def test_a_value_comes_back_as_it_went_in(value):
    back = echo(value)
    assert back == value and type(back) is type(value)


def test_values_without_an_exact_python_twin():
    assert echo(2**40) == float(2**40)  # beyond 32 bits: a Double
    assert echo(dt.date(2020, 2, 29)) == dt.datetime(2020, 2, 29)
    aware = dt.datetime(2024, 1, 1, 12, 0, tzinfo=dt.timezone(dt.timedelta(hours=2)))
    assert echo(aware) == dt.datetime(2024, 1, 1, 10, 0)  # taken in UTC
    assert echo(morvek.Null) is morvek.Null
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


def test_a_float_is_stored_as_the_single_a_member_keeps():
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude = 35.1
    assert r.Latitude == single(35.1) != 35.1
    r.Speed = 3  # an int converts too
    assert r.Speed == 3.0
    with pytest.raises(morvek.Error) as overflow:
        r.Direction = 1e300
    assert overflow.value.number == 6
    assert r.Direction == 0.0


def test_dates_and_booleans_of_a_reading_and_their_text_forms():
    r = morvek.create("Morvek.GPS_Reading")
    assert r.GMT == dt.datetime(2001, 1, 1)
    r.GMT = dt.datetime(2024, 5, 17, 12, 34, 56)
    r.Locked = True
    assert r.GMT == dt.datetime(2024, 5, 17, 12, 34, 56) and r.Locked is True
    assert "<GMT>5/17/2024 12:34:56 PM</GMT>" in r.XML
    r.Locked = 0
    assert r.Locked is False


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

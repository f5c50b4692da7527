"""Library objects by member name from Python: properties, methods, out arguments, sets,
errors, and Python objects where the library takes any object with the needed members."""

import gc
from collections import namedtuple

import pytest

import morvek
from conftest import single

GREAT_CIRCLE, CITY_BLOCK, NAIVE_EUCLIDEAN, NAIVE_CITY_BLOCK = 1, 2, 3, 4
INVALID_METRIC = -2147220991


def reading(lat=0.0, lon=0.0, speed=0.0, direction=0.0):
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude, r.Longitude, r.Speed, r.Direction = lat, lon, speed, direction
    return r


def test_members_by_name_ignore_letter_case():
    r = morvek.create("morvek.gps_reading")
    r.LATITUDE = 35.5
    assert r.latitude == r.Latitude == 35.5
    assert r.distance_to(reading(35.5, 1.0), NAIVE_CITY_BLOCK) == r.Distance_To(
        reading(35.5, 1.0), NAIVE_CITY_BLOCK
    )
    assert repr(r).startswith("<Morvek.GPS_Reading object at 0x")


def test_a_method_read_without_a_call_runs_nothing():
    r = reading(1.0, 1.0)
    save = r.Save  # no database is set: running it would fail
    assert callable(save) and "Save" in repr(save)
    assert r.Id == -1


def test_out_arguments_come_back_as_a_tuple():
    still = reading()
    east = reading(0.0, 1.0, speed=10.0, direction=90.0)
    speed, direction = still.Relative_Velocity(east)
    assert (speed, direction) == (10.0, 90.0)
    lat_rate, lon_rate = still.Relative_Motion_Components(east)
    assert lat_rate == pytest.approx(0.0, abs=1e-5) and lon_rate == 10.0
    assert still.VMG(east) == pytest.approx(10.0)
    # Placeholders for the out arguments may be given; they are overwritten.
    assert still.Relative_Velocity(east, 0, 0) == (10.0, 90.0)


def test_optional_arguments_may_be_left_off_or_missing_in_the_middle():
    a, b = reading(0.0, 0.0, speed=60.0), reading(1.0, 1.0)
    seconds = a.ETE(b, morvek.Missing, NAIVE_CITY_BLOCK)
    assert seconds == a.ETE(b, 1, NAIVE_CITY_BLOCK) == round(a.Distance_To(b, NAIVE_CITY_BLOCK) / 60 * 3600)
    assert a.Distance_To(b) == a.Distance_To(b, GREAT_CIRCLE)


def test_library_errors_carry_number_source_and_description():
    r = reading()
    with pytest.raises(morvek.Error) as e:
        r.Distance_To(reading(1.0, 1.0), 7)
    assert (e.value.number, e.value.source, e.value.description) == (
        INVALID_METRIC,
        "GPS_Reading Object",
        "An Invalid Metric Type was specified",
    )
    with pytest.raises(morvek.Error) as e:
        r.Distance_To(None)
    assert e.value.number == 91
    with pytest.raises(morvek.Error) as e:
        morvek.create("Morvek.No_Such_Class")
    assert e.value.number == 429


def test_an_unknown_member_is_error_438_and_an_attribute_error():
    r = reading()
    with pytest.raises(morvek.MemberNotFoundError) as e:
        r.Altitude
    assert isinstance(e.value, morvek.Error) and isinstance(e.value, AttributeError)
    assert e.value.number == 438
    assert not hasattr(r, "Altitude") and getattr(r, "Altitude", "none") == "none"
    with pytest.raises(morvek.Error) as e:
        r.Altitude = 3
    assert e.value.number == 438
    with pytest.raises(AttributeError):
        r._private  # Python's own names never reach the library


def test_objects_are_assigned_by_reference_and_none_is_nothing():
    event = morvek.create("Morvek.Geocoded_Event")
    r = reading(1.0, 2.0)
    event.GPS = r
    assert event.GPS is r
    r.Latitude = 9.0
    assert event.GPS.Latitude == 9.0  # the event holds the reading itself
    event.GPS = None
    assert event.GPS is None
    with pytest.raises(morvek.Error) as e:
        event.Event_Type = 70000  # a 16-bit member
    assert e.value.number == 6


class Spot:
    def __init__(self, lat, lon):
        self.Latitude, self.Longitude = lat, lon


class LowerCaseSpot:
    def __init__(self, lat, lon):
        self.latitude, self.longitude = lat, lon


class MethodSpot:
    def Latitude(self):
        return 0.5

    @property
    def Longitude(self):
        return 0.5


NamedSpot = namedtuple("NamedSpot", "Latitude Longitude")


@pytest.mark.parametrize(
    "make", [Spot, LowerCaseSpot, NamedSpot, lambda lat, lon: MethodSpot()], ids=["attributes", "other_case", "namedtuple", "method_and_property"]
)
def test_a_python_object_serves_as_the_other_position(make):
    here = reading(0.0, 0.0)
    lat, lon = 0.5, 0.5
    there = make(lat, lon)
    for metric in (GREAT_CIRCLE, CITY_BLOCK, NAIVE_EUCLIDEAN, NAIVE_CITY_BLOCK):
        assert here.Distance_To(there, metric) == here.Distance_To(reading(lat, lon), metric)
    assert here.Bearing_To(there) == 45.0


def test_python_members_that_fail():
    here = reading()
    with pytest.raises(morvek.Error) as e:
        here.Distance_To(namedtuple("OnlyLatitude", "Latitude")(1.0))
    assert e.value.number == 438

    class Broken:
        Latitude = 1.0

        @property
        def Longitude(self):
            raise ValueError("no fix")

    with pytest.raises(ValueError, match="no fix"):  # the Python exception itself
        here.Distance_To(Broken())

    class Refusing:
        Latitude = 1.0

        @property
        def Longitude(self):
            raise morvek.Error(5, "Refusing", "not now")

    with pytest.raises(morvek.Error) as e:
        here.Distance_To(Refusing())
    assert (e.value.number, e.value.source, e.value.description) == (5, "Refusing", "not now")


def test_copy_to_a_python_object_and_compare_with_it():
    r = reading(35.1, -78.7, speed=3.25, direction=180.0)
    r.Locked = True

    class Box:
        pass

    box = Box()
    r.Copy_To(box)
    assert (box.Latitude, box.Longitude, box.Locked) == (single(35.1), single(-78.7), True)
    assert r.Equals(box)
    box.Speed = 3.5
    assert not r.Equals(box)
    # A reading compared with a Python object that lacks Direction: error 438.
    with pytest.raises(morvek.Error) as e:
        r.Equals(Spot(1.0, 2.0))
    assert e.value.number == 438


def point(name):
    p = morvek.create("Morvek.Geocoded_Point")
    p.Name = name
    return p


def test_sets_are_indexed_from_one_and_by_key_and_iterate_in_order():
    s = morvek.create("Morvek.Geocoded_PointSet")
    a, b, c, d = (point(n) for n in "ABCD")
    s.Add(a, "alpha")
    s.Add(b)
    s.Add(c)
    s.Add(d, "", 1)  # before position 1, without a key
    assert len(s) == s.Count == 4
    assert [p.Name for p in s] == ["D", "A", "B", "C"]
    assert s[1] is d and s["ALPHA"] is a and s.item(2) is a
    with pytest.raises(morvek.Error) as e:
        s[0]
    assert e.value.number == 9
    with pytest.raises(morvek.Error) as e:
        s["beta"]
    assert e.value.number == 5
    with pytest.raises(morvek.Error) as e:
        s.Add(b, "Alpha")
    assert e.value.number == 457 and len(s) == 4
    s.Remove("alpha")
    assert [p.Name for p in s] == ["D", "B", "C"]


def test_a_collection_holds_python_objects_as_themselves():
    c = morvek.create("Morvek.Collection")
    spot = Spot(1.0, 2.0)
    c.Add(spot, "here")
    assert c["here"] is spot and list(c) == [spot]
    del spot
    gc.collect()
    assert c[1].Latitude == 1.0  # the collection keeps it alive

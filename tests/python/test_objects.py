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
    assert repr(r) == "<GPS_Reading 35.5 0.0 2001-01-01T00:00:00Z unlocked>"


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
    # What the library writes into a Python object is exact, so that it compares equal.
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


def test_sets_are_sequences_from_zero_with_keys_and_the_library_counts_from_one():
    s = morvek.create("Morvek.Geocoded_PointSet")
    assert not s and len(s) == 0 and list(s) == []  # an empty set is falsy
    a, b, c, d = (point(n) for n in "ABCD")
    s.Add(a, "alpha")
    s.Add(b)
    s.Add(c)
    s.Add(d, "", 1)  # before position 1, without a key
    assert s and len(s) == s.Count == 4
    assert [p.Name for p in s] == ["D", "A", "B", "C"]
    assert s[0] is d and s[-1] is c and s["ALPHA"] is a
    assert s.item(1) is d and s.Item(2) is a  # the library's own members count from 1
    assert [p.Name for p in s[1:3]] == ["A", "B"] and [p.Name for p in s[::-2]] == ["C", "A"]
    assert [p.Name for p in reversed(s)] == ["C", "B", "A", "D"]
    assert "alpha" in s and "beta" not in s and b in s and point("E") not in s
    for index in (4, -5):
        with pytest.raises(IndexError) as e:
            s[index]
        assert isinstance(e.value, morvek.SubscriptError) and e.value.number == 9
        assert f"Geocoded_PointSet[{index}]" in str(e.value)
    with pytest.raises(KeyError) as e:
        s["beta"]
    assert isinstance(e.value, morvek.Error) and e.value.number == 5 and "'beta'" in str(e.value)
    with pytest.raises(morvek.Error) as e:
        s.item(0)
    assert e.value.number == 9
    with pytest.raises(morvek.DuplicateKeyError) as e:
        s.Add(b, "Alpha")
    assert e.value.number == 457 and len(s) == 4
    del s["alpha"]
    s.Remove(1)
    assert [p.Name for p in s] == ["B", "C"]


def test_a_collection_holds_python_objects_as_themselves():
    c = morvek.create("Morvek.Collection")
    spot = Spot(1.0, 2.0)
    c.Add(spot, "here")
    assert c["here"] is spot and list(c) == [spot]
    del spot
    gc.collect()
    assert c[0].Latitude == 1.0  # the collection keeps it alive


def test_readings_and_points_pickle_and_copy_by_their_fields():
    import copy
    import datetime as dt
    import pickle

    r = reading(35.7339, -78.7478, speed=5.3, direction=84.4)
    r.GMT, r.Locked = dt.datetime(2024, 5, 18, 14, 0, tzinfo=dt.timezone.utc), True
    p = morvek.Geocoded_Point(Name="home", Latitude=1.5, Longitude=2.5)
    for original in (r, p):
        for duplicate in (pickle.loads(pickle.dumps(original)), copy.copy(original),
                          copy.deepcopy(original)):
            assert type(duplicate) is type(original) and duplicate is not original
            assert duplicate.XML == original.XML and duplicate.Equals(original)
            assert duplicate.Id == -1  # a copy has no row
    assert repr(pickle.loads(pickle.dumps(r))) == "<GPS_Reading 35.7339 -78.7478 2024-05-18T14:00:00Z locked>"
    # An unknown field of the complete fix stays unknown in the copy.
    r.HDOP = 1.5
    twin = copy.copy(r)
    assert twin.HDOP == 1.5 and twin.Altitude_MSL is None and twin.XML == r.XML
    with pytest.raises(TypeError):
        pickle.dumps(morvek.Geocoded_Event())  # an event holds objects: not copied by value

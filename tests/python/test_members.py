"""Library objects say what members they have: dir() lists them, their descriptions tell
methods (callables) from properties (read at once), and a method's docstring is its
description."""

import pydoc
import typing

import pytest

import morvek

CLASSES = {
    "GPS_Reading": {"Latitude", "GMT", "Distance_To", "Relative_Velocity", "Save", "XML"},
    "GPS": {"Mode", "Enable", "Current_Reading", "NewReading", "Unlocked", "NoData"},
    "Database": {"ConnectionString"},
    "Geocoded_Point": {"Name", "Bearing_To", "Load_by_Id"},
    "Geocoded_Region": {"Region_Type", "Inside", "Extreme_West"},
    "Geocoded_Circle": {"Radius", "Center", "Area"},
    "Geocoded_Polygon": {"Points", "Overlaps"},
    "Geocoded_PointSet": {"item", "Count", "Add", "NewEnum"},
    "Event_Type": {"Category_Id", "Load_from_SQL"},
    "Geocoded_Event": {"Observer", "GPS", "Load_From_XML"},
    "Geocoded_EventSet": {"Count_by_Observer", "Load_by_Filter", "Unique_Observers"},
    "Collection": {"Item", "Count", "Remove"},
    "Connection": {"Open", "State"},
    "Recordset": {"EOF", "Fields", "MoveNext", "ActiveConnection"},
    "XML_Document": {"loadXML", "documentElement", "selectSingleNode"},
}


@pytest.mark.parametrize("name", sorted(CLASSES))
def test_dir_lists_the_members_of_every_public_class(name):
    listed = dir(morvek.create("Morvek." + name))
    assert CLASSES[name] <= set(listed)
    assert "" not in listed and "_NewEnum" not in listed  # other names of listed members
    assert "__class__" in listed  # Python's own names stay


def test_objects_handed_out_list_their_members_too(database):
    rs = morvek.create("Morvek.Recordset")
    rs.Open("SELECT * FROM GPS_READINGS", f"Data Source={database}")
    assert {"Count", "Item"} <= set(dir(rs.Fields))
    assert {"Name", "Value"} <= set(dir(rs.Fields.Item("LATITUDE")))
    assert {"Next", "Reset"} <= set(dir(morvek.create("Morvek.Collection").NewEnum()))
    doc = morvek.create("Morvek.XML_Document")
    doc.loadXML("<A/>")
    assert {"text", "nodeName", "selectSingleNode"} <= set(dir(doc.documentElement))
    window = morvek.receiver_window_of(morvek.create("Morvek.GPS"))
    assert {"Caption", "Request_Close", "txtLatitude", "Button_Enable"} <= set(dir(window))
    assert "Click" in dir(window.Button_Enable) and "Click" not in dir(window.txtLatitude)
    assert "Text" in dir(window.LastSentence) and "Caption" not in dir(window.LastSentence)


def test_methods_are_callables_and_properties_are_read():
    r = morvek.create("Morvek.GPS_Reading")
    assert callable(r.Load_from_NMEA) and callable(r.Copy_To)
    assert r.Latitude == 0.0 and r.XML.startswith("<GPS_READING>")
    points = morvek.create("Morvek.Geocoded_PointSet")
    assert points.Count == 0  # a set's Count reads as its value
    assert callable(points.Add)


def test_fields_count_is_a_property(database):
    rs = morvek.create("Morvek.Recordset")
    rs.Open("SELECT GPS_READING_ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED "
            "FROM GPS_READINGS", f"Data Source={database}")
    assert rs.Fields.Count == 7


def test_a_method_docstring_is_its_description():
    r = morvek.create("Morvek.GPS_Reading")
    doc = r.Distance_To.__doc__
    assert doc.splitlines()[0] == "Distance_To(A, [theMetric=1]) -> Single"
    assert "Statute miles" in doc
    assert r.Relative_Velocity.__doc__.startswith(
        "Relative_Velocity(A, out Speed, out Direction)")
    assert morvek.create("Morvek.Collection").NewEnum().Next.__doc__.startswith(
        "Next([out item]) -> Boolean")


def test_out_arguments_come_from_the_description():
    enumerator = morvek.create("Morvek.Collection")
    enumerator.Add(5)
    walk = enumerator.NewEnum()
    assert walk.Next() == (True, 5)
    assert walk.Next() == (False, None)


def test_members_are_descriptors_of_a_class_per_library_class():
    r = morvek.GPS_Reading(Latitude=35.7804, Longitude=-78.6391)
    cls = type(r)
    assert cls is morvek.GPS_Reading and cls.__module__ == "morvek" and isinstance(r, morvek.Object)
    # A property is a data descriptor of the class: reading it needs no failed lookup.
    assert isinstance(vars(cls)["Latitude"], morvek.PropertyDescriptor)
    assert hasattr(type(vars(cls)["Latitude"]), "__set__")
    assert isinstance(vars(cls)["Distance_To"], morvek.MethodDescriptor)
    assert "Latitude" not in vars(r)  # nothing is cached in the instance
    points = morvek.Geocoded_PointSet()
    assert isinstance(points, morvek.Set) and not isinstance(r, morvek.Set)
    assert morvek.create("Morvek.Geocoded_PointSet").__class__ is type(points)


# What each kind of member is from Python: (class, member, how it reads).
KINDS = [
    ("GPS_Reading", "Latitude", "value"),  # a property reads at once
    ("GPS_Reading", "Id", "value"),
    ("GPS_Reading", "Distance_To", "callable"),  # a method is a callable
    ("Geocoded_PointSet", "Count", "value"),  # a method read as a value runs at once
    ("Collection", "NewEnum", "callable"),
    ("GPS", "NewReading", "event"),  # an event is not reachable by name
]


@pytest.mark.parametrize("class_name, member, kind", KINDS)
def test_a_table_of_member_kinds(class_name, member, kind):
    obj = getattr(morvek, class_name)()
    if kind == "event":
        with pytest.raises(AttributeError, match="an event, raised to handlers"):
            getattr(obj, member)
        assert member in dir(obj)
    else:
        value = getattr(obj, member)
        assert callable(value) == (kind == "callable")
        assert getattr(obj, member.lower()) == value or callable(value)  # any letter case


def test_docstrings_signatures_and_keyword_arguments():
    import inspect

    r = morvek.GPS_Reading()
    prop = morvek.GPS_Reading.Latitude.__doc__
    assert prop.startswith("Latitude: Single\n") and "Decimal degrees" in prop
    assert "(read only)" in morvek.GPS_Reading.Id.__doc__
    assert str(inspect.signature(r.Distance_To)) == "(A: 'Object', theMetric: int = 1) -> float"
    assert str(inspect.signature(morvek.GPS_Reading.Distance_To)).startswith("(self, /, A")
    assert inspect.signature(r.Relative_Velocity).return_annotation == typing.Tuple[float, float]
    assert "Statute miles" in pydoc.render_doc(morvek.GPS_Reading)
    other = morvek.GPS_Reading(Latitude=1.0, Longitude=1.0)
    assert r.Distance_To(A=other, theMetric=4) == r.Distance_To(other, 4) == 138.18796
    assert r.distance_to(a=other) == r.Distance_To(other)  # keywords ignore letter case too
    assert r.ETE(other, aDistanceMetric=4) == r.ETE(other, morvek.Missing, 4)
    with pytest.raises(TypeError, match="unexpected keyword argument 'Metric'"):
        r.Distance_To(other, Metric=2)
    with pytest.raises(TypeError, match="multiple values for argument 'A'"):
        r.Distance_To(other, A=other)
    with pytest.raises(morvek.WrongArgumentCountError, match="missing required argument 'A'"):
        r.Distance_To(theMetric=2)
    assert morvek.call(r, "Distance_To", other, theMetric=4) == r.Distance_To(other, 4)


def test_the_constructor_sets_properties():
    p = morvek.Geocoded_Point(Name="home", Latitude=35.5)
    assert (p.Name, p.Latitude, p.Id) == ("home", 35.5, -1)
    with pytest.raises(TypeError, match="keyword arguments only"):
        morvek.Geocoded_Point("home")
    with pytest.raises(AttributeError):
        morvek.Geocoded_Point(Altitude=3)

"""Library objects say what members they have: dir() lists them, their descriptions tell
methods (callables) from properties (read at once), and a method's docstring is its
description."""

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

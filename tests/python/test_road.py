"""The typical road from Python: fixes from a receiver on a pseudo-terminal are saved as
events with their readings in an SQLite file, loaded back, counted and exported."""

import datetime as dt
import sqlite3
import threading

import pytest

import morvek
from conftest import rmc

FIXES = [
    rmc("123519", "A", "4807.038", "N", "01131.000", "E", "022.4", "084.4", "230394"),
    rmc("123520", "A", "4807.040", "N", "01131.010", "E", "022.5", "084.0", "230394"),
    rmc("123521", "A", "3544.032", "N", "07844.867", "W", "012.3", "180.0", "230394"),
]


def test_fixes_become_stored_events_that_load_back(gps, receiver, database):
    observers = ["ann", "bob", "Ann"]

    @gps.on_new_reading
    def save(position):
        event = morvek.create("Morvek.Geocoded_Event")
        event.Observer = observers[len(saved)]
        event.Event_Type = 3
        event.Name = f"fix {len(saved) + 1}"
        event.GPS = gps.Current_Reading()
        assert event.Save() is True
        saved.append(event)

    saved = []
    receiver.send("".join(FIXES))
    assert morvek.run_until(lambda: len(saved) == 3, 5)

    with sqlite3.connect(database) as db:
        rows = db.execute(
            "SELECT e.OBSERVER_MONIKER, r.LATITUDE, r.GMT FROM GEOCODED_EVENTS e "
            "JOIN GPS_READINGS r ON r.GPS_READING_ID = e.GPS_READING_ID ORDER BY e.GEOCODED_EVENT_ID"
        ).fetchall()
    assert [r[0] for r in rows] == observers
    assert rows[0][1] == pytest.approx(48.1173, abs=1e-4)

    events = morvek.create("Morvek.Geocoded_EventSet")
    assert events.Load_All_for_Observer("ann") is True  # LIKE ignores ASCII case
    assert [e.Name for e in events] == ["fix 1", "fix 3"]
    first = events[0]
    assert first.Id == saved[0].Id and first is not saved[0]
    assert first.GPS.GMT == dt.datetime(1994, 3, 23, 12, 35, 19, tzinfo=dt.timezone.utc)
    assert first.GPS.Equals(saved[0].GPS)

    events.Load_All_for_Event_Type(3)
    assert events.Count_by_Observer == {"ann": 1, "bob": 1, "Ann": 1}
    assert list(events.Unique_Observers) == ["ann", "bob"]
    assert "ANN" in events.Unique_Observers  # keyed by itself, letter case ignored
    xml = events.XML
    assert xml.startswith("<GEOCODED_EVENTSET><GEOCODED_EVENT>") and xml.count("<GPS_READING>") == 3

    # Reading and event from the XML export again.
    back = morvek.create("Morvek.Geocoded_Event")
    assert back.Load_From_XML(first.XML) is True
    assert back.Equals(first) and back.Name == "fix 1"


def test_the_connection_string_belongs_to_the_thread(database):
    assert morvek.connection_string() == f"Data Source={database}"
    db = morvek.create("Morvek.Database")
    assert db.ConnectionString == morvek.connection_string()
    seen = []

    def other_thread():
        seen.append(morvek.connection_string())
        try:
            morvek.create("Morvek.Geocoded_EventSet").Load_by_Id(1)
        except morvek.Error as e:
            seen.append(e.number)

    t = threading.Thread(target=other_thread)
    t.start()
    t.join()
    assert seen == ["", -2147467259]


def test_database_errors_and_queries_with_outside_text(database):
    events = morvek.create("Morvek.Geocoded_EventSet")
    assert events.Load_All_for_Observer("o'brien'; DROP TABLE GEOCODED_EVENTS; --") is True
    assert len(events) == 0
    with pytest.raises(morvek.Error) as e:
        events.Load_from_SQL("SELECT * FROM NO_SUCH_TABLE")
    assert e.value.number == -2147467259 and "NO_SUCH_TABLE" in e.value.description
    with pytest.raises(morvek.Error) as e:
        morvek.create_database(str(database))  # exists already
    assert e.value.number == -2147467259
    with sqlite3.connect(database) as db:
        assert db.execute("SELECT COUNT(*) FROM GEOCODED_EVENTS").fetchone() == (0,)


def test_a_recordset_opened_from_python_loads_a_set(database):
    for name, lat in (("home", 1.0), ("work", 2.0)):
        p = morvek.create("Morvek.Geocoded_Point")
        p.Name, p.Latitude, p.Longitude = name, lat, 0.5
        assert p.Save() is True
    connection = morvek.create("Morvek.Connection")
    connection.Open(morvek.connection_string())
    rs = morvek.create("Morvek.Recordset")
    rs.Open("SELECT * FROM GEOCODED_POINTS ORDER BY NAME DESC", connection)
    assert rs.Fields["name"].Value == morvek.get(rs, "Fields", "NAME").Value == "work"
    points = morvek.create("Morvek.Geocoded_PointSet")
    points.Load_from_Recordset(rs)
    assert rs.EOF is True and morvek.call(points, "Count") == 2
    assert [(p.Name, p.Latitude) for p in points] == [("work", 2.0), ("home", 1.0)]
    rs.Close()
    connection.Close()

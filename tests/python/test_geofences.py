"""Geodesics and geofences from Python: the typed geodesic functions, regions by name, and
monitor.events(track) as a generator."""

import datetime

import pytest

import morvek


def test_geodesic_functions_match_geodsolve():
    # GeodSolve -i -p 9: 35.7796 -78.6382 36.0726 -79.792
    metres, azi1, azi2 = morvek.geodesic_inverse(35.7796, -78.6382, 36.0726, -79.792)
    assert metres == pytest.approx(109084.174526859, abs=1e-6)
    assert azi1 == pytest.approx(360 - 72.32276555815203, abs=1e-9)
    assert azi2 == pytest.approx(360 - 72.99976495196424, abs=1e-9)
    assert morvek.geodesic_miles(0, 0, 0, 1) == pytest.approx(111319.490793274 / 1609.344)
    lat, lon, azi = morvek.geodesic_direct(0, 1, 180, 110574.388557)
    assert (lat, lon, azi) == pytest.approx((-1.0, 1.0, 180.0), abs=1e-9)
    area, perimeter = morvek.geodesic_polygon_area([(0, 0), (1, 0), (1, 1), (0, 1)])
    assert area == pytest.approx(12308778361.469, abs=1e-2)
    assert perimeter == pytest.approx(443770.917248302, abs=1e-6)
    with pytest.raises(morvek.Error) as raised:
        morvek.geodesic_inverse(91, 0, 0, 0)
    assert raised.value.number == 5


def test_readings_and_points_have_the_geodesic_members():
    r = morvek.create("Morvek.GPS_Reading")
    p = morvek.create("Morvek.Geocoded_Point")
    p.Longitude = 1.0
    assert r.Geodesic_Distance_To(p) == pytest.approx(111319.490793274, abs=1e-6)
    assert r.Geodesic_Azimuth_To(p) == pytest.approx(90)
    east = r.Geodesic_Destination(90.0, 1000.0)
    assert east.Longitude == pytest.approx(0.008983, abs=1e-6)
    assert r.Distance_To(p) == pytest.approx(69.09, abs=0.01)  # the sphere keeps its number


YARD = """{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"yard"},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[0.001,0],[0.001,0.001],[0,0.001],[0,0]]]}}]}"""


def fixes():
    start = datetime.datetime(2024, 5, 18, 14, 0, tzinfo=datetime.timezone.utc)
    for i, lon in enumerate((-0.0005, 0.0005, 0.0015)):
        r = morvek.create("Morvek.GPS_Reading")
        r.Latitude, r.Longitude, r.Locked = 0.0005, lon, True
        r.GMT = start + datetime.timedelta(seconds=10 * i)
        yield r


def test_monitor_events_is_a_generator_over_any_iterable():
    monitor = morvek.create("Morvek.Geofence_Monitor")
    assert monitor.Load_GeoJSON(YARD) == 1
    events = monitor.events(fixes(), "unit")
    first = next(events)
    assert (first.Kind, first.Region_Name, first.Observer) == ("enter", "yard", "unit")
    # Dates come back aware, in UTC.
    assert first.Time == datetime.datetime(2024, 5, 18, 14, 0, 5, tzinfo=datetime.timezone.utc)
    assert [e.Kind for e in events] == ["exit"]
    region = morvek.create("Morvek.Geofence_Region")
    region.Set_Circle(0.0, 0.0, 100.0)
    assert region.Kind == "Circle" and region.Contains(0.0, 0.0005)
    with pytest.raises(morvek.Error):
        region.GeoJSON = '{"type":"LineString","coordinates":[[0,0],[1,1]]}'

"""Bulk data for NumPy: the fixes of a log by morvek.read_fixes, and an event set's rows
by to_numpy() and to_pandas()."""

import datetime as dt
import io
import math
import pathlib

import pytest

import morvek
from conftest import rmc, sentence

numpy = pytest.importorskip("numpy")


LOG = "".join([
    "garbage line without a sentence\r\n",
    rmc("123519", "A", "4807.038", "N", "01131.000", "E", "5.3", "084.4", "230394"),
    sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
    sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
    rmc("123520", "V", "", "", "", "", "", "", "230394"),
    sentence("GNRMC,123521,A,3544.032,N,07844.867,W,012.3,,230394,,,A"),
])


def test_rmc_fixes_of_any_receiver():
    fixes = morvek.read_fixes(io.StringIO(LOG), rules=1)
    assert fixes.dtype.names == tuple(name for name, _ in morvek.FIX_FIELDS)
    # The "V" sentence has no position for the reading's loader: no row.
    assert len(fixes) == 2 and list(fixes["locked"]) == [True, True]
    first = fixes[0]
    assert first["gmt"] == numpy.datetime64("1994-03-23T12:35:19.000")
    # The reading's Singles (computed in 32 bits), as their shortest decimals.
    assert (first["latitude"], first["longitude"]) == (48.117302, 11.516667)
    assert (first["speed"], first["direction"]) == (5.3, 84.4)
    assert math.isnan(first["altitude"]) and first["satellites_used"] == -1
    # An empty course is unknown, not the last one kept.
    assert fixes[1]["speed"] == 12.3 and math.isnan(fixes[1]["direction"])
    # Rule set 0 reads "$GPRMC" only.
    assert len(morvek.read_fixes(io.StringIO(LOG), rules=0)) == 1


def test_every_source_gives_the_same_rows(tmp_path):
    path = tmp_path / "drive.nmea"
    path.write_text(LOG)
    by_path = morvek.read_fixes(path, rules=1)
    for source in (str(path), io.BytesIO(LOG.encode()), open(path), LOG.splitlines()):
        assert morvek.read_fixes(source, rules=1).tobytes() == by_path.tobytes()
    assert by_path.flags.writeable
    assert len(morvek.read_fixes(io.StringIO(""), rules=1)) == 0


def test_the_complete_fix_gathers_the_sentences_of_one_time():
    fixes = morvek.read_fixes(io.StringIO(LOG))
    first = fixes[0]
    assert first["gmt"] == numpy.datetime64("1994-03-23T12:35:19.000")
    assert (first["latitude"], first["longitude"]) == (48.1173, 11.516666666666667)
    assert (first["altitude"], first["geoid_separation"]) == (545.4, 46.9)
    assert (first["quality"], first["mode"], first["satellites_used"]) == (1, 3, 8)  # GGA's count
    assert (first["pdop"], first["hdop"], first["vdop"]) == (2.5, 0.9, 2.1)  # HDOP of GGA
    assert first["speed"] == 5.3 and math.isnan(first["error_latitude"])
    assert list(fixes["locked"]) == [True, False, True]


def test_a_long_mapped_log_gives_what_its_chunks_and_lines_give(tmp_path):
    lines = []
    for i in range(15_000):  # 45,000 sentences: a file mapped whole, a stream, lines
        t = f"{i // 3600 % 24:02d}{i // 60 % 60:02d}{i % 60:02d}"
        lat = f"35{i % 60:02d}.{i % 1000:03d}"
        lines.append(sentence(f"GPRMC,{t},A,{lat},N,07844.867,W,5.3,84.4,180524,,").strip())
        lines.append(sentence(f"GPGGA,{t},{lat},N,07844.867,W,1,{i % 12:02d},0.9,{i % 500}.5,M,46.9,M,,").strip())
        lines.append(sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1").strip())
    path = tmp_path / "long.nmea"
    path.write_text("\n".join(lines))  # no newline after the last line
    whole = morvek.read_fixes(path)
    assert len(whole) == 15_000 and whole["altitude"][-1] == 14_999 % 500 + 0.5
    assert whole.tobytes() == morvek.read_fixes(io.StringIO(path.read_text())).tobytes()
    assert whole.tobytes() == morvek.read_fixes(iter(lines)).tobytes()


def test_bad_sources_and_rules(tmp_path):
    with pytest.raises(FileNotFoundError):
        morvek.read_fixes(tmp_path / "missing.nmea", rules=1)
    with pytest.raises(morvek.InvalidArgumentError):
        morvek.read_fixes(io.StringIO(LOG), rules=7)
    # Binary noise and overlong lines are skipped, not fatal.
    noise = bytes(range(256)) * 400 + LOG.encode()
    assert len(morvek.read_fixes(io.BytesIO(noise), rules=1)) == 2


def stored_events(count):
    events = morvek.Geocoded_EventSet()
    for i in range(count):
        e = morvek.Geocoded_Event(Observer=f"obs{i % 2}", Event_Type=i, Name=f"event {i}")
        e.GPS = morvek.GPS_Reading(Latitude=35.7 + i, Longitude=-78.6, Speed=5.3,
                                   GMT=dt.datetime(2024, 5, 18, 14, 0, i), Locked=True)
        events.Add(e)
    events.Add(morvek.Geocoded_Event(Name="no reading", GPS=None))
    return events


def test_event_rows_as_numpy():
    rows = stored_events(3).to_numpy()
    assert len(rows) == 4
    assert list(rows["name"]) == ["event 0", "event 1", "event 2", "no reading"]
    assert list(rows["observer"][:2]) == ["obs0", "obs1"] and list(rows["event_type"][:3]) == [0, 1, 2]
    assert list(rows["latitude"][:3]) == [35.7, 36.7, 37.7] and list(rows["speed"][:1]) == [5.3]
    assert rows["gmt"][2] == numpy.datetime64("2024-05-18T14:00:02")
    assert numpy.isnat(rows["gmt"][3]) and math.isnan(rows["latitude"][3])
    assert list(rows["id"]) == [-1] * 4 and list(rows["locked"]) == [True, True, True, False]


def test_event_rows_as_pandas():
    pandas = pytest.importorskip("pandas")
    frame = stored_events(2).to_pandas()
    assert list(frame["name"]) == ["event 0", "event 1", "no reading"]
    assert frame["gmt"][1] == pandas.Timestamp("2024-05-18T14:00:01Z")

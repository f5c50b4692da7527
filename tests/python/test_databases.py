"""Database work from Python beyond objects: a batch of saves in one transaction, which a
raised exception rolls back, and closing the connections the thread keeps open."""

import sqlite3

import pytest

import morvek


def new_reading(latitude):
    reading = morvek.create("Morvek.GPS_Reading")
    reading.Latitude = latitude
    return reading


def stored_latitudes(path):
    with sqlite3.connect(path) as db:
        return [row[0] for row in db.execute("SELECT LATITUDE FROM GPS_READINGS ORDER BY 1")]


def test_a_batch_commits_when_its_block_ends_and_rolls_back_when_it_raises(database):
    kept = [new_reading(1.0), new_reading(2.0)]
    with morvek.batch():
        for reading in kept:
            assert reading.Save() is True
    assert stored_latitudes(database) == [1.0, 2.0]

    dropped = new_reading(3.0)
    with pytest.raises(RuntimeError):
        with morvek.batch():
            assert dropped.Save() is True
            assert dropped.Id != -1
            raise RuntimeError("the block fails")
    assert stored_latitudes(database) == [1.0, 2.0]
    assert dropped.Id == -1  # no identifier of a row that was rolled back

    assert dropped.Save() is True  # and it saves as a new row later
    assert stored_latitudes(database) == [1.0, 2.0, 3.0]


def test_closing_the_kept_connections_lets_the_next_call_open_anew(database):
    reading = new_reading(4.0)
    assert reading.Save() is True
    morvek.close_thread_connections()
    loaded = morvek.create("Morvek.GPS_Reading")
    assert loaded.Load_by_Id(reading.Id) is True
    assert loaded.Latitude == 4.0


def schema_mark(path):
    with sqlite3.connect(path) as db:
        return db.execute("PRAGMA user_version").fetchone()[0]


def test_schema_versions_are_read_and_a_newer_one_is_refused(database):
    source = f"Data Source={database}"
    current = morvek.current_schema_version()
    # create_database makes version 1, the four tables as the first release made them.
    assert morvek.database_schema_version(source) == 1
    assert morvek.upgrade_database(source) == (1, current)
    assert morvek.upgrade_database(source) == (current, current)

    with sqlite3.connect(database) as db:
        db.execute(f"PRAGMA user_version = {current + 1}")
    with pytest.raises(morvek.Error) as e:
        morvek.upgrade_database(source)
    assert f"schema version {current + 1}, newer than version {current}" in e.value.description
    assert schema_mark(database) == current + 1

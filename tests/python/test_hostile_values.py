"""Hostile use of the module: values built to break the conversion, batches ended on the
wrong thread, and cycles through collections that only Python's collector can see."""

import datetime as dt
import gc
import random
import sqlite3
import threading
import time
import weakref

import pytest

import morvek

UTC = dt.timezone.utc


def random_value(rng, depth=0):
    """A value the conversion must carry both ways unchanged."""
    kind = rng.randrange(9 if depth < 3 else 7)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        return rng.choice([0, -1, 32767, -32768, 40000, 2**31 - 1, -(2**31), rng.randrange(-99, 99)])
    if kind == 2:
        return rng.choice([0.0, -0.0, 1e-300, -1e300, 5.3, rng.uniform(-1e9, 1e9)])
    if kind == 3:
        alphabet = "aZ09 ,;'\"<>&\x00\x1b\u00e9\u20ac\U0001f6f0\ufffe"
        return "".join(rng.choice(alphabet) for _ in range(rng.randrange(12)))
    if kind == 4:
        return dt.datetime(rng.randrange(1, 10000), rng.randrange(1, 13), rng.randrange(1, 29),
                           rng.randrange(24), rng.randrange(60), rng.randrange(60),
                           rng.randrange(1000) * 1000, tzinfo=UTC)
    if kind == 5:
        return morvek.Null
    if kind == 6:
        return rng.choice(["", "k"])
    rows, columns = rng.randrange(4), rng.randrange(1, 4)
    bounds = (rng.randrange(-(2**31), 2**31 - 4), rng.randrange(-5, 5))
    return morvek.Array([[random_value(rng, depth + 1) for _ in range(columns)] for _ in range(rows)],
                        lower_bounds=bounds)


def test_random_values_come_back_whole():
    rng = random.Random(20270103)
    c = morvek.Collection()
    for _ in range(3000):
        value = random_value(rng)
        c.Add(value)
        back = c[-1]
        assert back == value or back is value, (value, back)
        if isinstance(value, morvek.Array):
            assert back.lower_bounds == value.lower_bounds


@pytest.mark.parametrize("call", [
    lambda text: morvek.set_connection_string(text),
    lambda text: morvek.create_database(text),
    lambda text: morvek.create("Morvek." + text),
    lambda text: setattr(morvek.Geocoded_Point(), "Name", text),
    lambda text: morvek.Collection()[text],
    lambda text: morvek.serial_ports.assign(2, text),
    lambda text: morvek.RegionalSettings(text),
])
def test_a_lone_surrogate_is_refused_everywhere(call):
    with pytest.raises(morvek.InvalidArgumentError, match="lone surrogate"):
        call("x\ud800y")


def test_a_batch_belongs_to_the_thread_that_entered_it(database):
    reading = morvek.GPS_Reading(Latitude=1.0)
    batch = morvek.batch()
    batch.__enter__()
    assert reading.Save() is True
    failures = []

    def leave_elsewhere():
        try:
            batch.__exit__(None, None, None)
        except morvek.WrongThreadError as e:
            failures.append(e)

    t = threading.Thread(target=leave_elsewhere)
    t.start()
    t.join()
    assert len(failures) == 1 and isinstance(failures[0], RuntimeError)
    batch.__exit__(None, None, None)  # still open here, and it commits
    with sqlite3.connect(database) as db:
        assert db.execute("SELECT COUNT(*) FROM GPS_READINGS").fetchone() == (1,)


def test_a_batch_dropped_on_another_thread_leaves_its_owner_whole(database):
    kept = morvek.GPS_Reading(Latitude=1.0)
    dropped = morvek.GPS_Reading(Latitude=2.0)
    batch = morvek.batch()
    batch.__enter__()
    assert dropped.Save() is True
    holder = [batch]
    del batch
    t = threading.Thread(target=holder.clear)  # the last reference ends there
    t.start()
    t.join()
    # This thread's next call finds the abandoned batch rolled back, and runs on its own.
    assert kept.Save() is True
    with sqlite3.connect(database) as db:
        assert [r[0] for r in db.execute("SELECT LATITUDE FROM GPS_READINGS")] == [1.0]
    assert dropped.Id == -1  # its row was rolled back


def test_a_thread_that_ends_rolls_back_the_batch_it_left_open(database):
    left_open = []

    def forget_to_leave():
        morvek.set_connection_string(f"Data Source={database}")
        batch = morvek.batch()
        batch.__enter__()
        assert morvek.GPS_Reading(Latitude=3.0).Save() is True
        left_open.append(batch)  # outlives its thread, still entered

    t = threading.Thread(target=forget_to_leave)
    t.start()
    t.join()
    start = time.monotonic()
    assert morvek.GPS_Reading(Latitude=4.0).Save() is True  # no write lock left behind
    assert time.monotonic() - start < 5
    with sqlite3.connect(database) as db:
        assert [r[0] for r in db.execute("SELECT LATITUDE FROM GPS_READINGS")] == [4.0]
    with pytest.raises(morvek.WrongThreadError):
        left_open[0].__exit__(None, None, None)
    left_open.clear()


class Holder:
    pass


def test_a_python_object_holding_the_collection_that_holds_it_is_collected():
    def cycle():
        holder, c = Holder(), morvek.Collection()
        holder.collection = c
        c.Add(holder)
        inner = morvek.Collection()  # and one more level: a collection in the collection
        inner.Add(holder)
        c.Add(inner)
        return weakref.ref(holder), weakref.ref(c)

    refs = [cycle() for _ in range(200)]
    gc.collect()
    assert all(h() is None and c() is None for h, c in refs)


def test_a_collection_held_elsewhere_keeps_its_members():
    holder, c = Holder(), morvek.Collection()
    holder.collection = c
    c.Add(holder)
    other = morvek.Collection()
    other.Add(c)  # the library holds the collection too: its members stay
    ref = weakref.ref(holder)
    del holder, c
    gc.collect()
    assert ref() is not None and other[0][0] is ref()

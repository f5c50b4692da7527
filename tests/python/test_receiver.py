"""The receiver from Python on a real pseudo-terminal: events as callables, the loop, its
errors and threads, and the lifetime of a GPS whose handler refers back to it."""

import gc
import signal
import threading
import time
import weakref

import pytest

import morvek
from conftest import rmc

FIX = rmc("123519", "A", "4807.038", "N", "01131.000", "E", "022.4", "084.4", "230394")
FIX_B = rmc("010203", "A", "1030.000", "N", "02000.000", "E", "1", "2", "010101")
NO_FIX = rmc("123520", "V", "", "", "", "", "", "", "230394")


def test_new_reading_passes_the_live_reading_on_the_owning_thread(gps, receiver):
    seen = []

    @gps.on_new_reading
    def record(position):
        seen.append((position, position.Latitude, gps.Latitude, threading.get_ident()))

    receiver.send(FIX)
    assert morvek.run_until(lambda: len(seen) == 1, 3)
    receiver.send(FIX_B)
    assert morvek.run_until(lambda: len(seen) == 2, 3)
    (p1, lat1, gps_lat1, thread1), (p2, lat2, _, _) = seen
    assert lat1 == gps_lat1 == pytest.approx(48.1173, abs=1e-5)  # the GPS shows the fix already
    assert lat2 == 10.5
    assert p1 is p2 and p2.Latitude == lat2  # the same live object each time
    assert thread1 == threading.get_ident()
    current = gps.Current_Reading()
    assert current is not p2 and current.Equals(p2)


def test_unlocked_and_disconnect(gps, receiver):
    log = []
    gps.on_unlocked(lambda: log.append("unlocked"))
    handler = gps.on_new_reading(lambda position: log.append("fix"))
    receiver.send(NO_FIX)
    assert morvek.run_until(lambda: log == ["unlocked"], 3)
    gps.disconnect(handler)
    receiver.send(FIX)
    assert morvek.run_until(lambda: gps.Locked, 3)
    assert log == ["unlocked"]
    window = morvek.receiver_window_of(gps)
    assert window.LastSentence.Text == FIX.strip()


def test_an_exception_in_a_handler_ends_the_loop_and_is_raised(gps, receiver):
    calls = []

    def failing(position):
        calls.append(position)
        raise KeyError("from the handler")

    gps.on_new_reading(failing)
    gps.on_new_reading(lambda position: calls.append("second"))
    receiver.send(FIX)
    start = time.monotonic()
    with pytest.raises(KeyError, match="from the handler"):
        morvek.run_for(5)
    assert time.monotonic() - start < 4 and len(calls) == 1
    # The loop works again afterwards.
    gps.disconnect(failing)
    receiver.send(FIX_B)
    assert morvek.run_until(lambda: calls[1:] == ["second"], 3)
    with pytest.raises(ZeroDivisionError):
        morvek.run_until(lambda: 1 / 0, 1)


def test_the_loop_releases_the_gil_and_yields_to_signals():
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)
            time.sleep(0.005)

    worker = threading.Thread(target=count)
    worker.start()
    morvek.run_for(0.3)
    stop.set()
    worker.join()
    assert len(ticks) > 10

    def interrupt(signum, frame):
        raise TimeoutError("alarm")

    old = signal.signal(signal.SIGALRM, interrupt)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        start = time.monotonic()
        with pytest.raises(TimeoutError):
            morvek.run_for(30)
        assert time.monotonic() - start < 5
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, old)


def test_events_reach_the_thread_that_owns_the_gps(receiver):
    got = []
    ready = threading.Event()

    def owner():
        gps = morvek.create("Morvek.GPS")
        gps.CommPort = receiver.port
        gps.Enable()
        gps.on_new_reading(lambda p: got.append(threading.get_ident()))
        ready.set()
        morvek.run_until(lambda: got, 5)
        gps.Disable()

    t = threading.Thread(target=owner)
    t.start()
    assert ready.wait(5)
    receiver.send(FIX)
    morvek.run_for(0.2)  # this thread's loop has nothing to deliver
    t.join()
    assert got == [t.ident]


def test_a_gps_held_only_by_its_own_handler_is_collected(receiver):
    def make():
        gps = morvek.create("Morvek.GPS")
        gps.CommPort = receiver.port
        gps.Enable()
        gps.on_new_reading(lambda position: print(gps.Latitude))  # refers back to gps
        return weakref.ref(gps)

    ref = make()
    gc.collect()
    assert ref() is None
    # The collected GPS released the port: another one opens it and hears the receiver.
    fixes = []
    other = morvek.create("Morvek.GPS")
    other.CommPort = receiver.port
    other.Enable()
    other.on_new_reading(fixes.append)
    receiver.send(FIX)
    assert morvek.run_until(lambda: fixes, 3)
    other.Disable()


def test_manual_clock_no_data_and_simulator(receiver):
    clock = morvek.ManualClock()
    morvek.use_clock(clock)  # before the GPS starts its heartbeat
    gps = morvek.create("Morvek.GPS")
    log = []
    gps.on_no_data(lambda: log.append("no data"))
    gps.on_new_reading(lambda p: log.append(round(p.Latitude, 4)))
    try:
        gps.CommPort = receiver.port
        clock.advance(75)
        assert log == ["no data"]
        gps.Mode = 1  # the simulator: a fix every 15 seconds
        clock.advance(30)
        assert log == ["no data", 35.7339, 35.7339]

        def fail():
            raise RuntimeError("in a tick")

        gps.on_new_reading(lambda p: fail())
        with pytest.raises(RuntimeError):
            clock.advance(15)
    finally:
        del gps
        morvek.use_clock(None)


def test_a_gps_closes_its_port_at_the_end_of_with_and_gives_its_position(receiver):
    first = []
    with morvek.GPS() as gps:
        gps.CommPort = receiver.port
        gps.Enable()
        gps.on_new_reading(first.append)
        receiver.send(FIX)
        assert morvek.run_until(lambda: first, 3)
        position = gps.position  # the current reading, as a reading of its own
        assert isinstance(position, morvek.GPS_Reading) and position is not gps.position
        assert position.Latitude == 48.117302 and position.Locked is True
        assert repr(position) == "<GPS_Reading 48.117302 11.516667 1994-03-23T12:35:19Z locked>"
    # The port is closed: another GPS hears the receiver, the first no longer does.
    fixes = []
    with morvek.GPS() as other:
        other.CommPort = receiver.port
        other.Enable()
        other.on_new_reading(fixes.append)
        receiver.send(FIX_B)
        assert morvek.run_until(lambda: fixes, 3)
    assert len(first) == 1

#!/usr/bin/env python3
"""The Python module against its anchors, in one run, each pair alternating over rounds
(medians printed, with the ratio measured / anchor and its goal):

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--rounds 5]
        [--events 100000] [--lines 1000000] [--corpus DIR]

  property read      r.Latitude on a library reading, per read, against reading an
                     attribute of a plain Python object (goal: at most 150 ns per read)
  iterate events     a loaded set of --events events, every event and its reading's
                     fields read, against the sqlite3 module fetching the same joined rows
                     and reading the same columns (goal: at most 2 times)
  read_fixes         morvek.read_fixes of the NMEA corpus repeated to --lines lines (rule
                     set 2 where the build has it, and 1) against Debian's pynmea2 parsing
                     the same lines (goal: at least 30 times faster)

The corpus is gpsd's test logs (shared/corpus/nmea beside the repository, or --corpus);
without it the log is generated (RMC, GGA and GSA sentences of a drive).
"""

import argparse
import functools
import math
import os
import pathlib
import sqlite3
import statistics
import sys
import tempfile
import time
import timeit

import morvek

ROOT = pathlib.Path(__file__).resolve().parents[1]


def per_call_ns(statement, namespace, repeat=7):
    timer = timeit.Timer(statement, globals=namespace)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat, number)) / number * 1e9


def alternate(rounds, measured, anchor):
    """Medians of both sides, run in alternation (the first side swaps every round)."""
    a, b = [], []
    for i in range(rounds):
        order = [(measured, a), (anchor, b)]
        if i % 2:
            order.reverse()
        for run, out in order:
            out.append(run())
    return statistics.median(a), statistics.median(b)


# --- property read -----------------------------------------------------------------------

class Plain:
    Latitude = 35.7339


def property_pair(rounds):
    r = morvek.GPS_Reading(Latitude=35.7339)
    ns = {"r": r, "p": Plain()}
    return alternate(rounds, lambda: per_call_ns("r.Latitude", ns), lambda: per_call_ns("p.Latitude", ns))


# --- iterating events ----------------------------------------------------------------------

JOIN = (
    "SELECT e.GEOCODED_EVENT_ID, e.NAME, e.OBSERVER_MONIKER, e.EVENT_TYPE_ID, e.NOTES, "
    "r.GPS_READING_ID, r.GMT, r.LATITUDE, r.LONGITUDE, r.SPEED, r.DIRECTION, r.LOCKED "
    "FROM GEOCODED_EVENTS e JOIN GPS_READINGS r ON r.GPS_READING_ID = e.GPS_READING_ID "
    "ORDER BY e.GEOCODED_EVENT_ID"
)


def make_events(folder, count):
    path = os.path.join(folder, "events.db")
    morvek.create_database(path)
    with sqlite3.connect(path) as db:
        db.executemany(
            "INSERT INTO GPS_READINGS (GPS_READING_ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED) "
            "VALUES (?, ?, ?, ?, ?, ?, -1)",
            ((i, 45430.5 + i / 86400, 35.0 + i * 1e-5, -78.0 - i * 1e-5, 5.3, 84.4) for i in range(1, count + 1)))
        db.executemany(
            "INSERT INTO GEOCODED_EVENTS (GEOCODED_EVENT_ID, NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, GPS_READING_ID) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            ((i, f"event {i}", f"observer {i % 7}", i % 5, "notes", i) for i in range(1, count + 1)))
    return path


def iterate_library(events):
    def run():
        start = time.perf_counter()
        for e in events:
            g = e.GPS
            (e.Id, e.Name, e.Observer, e.Event_Type, e.Notes,
             g.Id, g.GMT, g.Latitude, g.Longitude, g.Speed, g.Direction, g.Locked)
        return time.perf_counter() - start
    return run


def iterate_sqlite(path):
    def run():
        start = time.perf_counter()
        with sqlite3.connect(path) as db:
            for row in db.execute(JOIN):
                (row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9],
                 row[10], row[11])
        return time.perf_counter() - start
    return run


def events_pair(rounds, count):
    with tempfile.TemporaryDirectory() as folder:
        path = make_events(folder, count)
        morvek.set_connection_string(f"Data Source={path}")
        events = morvek.Geocoded_EventSet()
        events.Load_All_for_Observer("%")
        assert len(events) == count
        pair = alternate(rounds, iterate_library(events), iterate_sqlite(path))
        del events
        morvek.close_thread_connections()
        morvek.set_connection_string("")
        return pair


# --- read_fixes against pynmea2 --------------------------------------------------------------

def corpus_lines(corpus):
    lines = []
    for log in sorted(pathlib.Path(corpus).glob("*.log")):
        for raw in log.read_bytes().splitlines():
            if raw.startswith(b"$") or raw.startswith(b"!"):
                lines.append(raw.decode("ascii", "replace"))
    return lines


def sentence(body):
    checksum = functools.reduce(lambda a, c: a ^ ord(c), body, 0)
    return f"${body}*{checksum:02X}"


def generated_lines(count):
    lines = []
    for i in range(count // 3 + 1):
        t = f"{(i // 3600) % 24:02d}{(i // 60) % 60:02d}{i % 60:02d}"
        lat, lon = 3544.032 + (i % 1000) * 0.001, 7844.867 + (i % 1000) * 0.001
        lines.append(sentence(f"GPRMC,{t},A,{lat:.3f},N,{lon:.3f},W,005.3,084.4,180524,,,A"))
        lines.append(sentence(f"GPGGA,{t},{lat:.3f},N,{lon:.3f},W,1,08,0.9,545.4,M,46.9,M,,"))
        lines.append(sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"))
    return lines[:count]


def fixes_pair(rounds, lines, corpus, rules):
    import pynmea2

    found = [corpus] if corpus else [ROOT.parent / "shared" / "corpus" / "nmea"]
    source = next((c for c in found if c and pathlib.Path(c).is_dir()), None)
    base = corpus_lines(source) if source else []
    what = f"the corpus ({source})" if base else "a generated drive"
    if not base:
        base = generated_lines(3000)
    repeated = (base * (lines // len(base) + 1))[:lines]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "log.nmea")
        with open(path, "w", encoding="ascii", errors="replace") as f:
            f.write("\n".join(repeated) + "\n")

        def library():
            start = time.perf_counter()
            fixes = morvek.read_fixes(path, rules=rules)
            assert len(fixes) > 0
            return time.perf_counter() - start

        def peer():
            start = time.perf_counter()
            parsed = 0
            with open(path, encoding="ascii", errors="replace") as f:
                for line in f:
                    try:
                        pynmea2.parse(line)
                        parsed += 1
                    except pynmea2.ParseError:
                        pass
            assert parsed > 0
            return time.perf_counter() - start

        morvek.read_fixes(iter(base[:100]), rules=rules)  # imports NumPy outside the rounds
        measured, anchor = alternate(rounds, library, peer)
    return measured, anchor, what, rules


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--events", type=int, default=100_000)
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--corpus")
    args = parser.parse_args()

    print(f"Python {sys.version.split()[0]}, morvek {morvek.__version__}, "
          f"medians of {args.rounds} alternating rounds\n")
    measured, anchor = property_pair(args.rounds)
    print(f"property read r.Latitude: {measured:.0f} ns (a plain attribute: {anchor:.0f} ns); "
          f"goal <= 150 ns: {'met' if measured <= 150 else 'NOT met'}")
    measured, anchor = events_pair(args.rounds, args.events)
    ratio = measured / anchor
    print(f"iterate {args.events} events, every field: {measured * 1e3:.0f} ms, sqlite3 the same "
          f"joined rows {anchor * 1e3:.0f} ms: {ratio:.2f}x; goal <= 2: "
          f"{'met' if ratio <= 2 else 'NOT met'}")
    for rules in (2, 1) if morvek.COMPLETE_FIX else (1,):
        measured, anchor, what, rules = fixes_pair(max(1, args.rounds // 2), args.lines,
                                                   args.corpus, rules)
        speedup = anchor / measured
        print(f"read_fixes (rules={rules}) of {args.lines} lines of {what}: {measured:.3f} s, "
              f"pynmea2 {anchor:.2f} s: {speedup:.1f} times faster; goal >= 30: "
              f"{'met' if speedup >= 30 else 'NOT met'}")


if __name__ == "__main__":
    main()

"""Distance_To by name from Python, per call, against the same call by name from C++.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_distance.py build

The C++ figure is bench_navigation's BM_Distance_To_By_Name (great circle), run here in
the same session; the Python figures time `here.Distance_To(there, 1)` with `there` a
library reading and with `there` a Python object, and a property read for scale.
"""

import json
import pathlib
import subprocess
import sys
import timeit

import morvek


def per_call_ns(statement, namespace, repeat=7):
    timer = timeit.Timer(statement, globals=namespace)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat, number)) / number * 1e9


def cxx_by_name_ns(build):
    program = pathlib.Path(build) / "bench" / "bench_navigation"
    out = subprocess.run(
        [str(program), "--benchmark_filter=BM_Distance_To_By_Name/metric:1$",
         "--benchmark_format=json", "--benchmark_repetitions=5",
         "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    return min(r["real_time"] for r in runs if r.get("aggregate_name") == "median")


def reading(lat, lon):
    r = morvek.create("Morvek.GPS_Reading")
    r.Latitude, r.Longitude, r.Speed, r.Direction = lat, lon, 12, 45
    return r


class Spot:
    Latitude, Longitude = 51.4772, -0.0014


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    here, there = reading(35.7339, -78.7478), reading(51.4772, -0.0014)
    ns = {"here": here, "there": there, "spot": Spot()}
    cxx = cxx_by_name_ns(build)
    rows = [
        ("C++ Object_Ref::Call(\"Distance_To\")", cxx),
        ("Python here.Distance_To(there, 1)", per_call_ns("here.Distance_To(there, 1)", ns)),
        ("Python here.Distance_To(spot, 1), spot a Python object",
         per_call_ns("here.Distance_To(spot, 1)", ns)),
        ("Python here.Latitude", per_call_ns("here.Latitude", ns)),
    ]
    for name, value in rows:
        print(f"{name:58s} {value:8.0f} ns  {value / cxx:6.1f}x C++")


if __name__ == "__main__":
    main()

"""The build backend of `pip install .` (PEP 517): CMake builds the extension module for
the interpreter that runs pip, with the library linked in, and this file packs it with
the package's Python files and type stubs into a wheel. It needs nothing beyond Python's
standard library, CMake, a C++ compiler and Debian's pybind11-dev, so it works offline
and without build isolation (`pip install --no-build-isolation .`).

Settings (pip's --config-settings, or the environment):
  build-dir / MORVEK_PIP_BUILD_DIR   a CMake build folder to use and keep (default: a
                                     temporary one). An existing build of this source tree
                                     made for the same interpreter is reused as it is,
                                     which makes a second install a link step.
  jobs / CMAKE_BUILD_PARALLEL_LEVEL  parallel compile jobs (default: at most 6)
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = "morvek"
SUMMARY = "GPS readings, navigation, geocoded places and events, stored in SQLite or PostgreSQL"


def _version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*Morvek\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        raise RuntimeError("no project(Morvek VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


def _setting(settings, key, variable, default=None):
    value = (settings or {}).get(key) or os.environ.get(variable)
    return value if value else default


def _tag():
    python = f"cp{sys.version_info.major}{sys.version_info.minor}"
    abi = "cp" + sysconfig.get_config_var("py_version_nodot") + (getattr(sys, "abiflags", "") or "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{abi}-{platform}"


def _metadata(version):
    return (
        "Metadata-Version: 2.1\n"
        f"Name: {NAME}\n"
        f"Version: {version}\n"
        f"Summary: {SUMMARY}\n"
        "Requires-Python: >=3.10\n"
        "Provides-Extra: numpy\n"
        "Requires-Dist: numpy; extra == 'numpy'\n"
    )


def _cached_python(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if not os.path.exists(cache):
        return None
    found = ""
    with open(cache, encoding="utf-8", errors="replace") as f:
        for line in f:
            # Given on the command line, or found by find_package(Python).
            if line.startswith(("Python_EXECUTABLE:", "_Python_EXECUTABLE:")):
                found = found or line.split("=", 1)[1].strip()
    return found


def _same_interpreter(path):
    """Whether `path` runs this interpreter (a virtual environment's python runs its base)."""
    try:
        ours = subprocess.run(
            [path, "-c", "import sys, sysconfig; print(sys.version_info[:2], sysconfig.get_config_var('EXT_SUFFIX'), sys.base_prefix)"],
            check=True, capture_output=True, text=True,
        ).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return False
    mine = f"{tuple(sys.version_info[:2])} {sysconfig.get_config_var('EXT_SUFFIX')} {sys.base_prefix}"
    return ours == mine


def _build(build_dir, jobs):
    cached = _cached_python(build_dir)
    if cached is None:
        subprocess.run(
            ["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
             f"-DPython_EXECUTABLE={sys.executable}", "-DMORVEK_BUILD_TESTS=OFF",
             "-DMORVEK_BUILD_BENCH=OFF", "-DMORVEK_BUILD_TOOLS=OFF", "-DMORVEK_BUILD_MONITOR=OFF"],
            check=True,
        )
    elif not _same_interpreter(cached):
        raise RuntimeError(
            f"{build_dir} was configured for {cached or 'another Python'}, not {sys.executable}: "
            "use another build-dir"
        )
    subprocess.run(
        ["cmake", "--build", build_dir, "--target", "morvek_python_wheel_stubs", "-j", str(jobs)],
        check=True,
    )
    return os.path.join(build_dir, "python", "wheel", NAME)


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    jobs = _setting(config_settings, "jobs", "CMAKE_BUILD_PARALLEL_LEVEL", str(min(6, os.cpu_count() or 1)))
    kept = _setting(config_settings, "build-dir", "MORVEK_PIP_BUILD_DIR")
    build_dir = os.path.abspath(kept) if kept else tempfile.mkdtemp(prefix="morvek-pip-")
    try:
        package = _build(build_dir, jobs)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        names = ["__init__.py", "_bulk.py", "_classes.py", "__init__.pyi", "py.typed", "_morvek" + suffix]
        wheel_name = f"{NAME}-{version}-{_tag()}.whl"
        dist_info = f"{NAME}-{version}.dist-info"
        records = []
        with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
            def add(name, data):
                wheel.writestr(name, data)
                records.append(_record_line(name, data))

            for name in names:
                with open(os.path.join(package, name), "rb") as f:
                    add(f"{NAME}/{name}", f.read())
            add(f"{dist_info}/METADATA", _metadata(version).encode())
            add(f"{dist_info}/WHEEL", (
                "Wheel-Version: 1.0\nGenerator: morvek_build\nRoot-Is-Purelib: false\n"
                f"Tag: {_tag()}\n").encode())
            add(f"{dist_info}/top_level.txt", f"{NAME}\n".encode())
            records.append(f"{dist_info}/RECORD,,")
            wheel.writestr(f"{dist_info}/RECORD", "\n".join(records) + "\n")
        return wheel_name
    finally:
        if not kept:
            shutil.rmtree(build_dir, ignore_errors=True)


def build_sdist(sdist_directory, config_settings=None):
    version = _version()
    base = f"{NAME}-{version}"
    listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], capture_output=True)
    if listed.returncode != 0:
        raise RuntimeError("build_sdist needs the git checkout to list the sources")
    name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as sdist:
        for path in filter(None, listed.stdout.decode().split("\0")):
            sdist.add(os.path.join(ROOT, path), arcname=f"{base}/{path}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata(version).encode()
        info.size = len(data)
        import io

        sdist.addfile(info, io.BytesIO(data))
    return name


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    version = _version()
    dist_info = f"{NAME}-{version}.dist-info"
    os.makedirs(os.path.join(metadata_directory, dist_info), exist_ok=True)
    with open(os.path.join(metadata_directory, dist_info, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata(version))
    return dist_info


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []

"""The package as users get it: the README's example runs as written and prints what the
README shows, `cmake --install` puts the package where Debian's Python finds it, and
`pip install .` installs it into a virtual environment."""

import os
import pathlib
import re
import subprocess
import sys
import sysconfig

import pytest

import morvek

SOURCE = pathlib.Path(os.environ.get("MORVEK_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BINARY = pathlib.Path(os.environ["MORVEK_BINARY_DIR"]) if "MORVEK_BINARY_DIR" in os.environ else None


def readme_example():
    text = (SOURCE / "README.md").read_text()
    section = text[text.index("\n## Python\n") :]
    section = section[: section.index("\n## ", 1)]
    code, output = re.findall(r"```(?:python)?\n(.*?)```", section, re.S)[:2]
    return code, output


def test_the_readme_example_prints_what_the_readme_shows(tmp_path):
    code, output = readme_example()
    (tmp_path / "example.py").write_text(code)
    run = subprocess.run(
        [sys.executable, "example.py"], cwd=tmp_path, capture_output=True, text=True, timeout=60
    )
    assert run.stderr == ""
    assert run.stdout == output


def test_install_puts_the_package_where_debian_python_looks(tmp_path):
    assert BINARY is not None, "run through CTest (MORVEK_BINARY_DIR)"
    prefix = tmp_path / "usr" / "local"
    subprocess.run(
        ["cmake", "--install", str(BINARY), "--prefix", str(prefix)],
        check=True, capture_output=True, timeout=120,
    )
    # Debian's interpreter reads this folder for the /usr/local prefix.
    site = sysconfig.get_path("platlib", "posix_local")
    assert site.startswith("/usr/local/")
    installed = prefix / os.path.relpath(site, "/usr/local")
    assert (installed / "morvek" / "__init__.py").is_file()
    # The installed module finds the installed library by itself (no LD_LIBRARY_PATH).
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    check = subprocess.run(
        [sys.executable, "-c",
         f"import sys; sys.path.insert(0, {str(installed)!r}); import morvek; "
         "print(morvek.__file__); print(morvek.create('Morvek.GPS_Reading').Id)"],
        env=env, capture_output=True, text=True, timeout=60,
    )
    assert check.returncode == 0, check.stderr
    assert check.stdout.splitlines() == [str(installed / "morvek" / "__init__.py"), "-1"]


def test_version_stubs_and_typing_marker():
    cmake = (SOURCE / "CMakeLists.txt").read_text()
    assert re.search(r"project\(Morvek VERSION ([0-9.]+)", cmake).group(1) == morvek.__version__
    package = pathlib.Path(morvek.__file__).parent
    assert (package / "py.typed").is_file()
    stubs = (package / "__init__.pyi").read_text()
    assert "class GPS_Reading(Object):" in stubs and "def Distance_To(self, A: Object" in stubs


def test_pip_installs_into_a_virtual_environment_and_the_readme_example_runs(tmp_path):
    assert BINARY is not None, "run through CTest (MORVEK_BINARY_DIR)"
    venv = tmp_path / "venv"
    made = subprocess.run([sys.executable, "-m", "venv", str(venv)], capture_output=True, text=True,
                          timeout=120)
    if made.returncode != 0:
        pytest.skip(f"python3 -m venv does not work here (python3-venv missing?): {made.stderr}")
    python = venv / "bin" / "python"
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PIP_REQUIRE_VIRTUALENV")}
    # Offline, with the build tools already here; the test build's objects are reused, so
    # the install is a link step.
    install = subprocess.run(
        [str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet",
         str(SOURCE), f"--config-settings=build-dir={BINARY}"],
        env=env, capture_output=True, text=True, timeout=600,
    )
    assert install.returncode == 0, install.stdout + install.stderr
    where = subprocess.run([str(python), "-c", "import morvek; print(morvek.__file__)"],
                           env=env, cwd=tmp_path, capture_output=True, text=True, timeout=60)
    assert where.stdout.startswith(str(venv)), where.stderr
    code, output = readme_example()
    (tmp_path / "example.py").write_text(code)
    run = subprocess.run([str(python), "example.py"], env=env, cwd=tmp_path, capture_output=True,
                         text=True, timeout=60)
    assert run.stderr == "" and run.stdout == output

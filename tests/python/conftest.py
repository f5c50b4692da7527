"""Fixtures of the Python tests: a real SQLite file and a pseudo-terminal receiver."""

import functools
import os
import struct

import pytest

import morvek


def single(x):
    """The 32-bit float nearest to x, as the library stores coordinates."""
    return struct.unpack("f", struct.pack("f", x))[0]


def sentence(body):
    """An NMEA sentence of `body` (without "$") with its checksum and CR LF."""
    checksum = functools.reduce(lambda a, c: a ^ ord(c), body, 0)
    return f"${body}*{checksum:02X}\r\n"


def rmc(time, status, lat, ns, lon, ew, speed, course, date):
    """A $GPRMC sentence with its checksum and CR LF."""
    return sentence(f"GPRMC,{time},{status},{lat},{ns},{lon},{ew},{speed},{course},{date},,")


@pytest.fixture
def database(tmp_path):
    """A new database file with the library's tables, as this thread's connection."""
    path = tmp_path / "morvek.db"
    morvek.create_database(str(path))
    morvek.set_connection_string(f"Data Source={path}")
    yield path
    morvek.set_connection_string("")


class Receiver:
    """The sending side of a pseudo-terminal whose other side is serial port `port`."""

    port = 3

    def __init__(self):
        self.master, slave = os.openpty()
        self.path = os.ttyname(slave)
        os.close(slave)
        morvek.serial_ports.assign(self.port, self.path)

    def send(self, text):
        os.write(self.master, text.encode())

    def close(self):
        morvek.serial_ports.clear()
        os.close(self.master)


@pytest.fixture
def receiver():
    r = Receiver()
    yield r
    r.close()


@pytest.fixture
def gps(receiver):
    """An enabled GPS on the receiver's port."""
    g = morvek.create("Morvek.GPS")
    g.CommPort = receiver.port
    g.Enable()
    yield g
    g.Disable()

-- The Morvek database: readings, points, event types and events.
--
-- This is version 1 of the schema and stays as it is: later versions are migrations in
-- schema/migrations/ (see the README there), which new databases get after it. The
-- library records the version in the file's PRAGMA user_version.
--
-- Dates (GMT) are stored as REAL day serials, days since 1899-12-30 with the time of day
-- as the fraction: every 64-bit double round-trips exactly, and numeric comparison orders
-- times. (A serial with no fraction may be kept as an INTEGER of the same value by the
-- column's numeric affinity; it reads back as the same date.) Booleans (LOCKED) are
-- stored as -1 (true) and 0 (false); any non-zero value reads as true.
--
-- Identifiers are assigned by the database (AUTOINCREMENT: never reused, also after the
-- newest row is deleted) and kept within the 32-bit range the library reads them in.
-- EVENT_TYPES is filled by the database's owner; the library only reads it.

CREATE TABLE GPS_READINGS (
  GPS_READING_ID INTEGER PRIMARY KEY AUTOINCREMENT
    CHECK (GPS_READING_ID BETWEEN 1 AND 2147483647),
  GMT DATETIME,
  LATITUDE REAL,
  LONGITUDE REAL,
  SPEED REAL,
  DIRECTION REAL,
  LOCKED BOOLEAN
);

CREATE TABLE GEOCODED_POINTS (
  GEOCODED_POINT_ID INTEGER PRIMARY KEY AUTOINCREMENT
    CHECK (GEOCODED_POINT_ID BETWEEN 1 AND 2147483647),
  NAME TEXT,
  LATITUDE REAL,
  LONGITUDE REAL
);

CREATE TABLE EVENT_TYPES (
  EVENT_TYPE_ID INTEGER PRIMARY KEY,
  NAME TEXT,
  EVENT_CATEGORY_ID INTEGER,
  ICON TEXT
);

-- OBSERVER_MONIKER compares without regard to ASCII letter case, as observer queries use
-- LIKE (which does so too); the collation lets them use the index.
CREATE TABLE GEOCODED_EVENTS (
  GEOCODED_EVENT_ID INTEGER PRIMARY KEY AUTOINCREMENT
    CHECK (GEOCODED_EVENT_ID BETWEEN 1 AND 2147483647),
  NAME TEXT,
  OBSERVER_MONIKER TEXT COLLATE NOCASE,
  EVENT_TYPE_ID INTEGER,
  NOTES TEXT,
  GPS_READING_ID INTEGER
);

CREATE INDEX GEOCODED_EVENTS_BY_OBSERVER ON GEOCODED_EVENTS (OBSERVER_MONIKER);
CREATE INDEX GEOCODED_EVENTS_BY_EVENT_TYPE ON GEOCODED_EVENTS (EVENT_TYPE_ID);
CREATE INDEX GEOCODED_EVENTS_BY_GPS_READING ON GEOCODED_EVENTS (GPS_READING_ID);

-- Field units: the phones and trackers that report positions to `morvek serve --ingest`.
-- Each unit's positions are written as events of the observer NAME. A unit proves who it
-- is with a secret token of 192 random bits, of which only the SHA-256 digest is kept
-- (TOKEN_HASH, 64 lower-case hexadecimal digits): the token itself is shown once, when
-- the unit is added. TOKEN_IS_ID marks a unit whose app can send only an identifier: its
-- identifier is its token.
CREATE TABLE FIELD_UNITS (
  FIELD_UNIT_ID INTEGER PRIMARY KEY AUTOINCREMENT
    CHECK (FIELD_UNIT_ID BETWEEN 1 AND 2147483647),
  NAME TEXT NOT NULL COLLATE NOCASE UNIQUE,
  TOKEN_HASH TEXT NOT NULL UNIQUE,
  TOKEN_IS_ID BOOLEAN NOT NULL DEFAULT 0,
  CREATED DATETIME
);

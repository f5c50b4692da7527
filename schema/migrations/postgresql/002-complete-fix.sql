-- The complete fix of a reading (rule set 2): each field NULL while unknown, and for every
-- row stored before this version.
ALTER TABLE GPS_READINGS
  ADD COLUMN ALTITUDE double precision,
  ADD COLUMN GEOID_SEPARATION double precision,
  ADD COLUMN FIX_QUALITY smallint,
  ADD COLUMN FIX_MODE smallint,
  ADD COLUMN SATELLITES_USED smallint,
  ADD COLUMN SATELLITES_IN_VIEW smallint,
  ADD COLUMN PDOP double precision,
  ADD COLUMN HDOP double precision,
  ADD COLUMN VDOP double precision,
  ADD COLUMN ERROR_LATITUDE double precision,
  ADD COLUMN ERROR_LONGITUDE double precision,
  ADD COLUMN ERROR_ALTITUDE double precision,
  ADD COLUMN MAGNETIC_VARIATION double precision;

-- Geofence regions: one row per region, its geometry as the region's GeoJSON Feature
-- (RFC 7946; exteriors counter-clockwise, longitudes in degrees as drawn).
CREATE TABLE GEOFENCE_REGIONS (
  GEOFENCE_REGION_ID INTEGER PRIMARY KEY AUTOINCREMENT
    CHECK (GEOFENCE_REGION_ID BETWEEN 1 AND 2147483647),
  NAME TEXT,
  GEOJSON TEXT
);

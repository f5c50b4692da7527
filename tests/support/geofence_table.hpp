#pragma once
// The GEOFENCE_REGIONS table of schema version 3, made in a test's database from the
// migration's own SQL file.

#include <fstream>
#include <sstream>
#include <string>

namespace morvek::test {

inline std::string Geofence_Table_Sql(bool sqlite) {
  const std::string path = std::string(MORVEK_SOURCE_DIR) + "/schema/pending/003-geofence-regions" +
                           (sqlite ? "" : "-postgresql") + ".sql";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace morvek::test

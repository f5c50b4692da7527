// A kept connection's file reached through a folder that is moved, or through a symbolic
// link that is pointed elsewhere, between two calls: the next call gives what a new open
// gives, as for changes to the file itself (connection_reuse_test.cpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "storage/shared_connection.hpp"
#include "support/scratch_dir.hpp"

namespace morvek {
namespace {

// Runs one scenario twice for each change to the folders, once with the connection left open and
// once after closing it, and compares the two results as text. A load is turned into its values or
// into its error's number and description, so success and failure compare alike. No outcome is
// fixed in advance: only agreement between the two runs counts. Both runs set the thread's
// connection string, so each puts the previous one back and closes its connections before deleting
// its folder.
std::string Load_Outcome(std::int32_t id) {
  auto reading = GPS_Reading::Create();
  try {
    reading->Load_by_Id(id);
    return "loaded " + std::to_string(reading->Id()) + " speed " + std::to_string(reading->Speed());
  } catch (const Error& e) {
    return "failed " + std::to_string(e.Number()) + ": " + e.Description();
  }
}

TEST(Connection_Reuse_Folders, MovedFoldersAndRepointedLinksGiveWhatANewOpenGives) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> change;
  };
  const Case cases[] = {
      {"the folder moved away",
       [](const fs::path& folder) { fs::rename(folder / "d", folder / "moved"); }},
      {"another folder moved in its place",
       [](const fs::path& folder) {
         fs::rename(folder / "d", folder / "moved");
         fs::create_directory(folder / "d");
         // The copy never received the reading, so a load still served by the moved file would
         // show itself by reporting speed 7.
         fs::copy_file(folder / "other.db", folder / "d" / "x.db");
       }},
      {"the link pointed at another file",
       [](const fs::path& folder) {
         // This removes the link itself, not the database it leads to, and create_symlink would
         // throw if the name were still taken.
         fs::remove(folder / "link.db");
         fs::create_symlink(folder / "other.db", folder / "link.db");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string outcomes[2];
    for (const bool kept : {true, false}) {
      const fs::path folder = test::Unique_Path("reuse-folders", "");
      fs::create_directories(folder / "d");
      Create_Database((folder / "d" / "x.db").string());
      Create_Database((folder / "other.db").string());
      fs::create_symlink(folder / "d" / "x.db", folder / "link.db");
      const std::string previous = detail::Get_Connection_String();
      // The file is picked by the case's label: only a label containing "link" opens link.db, so
      // rewording a label can change what is tested.
      const std::string file =
          std::string(c.what).find("link") != std::string::npos ? "link.db" : "d/x.db";
      detail::Set_Connection_String("Data Source=" + (folder / file).string());
      auto r = GPS_Reading::Create();
      r->Set_Speed(7.0f);
      r->Save();
      // The save has left a connection open; closing it before the change makes the load open
      // anew.
      if (!kept) Close_Thread_Connections();
      c.change(folder);
      std::string outcome = Load_Outcome(r->Id());
      // Each run has its own folder name, which an error text may quote, so it is masked before
      // comparing.
      for (auto at = outcome.find(folder.string()); at != std::string::npos;
           at = outcome.find(folder.string()))
        outcome.replace(at, folder.string().size(), "FOLDER");
      outcomes[kept ? 0 : 1] = outcome;
      detail::Set_Connection_String(previous);
      Close_Thread_Connections();
      fs::remove_all(folder);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

}  // namespace
}  // namespace morvek

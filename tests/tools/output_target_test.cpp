// export -o PATH as a hostile or careless user gives it: the database being read under
// any of its names, devices, FIFOs, links, names at the length limit, and signals or the
// file size limit while the file is written. Nothing is ever replaced that should not be,
// and no temporary file stays behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "tool_fixture.hpp"

namespace morvek::test {
namespace {

using namespace std::chrono_literals;

class Morvek_Output : public Tool_Test {
 protected:
  void SetUp() override {
    Tool_Test::SetUp();
    db_ = New_Database();
    ASSERT_EQ(Run_Tool({"import", Write("walk.log", Walk_Log()), "--db", db_, "--observer", "ann",
                        "--rules", "0"})
                  .status,
              0);
    database_bytes_ = Read(db_);
  }

  // Adds `count` events of observer "bulk" in one statement.
  void Add_Events(int count) {
    Execute(db_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(count) +
                     ") INSERT INTO GPS_READINGS (GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, "
                     "LOCKED) SELECT 40026.8 + i / 86400.0, 35.78 + i * 1e-6, -78.64, 2.5, 90, -1 "
                     "FROM n");
    Execute(db_,
            "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
            "GPS_READING_ID) SELECT 'bulk event ' || GPS_READING_ID, 'bulk', 1, 'a note long "
            "enough to make the export take its time', GPS_READING_ID FROM GPS_READINGS WHERE "
            "GPS_READING_ID > 2");
    database_bytes_ = Read(db_);
  }

  Tool_Result Export_To(const std::string& out, Tool_Options options = {}) {
    return Run_Tool({"export", "--db", db_, "--format", "gpx", "-o", out}, std::move(options));
  }

  // The hidden temporary files an export left in the test's folder.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(".", 0) == 0) found.push_back(name);
    }
    return found;
  }

  std::string db_;
  std::string database_bytes_;
};

// Before, each of these replaced the database with the export and exited 0.
TEST_F(Morvek_Output, TheDatabaseBeingReadIsNeverTheOutputUnderAnyName) {
  ASSERT_EQ(::symlink(db_.c_str(), Path("link.db").c_str()), 0);
  ASSERT_EQ(::link(db_.c_str(), Path("hard.db").c_str()), 0);
  ASSERT_EQ(::symlink(Path("link.db").c_str(), Path("link-to-link.db").c_str()), 0);
  Tool_Options here;
  here.directory = dir_.string();
  struct Case {
    std::string out;
    bool relative;
  };
  const Case cases[] = {{db_, false},
                        {"./track.db", true},
                        {"track.db", true},
                        {Path("link.db"), false},
                        {Path("hard.db"), false},
                        {Path("link-to-link.db"), false},
                        {Path("./sub/../track.db"), false}};
  fs::create_directories(Path("sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    Tool_Result r =
        c.relative ? Run_Tool({"export", "--db", "track.db", "--format", "csv", "-o", c.out}, here)
                   : Run_Tool({"export", "--db", db_, "--format", "csv", "-o", c.out});
    Expect_Refused(r, 1, "cannot write " + c.out + ": it is the database being read");
    EXPECT_EQ(Read(db_), database_bytes_);
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.db")));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  std::printf("reliability: -o the database: %zu of its names refused, the database unchanged\n",
              std::size(cases));
}

// A FIFO, a character device and standard output are written as they are; before, each was
// replaced by a regular file (or refused as "Permission denied" in /dev).
TEST_F(Morvek_Output, StreamsThatAreNotFilesAreWrittenDirectly) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // A reader of the FIFO in a process of its own, as a user's `cat pipe` would be.
  std::FILE* reader =
      ::popen(("cat '" + Path("pipe") + "' > '" + Path("through-fifo") + "'").c_str(), "r");
  ASSERT_NE(reader, nullptr);
  Tool_Result fifo = Export_To(Path("pipe"));
  EXPECT_EQ(::pclose(reader), 0);
  const std::string through_fifo = Read(Path("through-fifo"));
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_EQ(through_fifo.rfind("<?xml", 0), 0u);
  EXPECT_NE(through_fifo.find("</gpx>"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  Tool_Result null = Export_To("/dev/null");
  EXPECT_EQ(null.status, 0) << null.err;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  for (const char* out : {"/dev/stdout", "-"}) {
    SCOPED_TRACE(out);
    Tool_Result r = Export_To(out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("</gpx>"), std::string::npos);
    EXPECT_EQ(r.err, "export: 2 events as gpx on standard output\n");
  }
  Expect_Refused(Export_To(dir_.string()), 1,
                 "cannot write " + dir_.string() + ": it is a directory");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A link to a file stays a link, and the file it leads to gets the export; one that leads
// nowhere yet makes the file it names.
TEST_F(Morvek_Output, LinksLeadToTheFileTheyName) {
  fs::create_directories(Path("real"));
  std::string target = Write("real/events.gpx", "the old export");
  ASSERT_EQ(::symlink(target.c_str(), Path("events.gpx").c_str()), 0);
  ASSERT_EQ(Export_To(Path("events.gpx")).status, 0);
  EXPECT_TRUE(fs::is_symlink(Path("events.gpx")));
  EXPECT_NE(Read(target).find("</gpx>"), std::string::npos);

  ASSERT_EQ(::symlink("real/new.gpx", Path("new.gpx").c_str()), 0);  // relative, dangling
  ASSERT_EQ(Export_To(Path("new.gpx")).status, 0);
  EXPECT_TRUE(fs::is_symlink(Path("new.gpx")));
  EXPECT_NE(Read(Path("real/new.gpx")).find("</gpx>"), std::string::npos);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Before, the temporary name ".NAME.XXXXXX" passed the file system's 255 bytes for names
// of 248 bytes and more, and the export failed.
TEST_F(Morvek_Output, NamesUpToTheLongestAFileSystemTakesWork) {
  std::string accented;
  for (int i = 0; i < 126; ++i) accented += "\xC3\xA9";  // 252 bytes of "é"
  for (const std::string& name :
       {std::string(245, 'n') + ".gpx", std::string(251, 'n') + ".gpx", accented + "gpx"}) {
    SCOPED_TRACE(name.size());
    Tool_Result r = Export_To(Path(name));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Read(Path(name)).find("</gpx>"), std::string::npos);
    fs::remove(Path(name));
  }
  Expect_Refused(Export_To(Path(std::string(256, 'n'))), 1, "File name too long");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  std::printf(
      "reliability: -o long names: 249 and 255 bytes (also of 2-byte characters) "
      "written, 256 refused\n");
}

// A stop while the file is written leaves the old file and no hidden temporary one (which
// was left before, 32 MB of it seen); so does the file size limit, reported as such.
TEST_F(Morvek_Output, SignalsAndTheFileSizeLimitLeaveNoTemporaryFile) {
  Add_Events(60000);
  const std::string out = Write("events.gpx", "the old export");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);
    Tool_Process export_process({"export", "--db", db_, "--format", "gpx", "-o", out});
    // The temporary file appears once the events are loaded: stop the export at once.
    alignas(inotify_event) char events[4096];
    bool created = false;
    while (!created) {
      ssize_t n = ::read(watch, events, sizeof events);
      ASSERT_GT(n, 0);
      for (char* at = events; at < events + n;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        if (event->len > 0 && std::string(event->name).rfind(".events.gpx.", 0) == 0)
          created = true;
        at += sizeof(inotify_event) + event->len;
      }
    }
    export_process.Signal(signal);
    Tool_Result r = export_process.Finish();
    ::close(watch);
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(Read(out), "the old export");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  Tool_Options limited;
  limited.file_size_limit = 256 * 1024;
  Expect_Refused(Export_To(out, limited), 1, "cannot write " + out + ": File too large");
  EXPECT_EQ(Read(out), "the old export");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  EXPECT_EQ(Read(db_), database_bytes_);
  std::printf(
      "reliability: -o stopped: SIGINT, SIGTERM, SIGHUP and a 256 KiB file size limit "
      "during a 60,000-event export, 0 temporary files left\n");
}

}  // namespace
}  // namespace morvek::test

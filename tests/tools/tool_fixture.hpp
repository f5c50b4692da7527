#pragma once
// What the tests of the `morvek` command share: a folder of their own for each test, a
// small NMEA log with known fixes, and a look into the database files the command writes
// with SQLite itself (not through the library).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/nmea_sentences.hpp"
#include "support/scratch_dir.hpp"
#include "tool_process.hpp"

namespace morvek::test {

namespace fs = std::filesystem;

// A short walk on 1 August 2009 in Raleigh, as a receiver logged it. Under the receiver's
// rules (0) three of its $GPRMC sentences decode: two locked fixes and one unlocked (V with
// a position); the one with no fields and the one with an empty course do not, and the
// $GNRMC counts only under rule set 1.
inline std::string Walk_Log() {
  return "# receiver: a test walk\n" +
         With_Checksum("GPGGA,194911.00,3546.8240,N,07838.3460,W,1,08,1.0,95.0,M,,,,") + "\r\n" +
         With_Checksum("GPRMC,194911.00,A,3546.8240,N,07838.3460,W,2.5,90.0,010809,,,A") + "\r\n" +
         With_Checksum("GPRMC,194912.00,A,3546.8250,N,07838.3400,W,2.6,91.0,010809,,,A") + "\r\n" +
         With_Checksum("GPRMC,,V,,,,,,,,,,N") + "\n" +
         With_Checksum("GPRMC,194914.00,V,3546.8260,N,07838.3300,W,0.0,0.0,010809,,,N") + "\n" +
         With_Checksum("GNRMC,194915.00,A,3546.8270,N,07838.3200,W,2.7,92.0,010809,,,A") +
         "\r\r\n" + With_Checksum("GPRMC,194916.00,A,3546.8280,N,07838.3100,W,2.8,,010809,,,A") +
         "\n";
}

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Tool_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = Scratch_Dir() / "tools" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  static std::string Read(const std::string& path) { return Read_File(path); }

  // A database made by `morvek db init`.
  std::string New_Database(const std::string& name = "track.db") const {
    Tool_Result r = Run_Tool({"db", "init", Path(name)});
    EXPECT_EQ(r.status, 0) << r.err;
    return Path(name);
  }

  // The first column of the first row of `sql`, as text ("" when there is none).
  static std::string Query(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    std::string value;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return value;
  }
  static void Execute(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(handle);
  }
  static int Count(const std::string& db, const std::string& table) {
    return std::atoi(Query(db, "SELECT COUNT(*) FROM " + table).c_str());
  }

  // A bad run: exit status, nothing on standard output, one line on standard error that
  // holds `says`.
  static void Expect_Refused(const Tool_Result& r, int status, const std::string& says) {
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines_Of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  }

  fs::path dir_;
};

// Python 3 of the system, for reading the exported files with its own parsers.
inline bool Have_Python() { return fs::exists("/usr/bin/python3"); }

// Runs a Python program on `file`; its standard output is the result (exit status 0).
inline Tool_Result Python(const std::string& program, const std::string& file) {
  std::string command = "/usr/bin/python3 -c '" + program + "' '" + file + "' 2>&1";
  Tool_Result r;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) r.out.append(chunk, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return r;
}

}  // namespace morvek::test

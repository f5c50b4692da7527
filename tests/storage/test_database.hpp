#pragma once
// Test fixtures for storage: real SQLite files in the scratch folder, made with the
// library's own schema, and Debian's sqlite3 program to look at them from outside.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "storage/shared_connection.hpp"

namespace morvek::test {

// The scratch folder (MORVEK_TEST_TMP, else the system's temporary folder), created.
inline std::string Scratch_Dir() {
  const char* env = std::getenv("MORVEK_TEST_TMP");
  std::filesystem::path dir = env != nullptr && *env != '\0'
                                  ? std::filesystem::path(env)
                                  : std::filesystem::temp_directory_path() / "morvek-tests";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A file name in the scratch folder no other test (or process) uses.
inline std::string Unique_Path(const std::string& tag, const std::string& extension = ".db") {
  static std::atomic<int> counter{0};
  return Scratch_Dir() + "/" + tag + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + extension;
}

inline void Remove_Database_Files(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(path + suffix);
}

// Runs `sql` with the sqlite3 program on `path`; returns its output ("a|b" rows, one per
// line) and throws when the program fails.
inline std::string Sqlite3(const std::string& path, const std::string& sql) {
  auto quote = [](const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const std::string command = "sqlite3 -batch " + quote(path) + " " + quote(sql) + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) throw std::runtime_error("cannot run sqlite3");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  const int status = ::pclose(pipe.release());
  if (status != 0) throw std::runtime_error("sqlite3 failed: " + out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A new database with the library's schema, named in this thread's shared connection
// string while the fixture lives; its files are removed afterwards.
class Test_Database {
 public:
  explicit Test_Database(const std::string& tag = "storage")
      : path_(Unique_Path(tag)), previous_(detail::Get_Connection_String()) {
    Create_Database(path_);
    detail::Set_Connection_String(Connection_String());
  }
  ~Test_Database() {
    detail::Set_Connection_String(previous_);
    Remove_Database_Files(path_);
  }
  Test_Database(const Test_Database&) = delete;
  Test_Database& operator=(const Test_Database&) = delete;

  const std::string& Path() const { return path_; }
  std::string Connection_String() const { return "Data Source=" + path_; }
  // sqlite3's output for `sql` on this database.
  std::string Query(const std::string& sql) const { return Sqlite3(path_, sql); }
  // An open connection of the test's own.
  std::shared_ptr<Connection> Connect() const {
    auto c = Connection::Create();
    c->Open(Connection_String());
    return c;
  }
  // A recordset over `sql` on a connection of its own (kept alive by the recordset).
  std::shared_ptr<Recordset> Open(const std::string& sql,
                                  std::int32_t lock_type = Lock_Optimistic) const {
    auto rs = Recordset::Create();
    rs->Open(sql, Object_Ref(Connect()), Cursor_Static, lock_type);
    return rs;
  }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace morvek::test

#pragma once
// A database file of the library's schema for one benchmark program, in the temporary
// folder, named by the program and its process, and removed at exit.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "morvek/database.hpp"

namespace morvek::bench {

class Bench_Database_File {
 public:
  // `name` tells the programs apart ("storage" -> morvek-bench-storage-<pid>.db).
  explicit Bench_Database_File(const std::string& name)
      : path_((std::filesystem::temp_directory_path() /
               ("morvek-bench-" + name + "-" + std::to_string(::getpid()) + ".db"))
                  .string()) {
    Create_Database(path_);
  }
  ~Bench_Database_File() {
    std::filesystem::remove(path_);
    std::filesystem::remove(path_ + "-journal");
  }
  Bench_Database_File(const Bench_Database_File&) = delete;
  Bench_Database_File& operator=(const Bench_Database_File&) = delete;

  const std::string& Path() const noexcept { return path_; }

 private:
  std::string path_;
};

}  // namespace morvek::bench

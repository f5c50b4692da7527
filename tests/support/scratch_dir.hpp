#pragma once
// The tests' scratch folder and the files they make in it. Under CTest the folder is the
// build's tests/tmp (MORVEK_TEST_TMP); run by hand, morvek-tests in the system's
// temporary folder.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvek::test {

// The scratch folder, created when missing.
inline std::filesystem::path Scratch_Dir() {
  const char* env = std::getenv("MORVEK_TEST_TMP");
  std::filesystem::path dir = env != nullptr && *env != '\0'
                                  ? std::filesystem::path(env)
                                  : std::filesystem::temp_directory_path() / "morvek-tests";
  std::filesystem::create_directories(dir);
  return dir;
}

// A file name in the scratch folder that no other test or process uses:
// <tag>-<process>-<n><extension>.
inline std::string Unique_Path(const std::string& tag, const std::string& extension = ".db") {
  static std::atomic<int> counter{0};
  return (Scratch_Dir() /
          (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + extension))
      .string();
}

// Removes an SQLite database file and the files SQLite keeps beside it.
inline void Remove_Database_Files(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(path + suffix);
}

}  // namespace morvek::test

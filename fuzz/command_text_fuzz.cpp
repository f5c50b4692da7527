// The command's readers of its own command line: connection strings told from file names,
// and observer patterns with their escapes. Any text: no crash, and the pattern the
// database is asked with selects at least what the command then keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tools/database_file.hpp"
#include "../tools/observer_pattern.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool connection = tool::Is_Connection_String(text);
  fuzz::Check(!connection || text.find('=') != std::string::npos,
              "a connection string has a key=value pair");

  // "pattern \0 observer"
  const std::size_t split = text.find('\0');
  const std::string pattern = text.substr(0, split);
  const std::string observer = split == std::string::npos ? "" : text.substr(split + 1);
  for (bool exact : {false, true}) {
    const tool::Observer_Selection selection{pattern, exact};
    const std::string asked = selection.Database_Pattern();
    fuzz::Check(asked.find('\\') == std::string::npos, "no backslash reaches the database");
    for (bool ignore_case : {false, true}) {
      if (selection.Matches(observer, ignore_case))
        fuzz::Check(tool::Like_Match(asked, observer, ignore_case),
                    "the database's pattern selects what the command keeps");
      if (!selection.Narrows())
        fuzz::Check(selection.Matches(observer, ignore_case) ==
                        tool::Like_Match(asked, observer, ignore_case),
                    "a pattern without escapes is the database's own");
    }
  }
  if (pattern.find_first_of("%_\\") == std::string::npos)
    fuzz::Check(tool::Like_Match(pattern, observer, false) == (pattern == observer),
                "a pattern without wildcards is the name itself");
  return 0;
}

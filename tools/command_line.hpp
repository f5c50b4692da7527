#pragma once
// The command line of one sub-command, parsed strictly: every option must be one the
// command knows, every value must be of its kind, and each mistake stops the command with
// a one-line message and exit status 2 before anything runs.
//
//   Command_Line line(args, {{"--db", Takes_Value}, {"--loop", Flag}}, 1, 1);
//   std::string log = line.Positional()[0];
//   int every = line.Whole_Number("--every", 1, 1, 1000000);

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvek::tool {

using Arguments = std::vector<std::string>;

// A mistake on the command line: the command stops with exit status 2.
class Usage_Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure while the command runs (a file, a device, the database): exit status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum Option_Kind { Flag, Takes_Value };

// No upper limit on the positionals of a command line.
inline constexpr std::size_t Any_Number = static_cast<std::size_t>(-1);

// An option a command accepts: its name and whether a value follows it.
struct Accepted_Option {
  std::string_view name;  // "--db" (or "-o")
  Option_Kind kind;
};

class Command_Line {
 public:
  // "--name value" and "--name=value" both give a value; "-" alone is a positional (the
  // standard input); "--" ends the options. An option given twice, an unknown option, a
  // missing value and a wrong number of positionals raise Usage_Error.
  Command_Line(const Arguments& args, const std::vector<Accepted_Option>& options,
               std::size_t min_positionals, std::size_t max_positionals);

  bool Has(std::string_view name) const;
  std::optional<std::string> Value(std::string_view name) const;
  std::string Value_Or(std::string_view name, std::string fallback) const;
  // The value of a required option (Usage_Error "--db FILE is required" when absent).
  std::string Required(std::string_view name, std::string_view what) const;
  const std::vector<std::string>& Positionals() const noexcept { return positionals_; }

  // A whole number in min..max ("--every 0": "bad --every value "0": not a whole number
  // from 1 to 1000000").
  std::int64_t Whole_Number(std::string_view name, std::int64_t fallback, std::int64_t min,
                            std::int64_t max) const;
  // A finite number greater than zero.
  double Positive_Number(std::string_view name, double fallback) const;
  // One of `choices`, in any letter case (returned as the choice is written).
  std::string Choice(std::string_view name, std::string fallback,
                     std::initializer_list<std::string_view> choices) const;

 private:
  struct Given {
    std::string name;
    std::optional<std::string> value;
  };
  const Given* Find(std::string_view name) const;

  std::vector<Given> given_;
  std::vector<std::string> positionals_;
};

// True when args ask for help ("--help" or "-h" before any "--").
bool Asks_For_Help(const Arguments& args);

// A whole number in min..max from text (strict: digits with an optional sign only).
std::optional<std::int64_t> Parse_Whole_Number(std::string_view text, std::int64_t min,
                                               std::int64_t max);

}  // namespace morvek::tool

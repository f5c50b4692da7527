/*
 * Turns the words of a command line into options and positionals, then hands them out as checked
 * values. The constructor does all the sorting and raises Usage_Error for a word it cannot place,
 * so an object that exists has known options, each given once, and an allowed number of
 * positionals. The typed getters go through Value, which goes through Find, and check a value's
 * form only when it is asked for. Messages show values through Quoted, which withholds connection
 * strings.
 */
#include "command_line.hpp"

#include "ascii_case.hpp"
#include "database_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace morvek::tool {
namespace {

const Accepted_Option* Find_Accepted(const std::vector<Accepted_Option>& options,
                                     std::string_view name) {
  for (const Accepted_Option& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

// A value as messages quote it; a connection string (it may hold a password) is never
// repeated.
std::string Quoted(std::string_view text) {
  if (Is_Connection_String(std::string(text))) return "(a connection string)";
  return "\"" + std::string(text) + "\"";
}

}  // namespace

Command_Line::Command_Line(const Arguments& args, const std::vector<Accepted_Option>& options,
                           std::size_t min_positionals, std::size_t max_positionals) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty word is tested for before arg[0] is looked at and counts as a positional, as does
    // everything after --.
    if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
      positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // The value begins after the first equals sign: --db=a=b gives a=b, and --db= gives an empty
    // value. A short option is not split, so -o=x is looked up whole.
    if (std::size_t equals = arg.find('=');
        arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      inline_value = arg.substr(equals + 1);
    }
    const Accepted_Option* accepted = Find_Accepted(options, name);
    if (accepted == nullptr) throw Usage_Error("unknown option " + name);
    if (Find(name) != nullptr) throw Usage_Error(name + " is given twice");
    Given given{name, std::nullopt};
    if (accepted->kind == Takes_Value) {
      if (inline_value) {
        given.value = std::move(inline_value);
      } else if (i + 1 < args.size()) {
        // The next word is taken as it is, even if it begins with a dash, and stepping i keeps the
        // loop from reading it again.
        given.value = args[++i];
      } else {
        throw Usage_Error(name + " needs a value");
      }
    } else if (inline_value) {
      throw Usage_Error(name + " takes no value");
    }
    given_.push_back(std::move(given));
  }
  if (positionals_.size() < min_positionals)
    throw Usage_Error(min_positionals == 1 ? "an argument is missing" : "arguments are missing");
  // The index max_positionals is the first one too many: with a limit of 1, the second word is
  // named.
  if (positionals_.size() > max_positionals)
    throw Usage_Error("unexpected argument " + Quoted(positionals_[max_positionals]));
}

const Command_Line::Given* Command_Line::Find(std::string_view name) const {
  for (const Given& g : given_)
    if (g.name == name) return &g;
  return nullptr;
}

bool Command_Line::Has(std::string_view name) const { return Find(name) != nullptr; }

// A flag has no value, so nullopt here means either absent or a flag; Has tells the two apart.
std::optional<std::string> Command_Line::Value(std::string_view name) const {
  const Given* g = Find(name);
  if (g == nullptr) return std::nullopt;
  return g->value;
}

std::string Command_Line::Value_Or(std::string_view name, std::string fallback) const {
  std::optional<std::string> value = Value(name);
  return value ? *value : std::move(fallback);
}

std::string Command_Line::Required(std::string_view name, std::string_view what) const {
  std::optional<std::string> value = Value(name);
  if (!value) throw Usage_Error(std::string(name) + " " + std::string(what) + " is required");
  if (value->empty()) throw Usage_Error(std::string(name) + " must not be empty");
  return *value;
}

// The fallback is returned unchecked, even outside min..max; only given text is held to the range.
std::int64_t Command_Line::Whole_Number(std::string_view name, std::int64_t fallback,
                                        std::int64_t min, std::int64_t max) const {
  std::optional<std::string> text = Value(name);
  if (!text) return fallback;
  std::optional<std::int64_t> n = Parse_Whole_Number(*text, min, max);
  if (!n)
    throw Usage_Error("bad " + std::string(name) + " value " + Quoted(*text) +
                      ": not a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max));
  return *n;
}

double Command_Line::Positive_Number(std::string_view name, double fallback) const {
  std::optional<std::string> text = Value(name);
  if (!text) return fallback;
  double value = 0;
  const char* end = text->data() + text->size();
  auto [stop, error] = std::from_chars(text->data(), end, value);
  // from_chars also reads inf and nan, hence the test for a finite value; stop != end refuses
  // trailing characters, as in 2.5x.
  if (text->empty() || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
    throw Usage_Error("bad " + std::string(name) + " value " + Quoted(*text) +
                      ": not a number greater than 0");
  return value;
}

std::string Command_Line::Choice(std::string_view name, std::string fallback,
                                 std::initializer_list<std::string_view> choices) const {
  std::optional<std::string> text = Value(name);
  if (!text) return fallback;
  std::string list;
  for (std::string_view choice : choices) {
    // Letter case is no part of a choice: --format GPX is --format gpx.
    if (Same_Ignoring_Case(*text, choice)) return std::string(choice);
    list += (list.empty() ? "" : ", ") + std::string(choice);
  }
  // Reaching this line means that no choice matched, so list names them all.
  throw Usage_Error("bad " + std::string(name) + " value " + Quoted(*text) + ": use one of " +
                    list);
}

bool Asks_For_Help(const Arguments& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

std::optional<std::int64_t> Parse_Whole_Number(std::string_view text, std::int64_t min,
                                               std::int64_t max) {
  // from_chars accepts a minus sign but no plus, so the plus of +5 is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // A number too large for 64 bits sets error, so it is refused like other bad text instead of
  // wrapping round.
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
    return std::nullopt;
  return value;
}

}  // namespace morvek::tool

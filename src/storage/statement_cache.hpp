#pragma once
// Prepared statements kept on a connection between calls, keyed by their text, so that a
// query the library runs again and again is compiled once per connection.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace morvek::detail {

class Engine_Statement;
class Engine_Connection;

// A statement on loan from a connection's cache (Engine_Connection::Prepare_Cached),
// ready to bind and run. When the loan ends it goes back to the cache, reset (unbound, no
// row pending, so it holds no lock), or is finalized when it was prepared beside the
// cache: a text already on loan (a query run inside a loop over the same query) or a
// full cache.
class Lent_Statement {
 public:
  Lent_Statement(Engine_Statement& cached, bool& lent) noexcept;
  explicit Lent_Statement(std::unique_ptr<Engine_Statement> own) noexcept;
  ~Lent_Statement();
  Lent_Statement(Lent_Statement&& other) noexcept;
  Lent_Statement& operator=(Lent_Statement&&) = delete;
  Lent_Statement(const Lent_Statement&) = delete;
  Lent_Statement& operator=(const Lent_Statement&) = delete;

  Engine_Statement* operator->() const noexcept { return statement_; }
  Engine_Statement& operator*() const noexcept { return *statement_; }

 private:
  Engine_Statement* statement_;
  std::unique_ptr<Engine_Statement> own_;
  bool* lent_ = nullptr;  // the cache's mark, cleared when the loan ends
};

// The cache itself: at most kCapacity statements; the one used longest ago goes first.
class Statement_Cache {
 public:
  static constexpr std::size_t kCapacity = 64;

  Lent_Statement Lend(Engine_Connection& connection, std::string_view sql, const char* source);
  void Clear() noexcept;
  std::size_t Size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::unique_ptr<Engine_Statement> statement;
    const char* source = nullptr;  // the source its errors name
    bool lent = false;
    std::uint64_t last_use = 0;
  };
  struct Text_Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Entries = std::unordered_map<std::string, Entry, Text_Hash, std::equal_to<>>;
  void Make_Room() noexcept;
  Entries::value_type* Find(std::string_view sql);

  Entries entries_;
  std::uint64_t uses_ = 0;
  // The entries asked for lately, by the address of the text asked with: the library
  // asks with its literals, which are found again without hashing them (the text is
  // still compared, so another text at the same address is no mistake).
  struct Recent {
    const char* text = nullptr;
    std::size_t size = 0;
    Entries::value_type* entry = nullptr;
  };
  std::array<Recent, 8> recent_{};
  std::size_t next_recent_ = 0;
};

}  // namespace morvek::detail

// Member_List: the described members of an object and their lookup by name.
//
// Lookups run on every call by name (a host's Call, each late-bound read of another
// object's member), builds once per class: the index is an open-addressing table of
// case-folded hashes, probed without folding the name into a new string.

#include <stdexcept>
#include <utility>

#include "common/names.hpp"
#include "morvek/object.hpp"

namespace morvek {
namespace {

// FNV-1a over the name's bytes, ASCII letters folded to lower case.
std::uint64_t Folded_Hash(std::string_view name) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

Member_List::Member_List(std::vector<Member_Info> members) {
  for (Member_Info& member : members) Add(std::move(member));
}

std::size_t Member_List::Add(Member_Info member) {
  if (Position_Of(member.name) != npos)
    throw std::logic_error("member listed twice: " + member.name);
  members_.push_back(std::move(member));
  const std::size_t position = members_.size() - 1;
  Index(members_.back().name, position);
  return position;
}

void Member_List::Alias(std::string_view alias, std::size_t position) {
  if (position >= members_.size()) throw std::out_of_range("no member to alias");
  if (Position_Of(alias) != npos)
    throw std::logic_error("member listed twice: " + std::string(alias));
  Index(alias, position);
}

void Member_List::Index(std::string_view name, std::size_t position) {
  keys_.push_back(Key{std::string(name), Folded_Hash(name), position});
  // At most half full, so that a probe for a name that is not there ends soon.
  std::size_t size = 8;
  while (size < 2 * keys_.size()) size *= 2;
  buckets_.assign(size, 0);
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    std::size_t b = keys_[k].hash & (size - 1);
    while (buckets_[b] != 0) b = (b + 1) & (size - 1);
    buckets_[b] = static_cast<std::uint32_t>(k + 1);
  }
}

std::size_t Member_List::Position_Of(std::string_view name) const noexcept {
  if (buckets_.empty()) return npos;
  const std::uint64_t hash = Folded_Hash(name);
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
    const std::uint32_t k = buckets_[b];
    if (k == 0) return npos;
    const Key& key = keys_[k - 1];
    if (key.hash == hash && detail::Equal_Ignoring_Case(key.name, name)) return key.position;
  }
}

const Member_Info* Member_List::Find(std::string_view name) const noexcept {
  const std::size_t position = Position_Of(name);
  return position == npos ? nullptr : &members_[position];
}

const Member_List& Object::Describe() const {
  static const Member_List none;
  return none;
}

}  // namespace morvek

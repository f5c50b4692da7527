#pragma once
// A host-defined object for late-binding tests: a bag of named properties (any other name
// raises 438), recording every access in order, that can be told to fail after a number
// of reads.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::test {

class Property_Bag : public Object {
 public:
  // Members the bag answers, with their initial values.
  explicit Property_Bag(std::map<std::string, Variant> members) {
    for (auto& [name, value] : members) values_[detail::Fold_Case(name)] = {name, value};
  }
  static std::shared_ptr<Property_Bag> Make(std::map<std::string, Variant> members) {
    return std::make_shared<Property_Bag>(std::move(members));
  }
  // A position only: what a host's own place object might offer.
  static std::shared_ptr<Property_Bag> Position(Variant latitude, Variant longitude) {
    return Make({{"Latitude", latitude}, {"Longitude", longitude}});
  }

  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    auto it = values_.find(detail::Fold_Case(member));
    if (it == values_.end()) Raise(error_number::Member_Not_Found);
    if (kind == Invoke_Kind::Put || kind == Invoke_Kind::Put_Ref) {
      log_.push_back("put " + it->second.name);
      it->second.value = args.back();
      return Variant();
    }
    log_.push_back("get " + it->second.name);
    if (reads_left_ >= 0 && reads_left_-- == 0) Raise(error_number::Invalid_Procedure_Call);
    return it->second.value;
  }

  const Variant& Value(const std::string& name) const {
    return values_.at(detail::Fold_Case(name)).value;
  }
  void Set(const std::string& name, Variant v) { values_.at(detail::Fold_Case(name)).value = v; }
  const std::vector<std::string>& Log() const { return log_; }
  void Clear_Log() { log_.clear(); }
  // The read after `reads` more successful reads raises error 5.
  void Fail_After_Reads(int reads) { reads_left_ = reads; }

 private:
  struct Member {
    std::string name;
    Variant value;
  };
  std::map<std::string, Member> values_;
  std::vector<std::string> log_;
  int reads_left_ = -1;
};

// A Variant argument holding an object.
template <class T>
Variant Hold(const std::shared_ptr<T>& object) {
  return Variant(Object_Ref(object));
}

}  // namespace morvek::test

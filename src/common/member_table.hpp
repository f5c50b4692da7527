#pragma once
// Member_Table<T>: the by-name dispatch of a library class. Each class builds one static
// table of its members (name, kind, handler) and forwards Invoke to it. Names are matched
// without regard to letter case. A Get of a name that only has a method runs the method
// and a Method call of a property runs its getter, as late binding allows both.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/names.hpp"
#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

template <class T>
class Member_Table {
 public:
  using Handler = std::function<Variant(T&, Args&)>;

  Member_Table& Get(std::string_view name, Handler h) { return Set(name, &Entry::get, h); }
  Member_Table& Put(std::string_view name, Handler h) { return Set(name, &Entry::put, h); }
  Member_Table& Put_Ref(std::string_view name, Handler h) { return Set(name, &Entry::put_ref, h); }
  Member_Table& Method(std::string_view name, Handler h) { return Set(name, &Entry::method, h); }

  Variant Invoke(T& self, std::string_view name, Invoke_Kind kind, Args& args) const {
    auto it = entries_.find(Fold_Case(name));
    if (it == entries_.end()) Raise(error_number::Member_Not_Found);
    const Entry& e = it->second;
    const Handler* h = nullptr;
    switch (kind) {
      case Invoke_Kind::Get:
        h = e.get ? &e.get : (e.method ? &e.method : nullptr);
        break;
      case Invoke_Kind::Method:
        h = e.method ? &e.method : (e.get ? &e.get : nullptr);
        break;
      case Invoke_Kind::Put:
        h = e.put ? &e.put : (e.put_ref ? &e.put_ref : nullptr);
        break;
      case Invoke_Kind::Put_Ref:
        h = e.put_ref ? &e.put_ref : (e.put ? &e.put : nullptr);
        break;
    }
    if (h == nullptr) Raise(error_number::Member_Not_Found);
    return (*h)(self, args);
  }

 private:
  struct Entry {
    Handler get, put, put_ref, method;
  };
  Member_Table& Set(std::string_view name, Handler Entry::*slot, Handler h) {
    entries_[Fold_Case(name)].*slot = std::move(h);
    return *this;
  }
  std::unordered_map<std::string, Entry> entries_;
};

// Argument i of a call, or Missing when the caller left it off the end.
inline Variant& Arg(Args& args, std::size_t i) {
  static thread_local Variant missing;
  if (i < args.size()) return args[i];
  missing = Variant::Missing();
  return missing;
}

// True when argument i was left off or passed as the missing marker.
inline bool Arg_Missing(const Args& args, std::size_t i) {
  return i >= args.size() || args[i].Is_Missing();
}

// The value of a Put or Put_Ref: the last argument (Invalid procedure call if none).
inline Variant& Put_Value(Args& args) {
  if (args.empty()) Raise(error_number::Invalid_Procedure_Call);
  return args.back();
}

// Requires at least n arguments that are not missing (Invalid procedure call otherwise);
// used for members whose arguments are not optional.
inline void Require_Args(const Args& args, std::size_t n) {
  if (args.size() < n) Raise(error_number::Invalid_Procedure_Call);
  for (std::size_t i = 0; i < n; ++i)
    if (args[i].Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
}

}  // namespace morvek::detail

#pragma once
// Member_Table<T>: the by-name dispatch of a library class. Each class builds one static
// table of its members (name, kind, handler) and forwards Invoke to it. Names are matched
// without regard to letter case. A Get of a name that only has a method runs the method
// and a Method call of a property runs its getter, as late binding allows both.
//
// Each handler is registered with the most arguments it takes (for Put and Put_Ref the
// value counts as one); a call that passes more raises 450 before the handler runs, as
// late binding reports a wrong argument count. Optional trailing arguments may be left
// off or passed as the missing marker within that count. A handler registered without a
// count takes any number (tables that have not been given their counts yet).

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

  Member_Table& Get(std::string_view name, std::size_t max_args, Handler h) {
    return Set(name, &Entry::get, max_args, std::move(h));
  }
  Member_Table& Put(std::string_view name, std::size_t max_args, Handler h) {
    return Set(name, &Entry::put, max_args, std::move(h));
  }
  Member_Table& Put_Ref(std::string_view name, std::size_t max_args, Handler h) {
    return Set(name, &Entry::put_ref, max_args, std::move(h));
  }
  Member_Table& Method(std::string_view name, std::size_t max_args, Handler h) {
    return Set(name, &Entry::method, max_args, std::move(h));
  }
  Member_Table& Get(std::string_view name, Handler h) { return Get(name, kAny, std::move(h)); }
  Member_Table& Put(std::string_view name, Handler h) { return Put(name, kAny, std::move(h)); }
  Member_Table& Put_Ref(std::string_view name, Handler h) {
    return Put_Ref(name, kAny, std::move(h));
  }
  Member_Table& Method(std::string_view name, Handler h) {
    return Method(name, kAny, std::move(h));
  }

  Variant Invoke(T& self, std::string_view name, Invoke_Kind kind, Args& args) const {
    auto it = entries_.find(Fold_Case(name));
    if (it == entries_.end()) Raise(error_number::Member_Not_Found);
    const Entry& e = it->second;
    const Slot* s = nullptr;
    switch (kind) {
      case Invoke_Kind::Get:
        s = e.get.handler ? &e.get : (e.method.handler ? &e.method : nullptr);
        break;
      case Invoke_Kind::Method:
        s = e.method.handler ? &e.method : (e.get.handler ? &e.get : nullptr);
        break;
      case Invoke_Kind::Put:
        s = e.put.handler ? &e.put : (e.put_ref.handler ? &e.put_ref : nullptr);
        break;
      case Invoke_Kind::Put_Ref:
        s = e.put_ref.handler ? &e.put_ref : (e.put.handler ? &e.put : nullptr);
        break;
    }
    if (s == nullptr) Raise(error_number::Member_Not_Found);
    if (args.size() > s->max_args) Raise(error_number::Wrong_Argument_Count);
    return s->handler(self, args);
  }

 private:
  static constexpr std::size_t kAny = static_cast<std::size_t>(-1);
  struct Slot {
    Handler handler;
    std::size_t max_args = kAny;
  };
  struct Entry {
    Slot get, put, put_ref, method;
  };
  Member_Table& Set(std::string_view name, Slot Entry::*slot, std::size_t max_args, Handler h) {
    entries_[Fold_Case(name)].*slot = Slot{std::move(h), max_args};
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

#pragma once
// morvek::Member_Table<T>: by-name dispatch for a class derived from morvek::Object, the
// way the library's own classes answer Invoke. A host writes its own event sinks and host
// objects with it:
//
//   class Fix_Counter : public morvek::Object {
//    public:
//     int fixes = 0;
//     morvek::Variant Invoke(std::string_view member, morvek::Invoke_Kind kind,
//                            morvek::Args& args) override {
//       static const auto members = [] {
//         morvek::Member_Table<Fix_Counter> t;
//         t.Method("NewReading", 1, [](Fix_Counter& c, morvek::Args&) {
//           ++c.fixes;
//           return morvek::Variant();
//         });
//         t.Get("Fixes", 0, [](Fix_Counter& c, morvek::Args&) {
//           return morvek::Variant(std::int32_t{c.fixes});
//         });
//         return t;
//       }();
//       return members.Invoke(*this, member, kind, args);
//     }
//   };
//
// Names are matched without regard to letter case. A Get of a name that only has a method
// runs the method and a Method call of a property runs its getter, as late binding allows
// both; an unknown name raises 438. Each handler is registered with the most arguments it
// takes (for Put and Put_Ref the value counts as one): a call that passes more raises 450
// before the handler runs. Optional trailing arguments may be left off or passed as the
// missing marker within that count. A handler registered without a count takes any
// number. A table is built once and then only read, so one table may serve all threads.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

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
    auto it = entries_.find(Folded(name));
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
  // Member names compare without regard to letter case in the ASCII range.
  static std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  struct Slot {
    Handler handler;
    std::size_t max_args = kAny;
  };
  struct Entry {
    Slot get, put, put_ref, method;
  };
  Member_Table& Set(std::string_view name, Slot Entry::*slot, std::size_t max_args, Handler h) {
    entries_[Folded(name)].*slot = Slot{std::move(h), max_args};
    return *this;
  }
  std::unordered_map<std::string, Entry> entries_;
};

// Argument i of a call, or the missing marker when the caller left it off the end.
inline Variant& Argument(Args& args, std::size_t i) {
  static thread_local Variant missing;
  if (i < args.size()) return args[i];
  missing = Variant::Missing();
  return missing;
}

// True when argument i was left off or passed as the missing marker.
inline bool Argument_Missing(const Args& args, std::size_t i) {
  return i >= args.size() || args[i].Is_Missing();
}

// The value of a Put or Put_Ref: the last argument (5, invalid procedure call, if none).
inline Variant& Put_Value(Args& args) {
  if (args.empty()) Raise(error_number::Invalid_Procedure_Call);
  return args.back();
}

// Requires at least n arguments that are not missing (5 otherwise), for members whose
// arguments are not optional.
inline void Require_Arguments(const Args& args, std::size_t n) {
  if (args.size() < n) Raise(error_number::Invalid_Procedure_Call);
  for (std::size_t i = 0; i < n; ++i)
    if (args[i].Is_Missing()) Raise(error_number::Invalid_Procedure_Call);
}

}  // namespace morvek

#pragma once
// morvek::Member_Table<T>: by-name dispatch for a class derived from morvek::Object, the
// way the library's own classes answer Invoke, and the description of those members
// (Object::Describe). A host writes its own event sinks and host objects with it:
//
//   class Fix_Counter : public morvek::Object {
//    public:
//     int fixes = 0;
//     int Fixes() const { return fixes; }
//     void Set_Fixes(std::int32_t n) { fixes = n; }
//     void New_Reading(morvek::Object_Ref) { ++fixes; }
//
//     static const morvek::Member_Table<Fix_Counter>& Members() {
//       static const auto members = [] {
//         morvek::Member_Table<Fix_Counter> t;
//         t.Method("NewReading", &Fix_Counter::New_Reading, {"Position"}, "Counts a fix");
//         t.Property("Fixes", &Fix_Counter::Fixes, &Fix_Counter::Set_Fixes,
//                    "Fixes counted so far");
//         return t;
//       }();
//       return members;
//     }
//     morvek::Variant Invoke(std::string_view member, morvek::Invoke_Kind kind,
//                            morvek::Args& args) override {
//       return Members().Invoke(*this, member, kind, args);
//     }
//     const morvek::Member_List& Describe() const override { return Members().Describe(); }
//   };
//
// Typed binders (Property, Object_Property, Method, Event) take a member function or a
// function object whose first parameter is the object; each further parameter says how
// its argument converts (Value_Conversion below: float with To_Single, std::int32_t with
// To_Long, std::string with To_String, Date_Value with To_Date, Object_Ref any object,
// std::shared_ptr<C> an object of class C or Nothing, Variant& the caller's slot itself,
// so that the member may write an out argument). A binder first requires its leading
// arguments that are not optional (5 when one is left off or missing), then converts the
// arguments left to right, then runs the member, and converts its result the same way.
// A function object taking (T&, Args&) receives the argument vector as it stands.
//
// The earlier registrations (Get, Put, Put_Ref and Method with a handler on Args) keep
// working; their members describe themselves with their name, kind and counts only.
//
// Names are matched without regard to letter case, without allocating. A Get of a name
// that only has a method runs the method and a Method call of a property runs its getter,
// as late binding allows both; an unknown name raises 438. Each handler is registered
// with the most arguments it takes (for Put and Put_Ref the value counts as one): a call
// that passes more raises 450 before the handler runs. Optional trailing arguments may be
// left off or passed as the missing marker within that count. A handler registered
// without a count takes any number. A table is built once and then only read, so one
// table may serve all threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "morvek/error.hpp"
#include "morvek/object.hpp"
#include "morvek/variant.hpp"

namespace morvek {

// --- Arguments of by-name calls ----------------------------------------------------------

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

// A late-bound object argument ("A", "Destination", a recordset): the object it holds,
// whose members are then read by name. Empty (an unset argument) and Nothing raise 91
// (object not set); any other kind of value (a number, text, Null, the missing marker)
// raises 13 (type mismatch).
inline Object_Ref Object_Argument(const Variant& argument) {
  if (argument.Is_Object()) {
    Object_Ref object = argument.To_Object();
    if (object.Is_Nothing()) Raise(error_number::Object_Not_Set);
    return object;
  }
  if (argument.Is_Empty()) Raise(error_number::Object_Not_Set);
  Raise(error_number::Type_Mismatch);
}

// An argument declared as class C: an object of that class, or Nothing (a null pointer).
// Anything else, a host object with the same members included, raises 13.
template <class C>
std::shared_ptr<C> Typed_Object_Argument(const Variant& value) {
  if (!value.Is_Object()) Raise(error_number::Type_Mismatch);
  Object_Ref ref = value.To_Object();
  if (ref.Is_Nothing()) return nullptr;
  std::shared_ptr<C> typed = ref.template As<C>();
  if (!typed) Raise(error_number::Type_Mismatch);
  return typed;
}

// A date serial (days since 1899-12-30, the fraction the time of day) as a bound value:
// an argument converts with To_Date, a result is a Date variant.
struct Date_Value {
  double serial = 0;
};

// How a bound value converts from and to a variant, and the type name its description
// gives. Specialise it for a type of your own.
template <class V>
struct Value_Conversion;

template <>
struct Value_Conversion<float> {
  static constexpr const char* type = "Single";
  static float From(const Variant& v) { return v.To_Single(); }
  static Variant To(float v) { return Variant(v); }
};
template <>
struct Value_Conversion<double> {
  static constexpr const char* type = "Double";
  static double From(const Variant& v) { return v.To_Double(); }
  static Variant To(double v) { return Variant(v); }
};
template <>
struct Value_Conversion<std::int16_t> {
  static constexpr const char* type = "Integer";
  static std::int16_t From(const Variant& v) { return v.To_Integer(); }
  static Variant To(std::int16_t v) { return Variant(v); }
};
template <>
struct Value_Conversion<std::int32_t> {
  static constexpr const char* type = "Long";
  static std::int32_t From(const Variant& v) { return v.To_Long(); }
  static Variant To(std::int32_t v) { return Variant(v); }
};
template <>
struct Value_Conversion<bool> {
  static constexpr const char* type = "Boolean";
  static bool From(const Variant& v) { return v.To_Boolean(); }
  static Variant To(bool v) { return Variant(v); }
};
template <>
struct Value_Conversion<std::string> {
  static constexpr const char* type = "String";
  static std::string From(const Variant& v) { return v.To_String(); }
  static Variant To(std::string v) { return Variant(std::move(v)); }
};
template <>
struct Value_Conversion<Date_Value> {
  static constexpr const char* type = "Date";
  static Date_Value From(const Variant& v) { return Date_Value{v.To_Date()}; }
  static Variant To(Date_Value v) { return Variant::Date(v.serial); }
};
template <>
struct Value_Conversion<Variant> {
  static constexpr const char* type = "Variant";
  static const Variant& From(const Variant& v) { return v; }
  static Variant To(Variant v) { return v; }
};
template <>
struct Value_Conversion<Object_Ref> {
  static constexpr const char* type = "Object";
  static Object_Ref From(const Variant& v) { return Object_Argument(v); }
  static Variant To(Object_Ref v) { return Variant(std::move(v)); }
};
template <>
struct Value_Conversion<Variant_Array> {
  static constexpr const char* type = "Array";
  static Variant To(Variant_Array v) { return Variant(std::move(v)); }
};
template <class C>
struct Value_Conversion<std::shared_ptr<C>> {
  static constexpr const char* type = "Object";
  static std::shared_ptr<C> From(const Variant& v) { return Typed_Object_Argument<C>(v); }
  static Variant To(std::shared_ptr<C> v) { return Variant(Object_Ref(std::move(v))); }
};

// One argument of a bound member as its binder names it: "A" is a required argument;
// Optional_Argument, Out_Argument and Optional_Out_Argument say more. `type` overrides
// the type name the parameter's C++ type gives (for arguments of Variant type).
struct Parameter {
  Parameter(const char* argument_name) : name(argument_name) {}
  Parameter(const char* argument_name, const char* type_name)
      : name(argument_name), type(type_name) {}
  std::string name;
  std::string type;
  bool optional = false;
  bool out = false;
  bool has_default = false;
  Variant default_value;  // the value of an optional argument left off, when has_default
};

// An optional argument: left off (or the missing marker), a parameter of type
// std::optional<V> receives nullopt, a Variant parameter the missing marker, any other
// parameter its value-initialised value ("", 0, False, Nothing).
inline Parameter Optional_Argument(const char* name, const char* type = "") {
  Parameter p(name, type);
  p.optional = true;
  return p;
}
// An optional argument whose value left off is `default_value` (converted as a given one).
template <class V>
Parameter Optional_Argument(const char* name, V default_value, const char* type = "") {
  Parameter p = Optional_Argument(name, type);
  p.has_default = true;
  p.default_value = Variant(default_value);
  return p;
}
// An argument the member writes (its parameter is Variant&).
inline Parameter Out_Argument(const char* name, const char* type = "") {
  Parameter p(name, type);
  p.out = true;
  return p;
}
inline Parameter Optional_Out_Argument(const char* name, const char* type = "") {
  Parameter p = Out_Argument(name, type);
  p.optional = true;
  return p;
}

namespace detail {

template <class... A>
struct Type_List {
  static constexpr std::size_t size = sizeof...(A);
};

template <class L>
struct Drop_First;
template <class First, class... Rest>
struct Drop_First<Type_List<First, Rest...>> {
  using type = Type_List<Rest...>;
};

template <class M>
struct Member_Function;
#define MORVEK_MEMBER_FUNCTION(QUALIFIERS)            \
  template <class R, class C, class... A>             \
  struct Member_Function<R (C::*)(A...) QUALIFIERS> { \
    using Result = R;                                 \
    using Parameters = Type_List<A...>;               \
  };
MORVEK_MEMBER_FUNCTION()
MORVEK_MEMBER_FUNCTION(const)
MORVEK_MEMBER_FUNCTION(noexcept)
MORVEK_MEMBER_FUNCTION(const noexcept)
#undef MORVEK_MEMBER_FUNCTION

// The result and parameters (the object excluded) of a bound callable: a member function
// of the class, or a function object whose first parameter is the object.
template <class F>
struct Bound_Callable;
template <class F>
requires std::is_member_function_pointer_v<F>
struct Bound_Callable<F> {
  using Result = typename Member_Function<F>::Result;
  using Parameters = typename Member_Function<F>::Parameters;
};
template <class F>
requires std::is_class_v<F>
struct Bound_Callable<F> {
  using Call = Member_Function<decltype(&F::operator())>;
  using Result = typename Call::Result;
  using Parameters = typename Drop_First<typename Call::Parameters>::type;
};

template <class F>
constexpr bool Is_Raw_Handler =
    std::is_same_v<typename Bound_Callable<F>::Parameters, Type_List<Args&>>;

// How one parameter of type P receives argument i.
template <class P>
struct Parameter_Conversion {
  using Value = std::remove_cvref_t<P>;
  using Stored = Value;
  static const char* Type() { return Value_Conversion<Value>::type; }
  static Stored From(Args& args, std::size_t i, const Parameter& p) {
    if (Argument_Missing(args, i)) {
      if (p.has_default) return Value_Conversion<Value>::From(p.default_value);
      return Value{};
    }
    return Value_Conversion<Value>::From(args[i]);
  }
  static Stored From_Value(Variant& v) { return Value_Conversion<Value>::From(v); }
  static Value&& Pass(Stored& s) { return std::move(s); }
};
// The caller's slot itself (an out argument, or a late-bound argument passed on).
template <>
struct Parameter_Conversion<Variant&> {
  using Stored = Variant*;
  static const char* Type() { return "Variant"; }
  static Stored From(Args& args, std::size_t i, const Parameter&) { return &Argument(args, i); }
  static Stored From_Value(Variant& v) { return &v; }
  static Variant& Pass(Stored s) { return *s; }
};
template <class P>
requires std::is_same_v<std::remove_cvref_t<P>, Variant> &&
    (!std::is_same_v<P, Variant&>)struct Parameter_Conversion<P> {
  using Stored = const Variant*;
  static const char* Type() { return "Variant"; }
  static Stored From(Args& args, std::size_t i, const Parameter& p) {
    if (p.has_default && Argument_Missing(args, i)) return &p.default_value;
    return &Argument(args, i);
  }
  static Stored From_Value(Variant& v) { return &v; }
  static const Variant& Pass(Stored s) { return *s; }
};
template <class P>
requires requires {
  typename std::remove_cvref_t<P>::value_type;
} && std::is_same_v<std::remove_cvref_t<P>,
                    std::optional<typename std::remove_cvref_t<P>::value_type>>
struct Parameter_Conversion<P> {
  using Value = typename std::remove_cvref_t<P>::value_type;
  using Stored = std::optional<Value>;
  static const char* Type() { return Value_Conversion<Value>::type; }
  static Stored From(Args& args, std::size_t i, const Parameter&) {
    if (Argument_Missing(args, i)) return std::nullopt;
    return Value_Conversion<Value>::From(args[i]);
  }
  static Stored From_Value(Variant& v) { return Value_Conversion<Value>::From(v); }
  static Stored&& Pass(Stored& s) { return std::move(s); }
};

template <class R>
Variant To_Result(R&& result) {
  using Value = std::remove_cvref_t<R>;
  return Value_Conversion<Value>::To(std::forward<R>(result));
}

template <class R>
const char* Result_Type() {
  if constexpr (std::is_void_v<R>) {
    return "";
  } else {
    return Value_Conversion<std::remove_cvref_t<R>>::type;
  }
}

// Runs `f` on `self` with `arguments` and converts its result (Empty for none).
template <class F, class T, class... A>
Variant Invoke_Bound(const F& f, T& self, A&&... arguments) {
  using R = std::invoke_result_t<const F&, T&, A...>;
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, self, std::forward<A>(arguments)...);
    return Variant();
  } else {
    return To_Result(std::invoke(f, self, std::forward<A>(arguments)...));
  }
}

// Runs `f` on `self` with the arguments converted left to right (a braced list is
// evaluated in order).
template <class T, class F, class... P, std::size_t... I>
Variant Call_Converted(const F& f, T& self, Args& args, const std::vector<Parameter>& params,
                       Type_List<P...>, std::index_sequence<I...>) {
  std::tuple<typename Parameter_Conversion<P>::Stored...> values{
      Parameter_Conversion<P>::From(args, I, params[I])...};
  return Invoke_Bound(f, self, Parameter_Conversion<P>::Pass(std::get<I>(values))...);
}

template <class... P>
std::vector<std::string> Type_Names(Type_List<P...>) {
  return {std::string(Parameter_Conversion<P>::Type())...};
}

}  // namespace detail

// --- The table ---------------------------------------------------------------------------

template <class T>
class Member_Table {
 public:
  using Handler = std::function<Variant(T&, Args&)>;
  using Parameters = std::vector<Parameter>;

  // Handlers on the argument vector, without a description.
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

  // A read-only property from its getter.
  template <class G>
  Member_Table& Property(std::string_view name, G getter, std::string_view description) {
    return Property(name, std::move(getter), Parameters{}, description);
  }
  // A read-only property whose getter takes arguments (an index).
  template <class G>
  Member_Table& Property(std::string_view name, G getter, Parameters params,
                         std::string_view description) {
    Member_Info& info = Describe_Property(name, description);
    info.type = detail::Result_Type<typename detail::Bound_Callable<G>::Result>();
    Describe_Arguments<G>(info, params);
    info.can_get = true;
    Bind(name, &Entry::get, std::move(getter), std::move(params));
    return *this;
  }
  // A property that is read and assigned a value (let).
  template <class G, class S>
  requires(!std::is_same_v<S, Parameters>) Member_Table& Property(std::string_view name, G getter,
                                                                  S setter,
                                                                  std::string_view description) {
    Property(name, std::move(getter), Parameters{}, description);
    Bind_Setter(name, &Entry::put, std::move(setter));
    list_.At(list_.Position_Of(name)).can_let = true;
    return *this;
  }
  // A property whose value is an object, assigned by reference (set, Put_Ref).
  template <class G, class S>
  Member_Table& Object_Property(std::string_view name, G getter, S setter,
                                std::string_view description) {
    Property(name, std::move(getter), Parameters{}, description);
    Bind_Setter(name, &Entry::put_ref, std::move(setter));
    list_.At(list_.Position_Of(name)).can_set = true;
    return *this;
  }
  // A method; `params` names each argument after the object, in order.
  template <class F>
  Member_Table& Method(std::string_view name, F method, Parameters params,
                       std::string_view description) {
    Member_Info& info = Describe_Member(name, Member_Kind::Method, description);
    info.type = detail::Result_Type<typename detail::Bound_Callable<F>::Result>();
    Describe_Arguments<F>(info, params);
    Bind(name, &Entry::method, std::move(method), std::move(params));
    return *this;
  }
  // A method without arguments.
  template <class F>
  requires(!std::is_convertible_v<F, std::size_t>)
      Member_Table& Method(std::string_view name, F method, std::string_view description) {
    return Method(name, std::move(method), Parameters{}, description);
  }
  // A method without arguments that hosts read like a read-only property (Count).
  template <class F>
  Member_Table& Value_Method(std::string_view name, F method, std::string_view description) {
    Method(name, std::move(method), Parameters{}, description);
    list_.At(list_.Position_Of(name)).reads_as_property = true;
    return *this;
  }
  // An event the object raises to its handlers: described, not reachable by name.
  Member_Table& Event(std::string_view name, Parameters params, std::string_view description) {
    Member_Info& info = Describe_Member(name, Member_Kind::Event, description);
    for (const Parameter& p : params) info.arguments.push_back(Describe_Argument(p, p.type));
    info.max_args = info.required_args = params.size();
    return *this;
  }
  // Another name for a member already bound, not listed in the description (the default
  // member "" of a set, "_NewEnum").
  Member_Table& Alias(std::string_view alias, std::string_view of) {
    const std::size_t at = list_.Position_Of(of);
    if (at == Member_List::npos) throw std::logic_error("alias of an unknown member");
    list_.Alias(alias, at);
    return *this;
  }

  // The members, as Object::Describe gives them.
  const Member_List& Describe() const noexcept { return list_; }

  Variant Invoke(T& self, std::string_view name, Invoke_Kind kind, Args& args) const {
    const std::size_t at = list_.Position_Of(name);
    if (at == Member_List::npos) Raise(error_number::Member_Not_Found);
    const Entry& e = entries_[at];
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
  static constexpr std::size_t kAny = Member_Info::Any_Number;
  struct Slot {
    Handler handler;
    std::size_t max_args = kAny;
  };
  struct Entry {
    Slot get, put, put_ref, method;
    bool described = false;
  };

  // The entry of `name`, added (listed, undescribed) when it is new.
  std::size_t Entry_For(std::string_view name) {
    std::size_t at = list_.Position_Of(name);
    if (at != Member_List::npos) return at;
    Member_Info info;
    info.name = std::string(name);
    at = list_.Add(std::move(info));
    entries_.emplace_back();
    return at;
  }

  Member_Table& Set(std::string_view name, Slot Entry::*slot, std::size_t max_args, Handler h) {
    const std::size_t at = Entry_For(name);
    Entry& e = entries_[at];
    e.*slot = Slot{std::move(h), max_args};
    Member_Info& info = list_.At(at);
    info.can_get = e.get.handler != nullptr;
    info.can_let = e.put.handler != nullptr;
    info.can_set = e.put_ref.handler != nullptr;
    if (!e.described) {
      // What the handlers alone say: a property when any property slot is there.
      const bool property = info.can_get || info.can_let || info.can_set;
      info.kind = property ? Member_Kind::Property : Member_Kind::Method;
      const Slot& counted = !property       ? e.method
                            : e.get.handler ? e.get
                            : e.put.handler ? e.put
                                            : e.put_ref;
      info.max_args = counted.max_args;
      // A Put's value is not an argument of the property.
      if (property && !e.get.handler && info.max_args != kAny && info.max_args > 0) --info.max_args;
    }
    return *this;
  }

  Member_Info& Describe_Member(std::string_view name, Member_Kind kind,
                               std::string_view description) {
    const std::size_t at = Entry_For(name);
    entries_[at].described = true;
    Member_Info& info = list_.At(at);
    info.kind = kind;
    info.description = std::string(description);
    return info;
  }
  Member_Info& Describe_Property(std::string_view name, std::string_view description) {
    return Describe_Member(name, Member_Kind::Property, description);
  }

  static Argument_Info Describe_Argument(const Parameter& p, std::string type) {
    Argument_Info a;
    a.name = p.name;
    a.type = p.type.empty() ? std::move(type) : p.type;
    a.optional = p.optional;
    a.out = p.out;
    if (p.has_default) a.default_text = p.default_value.To_String();
    return a;
  }

  template <class F>
  static void Describe_Arguments(Member_Info& info, const Parameters& params) {
    using List = typename detail::Bound_Callable<F>::Parameters;
    std::vector<std::string> types(params.size());
    if constexpr (!detail::Is_Raw_Handler<F>) {
      if (params.size() != List::size)
        throw std::logic_error("member " + info.name + ": arguments named and taken differ");
      types = detail::Type_Names(List{});
    }
    info.arguments.clear();
    info.required_args = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (!params[i].optional) {
        if (info.required_args != i)
          throw std::logic_error("member " + info.name +
                                 ": a required argument after an optional one");
        ++info.required_args;
      }
      info.arguments.push_back(Describe_Argument(params[i], types[i]));
    }
    info.max_args = params.size();
  }

  template <class F>
  void Bind(std::string_view name, Slot Entry::*slot, F f, Parameters params) {
    const std::size_t at = Entry_For(name);
    const std::size_t count = params.size();
    if constexpr (detail::Is_Raw_Handler<F>) {
      entries_[at].*slot = Slot{
          [f = std::move(f)](T& self, Args& args) { return detail::Invoke_Bound(f, self, args); },
          count};
    } else {
      using List = typename detail::Bound_Callable<F>::Parameters;
      std::size_t required = 0;
      while (required < count && !params[required].optional) ++required;
      entries_[at].*slot =
          Slot{[f = std::move(f), params = std::move(params), required](T& self, Args& args) {
                 Require_Arguments(args, required);
                 return detail::Call_Converted(f, self, args, params, List{},
                                               std::make_index_sequence<List::size>{});
               },
               count};
    }
  }

  template <class S>
  void Bind_Setter(std::string_view name, Slot Entry::*slot, S setter) {
    const std::size_t at = Entry_For(name);
    if constexpr (detail::Is_Raw_Handler<S>) {
      entries_[at].*slot = Slot{[s = std::move(setter)](T& self, Args& args) {
                                  std::invoke(s, self, args);
                                  return Variant();
                                },
                                1};
    } else {
      using List = typename detail::Bound_Callable<S>::Parameters;
      static_assert(List::size == 1, "a setter takes the object and its value");
      entries_[at].*slot = Slot{[s = std::move(setter)](T& self, Args& args) {
                                  Set_Value(s, self, Put_Value(args), List{});
                                  return Variant();
                                },
                                1};
    }
  }
  template <class S, class P>
  static void Set_Value(const S& setter, T& self, Variant& value, detail::Type_List<P>) {
    using Conversion = detail::Parameter_Conversion<P>;
    typename Conversion::Stored converted = Conversion::From_Value(value);
    std::invoke(setter, self, Conversion::Pass(converted));
  }

  Member_List list_;
  std::vector<Entry> entries_;  // by position in list_
};

}  // namespace morvek

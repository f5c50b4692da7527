#pragma once
// morvek::Object and morvek::Object_Ref: objects reached by member name.
//
// Every public class derives from Object and answers Invoke(member, kind, args). A host
// may derive its own classes too, so that "any object with the needed members" includes
// host objects. Member names are matched without regard to letter case.
//
// Object_Ref is a reference-counted handle (copying adds a holder; the object lives while
// any holder keeps it). An empty Object_Ref is the platform's "Nothing".
//
// Every object also describes its members (Object::Describe, a Member_List): names, kinds,
// arguments and a one-line description each, for documentation, completion in editors
// and bindings that must tell methods from properties.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "morvek/export.hpp"

namespace morvek {

class Variant;
using Args = std::vector<Variant>;

enum class Invoke_Kind {
  Get,      // property read (a method may also be read this way, as late binding does)
  Put,      // property let: the value is the last element of args
  Put_Ref,  // property set (an object reference): the value is the last element of args
  Method    // method call; arguments are by reference: a member may write into args
};

enum class Member_Kind {
  Property,  // read with Get; written with Put (let) and/or Put_Ref (set by reference)
  Method,    // called with Call (Invoke_Kind::Method)
  Event      // raised by the object to its connected handlers; not reachable by name
};

// One argument of a member, as its description gives it.
struct Argument_Info {
  std::string name;          // e.g. "A", "theMetric"
  std::string type;          // "Single", "Long", "String", "Date", "Object", ...; "" unknown
  bool optional = false;     // may be left off the end or passed as the missing marker
  bool out = false;          // written by the member into the caller's argument slot
  std::string default_text;  // what an optional argument left off stands for ("1"); "" none
};

// What one member of an object is. Members registered without a description have only
// their name, kind, counts and access filled in.
struct Member_Info {
  // max_args of a member that takes any number of arguments.
  static constexpr std::size_t Any_Number = static_cast<std::size_t>(-1);

  std::string name;  // the fixed spelling ("Distance_To"); matched without regard to case
  Member_Kind kind = Member_Kind::Method;
  bool can_get = false;  // property: can be read
  bool can_let = false;  // property: can be assigned a value (Put)
  bool can_set = false;  // property: can be assigned an object by reference (Put_Ref)
  // A method without arguments that hosts read like a read-only property (the Count of a
  // set): reading its name runs it. Other methods are called.
  bool reads_as_property = false;
  std::string type;          // a property's value or a method's result; "" none or unknown
  std::size_t max_args = 0;  // the most arguments it takes (a Put's value not counted)
  std::size_t required_args = 0;
  std::vector<Argument_Info> arguments;  // in order; empty when not described
  std::string description;               // one line: what it does, with its units
};

// The described members of an object, in a stable order (as the class declares them),
// with a lookup by name that ignores letter case and allocates nothing. A list is built
// once and then only read; one list may serve all threads.
class MORVEK_EXPORT Member_List {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Member_List() = default;
  explicit Member_List(std::vector<Member_Info> members);

  const std::vector<Member_Info>& Members() const noexcept { return members_; }
  std::size_t Size() const noexcept { return members_.size(); }
  auto begin() const noexcept { return members_.begin(); }
  auto end() const noexcept { return members_.end(); }

  // The member called `name` (or one of its aliases), or nullptr.
  const Member_Info* Find(std::string_view name) const noexcept;
  // Its position in Members(), or npos.
  std::size_t Position_Of(std::string_view name) const noexcept;

  // Building. Add appends a member whose name is new and returns its position; Alias makes
  // another name reach the member at `position` without listing it (a default member
  // "", a hidden "_NewEnum").
  std::size_t Add(Member_Info member);
  void Alias(std::string_view alias, std::size_t position);
  Member_Info& At(std::size_t position) { return members_.at(position); }

 private:
  struct Key {
    std::string name;
    std::uint64_t hash;
    std::size_t position;
  };
  void Index(std::string_view name, std::size_t position);

  std::vector<Member_Info> members_;
  std::vector<Key> keys_;
  std::vector<std::uint32_t> buckets_;  // key index + 1, 0 for an empty bucket
};

class MORVEK_EXPORT Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // Runs a member by name. Unknown members raise error 438; a call with a wrong kind of
  // argument raises the conversion error of that argument.
  virtual Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) = 0;

  // The object's members. The list lives at least as long as the object (the library's
  // classes keep one list per class). The default is an empty list: an object that
  // answers by name without saying what it has. A class built on Member_Table returns
  // its table (morvek/member_table.hpp).
  virtual const Member_List& Describe() const;
};

class MORVEK_EXPORT Object_Ref {
 public:
  Object_Ref() noexcept = default;  // Nothing
  Object_Ref(std::nullptr_t) noexcept {}
  template <class T>
  Object_Ref(std::shared_ptr<T> object) noexcept : object_(std::move(object)) {}

  bool Is_Nothing() const noexcept { return object_ == nullptr; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  Object* Get_Object() const noexcept { return object_.get(); }
  const std::shared_ptr<Object>& Shared() const noexcept { return object_; }

  // The object as a typed class of the library, or nullptr when it is of another class.
  template <class T>
  std::shared_ptr<T> As() const {
    return std::dynamic_pointer_cast<T>(object_);
  }

  // Member access by name. On Nothing each raises error 91.
  Variant Get(std::string_view name) const;
  Variant Get(std::string_view name, Args args) const;
  void Put(std::string_view name, Variant value) const;
  void Put_Ref(std::string_view name, Object_Ref value) const;
  // Arguments by reference: out arguments are written into the vector's elements.
  Variant Call(std::string_view name, Args& args) const;
  // Arguments by value.
  Variant Call(std::string_view name, std::initializer_list<Variant> args = {}) const;

  friend bool operator==(const Object_Ref& a, const Object_Ref& b) noexcept {
    return a.object_ == b.object_;
  }

 private:
  std::shared_ptr<Object> object_;
};

// Creates a public class by its name, "Morvek." followed by the class name (letter case
// ignored). An unknown name raises error 429 ("Can't create object").
MORVEK_EXPORT Object_Ref Create_Object(std::string_view class_name);

// Makes a class creatable by name; the library registers its own classes. A host may add
// its own. Registering a name again replaces the earlier factory.
MORVEK_EXPORT void Register_Class(std::string_view class_name, std::function<Object_Ref()> factory);

// The shared_ptr of this object as an Object_Ref (for members that hand out themselves).
inline Object_Ref Self_Ref(Object& self) { return Object_Ref(self.shared_from_this()); }

}  // namespace morvek

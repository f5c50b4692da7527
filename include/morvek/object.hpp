#pragma once
// morvek::Object and morvek::Object_Ref: objects reached by member name.
//
// Every public class derives from Object and answers Invoke(member, kind, args). A host
// may derive its own classes too, so that "any object with the needed members" includes
// host objects. Member names are matched without regard to letter case.
//
// Object_Ref is a reference-counted handle (copying adds a holder; the object lives while
// any holder keeps it). An empty Object_Ref is the platform's "Nothing".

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

class MORVEK_EXPORT Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // Runs a member by name. Unknown members raise error 438; a call with a wrong kind of
  // argument raises the conversion error of that argument.
  virtual Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) = 0;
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

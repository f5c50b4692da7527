#pragma once
// Registration of a library class under its creatable name when the library loads:
//   const detail::Class_Registration<GPS> registration("Morvek.GPS");
// T::Create() makes a new object (default: std::make_shared<T>()).

#include <memory>
#include <string_view>

#include "morvek/object.hpp"

namespace morvek::detail {

template <class T>
struct Class_Registration {
  explicit Class_Registration(std::string_view class_name) {
    Register_Class(class_name, [] {
      if constexpr (requires { T::Create(); }) {
        return Object_Ref(T::Create());
      } else {
        return Object_Ref(std::make_shared<T>());
      }
    });
  }
};

}  // namespace morvek::detail

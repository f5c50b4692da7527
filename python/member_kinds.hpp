#pragma once
// What the binding knows of member kinds, which the by-name interface itself does not
// say: which names are methods (a Python attribute read gives a callable, as the member
// runs only when called) and which methods write out arguments (returned as a tuple).
// Every other name is a property: reading the attribute reads the property.

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvek::python {

// `folded`: the member name in ASCII lower case.
bool Is_Method_Name(std::string_view folded);

// Out arguments of a method: positions first .. first + count - 1 of its argument list.
struct Out_Arguments {
  std::size_t first;
  std::size_t count;
};
std::optional<Out_Arguments> Out_Arguments_Of(std::string_view folded);

}  // namespace morvek::python

#pragma once
// Colours of the maps the command draws (the SVG export and the page of `view` and
// `serve`). An observer's track and an event type's marker keep their colour from one
// export to the next: the colour comes from a hash of the name into a fixed palette, and
// the observer palette and the event-type palette share no colour, so a track is never
// mistaken for a type. Names that hash to the same colour in one picture take the next
// free one, in name order, so that every name in a picture has a colour of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvek::tool {

// Marker shapes of event types; a type is a colour and a shape.
enum class Marker_Shape { Circle, Square, Triangle, Diamond };

struct Type_Style {
  const char* fill;  // "#rrggbb"
  Marker_Shape shape;
};

// "circle", "square", "triangle", "diamond".
const char* Shape_Name(Marker_Shape shape);

// 32-bit FNV-1a of the bytes of `name`: the same in every run and on every machine.
std::uint32_t Name_Hash(std::string_view name);

// The track colours of `observers`, in their order ("#rrggbb").
std::vector<std::string> Observer_Colours(const std::vector<std::string>& observers);

// The marker styles of event types named `types`, in their order.
std::vector<Type_Style> Type_Styles(const std::vector<std::string>& types);

}  // namespace morvek::tool

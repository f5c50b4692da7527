// The monitor's icon, painted pixel by pixel from a few shapes.

#include "monitor/monitor_icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace morvek::detail {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// Colours of the classic 16-colour palette.
constexpr Rgba Transparent{0, 0, 0, 0};
constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba Navy{0, 0, 170, 255};
constexpr Rgba Green{0, 170, 0, 255};
constexpr Rgba Light_Cyan{85, 255, 255, 255};
constexpr Rgba Light_Red{255, 85, 85, 255};
constexpr Rgba White{255, 255, 255, 255};

constexpr double Centre = Monitor_Icon_Size / 2.0;
constexpr double Globe_Radius = 14.5;

double Distance(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

bool Inside_Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

Rgba Pixel(int column, int row) {
  double x = column + 0.5, y = row + 0.5;
  // The position mark sits on top of the globe and may overlap its rim.
  double mark = Distance(x, y, 22.5, 9.5);
  if (mark <= 2.3) return Light_Red;
  if (mark <= 3.4) return White;

  double r = Distance(x, y, Centre, Centre);
  if (r > Globe_Radius) return Transparent;
  if (r > Globe_Radius - 1.0) return Black;

  // Grid: the equator, two parallels, the central meridian and two curved meridians.
  double dy = (y - Centre) / (Globe_Radius - 1.0);
  double meridian_offset = 7.0 * std::sqrt(std::max(0.0, 1.0 - dy * dy));
  bool on_grid = row == 16 || row == 9 || row == 23 || column == 16 ||
                 std::abs(std::abs(x - Centre) - meridian_offset) < 0.5;
  if (on_grid) return Light_Cyan;

  bool land =
      Inside_Ellipse(x, y, 11.0, 12.0, 5.0, 6.5) || Inside_Ellipse(x, y, 21.0, 21.5, 4.5, 5.0);
  return land ? Green : Navy;
}

}  // namespace

const Fl_RGB_Image& Monitor_Icon() {
  static const Fl_RGB_Image* icon = [] {
    constexpr int Size = Monitor_Icon_Size;
    static std::array<std::uint8_t, Size * Size * 4> pixels{};
    for (int row = 0; row < Size; ++row) {
      for (int column = 0; column < Size; ++column) {
        Rgba p = Pixel(column, row);
        std::uint8_t* out = &pixels[(row * Size + column) * 4];
        out[0] = p.r;
        out[1] = p.g;
        out[2] = p.b;
        out[3] = p.a;
      }
    }
    return new Fl_RGB_Image(pixels.data(), Size, Size, 4);
  }();
  return *icon;
}

}  // namespace morvek::detail

// The captioned frame and label text of the monitor window.

#include "monitor/monitor_widgets.hpp"

#include <FL/fl_draw.H>

#include "morvek/variant.hpp"

namespace morvek::detail {

Fl_Fontsize Fitting_Label_Size(Fl_Font font, Fl_Fontsize size,
                               const std::vector<std::string>& texts, int width) {
  constexpr Fl_Fontsize Smallest = 6;
  constexpr int Label_Inset = 3;
  // Steps down one size at a time until every text fits; 6 is the floor, returned without being
  // measured. From 13, the sizes tried are 13 down to 7.
  for (; size > Smallest; --size) {
    fl_font(font, size);
    bool fits = true;
    for (const std::string& text : texts)
      fits = fits && fl_width(text.c_str()) <= width - 2 * Label_Inset;
    if (fits) break;
  }
  return size;
}

std::vector<std::string> Widest_Gmt_Texts() {
  // A date's text form, as the label shows it, through the public variant conversions.
  auto date_text = [](const char* iso) {
    // Parsing the ISO text and formatting it again gives the regional form, which is the text
    // whose width matters.
    return Variant::Date(Variant(iso).To_Date()).To_String();
  };
  return {date_text("2088-12-28T10:58:58"), date_text("2088-12-28T22:58:58"), "No GPS Data",
          "Poor Signal"};
}

std::string Label_From_Caption(std::string_view caption) {
  std::string label;
  label.reserve(caption.size());
  for (char c : caption) {
    label += c;
    if (c == '@') label += '@';
  }
  return label;
}

Caption_Frame::Caption_Frame(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  // The Fl_Group constructor makes this group the current one; without this, widgets made later
  // would join it by themselves.
  end();  // children are added explicitly
  box(FL_ENGRAVED_FRAME);
  align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
  labelfont(Default_Font);
  labelsize(Default_Font_Size);
}

void Caption_Frame::draw() {
  // With only child damage the background stays untouched. Any other damage repaints it over the
  // children, and draw_children() then draws them all again.
  if (damage() & ~FL_DAMAGE_CHILD) {
    fl_font(labelfont(), labelsize());
    int caption_height = fl_height();
    // The border line runs through the middle of the caption.
    int border_top = y() + caption_height / 2;
    fl_rectf(x(), y(), w(), h(), color());
    // The height shrinks by what the top moved down, so the bottom edge stays put: a caption 14
    // high lowers the top by 7.
    draw_box(box(), x(), border_top, w(), h() - (border_top - y()), color());
    if (label() != nullptr && *label() != '\0') {
      // A width of 0 on entry measures the caption without wrapping.
      int caption_width = 0;
      int measured_height = 0;
      measure_label(caption_width, measured_height);
      constexpr int Indent = 6, Gap = 2;
      // Blanks the border line behind the caption, with 2 pixels spare on each side.
      fl_rectf(x() + Indent, y(), caption_width + 2 * Gap, caption_height, color());
      draw_label(x() + Indent + Gap, y(), caption_width, caption_height,
                 FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    }
  }
  draw_children();
}

}  // namespace morvek::detail

#pragma once
// The pieces the monitor window is made of: twip geometry, the fonts, caption text for
// FLTK labels, and the captioned frame.

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>

#include <string>
#include <string_view>

namespace morvek::detail {

// 15 twips make one pixel at 96 dots per inch.
inline constexpr int Twips_Per_Pixel = 15;
constexpr int Pixels_From_Twips(int twips) {
  return (twips + Twips_Per_Pixel / 2) / Twips_Per_Pixel;
}

// The window's default font (a sans-serif of 8 points at 96 dpi) and the bold value font
// (9.75 points, weight 700).
inline constexpr Fl_Font Default_Font = FL_HELVETICA;
inline constexpr Fl_Fontsize Default_Font_Size = 11;
inline constexpr Fl_Font Bold_Font = FL_HELVETICA_BOLD;
inline constexpr Fl_Fontsize Bold_Font_Size = 13;

// A caption as an FLTK label: "@" would start one of FLTK's drawn symbols, so it is
// doubled; "&" keeps its meaning (access key, "&&" for the character itself).
std::string Label_From_Caption(std::string_view caption);

// A frame with its caption set into the top edge of its border, as classic dialog frames
// draw it. Children are added by the caller.
class Caption_Frame : public Fl_Group {
 public:
  Caption_Frame(int x, int y, int w, int h);

 protected:
  void draw() override;
};

}  // namespace morvek::detail

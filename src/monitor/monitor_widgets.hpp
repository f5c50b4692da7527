#pragma once
// The pieces the monitor window is made of: twip geometry, the fonts, caption text for
// FLTK labels, and the captioned frame.

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>

#include <string>
#include <string_view>
#include <vector>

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

// The largest size, `size` or below, at which every one of `texts` fits into a label box
// `width` pixels wide in `font` (FLTK insets a left-aligned label by 3 pixels each side).
// Measures with the toolkit's fonts, so the display must be open.
Fl_Fontsize Fitting_Label_Size(Fl_Font font, Fl_Fontsize size,
                               const std::vector<std::string>& texts, int width);

// The widest texts the GMT label shows in the thread's regional settings: dates with
// two-digit day, month and hour before and after noon, and the status texts.
std::vector<std::string> Widest_Gmt_Texts();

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

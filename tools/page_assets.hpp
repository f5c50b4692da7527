#pragma once
// The map page's script and style sheet, bundled from web/ when the command is built
// (web/build.mjs writes them into a generated source file).

#include <cstddef>

namespace morvek::tool {

extern const char Page_Script[];
extern const std::size_t Page_Script_Size;
extern const char Page_Style[];
extern const std::size_t Page_Style_Size;
// "sha256-..." of the script, for the page's Content-Security-Policy.
extern const char Page_Script_Hash[];

}  // namespace morvek::tool

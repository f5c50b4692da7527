#pragma once
// Base64 (RFC 4648, with padding, no line breaks): how the page carries binary data.

#include <string>
#include <string_view>

namespace morvek::tool {

void Append_Base64(std::string& out, std::string_view bytes);

}  // namespace morvek::tool

#pragma once
// The map page as one self-contained HTML document: the bundled script and style sheet,
// the data as a JSON element and a base64 element of typed arrays, and a
// Content-Security-Policy under which the page can reach nothing on the network (a live
// page only its own server's event stream).

#include <functional>
#include <string>
#include <string_view>

#include "page_data.hpp"

namespace morvek::tool {

std::string Page_Html(const Page_Data& page);
// The same document handed to `write` in pieces, without a copy of the whole (the page
// of a large track is tens of megabytes).
void Write_Page_Html(const Page_Data& page, const std::function<void(std::string_view)>& write);

// The Content-Security-Policy of the page (also sent as a header by `serve`).
std::string Page_Policy(bool live);

}  // namespace morvek::tool

#pragma once
// The map page as one self-contained HTML document: the bundled script and style sheet,
// the data as a JSON element and a base64 element of typed arrays, and a
// Content-Security-Policy under which the page can reach nothing on the network (a live
// page only its own server's event stream).

#include <string>

#include "page_data.hpp"

namespace morvek::tool {

std::string Page_Html(const Page_Data& page);

// The Content-Security-Policy of the page (also sent as a header by `serve`).
std::string Page_Policy(bool live);

}  // namespace morvek::tool

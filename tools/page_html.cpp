#include "page_html.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "base64_text.hpp"
#include "morvek/text.hpp"
#include "page_assets.hpp"

namespace morvek::tool {
namespace {

std::string Json_Quoted(std::string_view text) { return "\"" + Json_String(text) + "\""; }

// JSON text that may stand inside a <script> element: "<", ">" and "&" (which occur
// only inside strings) as \u escapes, so no text can close the element.
std::string Script_Safe(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<')
      out += "\\u003c";
    else if (c == '>')
      out += "\\u003e";
    else if (c == '&')
      out += "\\u0026";
    else
      out += c;
  }
  return out;
}

std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The typed arrays, each at an offset that is a multiple of 8, little-endian as the
// page's typed arrays read them on every machine the command is built for.
class Blob {
 public:
  template <class T>
  void Add(const char* name, const char* kind, const std::vector<T>& values) {
    while (bytes_.size() % 8 != 0) bytes_ += '\0';
    if (!index_.empty()) index_ += ",";
    index_ += "{\"name\":\"" + std::string(name) + "\",\"kind\":\"" + kind +
              "\",\"offset\":" + std::to_string(bytes_.size()) +
              ",\"length\":" + std::to_string(values.size()) + "}";
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  const std::string& Bytes() const { return bytes_; }
  const std::string& Index() const { return index_; }

 private:
  std::string bytes_, index_;
};

static_assert(std::endian::native == std::endian::little, "the page reads little-endian arrays");

}  // namespace

std::string Page_Policy(bool live) {
  return std::string("default-src 'none'; script-src '") + Page_Script_Hash +
         "'; style-src 'unsafe-inline'; img-src data:; font-src 'none'; connect-src " +
         (live ? "'self'" : "'none'") +
         "; media-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'; "
         "manifest-src 'none'; base-uri 'none'; form-action 'none'";
}

std::string Page_Html(const Page_Data& page) {
  Blob blob;
  blob.Add("t", "f64", page.time);
  blob.Add("lat", "f32", page.latitude);
  blob.Add("lon", "f32", page.longitude);
  blob.Add("speed", "f32", page.speed);
  if (page.has_altitude) blob.Add("alt", "f32", page.altitude);
  std::vector<std::uint32_t> marker_fix;
  std::vector<std::uint16_t> marker_type;
  for (const Page_Marker& m : page.markers) {
    marker_fix.push_back(static_cast<std::uint32_t>(m.fix));
    marker_type.push_back(static_cast<std::uint16_t>(m.type));
  }
  blob.Add("marker_fix", "u32", marker_fix);
  blob.Add("marker_type", "u16", marker_type);

  std::string meta = "{\"title\":" + Json_Quoted(page.title) + ",\"arrays\":[" + blob.Index() +
                     "],\"observers\":[";
  for (const Page_Track& t : page.tracks)
    meta += std::string(&t == page.tracks.data() ? "" : ",") +
            "{\"name\":" + Json_Quoted(t.observer) + ",\"colour\":" + Json_Quoted(t.colour) +
            ",\"first\":" + std::to_string(t.first) + ",\"count\":" + std::to_string(t.count) + "}";
  meta += "],\"types\":[";
  for (const Page_Type& t : page.types)
    meta += std::string(&t == page.types.data() ? "" : ",") + "{\"name\":" + Json_Quoted(t.name) +
            ",\"track_point\":" + (t.track_point ? "true" : "false") +
            ",\"fill\":" + Json_Quoted(t.style.fill) + ",\"shape\":\"" + Shape_Name(t.style.shape) +
            "\"}";
  meta += "],\"markers\":{\"names\":[";
  for (const Page_Marker& m : page.markers)
    meta += std::string(&m == page.markers.data() ? "" : ",") + Json_Quoted(m.name);
  meta += "]},\"regions\":[";
  for (const Page_Region& r : page.regions) {
    meta += std::string(&r == page.regions.data() ? "" : ",") + "{\"name\":" + Json_Quoted(r.name) +
            ",\"closed\":" + (r.closed ? "true" : "false") + ",\"rings\":[";
    for (const std::vector<double>& ring : r.rings) {
      meta += std::string(&ring == r.rings.data() ? "[" : ",[");
      for (std::size_t i = 0; i < ring.size(); ++i) meta += (i ? "," : "") + Number(ring[i]);
      meta += "]";
    }
    meta += "]}";
  }
  meta += "]";
  if (page.tiles) {
    meta += ",\"tiles\":{\"mime\":" + Json_Quoted(page.tiles->mime) +
            ",\"min_zoom\":" + std::to_string(page.tiles->min_zoom) +
            ",\"max_zoom\":" + std::to_string(page.tiles->max_zoom) + ",\"tiles\":{";
    for (const auto& [key, bytes] : page.tiles->tiles) {
      meta += std::string(&key == &page.tiles->tiles.front().first ? "\"" : ",\"") + key + "\":\"";
      Append_Base64(meta, bytes);
      meta += "\"";
    }
    meta += "}}";
  }
  if (page.live)
    meta += ",\"live\":{\"events\":" + Json_Quoted(page.live->events_path) +
            ",\"after\":" + std::to_string(page.live->after) + "}";
  meta += "}";

  std::string html;
  html.reserve(blob.Bytes().size() * 4 / 3 + meta.size() + Page_Script_Size + Page_Style_Size +
               4096);
  html +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
      Page_Policy(page.live.has_value()) +
      "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n<title>" +
      Xml_Attribute(page.title) + "</title>\n<style>";
  html.append(Page_Style, Page_Style_Size);
  html += "</style>\n</head>\n<body>\n<script type=\"application/json\" id=\"morvek-meta\">";
  html += Script_Safe(std::move(meta));
  html += "</script>\n<script type=\"application/octet-stream\" id=\"morvek-data\">";
  Append_Base64(html, blob.Bytes());
  html += "</script>\n<script>";
  html.append(Page_Script, Page_Script_Size);
  html += "</script>\n</body>\n</html>\n";
  return html;
}

}  // namespace morvek::tool

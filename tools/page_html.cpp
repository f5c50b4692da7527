/*
 * Turns a Page_Data into one HTML text, handed out in order through a callback. The numeric
 * columns are registered in a Blob first, because its index is part of the JSON that precedes the
 * bytes in the document. The JSON is built whole in memory and escaped once, while the column
 * bytes are read from their vectors only when the base64 is written. The policy in the head and
 * the script at the end belong together: the policy admits the script by its hash.
 */
#include "page_html.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "base64_text.hpp"
#include "morvek/text.hpp"
#include "page_assets.hpp"
#include "value_text.hpp"

namespace morvek::tool {
namespace {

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

// The typed arrays, each at an offset that is a multiple of 8, little-endian as the
// page's typed arrays read them on every machine the command is built for. The index
// goes into the page's JSON first; the bytes follow as base64, encoded piece by piece
// straight from the arrays.
class Blob {
 public:
  template <class T>
  void Add(const char* name, const char* kind, const std::vector<T>& values) {
    // Rounds up to a multiple of 8: after 12 bytes the next array starts at (12 + 7) / 8 * 8 = 16.
    // A JavaScript typed array must start at a multiple of its element size, and 8 covers the
    // widest kind used, f64.
    size_ = (size_ + 7) / 8 * 8;
    if (!index_.empty()) index_ += ",";
    // The length counts elements, not bytes, so `kind` must name the same width as T.
    index_ += "{\"name\":\"" + std::string(name) + "\",\"kind\":\"" + kind +
              "\",\"offset\":" + std::to_string(size_) +
              ",\"length\":" + std::to_string(values.size()) + "}";
    // Only a view is kept, so the vector must stay alive and unchanged until Write_Base64 has run.
    pieces_.push_back({size_, std::string_view(reinterpret_cast<const char*>(values.data()),
                                               values.size() * sizeof(T))});
    size_ += values.size() * sizeof(T);
  }
  const std::string& Index() const { return index_; }
  std::size_t Size() const { return size_; }

  // The bytes as base64, handed to `write` in pieces.
  void Write_Base64(const std::function<void(std::string_view)>& write) const {
    constexpr std::size_t Chunk = 48 * 1024;  // a multiple of 3: no padding inside
    std::string bytes, text;
    std::size_t at = 0;
    // Encodes whole groups of three bytes and keeps the zero to two left over for the next call.
    // Padding characters in the middle would break the text as one base64 value, so only the last
    // call may encode an incomplete group.
    auto flush = [&](bool last) {
      const std::size_t whole = last ? bytes.size() : bytes.size() / 3 * 3;
      text.clear();
      Append_Base64(text, std::string_view(bytes).substr(0, whole));
      write(text);
      bytes.erase(0, whole);
    };
    for (const Piece& piece : pieces_) {
      // When one array ends at 12 and the next has offset 16, 4 zero bytes go in here, so the
      // decoded bytes match the offsets in the index.
      bytes.append(piece.offset - at, '\0');  // the padding before an array
      // Copying a chunk at a time keeps the buffer to about two chunks at most, however long the
      // array is.
      for (std::size_t i = 0; i < piece.bytes.size(); i += Chunk) {
        bytes.append(piece.bytes.substr(i, Chunk));
        if (bytes.size() >= Chunk) flush(false);
      }
      at = piece.offset + piece.bytes.size();
    }
    flush(true);
  }

 private:
  struct Piece {
    std::size_t offset;
    std::string_view bytes;
  };
  std::vector<Piece> pieces_;
  std::string index_;
  std::size_t size_ = 0;
};

static_assert(std::endian::native == std::endian::little, "the page reads little-endian arrays");

}  // namespace

// A hash in script-src covers the exact text between the script tags, so Page_Script must be
// written there without an added space or line break. The two data elements have types browsers do
// not run, so they need no hash. Only connect-src depends on `live`.
std::string Page_Policy(bool live) {
  return std::string("default-src 'none'; script-src '") + Page_Script_Hash +
         "'; style-src 'unsafe-inline'; img-src data:; font-src 'none'; connect-src " +
         (live ? "'self'" : "'none'") +
         "; media-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'; "
         "manifest-src 'none'; base-uri 'none'; form-action 'none'";
}

void Write_Page_Html(const Page_Data& page, const std::function<void(std::string_view)>& write) {
  Blob blob;
  blob.Add("t", "f64", page.time);
  blob.Add("lat", "f32", page.latitude);
  blob.Add("lon", "f32", page.longitude);
  blob.Add("speed", "f32", page.speed);
  // Without altitudes the array is missing from the index altogether, so arrays must be found by
  // name, not by position.
  if (page.has_altitude) blob.Add("alt", "f32", page.altitude);
  // Declared at function level because the blob views them until the base64 is written near the
  // end.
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
  // The first element is known by its address, which works only because the loop variable is a
  // reference into the vector; a copy would get a comma before the first element too.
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
  // Names stand in the order of page.markers, as do marker_fix and marker_type, so the three are
  // joined by position.
  meta += "],\"markers\":{\"names\":[";
  for (const Page_Marker& m : page.markers)
    meta += std::string(&m == page.markers.data() ? "" : ",") + Json_Quoted(m.name);
  meta += "]},\"regions\":[";
  for (const Page_Region& r : page.regions) {
    meta += std::string(&r == page.regions.data() ? "" : ",") + "{\"name\":" + Json_Quoted(r.name) +
            ",\"closed\":" + (r.closed ? "true" : "false") + ",\"rings\":[";
    for (const std::vector<double>& ring : r.rings) {
      meta += std::string(&ring == r.rings.data() ? "[" : ",[");
      for (std::size_t i = 0; i < ring.size(); ++i) meta += (i ? "," : "") + Json_Number(ring[i]);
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

  write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
      Page_Policy(page.live.has_value()) +
      "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n<title>" +
      Xml_Attribute(page.title) + "</title>\n<style>");
  write(std::string_view(Page_Style, Page_Style_Size));
  write("</style>\n</head>\n<body>\n<script type=\"application/json\" id=\"morvek-meta\">");
  // Escaping the finished JSON once covers its strings whichever field they came from. The base64
  // element needs none, as its alphabet has no "<".
  write(Script_Safe(std::move(meta)));
  write("</script>\n<script type=\"application/octet-stream\" id=\"morvek-data\">");
  blob.Write_Base64(write);
  write("</script>\n<script>");
  write(std::string_view(Page_Script, Page_Script_Size));
  write("</script>\n</body>\n</html>\n");
}

// Collects the pieces into one string, so the whole document is in memory at once.
std::string Page_Html(const Page_Data& page) {
  std::string html;
  Write_Page_Html(page, [&](std::string_view text) { html += text; });
  return html;
}

}  // namespace morvek::tool

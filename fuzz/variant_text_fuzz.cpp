// The variant text conversions under two regional settings: any text converts or raises a
// morvek::Error; a number that converts writes the XML form that reads back as the same
// float; a date that converts writes a text form that reads back as the same second.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text_forms.hpp"
#include "fuzz_support.hpp"
#include "morvek/error.hpp"
#include "morvek/variant.hpp"

namespace {

using morvek::Variant;

template <class Convert>
void Try(Convert&& convert) {
  try {
    convert();
  } catch (const morvek::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvek;
  if (size == 0) return 0;
  Regional_Settings::Set(fuzz::Settings_Number(data[0]));
  const Variant text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  Try([&] { (void)text.To_Double(); });
  Try([&] { (void)text.To_Long(); });
  Try([&] { (void)text.To_Integer(); });
  Try([&] { (void)text.To_Boolean(); });
  Try([&] {
    const float value = text.To_Single();
    const float back = Variant(detail::Format_Single_Exact(value)).To_Single();
    fuzz::Check(value == back, "a float's XML form reads back");
    (void)Variant(value).To_String();
  });
  Try([&] {
    const double serial = text.To_Date();
    const std::string written = Variant::Date(serial).To_String();
    const std::string again = Variant::Date(Variant(written).To_Date()).To_String();
    fuzz::Check(again == written, "a date's text form reads back: " + written);
  });
  return 0;
}

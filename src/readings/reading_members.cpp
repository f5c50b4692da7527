// The by-name members of GPS_Reading, as a host reaches them through Object_Ref, with
// their descriptions. Arguments arrive by reference: Relative_Motion_Components and
// Relative_Velocity write their results into the caller's argument slots as Singles, each
// as soon as it is known. Optional metric arguments may be left off the end or passed as
// the missing marker.
#include "common/member_table.hpp"
#include "common/object_arguments.hpp"
#include "geodesy/geodesic_members.hpp"
#include "morvek/gps_reading.hpp"
#include "readings/reading_extras.hpp"
#include "readings/reading_navigation.hpp"
#include "readings/sentence_rules_argument.hpp"

namespace morvek {
namespace {

using Table = detail::Member_Table<GPS_Reading>;
using detail::Optional;
using detail::Out;

// The position or moving object that the navigation members work against. What A must offer
// depends on the call: Bearing_To and Distance_To read its Latitude and Longitude,
// Relative_Motion_Components its Direction and Speed, and VMG all four.
const Parameter kOther{"A", "Object"};

void Add_Record_Members(Table& t) {
  // Registered with a getter alone, so a host can read Id but has no by-name way to put it.
  t.Property("Id", &GPS_Reading::Id, "Row identifier in GPS_READINGS; -1 until stored");
  // Putting Latitude drops any exact latitude held, so a host that wants both must put
  // Exact_Latitude last. After 35.7339 is put here as a Single, Exact_Latitude answers 35.7339,
  // worked out from the Single's shortest text.
  t.Property("Latitude", &GPS_Reading::Latitude, &GPS_Reading::Set_Latitude,
             "Decimal degrees, north positive; any finite value is kept (6 for NaN or "
             "an infinity)");
  // Distance_To takes the fields of a plain GPS_Reading directly instead of asking for Latitude
  // and Longitude by name. These getters must therefore go on returning just the field, or the
  // distance to a reading would no longer match the late-bound form.
  t.Property("Longitude", &GPS_Reading::Longitude, &GPS_Reading::Set_Longitude,
             "Decimal degrees, east positive; any finite value is kept (6 for NaN or an "
             "infinity)");
  // ETE divides statute miles by speeds as they stand: 10 miles at a closing speed of 20 gives 10
  // / 20 x 3600 = 1800, which is seconds only if the 20 is miles per hour.
  t.Property("Speed", &GPS_Reading::Speed, &GPS_Reading::Set_Speed,
             "Speed in the unit of its source (knots from the receiver; never converted)");
  t.Property("Direction", &GPS_Reading::Direction, &GPS_Reading::Set_Direction,
             "Course in degrees clockwise from true north, kept as given");
  // The reading holds GMT as a bare double. Date_Value wraps it here so that the member has a date
  // type rather than that of an ordinary number, and the setter unwraps the serial again.
  t.Property(
      "GMT", [](const GPS_Reading& r) { return Date_Value{r.GMT()}; },
      [](GPS_Reading& r, Date_Value gmt) { r.Set_GMT(gmt.serial); },
      "Time of the fix in UTC, days since 1899-12-30 (6 outside the years 100 to 9999)");
  t.Property("Locked", &GPS_Reading::Locked, &GPS_Reading::Set_Locked,
             "True when the fix is valid");
  // On a GPS_Reading destination, putting Latitude and Longitude first clears its old exact
  // coordinates; the source's exact ones, if it has them, follow and must stay after those puts.
  // The extra fields are also copied when only the destination has some, which clears them there.
  t.Method("Copy_To", &GPS_Reading::Copy_To, {{"Destination", "Object"}},
           "Sets Latitude, Longitude, Direction, Speed, GMT and Locked of Destination by "
           "name, in that order; Id is not copied; a GPS_Reading also gets the exact "
           "coordinates and the complete fix's fields");
  // The exact comparison uses Exact_Latitude and Exact_Longitude, not whether an exact value is
  // stored: a latitude put as the Single 35.7339 equals one put as the exact 35.7339.
  t.Method("Equals", &GPS_Reading::Equals, {{"other_reading", "Object"}},
           "True when the six fields read from other_reading by name all equal this "
           "reading's exactly (with another GPS_Reading also the exact coordinates and the "
           "complete fix's fields); Id and the changed flag take no part");
}

// The complete fix's fields (rule set 2): Null while unknown; putting Null or Empty makes
// one unknown again.
void Add_Complete_Fix_Members(Table& t) {
  for (const detail::Extra_Field& field : detail::Extra_Fields) {
    // Each lambda captures its own copy of the field, because the table calls it long after this
    // loop has ended.
    t.Property(
        field.member, [field](const GPS_Reading& r) { return field.Value(r.Extras()); },
        [field](GPS_Reading& r, const Variant& value) {
          // The change is made on a copy and handed over whole. If the value does not convert, or
          // Set_Extras refuses it as not finite, the reading keeps its old fields; otherwise the
          // other twelve go back unchanged and the reading is marked changed.
          Fix_Extras extras = r.Extras();
          field.Assign(extras, value);
          r.Set_Extras(extras);
        },
        field.description);
  }
  t.Property("Exact_Latitude", &GPS_Reading::Exact_Latitude, &GPS_Reading::Set_Exact_Latitude,
             "Latitude as the exact decimal degrees a complete fix decoded (else the "
             "Single's decimal value); putting it makes Latitude the nearest Single");
  t.Property("Exact_Longitude", &GPS_Reading::Exact_Longitude, &GPS_Reading::Set_Exact_Longitude,
             "Longitude as the exact decimal degrees a complete fix decoded (else the "
             "Single's decimal value); putting it makes Longitude the nearest Single");
}

void Add_Navigation_Members(Table& t) {
  // The lambda picks the Variant overload; Bearing_To also has a form taking two floats, so its
  // bare address would be ambiguous.
  t.Method(
      "Bearing_To", [](const GPS_Reading& r, Variant& a) { return r.Bearing_To(a); }, {kOther},
      "Plane bearing to A (any object with Latitude and Longitude) on the "
      "latitude/longitude grid, degrees 0 to 360; 180 to the same position");
  // An unknown metric is noticed only after A's Latitude and Longitude have been read, so an
  // unusable A is reported first.
  t.Method(
      "Distance_To",
      [](const GPS_Reading& r, Variant& a, std::int32_t metric) {
        return r.Distance_To(a, metric);
      },
      {kOther, Optional("theMetric", Distance_GreatCircle)},
      "Statute miles to A under theMetric: 1 Distance_GreatCircle, 2 Distance_CityBlock, "
      "3 Distance_NaiveEuclidean, 4 Distance_NaiveCityBlock (0x80040201 for another)");
  t.Method(
      "Relative_Motion_Components",
      [](const GPS_Reading& r, Args& args) {
        // This member takes the raw argument list, so the count must be checked before any slot is
        // indexed.
        detail::Require_Args(args, 3);
        const Object_Ref other = detail::Object_Argument(args[0]);
        args[1] = Variant(detail::Latitude_Rate(r, other));
        args[2] = Variant(detail::Longitude_Rate(r, other));
      },
      {kOther, Out("Latitude_Rate", "Single"), Out("Longitude_Rate", "Single")},
      "Writes the velocity of A (Direction, Speed by name) relative to this reading as a "
      "northward and an eastward part, in the unit of Speed");
  t.Method(
      "Relative_Velocity",
      [](const GPS_Reading& r, Args& args) {
        // Both rates are known before a slot is written, so a failure while reading A leaves the
        // caller's results alone, whereas Relative_Motion_Components may already have filled its
        // first. Rates of 3 and 4 give a speed of 5. Speed belongs in slot 1 and direction in slot
        // 2, although direction is written first.
        detail::Require_Args(args, 3);
        const Object_Ref other = detail::Object_Argument(args[0]);
        const float lat_rate = detail::Latitude_Rate(r, other);
        const float lon_rate = detail::Longitude_Rate(r, other);
        args[2] = Variant(detail::Relative_Direction(lat_rate, lon_rate));
        args[1] = Variant(detail::Relative_Speed(lat_rate, lon_rate));
      },
      {kOther, Out("Speed", "Single"), Out("Direction", "Single")},
      "Writes the velocity of A relative to this reading as a speed (the unit of Speed) "
      "and a compass direction (degrees)");
  // Both metrics are converted before any arithmetic, as arguments are.
  t.Method("ETE", &GPS_Reading::ETE,
           {kOther, Optional("aTimeMetric", Time_Rendezvous),
            Optional("aDistanceMetric", Distance_GreatCircle)},
           "Distance to A / closing speed x 3600, rounded half to even (seconds when speeds "
           "are miles per hour), 100000 when not closing; aTimeMetric 1 Time_Rendezvous, "
           "2 Time_AnalyticMax, 3 Time_AnalyticAvg, 4 Time_Relative (0x80040201 for "
           "another; 6 beyond a Long)");
  // The result is the relative speed times the cosine of the bearing minus the relative direction.
  // With speed 10 and direction 90, a bearing of 90 gives 10 and a bearing of 270 gives -10. ETE
  // negates this value for Time_Relative.
  t.Method("VMG", &GPS_Reading::VMG, {kOther},
           "Velocity made good: the relative speed of A along the bearing to A, positive "
           "while A moves away, negative while it closes");
}

void Add_Storage_Members(Table& t) {
  t.Method("Load_by_Id", &GPS_Reading::Load_by_Id, {"Id"},
           "Loads the GPS_READINGS row with this Id; True once the query ran (Id is -1 "
           "when no row matched)");
  t.Method("Load_from_SQL", &GPS_Reading::Load_from_SQL, {"sql"},
           "Loads the first row of a query on GPS_READINGS");
  t.Method("Load_from_Recordset", &GPS_Reading::Load_from_Recordset, {"rsLoad"},
           "Loads the current row of an open recordset (94 for a Null column, 13 for one "
           "that does not convert)");
  t.Method("Save", &GPS_Reading::Save,
           "Writes the reading when it changed (insert or update); True when a row was "
           "written");
  t.Method("Delete", &GPS_Reading::Delete,
           "Deletes the reading's row and resets the reading; False for one never stored");
}

void Add_Text_Members(Table& t) {
  // Both arguments arrive as unconverted Variants so that the lambda controls the order of
  // conversion: when neither converts, the error reported is the one for the rules.
  t.Method(
      "Load_from_NMEA",
      [](GPS_Reading& r, const Variant& sentence, const Variant& rules) {
        // The rule set converts first, then the sentence.
        const std::int32_t rule_set =
            rules.Is_Missing() ? 0 : detail::Sentence_Rules_Argument(rules);
        return r.Load_from_NMEA(sentence.To_String(), rule_set);
      },
      {{"theString", "String"}, Optional("Rules", 0, "Integer")},
      "Loads a sentence: True when it loaded, else False with the reading unchanged; "
      "Rules 0 SENTENCE_RULES_GPRMC, 1 SENTENCE_RULES_ANY_RECEIVER (RMC sentences), 2 "
      "SENTENCE_RULES_COMPLETE_FIX (every sentence kind of the complete fix; 5 for others)");
  t.Property("XML", &GPS_Reading::XML,
             "The GPS_READING element (ID, GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, "
             "LOCKED, then the complete fix's fields that are known) in the thread's "
             "regional settings");
  t.Method("Load_From_XML", &GPS_Reading::Load_From_XML, {"theXML"},
           "Loads the fields of GPS_READING text: False when it is not well-formed, else the "
           "Integer -1 (13 or 6 for a child that does not convert)");
  t.Method("Load_from_XMLDOM", &GPS_Reading::Load_from_XMLDOM, {"theTree"},
           "Loads the fields found as //GPS_READING/<child> in a parsed Morvek.XML_Document "
           "and marks the reading changed; True (91 without a root element)");
}

// One table serves every reading, so its entries must hold no state of a particular object; the
// reading is passed to each call. As a function-local static it is built on first use, whatever
// the order of static initialisation, and C++ guards that first use between threads.
const Table& Members() {
  static const Table table = [] {
    Table t;
    Add_Record_Members(t);
    Add_Complete_Fix_Members(t);
    Add_Navigation_Members(t);
    detail::Add_Geodesic_Members(t);
    Add_Storage_Members(t);
    Add_Text_Members(t);
    return t;
  }();
  return table;
}

}  // namespace

// The argument list is passed on by reference, which is what lets the members with Out parameters
// write into the caller's slots.
Variant GPS_Reading::Invoke(std::string_view member, Invoke_Kind kind, Args& args) {
  return Members().Invoke(*this, member, kind, args);
}

const Member_List& GPS_Reading::Describe() const { return Members().Describe(); }

}  // namespace morvek

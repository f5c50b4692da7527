#include "event_loading.hpp"

#include <cstdio>

#include "ascii_case.hpp"
#include "counted_text.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/recordset.hpp"
#include "morvek/time.hpp"

namespace morvek::tool {
namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A recordset seen through by-name members that notes the last column a loader asked
// for: when the load fails, that column is the one that did not convert.
class Fields_Spy : public Object {
 public:
  Fields_Spy(Object_Ref fields, std::shared_ptr<std::string> last)
      : fields_(std::move(fields)), last_(std::move(last)) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    if ((member.empty() || Same_Ignoring_Case(member, "Item")) && !args.empty() &&
        args[0].Type() == Variant_Type::String)
      *last_ = args[0].To_String();
    return fields_.Get_Object()->Invoke(member, kind, args);
  }

 private:
  Object_Ref fields_;
  std::shared_ptr<std::string> last_;
};

class Recordset_Spy : public Object {
 public:
  Recordset_Spy(Object_Ref recordset, std::shared_ptr<std::string> last)
      : recordset_(std::move(recordset)), last_(std::move(last)) {}
  Variant Invoke(std::string_view member, Invoke_Kind kind, Args& args) override {
    if (Same_Ignoring_Case(member, "Fields") && kind != Invoke_Kind::Put &&
        kind != Invoke_Kind::Put_Ref) {
      if (!args.empty() && args[0].Type() == Variant_Type::String) *last_ = args[0].To_String();
      Variant fields = recordset_.Get_Object()->Invoke(member, kind, args);
      if (!args.empty() || !fields.Is_Object()) return fields;
      return Variant(Object_Ref(std::make_shared<Fields_Spy>(fields.To_Object(), last_)));
    }
    return recordset_.Get_Object()->Invoke(member, kind, args);
  }

 private:
  Object_Ref recordset_;
  std::shared_ptr<std::string> last_;
};

// The one row of `table` whose `key` is `id`, opened on `connection` (at its end when
// there is none).
std::shared_ptr<Recordset> Row_Of(const Object_Ref& connection, const char* table, const char* key,
                                  std::int32_t id) {
  auto rows = Recordset::Create();
  // Table and key are the command's own names; the identifier is bound.
  rows->Open(std::string("SELECT * FROM ") + table + " WHERE " + key + " = ?1", connection,
             Cursor_Unspecified, Lock_Unspecified, Option_Unspecified, {Variant(id)});
  return rows;
}

// Loads the row with `load` through a spy; the column that failed, or nullopt when the
// row loads (or is not there).
template <class Load>
std::optional<std::pair<std::string, std::string>> Failing_Column(
    const std::shared_ptr<Recordset>& row, Load load) {
  if (row->At_EOF()) return std::nullopt;
  auto last = std::make_shared<std::string>();
  try {
    load(Object_Ref(std::make_shared<Recordset_Spy>(Object_Ref(row), last)));
  } catch (const Database_Error&) {
    throw;
  } catch (const Error& e) {
    return std::make_pair(Upper(*last), e.Description());
  }
  return std::nullopt;
}

// Which row and column of event `id` made its load fail with `failure`.
Skipped_Row Find_Failure(const Object_Ref& connection, std::int32_t id, const Error& failure) {
  Skipped_Row found{id, "GEOCODED_EVENTS", id, "", failure.Description()};
  std::shared_ptr<Recordset> event_row =
      Row_Of(connection, "GEOCODED_EVENTS", "GEOCODED_EVENT_ID", id);
  auto event_failure = Failing_Column(
      event_row, [](const Object_Ref& rs) { Geocoded_Event::Create()->Load_from_Recordset(rs); });
  if (!event_failure) return found;
  found.column = event_failure->first;
  found.reason = event_failure->second;
  // An event reads its own columns, then its reading by GPS_READING_ID: a failure after
  // that column was read is the reading's, unless the identifier itself does not convert.
  if (found.column != "GPS_READING_ID") return found;
  std::int32_t reading_id = 0;
  try {
    reading_id = event_row->Field_Value("GPS_READING_ID").To_Long();
  } catch (const Error&) {
    return found;
  }
  auto reading_failure =
      Failing_Column(Row_Of(connection, "GPS_READINGS", "GPS_READING_ID", reading_id),
                     [](const Object_Ref& rs) { GPS_Reading::Create()->Load_from_Recordset(rs); });
  found.table = "GPS_READINGS";
  found.id = reading_id;
  found.column = reading_failure ? reading_failure->first : "";
  if (reading_failure) found.reason = reading_failure->second;
  return found;
}

// The identifiers the library's loader would read, in its order, with the same condition.
std::shared_ptr<Recordset> Selected_Ids(const Object_Ref& connection, const std::string& observer,
                                        std::optional<double> from, std::optional<double> to) {
  auto ids = Recordset::Create();
  if (from || to) {
    ids->Open(
        "SELECT E.GEOCODED_EVENT_ID FROM GEOCODED_EVENTS AS E "
        "JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
        "WHERE E.OBSERVER_MONIKER LIKE ?1 AND R.GMT >= ?2 AND R.GMT <= ?3 "
        "ORDER BY E.GEOCODED_EVENT_ID",
        connection, Cursor_Unspecified, Lock_Unspecified, Option_Unspecified,
        {Variant(observer), Variant(from.value_or(-1e300)), Variant(to.value_or(1e300))});
  } else {
    ids->Open(
        "SELECT GEOCODED_EVENT_ID FROM GEOCODED_EVENTS WHERE OBSERVER_MONIKER LIKE ?1 "
        "ORDER BY GEOCODED_EVENT_ID",
        connection, Cursor_Unspecified, Lock_Unspecified, Option_Unspecified, {Variant(observer)});
  }
  return ids;
}

// One event at a time, the identifiers `select` opens on a connection: the rows that load,
// and each one that does not named.
template <class Select>
void Load_One_By_One(Loaded_Events& loaded, Select select) {
  auto connection = Connection::Create();
  connection->Open(Database::Create()->ConnectionString());
  Object_Ref link(connection);
  std::shared_ptr<Recordset> ids = select(link);
  for (; !ids->At_EOF(); ids->MoveNext()) {
    const Variant key = ids->Field_Value("GEOCODED_EVENT_ID");
    std::int32_t id = 0;
    try {
      id = key.To_Long();
    } catch (const Error& e) {
      const double wide = key.To_Double();
      loaded.skipped.push_back({static_cast<std::int64_t>(wide), "GEOCODED_EVENTS",
                                static_cast<std::int64_t>(wide), "GEOCODED_EVENT_ID",
                                e.Description()});
      continue;
    }
    auto event = Geocoded_Event::Create();
    try {
      event->Load_by_Id(id);
    } catch (const Database_Error&) {
      throw;
    } catch (const Error& e) {
      loaded.skipped.push_back(Find_Failure(link, id, e));
      continue;
    }
    if (event->Id() != -1) loaded.set->Add(std::move(event));
  }
  ids->Close();
  connection->Close();
}

// Runs `load` on the set; when a row does not convert, loads the events one at a time
// instead, the identifiers from `select`.
template <class Load, class Select>
Loaded_Events Load_With_Fallback(Load load, Select select) {
  Loaded_Events loaded;
  try {
    load(*loaded.set);
    return loaded;
  } catch (const Database_Error&) {
    throw;  // the database itself failed: nothing to go on with
  } catch (const Error&) {
    // A row did not convert: find it, and load the others.
  }
  loaded.set = Geocoded_EventSet::Create();
  Load_One_By_One(loaded, select);
  return loaded;
}

}  // namespace

Loaded_Events Load_Events(const std::string& observer, std::optional<double> from,
                          std::optional<double> to) {
  return Load_With_Fallback(
      [&](Geocoded_EventSet& set) {
        if (from || to) {
          set.Load_by_Filter(from.value_or(-1e300), to.value_or(1e300), observer);
        } else {
          set.Load_All_for_Observer(observer);
        }
      },
      [&](const Object_Ref& connection) { return Selected_Ids(connection, observer, from, to); });
}

Loaded_Events Load_Events_After(std::int32_t id, std::int32_t most) {
  return Load_With_Fallback(
      [&](Geocoded_EventSet& set) {
        // Both numbers are the command's own, never outside text.
        set.Load_from_SQL("SELECT * FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID > " +
                          std::to_string(id) + " ORDER BY GEOCODED_EVENT_ID LIMIT " +
                          std::to_string(most));
      },
      [&](const Object_Ref& connection) {
        auto ids = Recordset::Create();
        ids->Open(
            "SELECT GEOCODED_EVENT_ID FROM GEOCODED_EVENTS WHERE GEOCODED_EVENT_ID > ?1 "
            "ORDER BY GEOCODED_EVENT_ID LIMIT ?2",
            connection, Cursor_Unspecified, Lock_Unspecified, Option_Unspecified,
            {Variant(id), Variant(most)});
        return ids;
      });
}

Skipped_Row Describe_Failure(std::int32_t event_id, const Error& failure) {
  auto connection = Connection::Create();
  connection->Open(Database::Create()->ConnectionString());
  Skipped_Row found = Find_Failure(Object_Ref(connection), event_id, failure);
  connection->Close();
  return found;
}

std::optional<Skipped_Row> Unwritable(const Geocoded_Event& event) {
  const std::shared_ptr<GPS_Reading>& reading = event.GPS();
  if (!reading) return std::nullopt;
  try {
    Civil_From_Serial(reading->GMT());
  } catch (const Error&) {
    return Skipped_Row{event.Id(), "GPS_READINGS", reading->Id(), "GMT",
                       "not a date from the year 100 to 9999"};
  }
  return std::nullopt;
}

void Report_Skipped(const char* command, const std::vector<Skipped_Row>& skipped) {
  constexpr std::size_t Shown = 20;
  for (std::size_t i = 0; i < skipped.size() && i < Shown; ++i) {
    const Skipped_Row& row = skipped[i];
    std::fprintf(stderr, "%s: left out event %lld: %s row %lld%s%s: %s\n", command,
                 static_cast<long long>(row.event_id), row.table.c_str(),
                 static_cast<long long>(row.id), row.column.empty() ? "" : ", column ",
                 row.column.c_str(), row.reason.c_str());
  }
  if (skipped.size() > Shown)
    std::fprintf(stderr, "%s: and %zu more\n", command, skipped.size() - Shown);
  if (!skipped.empty())
    std::fprintf(stderr, "%s: %s left out: %s\n", command,
                 Counted(skipped.size(), "event", "events").c_str(),
                 skipped.size() == 1 ? "its row does not convert" : "their rows do not convert");
}

}  // namespace morvek::tool

// Event_Cursor: the events of a selection read row by row from one query, joined to their
// readings where that gives what a query per reading gives (joined_rows.hpp).
//
// The workload is an export or a report over every event of a large database: one pass,
// each row turned into an event and handed over before the next is stepped, so memory
// does not grow with the number of rows.

#include "morvek/event_cursor.hpp"

#include <optional>
#include <string>
#include <vector>

#include "storage/call_connection.hpp"
#include "storage/engine_error.hpp"
#include "storage/joined_rows.hpp"

namespace morvek {
namespace {

// The query's text is made of the library's own fragments only; every value of the
// selection is a numbered parameter.
struct Query_Text {
  std::string joined;  // events, the marker column, their readings' columns
  std::string plain;   // events' columns only: each event then loads its reading
  Args parameters;
};

Query_Text Text_Of(const Event_Query& query) {
  const bool window = query.from || query.to;
  // A window needs the reading's row; the track order needs its time.
  const char* join = window ? "JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID "
                            : "LEFT JOIN GPS_READINGS AS R ON R.GPS_READING_ID = E.GPS_READING_ID ";
  std::string where = "WHERE E.OBSERVER_MONIKER LIKE ?1";
  Args parameters{Variant(query.observer)};
  auto bind = [&](const char* condition, Variant value) {
    parameters.push_back(std::move(value));
    where += std::string(" AND ") + condition + std::to_string(parameters.size());
  };
  if (query.from) bind("R.GMT >= ?", Variant(*query.from));
  if (query.to) bind("R.GMT <= ?", Variant(*query.to));
  if (query.event_type) bind("E.EVENT_TYPE_ID = ?", Variant(*query.event_type));
  // The observer column compares without regard to letter case (NOCASE on SQLite, citext
  // on PostgreSQL); a concatenation is plain text, so "Ann" and "ann" stay two groups.
  // Readings without a row (GMT Null) come first on both engines.
  const char* order = query.order == Event_Order::Identifier
                          ? " ORDER BY E.GEOCODED_EVENT_ID"
                          : " ORDER BY E.OBSERVER_MONIKER || '', R.GMT IS NOT NULL, R.GMT, "
                            "E.GEOCODED_EVENT_ID";
  Query_Text text;
  const bool needs_reading = window || query.order != Event_Order::Identifier;
  text.joined = std::string("SELECT E.*, 0 AS ") + detail::Joined_Query::kMarker +
                ", R.* FROM GEOCODED_EVENTS AS E " + join + where + order;
  text.plain = std::string("SELECT E.* FROM GEOCODED_EVENTS AS E ") + (needs_reading ? join : "") +
               where + order;
  text.parameters = std::move(parameters);
  return text;
}

}  // namespace

struct Event_Cursor::State {
  detail::Call_Connection call;  // first: it outlives the statements on its connection
  std::optional<detail::Joined_Query> joined;
  // Where the joined rows cannot stand for a query per reading: the events' own rows.
  std::optional<detail::Lent_Statement> plain;
  std::shared_ptr<detail::Row_View> plain_view;
  Object_Ref plain_row;
  bool row_ready = false;
  bool stepped = true;  // the query's first step is taken when it starts
  bool ended = false;
  std::int64_t rows = 0;
  std::shared_ptr<Geocoded_Event> event = Geocoded_Event::Create();

  void Step() {
    if (joined) {
      joined->Next();
      row_ready = joined->Row_Ready();
    } else {
      row_ready = (*plain)->Step();
      if (row_ready) plain_view->Show_Statement_Row(**plain);
    }
  }
  const Object_Ref& Row() const { return joined ? joined->Row() : plain_row; }

  // A failed call fails the batch it runs in, or drops the thread's connection.
  void Failed() noexcept {
    if (detail::Joint_Write* joint = detail::Current_Joint_Write(); joint && call.Joined()) {
      detail::Fail_Joint_Write(*joint);
    } else {
      call.Drop();
    }
  }
};

Event_Cursor::Event_Cursor(const Event_Query& query) : state_(std::make_unique<State>()) {
  State& s = *state_;
  const Query_Text text = Text_Of(query);
  try {
    detail::Engine_Connection& db = s.call.Engine();
    s.joined.emplace(db, text.joined, text.parameters, "GEOCODED_EVENT_ID", "GPS_READING_ID");
    if (s.joined->Usable()) {
      s.row_ready = s.joined->Row_Ready();
      return;
    }
    s.joined.reset();
    s.plain.emplace(db.Prepare_Cached(text.plain, detail::kRecordsetSource));
    for (std::size_t i = 0; i < text.parameters.size(); ++i)
      (*s.plain)->Bind(static_cast<int>(i + 1), text.parameters[i]);
    s.row_ready = (*s.plain)->Step();
    s.plain_view = std::make_shared<detail::Row_View>(**s.plain, 0, (*s.plain)->Column_Count());
    s.plain_row = Object_Ref(s.plain_view);
    if (s.row_ready) s.plain_view->Show_Statement_Row(**s.plain);
  } catch (...) {
    s.Failed();
    throw;
  }
}

Event_Cursor::~Event_Cursor() = default;

bool Event_Cursor::Next() {
  State& s = *state_;
  if (s.ended) return false;
  if (detail::Joint_Write* joint = detail::Current_Joint_Write();
      joint != nullptr && s.call.Joined() && joint->spent)
    detail::Raise_Spent_Joint_Write();
  if (!s.stepped) {
    try {
      s.Step();
    } catch (...) {
      s.ended = true;
      s.Failed();
      throw;
    }
  }
  s.stepped = false;
  if (!s.row_ready) {
    s.ended = true;
    return false;
  }
  ++s.rows;
  // A caller that keeps the last event keeps it as it was.
  if (s.event.use_count() > 1) s.event = Geocoded_Event::Create();
  try {
    s.event->Load_from_Recordset(s.Row());
  } catch (...) {
    if (s.call.Joined()) s.Failed();  // a batch is rolled back as by any failed load
    throw;
  }
  return true;
}

const std::shared_ptr<Geocoded_Event>& Event_Cursor::Event() const noexcept {
  return state_->event;
}

std::int64_t Event_Cursor::Rows_Read() const noexcept { return state_->rows; }

}  // namespace morvek

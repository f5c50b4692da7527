#include "position_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "command_line.hpp"
#include "database_file.hpp"
#include "morvek/database.hpp"
#include "morvek/error.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"

namespace morvek::tool {
namespace {

// A batch is written in statements of these sizes (largest first), so that a session
// prepares at most a handful of statement texts whatever the sizes of its batches.
constexpr std::size_t Chunk_Sizes[] = {256, 64, 16, 4, 1};

// The columns of a reading, with those of the complete fix (schema version 2 on, which a
// database with field units has).
constexpr const char* Reading_Columns =
    "INSERT INTO GPS_READINGS (GMT, LATITUDE, LONGITUDE, SPEED, DIRECTION, LOCKED, ALTITUDE, "
    "GEOID_SEPARATION, FIX_QUALITY, FIX_MODE, SATELLITES_USED, SATELLITES_IN_VIEW, PDOP, HDOP, "
    "VDOP, ERROR_LATITUDE, ERROR_LONGITUDE, ERROR_ALTITUDE, MAGNETIC_VARIATION) VALUES ";
constexpr int Reading_Values = 19;

Variant Value_Of(const std::optional<double>& value) {
  return value ? Variant(*value) : Variant::Null();
}
Variant Value_Of(const std::optional<std::int16_t>& value) {
  return value ? Variant(*value) : Variant::Null();
}
// A coordinate as a reading stores it: the Single when the value is one, else exactly.
Variant Coordinate_Of(double value) {
  const float single = static_cast<float>(value);
  return static_cast<double>(single) == value ? Variant(single) : Variant(value);
}
constexpr const char* Event_Columns =
    "INSERT INTO GEOCODED_EVENTS (NAME, OBSERVER_MONIKER, EVENT_TYPE_ID, NOTES, "
    "GPS_READING_ID) VALUES ";
constexpr int Event_Values = 5;

// "INSERT ... VALUES (?1, ?2), (?3, ?4)" for `rows` rows of `values` parameters.
std::string Insert_Text(const char* head, int values, std::size_t rows, const char* tail) {
  std::string sql = head;
  int parameter = 1;
  for (std::size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? "(" : ", (";
    for (int v = 0; v < values; ++v) {
      if (v > 0) sql += ", ";
      sql += "?" + std::to_string(parameter++);
    }
    sql += ")";
  }
  return sql + tail;
}

// The writer thread's connection and the statement texts it uses.
class Batch_Session {
 public:
  explicit Batch_Session(const std::string& connection_string)
      : connection_string_(connection_string), server_(Names_Server(connection_string)) {
    // What a new reading holds where a fix says nothing.
    auto blank = GPS_Reading::Create();
    blank_ = blank->As_Fix();
  }

  void Open() {
    if (!connection_.Is_Nothing()) return;
    Object_Ref connection = Create_Object("Morvek.Connection");
    connection.Call("Open", {Variant(connection_string_)});
    connection_ = connection;
  }
  // After a failure the session starts again from a new connection.
  void Close() noexcept {
    try {
      if (!connection_.Is_Nothing()) connection_.Call("Close");
    } catch (const Error&) {
    }
    connection_ = Object_Ref();
  }

  void Write(const std::vector<const Pending_Position*>& positions) {
    Open();
    Run(server_ ? "BEGIN" : "BEGIN IMMEDIATE");
    try {
      std::vector<std::int32_t> readings;
      readings.reserve(positions.size());
      for (auto chunk : Chunks(positions.size())) Insert_Readings(positions, chunk, readings);
      for (auto chunk : Chunks(positions.size())) Insert_Events(positions, chunk, readings);
      Run("COMMIT");
    } catch (...) {
      try {
        Run("ROLLBACK");
      } catch (const Error&) {
        // Closing the connection ends the transaction as well.
      }
      throw;
    }
  }

 private:
  struct Chunk {
    std::size_t first, size;
  };
  static std::vector<Chunk> Chunks(std::size_t count) {
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    for (std::size_t size : Chunk_Sizes)
      for (; count - at >= size; at += size) chunks.push_back({at, size});
    return chunks;
  }

  std::shared_ptr<Recordset> Run(const std::string& sql, const Args& parameters = {}) {
    auto rows = Recordset::Create();
    rows->Open(sql, connection_, Cursor_Unspecified, Lock_Unspecified, Option_Unspecified,
               parameters);
    return rows;
  }

  const std::string& Text(std::map<std::size_t, std::string>& texts, const char* head, int values,
                          std::size_t rows, const char* tail) {
    std::string& text = texts[rows];
    if (text.empty()) text = Insert_Text(head, values, rows, tail);
    return text;
  }

  void Insert_Readings(const std::vector<const Pending_Position*>& positions, Chunk chunk,
                       std::vector<std::int32_t>& ids) {
    Args values;
    values.reserve(chunk.size * Reading_Values);
    for (std::size_t i = chunk.first; i < chunk.first + chunk.size; ++i) {
      const Fix& f = positions[i]->fix;
      const Fix_Extras& x = f.extras;
      values.push_back(Variant::Date(f.gmt.value_or(*blank_.gmt)));
      values.push_back(Coordinate_Of(f.latitude.value_or(*blank_.latitude)));
      values.push_back(Coordinate_Of(f.longitude.value_or(*blank_.longitude)));
      values.push_back(Variant(f.speed.value_or(*blank_.speed)));
      values.push_back(Variant(f.direction.value_or(*blank_.direction)));
      values.push_back(Variant(f.locked.value_or(*blank_.locked)));
      for (const std::optional<double>* real : {&x.altitude, &x.geoid_separation})
        values.push_back(Value_Of(*real));
      for (const std::optional<std::int16_t>* whole :
           {&x.quality, &x.mode, &x.satellites_used, &x.satellites_in_view})
        values.push_back(Value_Of(*whole));
      for (const std::optional<double>* real :
           {&x.pdop, &x.hdop, &x.vdop, &x.error_latitude, &x.error_longitude, &x.error_altitude,
            &x.magnetic_variation})
        values.push_back(Value_Of(*real));
    }
    std::shared_ptr<Recordset> rows = Run(Text(reading_texts_, Reading_Columns, Reading_Values,
                                               chunk.size, " RETURNING GPS_READING_ID"),
                                          values);
    std::vector<std::int32_t> returned;
    for (; !rows->At_EOF(); rows->MoveNext()) returned.push_back(rows->Field_Value_At(0).To_Long());
    rows->Close();
    if (returned.size() != chunk.size)
      throw Failure("the database returned " + std::to_string(returned.size()) +
                    " reading identifiers for " + std::to_string(chunk.size) + " readings");
    // The identifiers are assigned in the order of the rows; the order in which RETURNING
    // gives them back is not promised.
    std::sort(returned.begin(), returned.end());
    ids.insert(ids.end(), returned.begin(), returned.end());
  }

  void Insert_Events(const std::vector<const Pending_Position*>& positions, Chunk chunk,
                     const std::vector<std::int32_t>& readings) {
    Args values;
    values.reserve(chunk.size * Event_Values);
    for (std::size_t i = chunk.first; i < chunk.first + chunk.size; ++i) {
      const Pending_Position& p = *positions[i];
      values.push_back(Variant(p.name));
      values.push_back(Variant(p.observer));
      values.push_back(Variant(p.event_type));
      values.push_back(Variant(p.notes));
      values.push_back(Variant(readings[i]));
    }
    Run(Text(event_texts_, Event_Columns, Event_Values, chunk.size, ""), values);
  }

  const std::string connection_string_;
  const bool server_;
  Fix blank_;
  Object_Ref connection_;
  std::map<std::size_t, std::string> reading_texts_, event_texts_;
};

// Says when batches fail, without a line for every batch while the database is away: the
// first failure, then a reason that changes, then a count every ten seconds.
class Failure_Log {
 public:
  void Note(std::size_t positions, const std::string& why) {
    const auto now = std::chrono::steady_clock::now();
    unsaid_ += positions;
    if (why == last_why_ && now - last_said_ < std::chrono::seconds(10)) return;
    std::fprintf(stderr, "serve: %zu positions not stored: %s\n", unsaid_, why.c_str());
    unsaid_ = 0;
    last_why_ = why;
    last_said_ = now;
  }

 private:
  std::size_t unsaid_ = 0;
  std::string last_why_;
  std::chrono::steady_clock::time_point last_said_{};
};

}  // namespace

Position_Writer::Position_Writer(std::string connection_string, Limits limits)
    : connection_string_(std::move(connection_string)), limits_(limits) {
  const std::size_t writers =
      Names_Server(connection_string_) ? std::max<std::size_t>(limits.writers, 1) : 1;
  std::string failure;
  for (std::size_t i = 0; i < writers && failure.empty(); ++i) {
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    threads_.emplace_back(&Position_Writer::Run, this, std::move(opened));
    failure = result.get();
  }
  if (!failure.empty()) {
    Stop();
    throw Failure("cannot open the database for positions: " + failure);
  }
}

Position_Writer::~Position_Writer() { Stop(); }

void Position_Writer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  room_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

bool Position_Writer::Queue(Request& request, std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  const std::size_t count = request.positions.size();
  // A request larger than the whole queue still goes in when the queue is empty.
  auto fits = [&] {
    return stopping_ || queued_positions_ == 0 || queued_positions_ + count <= limits_.most_waiting;
  };
  if (!room_.wait_for(lock, patience, fits) || stopping_) return false;
  queued_positions_ += count;
  queue_.push_back(std::move(request));
  lock.unlock();
  work_.notify_one();
  return true;
}

Write_Outcome Position_Writer::Write(std::vector<Pending_Position> positions) {
  if (positions.empty()) return {true, {}};
  Request request;
  request.positions = std::move(positions);
  request.waited_for = true;
  std::future<Write_Outcome> outcome = request.done.get_future();
  if (!Queue(request, std::chrono::milliseconds(0)))
    return {false, "the server has more positions waiting than it keeps"};
  return outcome.get();
}

bool Position_Writer::Submit(std::vector<Pending_Position> positions,
                             std::chrono::milliseconds patience) {
  if (positions.empty()) return true;
  Request request;
  request.positions = std::move(positions);
  return Queue(request, patience);
}

void Position_Writer::Run(std::promise<std::string> opened) {
  Batch_Session session(connection_string_);
  try {
    session.Open();
    opened.set_value({});
  } catch (const Error& e) {
    opened.set_value(e.Description());
    return;
  } catch (const std::exception& e) {
    opened.set_value(e.what());
    return;
  }
  Failure_Log failure_log;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and everything queued is written
    std::vector<Request> batch;
    std::size_t count = 0;
    while (!queue_.empty() &&
           (batch.empty() || count + queue_.front().positions.size() <= limits_.most_per_batch)) {
      count += queue_.front().positions.size();
      batch.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    queued_positions_ -= count;
    lock.unlock();
    room_.notify_all();

    std::vector<const Pending_Position*> positions;
    positions.reserve(count);
    for (const Request& request : batch)
      for (const Pending_Position& p : request.positions) positions.push_back(&p);
    Write_Outcome outcome{true, {}};
    try {
      session.Write(positions);
      written_ += count;
      ++batches_;
    } catch (const Error& e) {
      outcome = {false, e.Description()};
    } catch (const std::exception& e) {
      outcome = {false, e.what()};
    }
    if (!outcome.durable) {
      ++failed_;
      session.Close();
      failure_log.Note(count, outcome.why);
    }
    for (Request& request : batch)
      if (request.waited_for) request.done.set_value(outcome);
    lock.lock();
  }
  lock.unlock();
  session.Close();
  Close_Thread_Connections();
}

}  // namespace morvek::tool

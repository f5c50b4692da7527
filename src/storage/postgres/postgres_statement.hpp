#pragma once
// The PostgreSQL engine's prepared statement: a named statement on the server, described
// when it is prepared (parameter types and result columns, with the table columns they
// read), run with text parameters, its rows read as text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/engine.hpp"
#include "storage/postgres/postgres_session.hpp"

namespace morvek::detail {

class Postgres_Statement final : public Engine_Statement {
 public:
  // Prepares the one statement of `sql` (written with ?N markers) on `session`.
  Postgres_Statement(Postgres_Session& session, std::string_view sql, const char* source);
  ~Postgres_Statement() override;
  Postgres_Statement(const Postgres_Statement&) = delete;
  Postgres_Statement& operator=(const Postgres_Statement&) = delete;

  void Bind(int index, const Variant& value) override;
  bool Step() override;
  void Reset() noexcept override;
  int Column_Count() const override { return static_cast<int>(columns_.size()); }
  const Column_Info& Column(int index) const override;
  Variant Value(int index, Column_Kind kind) const override;
  std::int64_t Rows_Changed() const override { return rows_changed_; }
  void Protect_Next_Run() override { protect_next_ = true; }

 private:
  void Prepare_On_Server();
  void Describe(const PGresult* description);
  void Execute();

  Postgres_Session& session_;
  std::string sql_;  // as the server is given it
  const char* source_;
  std::string name_;
  std::uint64_t generation_ = 0;
  std::vector<Pg_Value_Class> parameter_classes_;
  std::vector<Variant> parameters_;
  std::vector<std::optional<std::string>> texts_;  // a run's parameters as the server reads them
  std::vector<const char*> values_;
  std::vector<int> lengths_, formats_;
  std::vector<Column_Info> columns_;
  std::vector<Pg_Value_Class> column_classes_;
  Pg_Result result_;
  bool executed_ = false;
  bool stale_ = false;         // the server said it no longer fits its tables: prepare again
  bool query_ = false;         // a SELECT, whose result's shape follows its tables
  bool protect_next_ = false;  // Protect_Next_Run was asked
  // The transaction (Postgres_Session::Transaction_Serial) it was prepared or last run
  // in; 0 for none.
  std::uint64_t known_in_transaction_ = 0;
  int row_ = -1;
  std::int64_t rows_changed_ = 0;
};

}  // namespace morvek::detail

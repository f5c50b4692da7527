// The PostgreSQL engine's connection: opening it from the connection string's pairs, and
// transactions, keys and statements on it.

#include "storage/postgres/postgres_engine.hpp"
#include "storage/postgres/postgres_libpq.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <set>

#include "common/names.hpp"
#include "morvek/recordset.hpp"
#include "storage/engine_error.hpp"
#include "storage/postgres/postgres_session.hpp"
#include "storage/postgres/postgres_statement.hpp"

namespace morvek::detail {
namespace {

class Postgres_Connection final : public Engine_Connection {
 public:
  explicit Postgres_Connection(std::unique_ptr<Postgres_Session> session)
      : session_(std::move(session)) {}
  // Cached statements release their names on the session: they go before it does.
  ~Postgres_Connection() override { Drop_Cached_Statements(); }
  Postgres_Connection(const Postgres_Connection&) = delete;
  Postgres_Connection& operator=(const Postgres_Connection&) = delete;

  std::unique_ptr<Engine_Statement> Prepare(std::string_view sql, const char* source) override {
    return std::make_unique<Postgres_Statement>(*session_, sql, source);
  }
  void Execute_Fixed(const char* sql, const char* source) override {
    session_->Execute(sql, source);
  }
  // Writers of different rows do not wait for each other; one that changes a row another
  // transaction holds waits for it up to Lock_Wait_Limit() (lock_timeout).
  void Begin_Write(const char* source) override { session_->Begin(source); }
  void Commit(const char* source) override { session_->Commit(source); }
  void Rollback() noexcept override { session_->Rollback(); }
  bool In_Transaction() const override { return session_->In_Transaction(); }
  std::vector<std::string> Primary_Key(const std::string& schema, const std::string& table,
                                       const char* source) override {
    return session_->Primary_Key(schema, table, source);
  }
  // Kept between calls, the session serves the next one as a new connection would: it
  // is opened again when the server closed it (Postgres_Session::Ready). Its prepared
  // statements and what it learnt of types and table columns stay: a statement whose
  // table another connection changed is planned again by the server, which says so when
  // the result changed shape (the statement is then prepared again, Postgres_Statement).
  // Primary keys are read again, as the server says nothing when one changes.
  bool Ready_For_Reuse(const char*) override {
    session_->Forget_Keys();
    return true;
  }
  std::string Last_Insert_Condition() const override { return {}; }
  std::uint64_t Tables_Generation() override { return session_->Catalog_Generation(); }
  // Class 42 (an undefined table or column, a type that does not match), a cached plan
  // whose result changed (0A000) or a prepared statement that is gone (26000).
  bool Is_Schema_Mismatch(const Database_Error& error) const override {
    const std::string& state = error.Engine_State();
    return state.rfind("42", 0) == 0 || state == "0A000" || state == "26000";
  }

 private:
  std::unique_ptr<Postgres_Session> session_;
};

// The keywords libpq accepts, as this libpq knows them.
const std::set<std::string>& Libpq_Keywords() {
  static const std::set<std::string> keywords = [] {
    std::set<std::string> names;
    if (PQconninfoOption* options = Libpq().PQconndefaults()) {
      for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
        names.insert(o->keyword);
      Libpq().PQconninfoFree(options);
    }
    return names;
  }();
  return keywords;
}

// The libpq keyword of a connection string key ("" for a key that is ignored).
std::string Keyword_Of(const std::string& key, const char* source) {
  struct Alias {
    const char* key;
    const char* keyword;
  };
  static constexpr Alias kAliases[] = {
      {"server", "host"},     {"data source", "host"},
      {"database", "dbname"}, {"initial catalog", "dbname"},
      {"user id", "user"},    {"uid", "user"},
      {"username", "user"},   {"user name", "user"},
      {"pwd", "password"},    {"persist security info", ""},
  };
  for (const Alias& a : kAliases)
    if (key == a.key) return a.keyword;
  if (Libpq_Keywords().count(key) != 0) return key;  // libpq's own keywords pass through
  Raise_Storage_Error(error_number::Database, source,
                      "The connection string key \"" + Printable_Setting(key) +
                          "\" is not known to the PostgreSQL provider");
}

}  // namespace

Postgres_Parameters Prepare_Postgres_Parameters(const Connection_Settings& settings,
                                                const char* source) {
  Postgres_Parameters prepared;
  auto& parameters = prepared.parameters;
  Pg_Redaction& redaction = prepared.redaction;
  auto set = [&parameters](const std::string& keyword, std::string value) {
    auto same = [&keyword](const auto& p) { return p.first == keyword; };
    parameters.erase(std::remove_if(parameters.begin(), parameters.end(), same), parameters.end());
    parameters.emplace_back(keyword, std::move(value));
  };
  for (const auto& [key, value] : settings.pairs) {
    const std::string keyword = Keyword_Of(key, source);
    if (keyword.empty()) continue;
    // libpq reads values as C strings: text after a NUL would be dropped unseen.
    if (value.find('\0') != std::string::npos)
      Raise_Storage_Error(
          error_number::Database, source,
          "The connection string's " + Printable_Setting(key) + " holds a NUL character");
    if (keyword == "password" || keyword == "sslpassword") {
      // Never shown (a very short one is left alone: it could stand for any letters).
      if (value.size() >= 4) redaction.replacements.emplace_back(value, "(password)");
    } else if (const std::string folded = Fold_Case(value);
               folded.find("pwd") != std::string::npos ||
               folded.find("password") != std::string::npos) {
      // A value that names a password has most likely swallowed the password pair after
      // it ("Host=db Password=x"). libpq and the server show values, or parts of them
      // (one host of a list, one word of options), in their texts: it is refused here.
      Raise_Storage_Error(error_number::Database, source,
                          "The connection string's " + Printable_Setting(key) + " (\"" +
                              Printable_Setting(value) +
                              "\") names a password: is a \";\" missing before it?");
    } else if (Printable_Setting(value) != value) {
      // libpq quotes values in its texts ("could not translate host name ..."): a value
      // that may hold a following pair is shown shortened.
      redaction.replacements.emplace_back(value, Printable_Setting(value));
    }
    set(keyword, value);
  }
  if (std::none_of(parameters.begin(), parameters.end(),
                   [](const auto& p) { return p.first == "connect_timeout"; }))
    set("connect_timeout", "10");
  // Texts are UTF-8 throughout the library.
  set("client_encoding", "UTF8");
  set("fallback_application_name", "morvek");
  return prepared;
}

std::unique_ptr<Engine_Connection> Open_Postgres(const Connection_Settings& settings,
                                                 const char* source) {
  Postgres_Parameters prepared = Prepare_Postgres_Parameters(settings, source);
  Pg_Redaction& redaction = prepared.redaction;
  std::vector<const char*> keywords, values;
  for (const auto& [keyword, value] : prepared.parameters) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname 0: a database name is a name, never a connection string of its own.
  PGconn* connection = Libpq().PQconnectdbParams(keywords.data(), values.data(), 0);
  if (connection == nullptr)
    throw Database_Error(error_number::Database, source, "out of memory", 0, "08001");
  if (Libpq().PQstatus(connection) != CONNECTION_OK) {
    std::string text = One_Line_Text(Libpq().PQerrorMessage(connection));
    Libpq().PQfinish(connection);
    throw Database_Error(error_number::Database, source,
                         redaction.Apply(std::move(text)) + " (SQLSTATE 08001)", 0, "08001");
  }
  return std::make_unique<Postgres_Connection>(
      std::make_unique<Postgres_Session>(connection, std::move(redaction), source));
}

}  // namespace morvek::detail

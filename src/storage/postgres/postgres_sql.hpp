#pragma once
// Statement text as the PostgreSQL engine hands it to the server. The layer writes
// parameters ?1, ?2, ...; PostgreSQL numbers them $1, $2, ...

#include <string>
#include <string_view>

namespace morvek::detail {

struct Postgres_Text {
  std::string sql;
  bool has_statement = false;  // false for text of blanks, comments and semicolons only
};

// Rewrites every ?N marker outside literals, quoted names, comments and dollar-quoted
// text as $N; nothing else is touched, so outside text never enters the statement.
// A LIKE or ILIKE whose pattern is a marker on its own gets ESCAPE '' after it: the
// pattern then has no escape character, as in SQLite, so a "\" in it (an observer
// "CORP\ann") is an ordinary character instead of escaping the next one.
// Text holding a NUL character raises error_number::Database (the server would see the
// text before it only).
Postgres_Text Postgres_Statement_Text(std::string_view sql, const char* source);

}  // namespace morvek::detail

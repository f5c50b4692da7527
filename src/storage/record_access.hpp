#pragma once
// The four record-access patterns every persistent class follows. Each runs on the calling
// thread's connection for its shared connection string, kept open between calls
// (connection_cache.hpp) with the results of a connection of its own; inside a joint
// write (Write_Together, a Batch_Scope) they all use the joint write's.

#include <cstdint>
#include <functional>
#include <string>

#include "morvek/object.hpp"
#include "morvek/recordset.hpp"
#include "morvek/variant.hpp"

namespace morvek::detail {

// Read pattern: a static, optimistic recordset over `sql` (parameters bound to ?1, ?2 ...)
// handed to `row_reader`, then closed and detached.
void Read_Pattern(const std::string& sql, const std::function<void(const Object_Ref&)>& row_reader,
                  const Args& parameters = {});

// Write pattern: a pessimistic recordset over `select_sql` (parameters bound); AddNew when
// `add_new`; `assign` sets the columns; Update; then `after_update` (may be empty) reads
// the current row (the new identifier). Everything is one BEGIN IMMEDIATE transaction,
// committed (synchronous=FULL: on disk) before the call returns; on any failure,
// `after_update`'s included, nothing is written. Assigning a column when the select found
// no row and `add_new` is false raises database_error::No_Current_Record.
void Write_Pattern(const std::string& select_sql, bool add_new,
                   const std::function<void(Recordset&)>& assign,
                   const std::function<void(Recordset&)>& after_update,
                   const Args& parameters = {});

// Statement pattern: runs `sql` (parameters bound) and returns no rows.
// All patterns raise the errors of morvek/recordset.hpp; `sql` must be one statement.
void Statement_Pattern(const std::string& sql, const Args& parameters = {});

// Runs `body` as one joint write: every pattern it runs on this thread uses one connection
// (the thread's, for its shared connection string) and one write transaction, committed
// durably when `body` returns. If `body` or the commit fails, nothing of it is written,
// the objects registered with On_Rollback_Record are put back and the error goes on.
// A Write_Together inside another joint write (a Batch_Scope) joins it: its writes are
// then final only when that one commits, and a failure in it fails that one.
void Write_Together(const std::function<void()>& body);

// Registers a stored object's identifier and changed flag (fields of `owner`) with the
// enclosing joint write: a rollback sets them to `old_id` and true, as they were before
// the object's first save in the joint write. It does so only if `owner` is still alive
// then (an owner not held by a shared_ptr must outlive the joint write); the joint write
// keeps no more than that, and nothing once `owner` is released, however many objects it
// saves. Outside a joint write every write is final when it returns, and nothing is kept.
void On_Rollback_Record(Object& owner, std::int32_t& id, bool& changed, std::int32_t old_id);

// Late-bound row access for Load_from_Recordset, working on any recordset object: a
// morvek::Recordset directly, any other object through EOF, MoveNext and
// Fields.Item(name).Value by name.
bool At_End(const Object_Ref& recordset);
void Move_Next(const Object_Ref& recordset);
Variant Field_Value(const Object_Ref& recordset, std::string_view column);
// True when the recordset has the column (letter case ignored); for another object, when
// reading it does not raise Column_Not_Found (3265).
bool Has_Field(const Object_Ref& recordset, std::string_view column);
bool Has_Column(const Recordset& recordset, std::string_view column);

}  // namespace morvek::detail

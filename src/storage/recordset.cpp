// Recordset: opening a query into a static snapshot, moving, and reading and assigning
// field values. Writing the pending row back is in recordset_update.cpp.

#include "common/names.hpp"
#include "storage/connection_engine.hpp"
#include "storage/engine_error.hpp"
#include "storage/recordset_state.hpp"

namespace morvek {
namespace {

// Lock type 4 counts as writable beside the two named ones; with any other value AddNew and
// Set_Field_Value_At raise Not_Updatable.
bool Is_Writable_Lock(std::int32_t lock_type) {
  return lock_type == Lock_Pessimistic || lock_type == Lock_Optimistic || lock_type == 4;
}

[[noreturn]] void No_Current_Record() {
  detail::Raise_Storage_Error(
      database_error::No_Current_Record, detail::kRecordsetSource,
      "No current record: the recordset is at its end or the row no longer exists");
}

}  // namespace

// The target goes with the columns because its key_positions are indexes into them; kept, it would
// address the wrong columns of the next query.
void detail::Recordset_State::Clear() noexcept {
  columns.clear();
  rows.clear();
  position = 0;
  edit = detail::Edit_Mode::None;
  edit_row.clear();
  dirty.clear();
  target.reset();
}

Recordset::Recordset() : impl_(std::make_unique<detail::Recordset_State>()) {}
Recordset::~Recordset() = default;

std::shared_ptr<Recordset> Recordset::Create() { return std::make_shared<Recordset>(); }

void Recordset::Require_Open() const {
  if (!open_)
    detail::Raise_Storage_Error(database_error::Object_Closed, detail::kRecordsetSource,
                                "Operation is not allowed when the recordset is closed");
}

// The unnamed cursor type and options have no effect: a query gives a static snapshot whatever
// they ask for. The recordset counts as open only after the last row is read, so an error on the
// way leaves it closed and Open can be called again.
void Recordset::Open(const std::string& source, const Object_Ref& connection, std::int32_t,
                     std::int32_t lock_type, std::int32_t, const Args& parameters) {
  if (open_)
    detail::Raise_Storage_Error(database_error::Object_Open, detail::kRecordsetSource,
                                "Operation is not allowed when the recordset is open");
  std::shared_ptr<Connection> conn = impl_->connection;
  if (!connection.Is_Nothing()) {
    conn = connection.As<Connection>();
    if (conn == nullptr) Raise(error_number::Type_Mismatch);
  }
  detail::Engine_Connection& engine = detail::Open_Engine_Of(conn.get(), detail::kRecordsetSource);
  if (lock_type != Lock_Unspecified) lock_type_ = lock_type;

  detail::Lent_Statement statement = engine.Prepare_Cached(source, detail::kRecordsetSource);
  for (std::size_t i = 0; i < parameters.size(); ++i)
    statement->Bind(static_cast<int>(i + 1), parameters[i]);

  impl_->Clear();
  impl_->connection = conn;
  // The columns are taken after the first step: a statement kept from an earlier call is
  // compiled again there when the schema changed meanwhile.
  bool row_ready = statement->Step();
  const int count = statement->Column_Count();
  // Returns with open_ still false, so At_EOF or Record_Count after an INSERT raises
  // Object_Closed.
  if (count == 0) {  // a statement: it runs and returns no rows
    if (row_ready) statement->Run();
    return;
  }
  std::vector<detail::Column_Info> columns;
  columns.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) columns.push_back(statement->Column(i));
  std::vector<detail::Row> rows;
  // The first pass takes the row already fetched above; stepping before it would lose that row. A
  // query without rows skips the loop and opens with position 0 equal to rows.size(), which is the
  // end.
  for (; row_ready; row_ready = statement->Step()) {
    detail::Row row;
    row.reserve(columns.size());
    for (int i = 0; i < count; ++i) row.push_back(statement->Value(i, columns[i].kind));
    rows.push_back(std::move(row));
  }
  impl_->columns = std::move(columns);
  impl_->rows = std::move(rows);
  open_ = true;
}

void Recordset::Close() noexcept {
  impl_->Clear();
  open_ = false;
}

bool Recordset::At_EOF() const {
  Require_Open();
  return impl_->At_End();
}

// Means an empty snapshot and nothing else: position starts at 0 and cannot stand before the first
// row. A row being added counts as a row.
bool Recordset::At_BOF() const {
  Require_Open();
  return impl_->rows.empty() && impl_->edit != detail::Edit_Mode::Adding;
}

// Update comes before the end check because it may move the position: with 3 rows and a row being
// added, it stores the new row at index 3 and makes it current, and the step then leads to 4, the
// end. If Update raises, the position and the pending change stay.
void Recordset::MoveNext() {
  Require_Open();
  if (impl_->edit != detail::Edit_Mode::None) Update();
  if (impl_->At_End()) No_Current_Record();
  ++impl_->position;
}

void Recordset::MoveFirst() {
  Require_Open();
  if (impl_->edit != detail::Edit_Mode::None) Update();
  impl_->position = 0;
}

void Recordset::AddNew() {
  Require_Open();
  if (!Is_Writable_Lock(lock_type_))
    detail::Raise_Storage_Error(database_error::Not_Updatable, detail::kRecordsetSource,
                                "The recordset is read-only");
  if (impl_->edit != detail::Edit_Mode::None) Update();
  // Called for its check: a query that does not read exactly one table fails here, before the new
  // row is started, and not at Update.
  impl_->Target();
  // The Nulls are only what reads show until Update. Insert_Row names just the dirty columns, so
  // an unassigned one gets the table's default and not an explicit Null.
  impl_->edit_row.assign(impl_->columns.size(), Variant::Null());
  impl_->dirty.assign(impl_->columns.size(), false);
  impl_->edit = detail::Edit_Mode::Adding;
}

void Recordset::Update() {
  Require_Open();
  if (impl_->edit == detail::Edit_Mode::None) return;
  impl_->Write_Pending();
}

// AddNew and assignments leave position alone, so the row that was current before them is current
// again with its snapshot values.
void Recordset::CancelUpdate() noexcept {
  impl_->edit = detail::Edit_Mode::None;
  impl_->edit_row.clear();
  impl_->dirty.clear();
}

// Rows already read stay readable after detaching, since reads use the snapshot alone. An object
// that is not a Connection raises Type_Mismatch and the old connection stays.
void Recordset::Set_ActiveConnection(const Object_Ref& connection) {
  if (connection.Is_Nothing()) {
    impl_->connection.reset();
    return;
  }
  auto conn = connection.As<Connection>();
  if (conn == nullptr) Raise(error_number::Type_Mismatch);
  impl_->connection = std::move(conn);
}

Object_Ref Recordset::ActiveConnection() const {
  if (impl_->connection == nullptr) return Object_Ref();
  return Object_Ref(impl_->connection);
}

std::int32_t Recordset::Record_Count() const {
  Require_Open();
  return static_cast<std::int32_t>(impl_->rows.size());
}

std::int32_t Recordset::Column_Count() const {
  Require_Open();
  return static_cast<std::int32_t>(impl_->columns.size());
}

const std::string& Recordset::Column_Name(std::int32_t position) const {
  Require_Open();
  if (position < 0 || static_cast<std::size_t>(position) >= impl_->columns.size())
    detail::Raise_Storage_Error(database_error::Column_Not_Found, detail::kRecordsetSource,
                                "Column not found: position " + std::to_string(position));
  return impl_->columns[static_cast<std::size_t>(position)].name;
}

// The first match wins when names repeat: for ID, NAME, id the name Id gives 0.
std::int32_t Recordset::Column_Position(std::string_view column) const {
  Require_Open();
  for (std::size_t i = 0; i < impl_->columns.size(); ++i)
    if (detail::Equal_Ignoring_Case(impl_->columns[i].name, column))
      return static_cast<std::int32_t>(i);
  detail::Raise_Storage_Error(database_error::Column_Not_Found, detail::kRecordsetSource,
                              "Column not found: " + std::string(column));
}

Variant Recordset::Field_Value(std::string_view column) const {
  return Field_Value_At(Column_Position(column));
}

void Recordset::Set_Field_Value(std::string_view column, Variant value) {
  Set_Field_Value_At(Column_Position(column), std::move(value));
}

Variant Recordset::Field_Value_At(std::int32_t position) const {
  Column_Name(position);  // range check
  const auto i = static_cast<std::size_t>(position);
  // The pending row comes first, so a value just assigned reads back before Update, and a row
  // being added can be read even on an empty snapshot.
  if (impl_->edit != detail::Edit_Mode::None) return impl_->edit_row[i];
  if (impl_->At_End()) No_Current_Record();
  return impl_->rows[impl_->position][i];
}

// The checks and the conversion come before the edit state changes, so a refused value neither
// starts an edit nor alters a pending one.
void Recordset::Set_Field_Value_At(std::int32_t position, Variant value) {
  const std::string& name = Column_Name(position);  // range check
  const auto i = static_cast<std::size_t>(position);
  if (!Is_Writable_Lock(lock_type_))
    detail::Raise_Storage_Error(database_error::Not_Updatable, detail::kRecordsetSource,
                                "The recordset is read-only");
  if (impl_->edit == detail::Edit_Mode::None && impl_->At_End()) No_Current_Record();
  const detail::Write_Target& target = impl_->Target();
  const detail::Column_Info& column = impl_->columns[i];
  if (column.origin_table != target.table || column.origin_schema != target.schema)
    detail::Raise_Storage_Error(database_error::Not_Updatable, detail::kRecordsetSource,
                                "Column " + name + " cannot be written: the query computes it");
  // Update_Row finds the row by its key, so an existing row needs it selected; a new row can be
  // inserted without one.
  if (impl_->edit == detail::Edit_Mode::None && target.key_positions.empty())
    detail::Raise_Storage_Error(
        database_error::Not_Updatable, detail::kRecordsetSource,
        "Rows of " + target.table + " cannot be changed: the query does not select its key");
  Variant stored = detail::Value_For_Column(value, column.kind, column.values);
  if (impl_->edit == detail::Edit_Mode::None) {
    // Edits go to a copy because Update_Row takes the key for its WHERE from the untouched
    // snapshot row: changing key 5 to 8 updates the row where the key is 5, then reads back the
    // one where it is 8.
    impl_->edit_row = impl_->rows[impl_->position];
    impl_->dirty.assign(impl_->columns.size(), false);
    impl_->edit = detail::Edit_Mode::Editing;
  }
  impl_->edit_row[i] = std::move(stored);
  impl_->dirty[i] = true;
}

}  // namespace morvek

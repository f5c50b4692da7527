// The thread's database work beyond objects: creating databases, closing the connections
// the thread keeps open, and batches of loads, saves and deletes in one transaction.

#include <memory>

#include "binding.hpp"
#include "morvek/database.hpp"

namespace morvek::python {
namespace {

// `with morvek.batch():` runs the block's loads, saves and deletes in one transaction:
// committed when the block ends normally, rolled back when it raises.
class Batch {
 public:
  Batch& Enter() {
    if (!scope_) scope_ = std::make_unique<Batch_Scope>();
    return *this;
  }
  bool Exit(py::handle exception_type, py::handle, py::handle) {
    // Ending the scope without Commit rolls the batch back.
    std::unique_ptr<Batch_Scope> scope = std::move(scope_);
    if (scope && exception_type.is_none()) scope->Commit();
    return false;  // an exception of the block goes on
  }

 private:
  std::unique_ptr<Batch_Scope> scope_;
};

// "Data Source=PATH" with the path in double quotes (inner quotes doubled), so that any
// file name reads back unchanged.
std::string File_Connection_String(const std::string& path) {
  std::string quoted = "Data Source=\"";
  for (char c : path) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

void Bind_Databases(py::module_& m) {
  m.def(
      "create_database",
      [](const std::string& path, int schema_version) {
        if (schema_version == 1)
          Create_Database(path);
        else
          Create_Versioned_Database(File_Connection_String(path), schema_version);
      },
      py::arg("path"), py::arg("schema_version") = 1,
      "Creates a new SQLite database file with the library's four tables (error if the "
      "file exists), at schema version 1 as the first release made them unless "
      "schema_version asks for a later one (current_schema_version() for the newest: the "
      "complete-fix columns and geofence regions).");
  m.def(
      "create_server_database",
      [](const std::string& connection_string, int schema_version) {
        Create_Versioned_Database(connection_string, schema_version);
      },
      py::arg("connection_string"), py::arg("schema_version") = 1,
      "Creates the library's four tables in the PostgreSQL database a connection string "
      "names (\"Provider=PostgreSQL;Host=...;Database=...;User ID=...;Password=...\"), at "
      "schema version 1 unless schema_version asks for a later one.");
  m.def("current_schema_version", &Current_Schema_Version,
        "The schema version a database this library creates has, and upgrade_database "
        "brings one to.");
  m.def("database_schema_version", &Database_Schema_Version, py::arg("connection_string"),
        "The schema version of the database a connection string names (\"Data Source=FILE\" "
        "or a PostgreSQL one): 0 when it holds no Morvek tables, 1 for one made before "
        "versions were kept.");
  m.def(
      "upgrade_database",
      [](const std::string& connection_string) {
        const Schema_Versions done = Upgrade_Database(connection_string);
        return py::make_tuple(done.before, done.after);
      },
      py::arg("connection_string"),
      "Brings the database a connection string names to current_schema_version() in one "
      "transaction (all of it or nothing) and returns its versions (before, after), equal "
      "when nothing was to do. A database of a newer version raises morvek.Error and is "
      "left as it is.");
  m.def("close_thread_connections", &Close_Thread_Connections,
        "Closes the database connections this thread keeps open between calls.");
  py::class_<Batch>(m, "Batch",
                    "A batch of this thread's loads, saves and deletes in one transaction; "
                    "use as `with morvek.batch():`.")
      .def("__enter__", &Batch::Enter, py::return_value_policy::reference_internal)
      .def("__exit__", &Batch::Exit);
  m.def(
      "batch", [] { return Batch(); },
      "A context manager: the block's loads, saves and deletes run on one connection in "
      "one transaction, committed when the block ends normally and rolled back (objects "
      "saved in it get back their Id) when it raises.");
}

}  // namespace morvek::python

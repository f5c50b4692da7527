// The thread's database work beyond objects: creating databases, closing the connections
// the thread keeps open, and batches of loads, saves and deletes in one transaction.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "binding.hpp"
#include "morvek/database.hpp"

namespace morvek::python {

// --- Batches belong to the thread that entered them ------------------------------------
//
// A batch's transaction lives in its thread's state, so only that thread may end it.
// Leaving it on another thread raises morvek.WrongThreadError and leaves it open. When
// the Python object of an entered batch ends on another thread (dropped or collected
// there), nothing of it is touched there: the batch is marked for its own thread, which
// rolls it back before its next library call (so that call runs on its own, as after any
// batch that ended without commit). A thread that ends rolls back the batches it entered
// and left open, while its state is still there.

std::atomic<int> abandoned_batches{0};

namespace {

// The batches one thread has entered and not ended, oldest first.
struct Batch_Owner {
  struct Open {
    std::uint64_t id;
    std::unique_ptr<Batch_Scope> scope;
    bool abandoned = false;
  };
  std::mutex lock;
  std::vector<Open> open;
  std::uint64_t next_id = 1;
  bool pending = false;  // some are abandoned

  // Takes out the scope of batch `id` (nullptr when it has ended).
  std::unique_ptr<Batch_Scope> Take(std::uint64_t id) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto it = open.begin(); it != open.end(); ++it)
      if (it->id == id) {
        std::unique_ptr<Batch_Scope> scope = std::move(it->scope);
        if (it->abandoned) abandoned_batches.fetch_sub(1, std::memory_order_relaxed);
        open.erase(it);
        return scope;
      }
    return nullptr;
  }

  // Ends (rolls back) the open batches `which` selects, newest first, on the owning
  // thread. The scopes end outside the lock: their rollback may take a while.
  template <class Which>
  void End(const Which& which) noexcept {
    std::vector<std::unique_ptr<Batch_Scope>> ending;
    {
      std::lock_guard<std::mutex> hold(lock);
      for (auto it = open.begin(); it != open.end();) {
        if (which(*it)) {
          if (it->abandoned) abandoned_batches.fetch_sub(1, std::memory_order_relaxed);
          ending.push_back(std::move(it->scope));
          it = open.erase(it);
        } else {
          ++it;
        }
      }
      pending = false;
    }
    while (!ending.empty()) ending.pop_back();
  }
};

// This thread's batches, recorded from its first batch on. The record is made after that
// batch's Batch_Scope, so that it ends before the library's own per-thread state
// (thread-local objects end in the reverse order of their making).
thread_local Batch_Owner* this_thread_owner = nullptr;

struct Thread_Batches {
  std::shared_ptr<Batch_Owner> owner = std::make_shared<Batch_Owner>();
  Thread_Batches() { this_thread_owner = owner.get(); }
  ~Thread_Batches() {
    owner->End([](const Batch_Owner::Open&) { return true; });
    this_thread_owner = nullptr;
  }
};

std::shared_ptr<Batch_Owner> This_Thread_Owner() {
  thread_local Thread_Batches batches;
  return batches.owner;
}

[[noreturn]] void Wrong_Thread(const char* what) {
  py::object type = Types().wrong_thread;
  py::object instance = type(error_number::Invalid_Procedure_Call, "Morvek",
                             std::string("A batch belongs to the thread that entered it: ") + what,
                             py::arg("context") = "morvek.batch()");
  PyErr_SetObject(type.ptr(), instance.ptr());
  throw py::error_already_set();
}

// `with morvek.batch():` runs the block's loads, saves and deletes in one transaction:
// committed when the block ends normally, rolled back when it raises.
class Batch {
 public:
  Batch() = default;
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() {
    if (!owner_) return;
    if (std::this_thread::get_id() == thread_) {
      owner_->Take(id_);  // ends here, on its thread: rolled back unless committed
      return;
    }
    std::lock_guard<std::mutex> hold(owner_->lock);
    for (Batch_Owner::Open& open : owner_->open)
      if (open.id == id_ && !open.abandoned) {
        open.abandoned = true;
        owner_->pending = true;
        abandoned_batches.fetch_add(1, std::memory_order_relaxed);
      }
  }

  Batch& Enter() {
    End_Abandoned_Batches();
    if (owner_) {
      if (std::this_thread::get_id() != thread_) Wrong_Thread("it was entered on another thread");
      return *this;  // entered already
    }
    auto scope = std::make_unique<Batch_Scope>();
    owner_ = This_Thread_Owner();
    thread_ = std::this_thread::get_id();
    std::lock_guard<std::mutex> hold(owner_->lock);
    id_ = owner_->next_id++;
    owner_->open.push_back({id_, std::move(scope)});
    return *this;
  }

  bool Exit(py::handle exception_type, py::handle, py::handle) {
    if (!owner_) return false;
    if (std::this_thread::get_id() != thread_) Wrong_Thread("it cannot end on another thread");
    std::shared_ptr<Batch_Owner> owner = std::move(owner_);
    // Ending the scope without Commit rolls the batch back.
    std::unique_ptr<Batch_Scope> scope = owner->Take(id_);
    if (scope && exception_type.is_none()) scope->Commit();
    return false;  // an exception of the block goes on
  }

 private:
  std::shared_ptr<Batch_Owner> owner_;  // set while entered
  std::thread::id thread_;
  std::uint64_t id_ = 0;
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

void End_Abandoned_Batches() noexcept {
  Batch_Owner* owner = this_thread_owner;
  if (owner == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(owner->lock);
    if (!owner->pending) return;
  }
  owner->End([](const Batch_Owner::Open& open) { return open.abandoned; });
}

void Bind_Databases(py::module_& m) {
  m.def(
      "create_database",
      [](py::handle path, int schema_version) {
        const std::string file = Path_Of(path, "create_database(path)");
        if (schema_version == 1)
          Create_Database(file);
        else
          Create_Versioned_Database(File_Connection_String(file), schema_version);
      },
      py::arg("path"), py::arg("schema_version") = 1,
      "Creates a new SQLite database file with the library's four tables (error if the "
      "file exists; path is a str or os.PathLike), at schema version 1 as the first release "
      "made them unless schema_version asks for a later one (current_schema_version() for "
      "the newest: the complete-fix columns and geofence regions).");
  m.def(
      "create_server_database",
      [](py::handle connection_string, int schema_version) {
        Create_Versioned_Database(
            Text_Of(connection_string, "create_server_database(connection_string)"),
            schema_version);
      },
      py::arg("connection_string"), py::arg("schema_version") = 1,
      "Creates the library's four tables in the PostgreSQL database a connection string "
      "names (\"Provider=PostgreSQL;Host=...;Database=...;User ID=...;Password=...\"), at "
      "schema version 1 unless schema_version asks for a later one.");
  m.def("current_schema_version", &Current_Schema_Version,
        "The schema version a database this library creates has, and upgrade_database "
        "brings one to.");
  m.def(
      "database_schema_version",
      [](py::handle connection_string) {
        return Database_Schema_Version(
            Text_Of(connection_string, "database_schema_version(connection_string)"));
      },
      py::arg("connection_string"),
      "The schema version of the database a connection string names (\"Data Source=FILE\" "
      "or a PostgreSQL one): 0 when it holds no Morvek tables, 1 for one made before "
      "versions were kept.");
  m.def(
      "upgrade_database",
      [](py::handle connection_string) {
        const Schema_Versions done =
            Upgrade_Database(Text_Of(connection_string, "upgrade_database(connection_string)"));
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
                    "use as `with morvek.batch():`. It belongs to the thread that entered it.")
      .def("__enter__", &Batch::Enter, py::return_value_policy::reference_internal)
      .def("__exit__", &Batch::Exit);
  m.def(
      "batch", [] { return std::make_unique<Batch>(); },
      "A context manager: the block's loads, saves and deletes run on one connection in "
      "one transaction, committed when the block ends normally and rolled back (objects "
      "saved in it get back their Id) when it raises. It belongs to the thread that "
      "entered it: leaving it on another thread raises morvek.WrongThreadError.");
}

}  // namespace morvek::python

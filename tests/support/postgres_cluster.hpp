#pragma once
// A private PostgreSQL cluster for one test program: initdb and the server of Debian's
// postgresql package (/usr/lib/postgresql/<version>/bin, the newest found; the
// environment variable MORVEK_POSTGRES_BIN names another folder) in a temporary folder,
// on a free loopback port, with a password (scram-sha-256) for its one role. When the
// program runs as root the cluster runs as the user nobody, who owns the folder. It is
// started at first use and removed when the program ends; the server gets SIGQUIT if the
// program dies first, so no server outlives it.
//
// Tests that need it name "PostgreSQL" in their suite or parameter: tests/CMakeLists.txt
// runs those of each program in one process, so each program starts one cluster.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace morvek::test {

class Postgres_Cluster {
 public:
  // The program's cluster, started at the first call (from the main thread: the server
  // is told to stop when the thread that started it ends).
  static Postgres_Cluster& Get() {
    static Postgres_Cluster cluster;
    return cluster;
  }

  bool Running() const { return server_ > 0; }
  // Why the cluster could not start ("" when it runs).
  const std::string& Failure() const { return failure_; }
  int Port() const { return port_; }
  const std::string& Password() const { return password_; }

  // The library's connection string for the cluster's database, with `more` pairs.
  std::string Connection_String(const std::string& more = "") const {
    return "Provider=PostgreSQL;Host=127.0.0.1;Port=" + std::to_string(port_) +
           ";Database=postgres;User ID=morvek;Password=" + password_ + (more.empty() ? "" : ";") +
           more;
  }
  // The same for libpq, for the tests' own look at the database.
  std::string Conninfo(const std::string& more = "") const {
    return "host=127.0.0.1 port=" + std::to_string(port_) +
           " dbname=postgres user=morvek connect_timeout=10 password=" + password_ + " " + more;
  }

  // Stops the server: a fast shutdown (sessions ended, everything flushed) or an
  // immediate one (killed as in a crash; committed work is recovered at the next start).
  void Stop(bool immediate) {
    if (server_ <= 0) return;
    ::kill(server_, immediate ? SIGQUIT : SIGINT);
    int status = 0;
    ::waitpid(server_, &status, 0);
    server_ = 0;
  }
  // Starts the server again on the same folder and port; false (Failure() says why) when
  // it does not come up.
  bool Start() { return Start_Server(false); }

  ~Postgres_Cluster() {
    if (::getpid() != owner_) return;  // a forked child leaves the cluster to its parent
    Stop(true);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  Postgres_Cluster(const Postgres_Cluster&) = delete;
  Postgres_Cluster& operator=(const Postgres_Cluster&) = delete;

 private:
  Postgres_Cluster() : owner_(::getpid()) {
    bin_ = Find_Bin();
    if (bin_.empty()) {
      failure_ = "no PostgreSQL server programs (initdb) under /usr/lib/postgresql/*/bin";
      return;
    }
    Remove_Abandoned_Folders();
    char pattern[] = "/tmp/morvek-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      failure_ = "cannot make a temporary folder";
      return;
    }
    folder_ = pattern;
    std::ofstream(folder_ + "/owner") << owner_ << "\n";
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr) {
        failure_ = "running as root, and there is no user nobody to run the server as";
        return;
      }
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
      if (::chown(folder_.c_str(), uid_, gid_) != 0) {
        failure_ = "cannot give the temporary folder to nobody";
        return;
      }
    }
    password_ = Random_Password();
    {
      std::ofstream file(folder_ + "/password");
      file << password_ << "\n";
    }
    if (uid_ != 0 && ::chown((folder_ + "/password").c_str(), uid_, gid_) != 0) {
      failure_ = "cannot give the password file to nobody";
      return;
    }
    // The C locale folds ASCII letters only, as SQLite does.
    const int initdb = Run({bin_ + "/initdb", "-D", folder_ + "/data", "-U", "morvek",
                            "--pwfile=" + folder_ + "/password", "-A", "scram-sha-256", "-E",
                            "UTF8", "--locale=C", "--no-sync"},
                           folder_ + "/initdb.log", false);
    if (initdb != 0) {
      failure_ = "initdb (" + bin_ + "/initdb) failed with status " + std::to_string(initdb) +
                 (initdb == 127 ? " (cannot run it)" : "") + ": " + Tail(folder_ + "/initdb.log");
      return;
    }
    if (!Start_Server(true)) return;
    // The schemas of the tests find the extension's type through the search path.
    PGconn* admin = PQconnectdb(Conninfo().c_str());
    PGresult* result = PQexec(admin, "CREATE EXTENSION IF NOT EXISTS citext SCHEMA public");
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
      failure_ = std::string("cannot create the citext extension: ") + PQerrorMessage(admin);
    PQclear(result);
    PQfinish(admin);
    if (!failure_.empty()) Stop(true);
  }

  // Folders of programs that died before they could remove theirs (their server went
  // with them).
  static void Remove_Abandoned_Folders() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
      if (entry.path().filename().string().rfind("morvek-pg-", 0) != 0) continue;
      std::ifstream owner(entry.path() / "owner");
      pid_t pid = 0;
      if (!(owner >> pid) || pid <= 0) continue;
      if (::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(entry.path(), error);
    }
  }

  static std::string Find_Bin() {
    if (const char* bin = std::getenv("MORVEK_POSTGRES_BIN"); bin != nullptr && *bin != '\0')
      return bin;
    std::string best;
    int best_version = -1;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
      const std::string version = entry.path().filename().string();
      const int number = std::atoi(version.c_str());
      if (number > best_version && std::filesystem::exists(entry.path() / "bin" / "initdb")) {
        best_version = number;
        best = (entry.path() / "bin").string();
      }
    }
    return best;
  }

  static std::string Random_Password() {
    std::random_device random;
    std::string password = "pw";
    for (int i = 0; i < 20; ++i) password += "abcdefghijkmnpqrstuvwxyz23456789"[random() % 32];
    return password;
  }

  static std::string Tail(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string all = text.str();
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
  }

  static int Free_Port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    ::close(s);
    return port;
  }

  // Forks and runs `argv` as the cluster's user with its output in `log`; waits for it
  // unless `background` (then returns the child's pid).
  int Run(const std::vector<std::string>& argv, const std::string& log, bool background) {
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      const int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, 0);
      if (uid_ != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
        ::_exit(126);
      // After the change of user, which would clear it: the server goes when we go.
      if (background) {
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (::getppid() != parent) ::_exit(125);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    if (child < 0) return -1;
    if (background) return child;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // On a new free port (`may_move`, retried on another when it was taken meanwhile) or
  // on the port it had.
  bool Start_Server(bool may_move) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (may_move || port_ == 0) port_ = Free_Port();
      // Loopback TCP only, no socket file; fsync off: a test cluster needs no protection
      // from power loss, and a stopped or killed server still keeps every commit.
      const pid_t server = Run(
          {bin_ + "/postgres", "-D", folder_ + "/data", "-p", std::to_string(port_), "-c",
           "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=", "-c", "fsync=off", "-c",
           "full_page_writes=off", "-c", "shared_buffers=16MB", "-c", "max_connections=60"},
          folder_ + "/server.log", true);
      if (server < 0) break;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      const std::string ping = Conninfo();
      while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(server, &status, WNOHANG) == server) break;  // it gave up
        if (PQping(ping.c_str()) == PQPING_OK) {
          server_ = server;
          failure_.clear();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::kill(server, SIGQUIT);
      ::waitpid(server, nullptr, 0);
      failure_ = "the server did not start: " + Tail(folder_ + "/server.log");
    }
    return false;
  }

  pid_t owner_;
  std::string bin_, folder_, password_, failure_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int port_ = 0;
  pid_t server_ = 0;
};

}  // namespace morvek::test

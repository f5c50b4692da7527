// Two `serve --ingest` processes on one PostgreSQL database (the test program's private
// cluster): units report to both at once, every acknowledged position is stored once,
// and the live page of each server shows the positions the other one received.

#include <cstring>
#include <thread>

#include "ingest_fixture.hpp"
#include "postgres_tool_fixture.hpp"

namespace morvek::test {
namespace {

class Ingest_On_PostgreSQL : public Postgres_Tool_Test {
 protected:
  Ingest_On_PostgreSQL() : Postgres_Tool_Test("ingest_test") {}

  void SetUp() override {
    Postgres_Tool_Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(Run_Tool({"db", "init", server_}).status, 0);
  }
  std::string Token(const std::string& name) const {
    Tool_Result r = Run_Tool({"units", "add", name, "--db", server_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find(Postgres_Cluster::Get().Password()), std::string::npos);
    return Lines_Of(r.out).empty() ? "" : Lines_Of(r.out).back();
  }
};

// The live stream of a page: the number of positions it shows within `timeout`.
int Fixes_On_Page(int port, int expected, std::chrono::seconds timeout) {
  int fd = Connect_Loopback(port);
  if (fd < 0) return -1;
  Send_All(fd,
           "GET /events?after=0 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
  std::string text;
  int fixes = 0;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (fixes < expected && std::chrono::steady_clock::now() < until) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, 200) <= 0) continue;
    char chunk[65536];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    fixes = 0;
    for (std::size_t at = 0; (at = text.find("event: fix\n", at)) != std::string::npos; ++at)
      ++fixes;
  }
  ::close(fd);
  return fixes;
}

TEST_F(Ingest_On_PostgreSQL, TwoServersShareOneDatabase) {
  const std::string ann = Token("ann"), bob = Token("bob");
  Ingest_Server first(server_), second(server_);
  ASSERT_TRUE(first.Running()) << first.Err();
  ASSERT_TRUE(second.Running()) << second.Err();
  const int page = std::atoi(first.Page_Url().c_str() + std::strlen("http://127.0.0.1:"));

  // Each unit sends 100 positions to each server, all four at the same time.
  constexpr int Each = 100;
  std::atomic<int> acknowledged{0};
  std::vector<std::thread> senders;
  for (const Ingest_Server* server : {&first, &second})
    for (const std::string* token : {&ann, &bob})
      senders.emplace_back([&, port = server->Http_Port(), token, offset = senders.size()] {
        for (int i = 0; i < Each; ++i) {
          const std::string time = std::to_string(1716040800 + offset * 1000 + i);
          if (Http(port, "GET", "/?lat=52.5&lon=13.4&timestamp=" + time + "&token=" + *token)
                  .status == 200)
            ++acknowledged;
        }
      });
  for (std::thread& t : senders) t.join();
  ASSERT_EQ(acknowledged, 4 * Each);
  EXPECT_EQ(Query("SELECT count(*) FROM GEOCODED_EVENTS"), "400");
  EXPECT_EQ(Query("SELECT count(DISTINCT GPS_READING_ID) FROM GEOCODED_EVENTS"), "400");
  EXPECT_EQ(Query("SELECT count(*) FROM GPS_READINGS"), "400");
  EXPECT_EQ(Query("SELECT count(DISTINCT (OBSERVER_MONIKER, NAME)) FROM GEOCODED_EVENTS"), "400");

  // The first server's page shows every position, those the second one wrote included.
  EXPECT_EQ(Fixes_On_Page(page, 4 * Each, std::chrono::seconds(15)), 4 * Each);

  Tool_Result stopped = second.Stop();
  EXPECT_NE(stopped.err.find("over HTTP 200 acknowledged"), std::string::npos) << stopped.err;
  EXPECT_EQ(stopped.err.find(Postgres_Cluster::Get().Password()), std::string::npos);
}

}  // namespace
}  // namespace morvek::test

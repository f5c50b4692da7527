// Field units on the command line: `morvek units` (tokens shown once, kept as digests),
// and `morvek serve --ingest` receiving positions over every protocol: good requests are
// in the database when they are acknowledged, and refused ones write nothing.

#include <thread>

#include "ingest_fixture.hpp"
#include "morvek/time.hpp"
#include "support/version_one_schema.hpp"

namespace morvek::test {
namespace {

// Runs the units commands and a live ingest server on real databases, then reads the tables with
// SQL to see what was kept. Adding a unit yields a token, and the ingest tests present it as a
// parameter, a header, a Basic password or a first NMEA line. An accepted position becomes one
// event and one reading, so the two counts are compared together. The server has to be running
// before its ports are used, and units are added before their tokens can be sent. Refusals are
// checked twice, by the answer and by the unchanged counts.
class Units_Command : public Tool_Test {};

// The token printed by `units add`: its last line of standard output.
std::string Add_Unit(const std::string& db, const std::string& name,
                     const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"units", "add", name, "--db", db};
  args.insert(args.end(), more.begin(), more.end());
  Tool_Result r = Run_Tool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines_Of(r.out);
  // Standard output carries the token and nothing else, so a script can take it as it is.
  EXPECT_EQ(lines.size(), 1u) << r.out;
  // The check above records a failure and goes on, since the fatal kind cannot be used in a
  // function that returns a value. Calling back() on an empty vector would be undefined, hence the
  // separate case.
  return lines.empty() ? "" : lines.back();
}

TEST_F(Units_Command, AddShowsTheTokenOnceAndKeepsOnlyItsDigest) {
  std::string db = New_Database();
  std::string token = Add_Unit(db, "ann");
  ASSERT_EQ(token.size(), 32u);
  // These 64 characters need no escaping in a URL, which lets the ingest tests paste a token
  // straight into a query string.
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  EXPECT_NE(Add_Unit(db, "bob", {"--id-is-token"}), token);

  // The file holds a digest of 64 hexadecimal digits, never the token.
  std::string digest = Query(db, "SELECT TOKEN_HASH FROM FIELD_UNITS WHERE NAME = 'ann'");
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Looks through the file's contents rather than one column, so a token left in some other table
  // would be found too.
  EXPECT_EQ(Read(db).find(token), std::string::npos);

  Tool_Result list = Run_Tool({"units", "list", "--db", db});
  ASSERT_EQ(list.status, 0) << list.err;
  // Two units were added, which leaves one line that is not a unit's.
  EXPECT_EQ(Lines_Of(list.out).size(), 3u) << list.out;
  EXPECT_NE(list.out.find("ann "), std::string::npos);
  EXPECT_NE(list.out.find("its identifier"), std::string::npos);
  EXPECT_EQ(list.out.find(token), std::string::npos);

  // Names are matched without regard to case, and the message gives the stored spelling, "ann",
  // not the one typed. The removal just below finds the unit as "Ann" for the same reason.
  Expect_Refused(Run_Tool({"units", "add", "ANN", "--db", db}), 1, "there is a unit named ann");
  ASSERT_EQ(Run_Tool({"units", "remove", "Ann", "--db", db}).status, 0);
  Expect_Refused(Run_Tool({"units", "remove", "ann", "--db", db}), 1, "there is no unit named ann");
  // Two units added, one removed: only bob is left, and the refused second "ANN" added no row.
  EXPECT_EQ(Count(db, "FIELD_UNITS"), 1);
}

// Names are judged before the database matters, with status 2; a database that lacks the table
// gives status 1. The same command must work once that database is upgraded.
TEST_F(Units_Command, MistakesAndAnOlderDatabase) {
  std::string db = New_Database();
  Expect_Refused(Run_Tool({"units", "add", "", "--db", db}), 2, "cannot be empty");
  Expect_Refused(Run_Tool({"units", "add", "a\tb", "--db", db}), 2, "control characters");
  Expect_Refused(Run_Tool({"units", "add", " ann", "--db", db}), 2, "blank");
  Expect_Refused(Run_Tool({"units", "rename", "ann", "--db", db}), 2, "unknown sub-command");
  Expect_Refused(Run_Tool({"units", "list"}), 2, "--db DB is required");

  // A database made before field units were kept: the message names the upgrade.
  std::string old = Path("old.db");
  Execute(old, kVersionOneSqlite);
  Expect_Refused(Run_Tool({"units", "add", "ann", "--db", old}), 1, "`morvek db upgrade` adds it");
  ASSERT_EQ(Run_Tool({"db", "upgrade", old}).status, 0);
  EXPECT_EQ(Add_Unit(old, "ann").size(), 32u);
}

class Ingest : public Tool_Test {
 protected:
  // Each test gets its own database with two kinds of unit: ann, who must present a token, and
  // bob, whose identifier is itself the token. The values kept here are the tokens, not the names.
  void SetUp() override {
    Tool_Test::SetUp();
    db_ = New_Database();
    ann_ = Add_Unit(db_, "ann");
    bob_ = Add_Unit(db_, "bob", {"--id-is-token"});
  }
  int Events() const { return Count(db_, "GEOCODED_EVENTS"); }
  int Readings() const { return Count(db_, "GPS_READINGS"); }
  // The newest event with its reading:
  // "observer|type|name|notes|gmt|lat|lon|speed|direction|locked".
  std::string Newest() const {
    // Altitude and HDOP close the row, as '-' when NULL: in SQL, joining a NULL with || makes the
    // whole text NULL, so one missing value would hide every other field. The speed is rounded to
    // 4 places so that unit conversion leaves no long tail. The highest event id counts as newest,
    // whatever its time.
    return Query(db_,
                 "SELECT e.OBSERVER_MONIKER || '|' || e.EVENT_TYPE_ID || '|' || e.NAME || '|' || "
                 "e.NOTES || '|' || r.GMT || '|' || r.LATITUDE || '|' || r.LONGITUDE || '|' || "
                 "round(r.SPEED, 4) || '|' || r.DIRECTION || '|' || r.LOCKED || '|' || "
                 "ifnull(r.ALTITUDE, '-') || '|' || ifnull(r.HDOP, '-') FROM GEOCODED_EVENTS e "
                 "JOIN GPS_READINGS r ON r.GPS_READING_ID = e.GPS_READING_ID "
                 "ORDER BY e.GEOCODED_EVENT_ID DESC LIMIT 1");
  }
  // The time of day on 2024-05-18, the date all the timed requests use. Fifteen significant digits
  // match the way SQLite writes a real number when it is joined into text, so the result can be
  // compared with the GMT field.
  static std::string Serial(int h, int m, int s, int ms = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", Serial_From_Civil({2024, 5, 18, h, m, s, ms}));
    return text;
  }

  std::string db_, ann_, bob_;
};

TEST_F(Ingest, EveryProtocolWritesItsPositionBeforeItIsAcknowledged) {
  // Type 2 is what events get when the request names none; the form POST below asks for type 3 and
  // gets it.
  Ingest_Server server(db_, {"--ingest-type", "2"});
  ASSERT_TRUE(server.Running()) << server.Err();
  const int port = server.Http_Port();
  struct Case {
    const char* what;
    // A function, not a reply, so that each request goes out only when the loop reaches it. Were
    // they all sent while the table is built, the newest row would belong to the last case every
    // time.
    std::function<Http_Reply()> send;
    std::string row;  // the newest event right after the acknowledgement
    std::string body = "";
  };
  const std::vector<Case> cases = {
      {"OsmAnd GET, speed in knots, the token as a parameter",
       [&] {
         // The timestamp is in Unix seconds: 1716040800 is 2024-05-18T14:00:00Z. The speed is
         // already in knots and is stored unchanged, and the battery level has no column of its
         // own, so it goes into the notes.
         return Http(port, "GET",
                     "/?id=ann&lat=35.78&lon=-78.64&timestamp=1716040800&speed=12.5&bearing=90"
                     "&altitude=95.5&hdop=0.9&batt=87&token=" +
                         ann_);
       },
       "ann|2|2024-05-18T14:00:00Z|osmand batt=87|" + Serial(14, 0, 0) +
           "|35.78|-78.64|12.5|90.0|-1|95.5|0.9"},
      {"Traccar Client form POST, bearer token, milliseconds, m/s and event type 3",
       [&] {
         // The longer timestamp is in milliseconds and keeps its half second: 14:00:01.500. Speeds
         // are stored in knots, so 10 m/s becomes 19.4384. With valid=false the position is still
         // written, but LOCKED is 0 instead of -1.
         return Http(
             port, "POST", "/",
             {"Authorization: Bearer " + ann_, "Content-Type: application/x-www-form-urlencoded"},
             "id=ann&lat=-33.5&lon=151.25&timestamp=1716040801500&speed=10"
             "&speed_unit=mps&event_type=3&valid=false");
       },
       "ann|3|2024-05-18T14:00:01.500Z|osmand|" + Serial(14, 0, 1, 500) +
           "|-33.5|151.25|19.4384|0.0|0|-|-"},
      {"Traccar Client JSON: a list of two locations",
       [&] {
         // Both locations are written from one request, and the row compared is the second one.
         // Its 5 m/s becomes 9.7192 knots and its battery level of 0.5 becomes 50 percent in the
         // notes.
         return Post_Json(port, "/?token=" + ann_,
                          R"({"device_id":"ann","location":[{"timestamp":"2024-05-18T14:00:05Z",
                 "coords":{"latitude":1.5,"longitude":2.5}},
                 {"timestamp":"2024-05-18T14:00:06.250Z","coords":{"latitude":1.5,
                 "longitude":2.75,"speed":5,"heading":10,"altitude":3,"accuracy":4},
                 "battery":{"level":0.5}}]})");
       },
       "ann|2|2024-05-18T14:00:06.250Z|traccar acc=4 batt=50|" + Serial(14, 0, 6, 250) +
           "|1.5|2.75|9.7192|10.0|-1|3.0|-"},
      {"OwnTracks with HTTP Basic, km/h",
       [&] {
         // The token travels as the Basic password, and the user name "me" need not be the unit's.
         // The speed is in km/h: 36 is 10 m/s, or 19.4384 knots, the same as in the form POST.
         return Post_Json(port, "/owntracks",
                          R"({"_type":"location","lat":52.5,"lon":13.375,"tst":1716040810,
                              "vel":36,"cog":180,"acc":5,"alt":40,"batt":50,"tid":"an"})",
                          {"Authorization: Basic " + Base64("me:" + ann_)});
       },
       "ann|2|2024-05-18T14:00:10Z|owntracks acc=5 batt=50|" + Serial(14, 0, 10) +
           "|52.5|13.375|19.4384|180.0|-1|40.0|-",
       "[]"},
      {"OsmAnd with only its identifier, for a unit whose identifier is its token",
       [&] { return Http(port, "GET", "/?id=" + bob_ + "&lat=10&lon=20&timestamp=1716040820"); },
       "bob|2|2024-05-18T14:00:20Z|osmand|" + Serial(14, 0, 20) + "|10.0|20.0|0.0|0.0|-1|-|-"},
  };
  int events = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Http_Reply reply = c.send();
    // Fatal, because a refused request would throw off the running count for all the cases after
    // it.
    ASSERT_EQ(reply.status, 200) << reply.head << "\n" << reply.body;
    EXPECT_EQ(reply.body, c.body);
    // Only the JSON list leaves "traccar" in its notes, and it holds two locations; the other
    // requests add one each. The five cases come to 6 events.
    events += c.row.find("traccar") != std::string::npos ? 2 : 1;
    // Read straight after the reply with no waiting, which is what shows that the position was
    // written before it was acknowledged.
    EXPECT_EQ(Events(), events);
    EXPECT_EQ(Readings(), events);
    EXPECT_EQ(Newest(), c.row);
  }

  // OwnTracks messages that are no position are acknowledged and write nothing.
  for (const char* message : {R"({"_type":"transition","event":"enter"})", ""}) {
    Http_Reply reply = Post_Json(port, "/?token=" + ann_, message);
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, "[]");
  }
  EXPECT_EQ(Events(), events);

  // NMEA over TCP: the token first (here as a login sentence), then sentences; each
  // locked RMC fix is a position, the rest is passed over.
  int fd = Connect_Loopback(server.Nmea_Port());
  ASSERT_GE(fd, 0);
  Send_All(fd, "$PGID," + ann_ + "*00\r\n" + Walk_Log());
  ::shutdown(fd, SHUT_WR);
  // The sending side has just been shut, which tells the server that no more sentences will come,
  // while the receiving side stays open. The test can therefore wait, for up to ten seconds, until
  // the server closes its end.
  EXPECT_EQ(Read_Until_Closed(fd, std::chrono::seconds(10)), "");
  ::close(fd);
  ASSERT_TRUE(server.Wait_For_Err("positions, 0 over the rate")) << server.Err();
  // NMEA sentences get no acknowledgement to wait for, so the table is polled: up to 100 times 20
  // ms, about 2 seconds, ending early once the four fixes are in.
  for (int i = 0; i < 100 && Events() < events + 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The epochs 194911 (RMC with its GGA), 194912, 194915 and 194916 (its course empty).
  EXPECT_EQ(Events(), events + 4);
  EXPECT_NE(server.Err().find("as unit ann: 4 positions"), std::string::npos) << server.Err();
  // Altitude and HDOP come from GGA, so only the first epoch, which has one, shows 95.0 and 1.0.
  // An empty course is stored as 0, not as NULL.
  EXPECT_EQ(
      Query(
          db_,
          "SELECT group_concat(NAME || ' ' || round(r.DIRECTION) || ' ' || ifnull(r.ALTITUDE, '-') "
          "|| ' ' || ifnull(r.HDOP, '-'), ', ') FROM "
          "GEOCODED_EVENTS e JOIN GPS_READINGS r ON r.GPS_READING_ID = e.GPS_READING_ID "
          "WHERE NOTES = 'nmea' AND OBSERVER_MONIKER = 'ann'"),
      "2009-08-01T19:49:11Z 90.0 95.0 1.0, 2009-08-01T19:49:12Z 91.0 - -, "
      "2009-08-01T19:49:15Z 92.0 - -, 2009-08-01T19:49:16Z 0.0 - -");
  Tool_Result stopped = server.Stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // This counts positions, not requests: seven requests were answered with 200, but the two
  // OwnTracks messages held no position and the list held two.
  EXPECT_NE(stopped.err.find("over HTTP 6 acknowledged"), std::string::npos) << stopped.err;
}

TEST_F(Ingest, RefusedRequestsWriteNothing) {
  // One position a second is a small allowance, so the list of 25 built below is more than the
  // unit may send at once.
  Ingest_Server server(db_, {"--unit-rate", "1"});
  ASSERT_TRUE(server.Running()) << server.Err();
  const int port = server.Http_Port();
  const std::string good = "lat=1&lon=2&timestamp=1716040800";
  std::string many = R"({"location":[)";
  for (int i = 0; i < 25; ++i)
    many += std::string(i ? "," : "") + R"({"coords":{"latitude":1,"longitude":2}})";
  many += "]}";
  struct Case {
    const char* what;
    Http_Reply reply;
    int status;
    std::string says;
  };
  // The requests are sent here, in order, while the table is filled; the loop further down only
  // compares the replies. This works because nothing is expected to be written, so no count is
  // needed between them. A request with no token gets 401 even when its body is broken, so the
  // token is judged before the JSON.
  const std::vector<Case> cases = {
      {"no token", Http(port, "GET", "/?id=ann&" + good), 401, "no token"},
      {"an unknown token", Http(port, "GET", "/?token=" + std::string(32, 'x') + "&" + good), 401,
       "not that of any unit"},
      {"another unit's id", Http(port, "GET", "/?id=carol&token=" + ann_ + "&" + good), 401,
       "the unit the request's id names"},
      {"an identifier that is no unit's token", Http(port, "GET", "/?id=" + ann_ + "&" + good), 401,
       "no token"},
      {"malformed and unauthenticated", Post_Json(port, "/", "{not json"), 401, "no token"},
      {"lat missing", Http(port, "GET", "/?lon=2&token=" + ann_), 400, "lat is missing"},
      {"lat not a number", Http(port, "GET", "/?lat=abc&lon=2&token=" + ann_), 400,
       "lat \"abc\" is not a number"},
      {"lat out of range", Http(port, "GET", "/?lat=90.5&lon=2&token=" + ann_), 400,
       "lat 90.5 is out of range (-90 to 90)"},
      {"lon out of range", Http(port, "GET", "/?lat=1&lon=-181&token=" + ann_), 400,
       "lon -181 is out of range"},
      {"lat twice", Http(port, "GET", "/?lat=1&lat=2&lon=2&token=" + ann_), 400,
       "lat is given twice"},
      {"a timestamp that is no time",
       Http(port, "GET", "/?lat=1&lon=2&timestamp=yesterday&token=" + ann_), 400,
       "timestamp \"yesterday\" is not a time"},
      {"a bearing over 360", Http(port, "GET", "/?lat=1&lon=2&bearing=400&token=" + ann_), 400,
       "bearing 400 is over 360 degrees"},
      {"an event type the database lacks",
       Http(port, "GET", "/?lat=1&lon=2&event_type=99&token=" + ann_), 400,
       "event type 99 is not in the database"},
      {"a body that is not JSON", Post_Json(port, "/?token=" + ann_, "{\"location\":"), 400,
       "the body is not JSON"},
      {"Traccar JSON without coords",
       Post_Json(port, "/?token=" + ann_, R"({"location":{"timestamp":"2024-05-18T14:00:00Z"}})"),
       400, "location.coords is missing"},
      {"a list with one bad location",
       Post_Json(port, "/?token=" + ann_,
                 R"({"location":[{"coords":{"latitude":1,"longitude":2}},
                     {"coords":{"latitude":"x","longitude":2}}]})"),
       400, "location[1].coords.latitude is not a number"},
      {"encrypted OwnTracks",
       Post_Json(port, "/?token=" + ann_, R"({"_type":"encrypted","data":"x"})"), 400,
       "turn encryption off"},
      {"too deep", Post_Json(port, "/?token=" + ann_, std::string(40, '[') + std::string(40, ']')),
       400, "nested too deeply"},
      {"a body over 64 KiB", Post_Json(port, "/?token=" + ann_, std::string(70000, ' ')), 413, ""},
      {"more positions at once than the unit's allowance", Post_Json(port, "/?token=" + ann_, many),
       429, "more positions than its rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.reply.status, c.status) << c.reply.body;
    EXPECT_NE(c.reply.body.find(c.says), std::string::npos) << c.reply.body;
  }
  // Relies on the case without a token staying first in the table. HTTP asks for this header with
  // a 401, to tell the client how to authenticate.
  EXPECT_NE(cases[0].reply.head.find("WWW-Authenticate: Bearer"), std::string::npos);
  // This covers the list with one good and one bad location as well: a request is taken whole or
  // not at all.
  EXPECT_EQ(Events(), 0);
  EXPECT_EQ(Readings(), 0);

  // NMEA: a first line that is no token closes the connection with the reason.
  int fd = Connect_Loopback(server.Nmea_Port());
  ASSERT_GE(fd, 0);
  // The walk sent after the bad first line holds good fixes, so the final count of 0 shows that
  // they were dropped with the connection.
  Send_All(fd, "hello\r\n" + Walk_Log());
  EXPECT_EQ(Read_Until_Closed(fd, std::chrono::seconds(10)),
            "ERROR the first line names no unit: send the unit's token\r\n");
  ::close(fd);
  // A line that never ends closes it too.
  fd = Connect_Loopback(server.Nmea_Port());
  // The token is good this time, but 5000 bytes follow with no line end. The server has to give up
  // once the line passes 4096 bytes, since waiting for its end would mean holding ever more of it.
  Send_All(fd, ann_ + "\r\n" + std::string(5000, 'x'));
  EXPECT_NE(Read_Until_Closed(fd, std::chrono::seconds(10)).find("is longer than 4096 bytes"),
            std::string::npos);
  ::close(fd);
  EXPECT_EQ(Events(), 0);
}

// Units are changed by separate runs of the tool while the server holds the same database open.
// The first request shows that ann's token was accepted before the removal, so the later 401 can
// only come from the change.
TEST_F(Ingest, UnitsAddedOrRemovedCountWhileTheServerRuns) {
  Ingest_Server server(db_);
  ASSERT_TRUE(server.Running()) << server.Err();
  const std::string position = "/?lat=1&lon=2&token=";
  ASSERT_EQ(Http(server.Http_Port(), "GET", position + ann_).status, 200);
  std::string carol = Add_Unit(db_, "carol");
  ASSERT_EQ(Run_Tool({"units", "remove", "ann", "--db", db_}).status, 0);
  // Asks again every 50 ms, up to 60 times or about 3 seconds, because the server may take a
  // moment to notice a change. A probe that is still accepted writes a position, so the number of
  // events is not fixed; that is why the query below takes distinct observers.
  auto answer = [&](const std::string& token, int status) {
    for (int i = 0; i < 60; ++i) {
      if (Http(server.Http_Port(), "GET", position + token).status == status) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  EXPECT_TRUE(answer(ann_, 401));
  EXPECT_TRUE(answer(carol, 200));
  EXPECT_EQ(Query(db_, "SELECT group_concat(DISTINCT OBSERVER_MONIKER) FROM GEOCODED_EVENTS"),
            "ann,carol");
}

TEST_F(Ingest, OptionMistakes) {
  Expect_Refused(Run_Tool({"serve", "--db", db_, "--unit-rate", "5"}), 2,
                 "--unit-rate goes with --ingest or --ingest-nmea");
  Expect_Refused(Run_Tool({"serve", "--db", db_, "--ingest", "host"}), 2,
                 "bad --ingest value \"host\"");
  // Port 0 leaves the choice of a port to the system, so the event type is the only thing wrong
  // here. It is found missing in the database, hence status 1, where the two mistakes above are
  // seen from the options alone and give 2.
  Expect_Refused(Run_Tool({"serve", "--db", db_, "--ingest", "0", "--ingest-type", "9"}), 1,
                 "event type 9 is not in the database");
  std::string old = Path("old.db");
  Execute(old, kVersionOneSqlite);
  // A server that could not look up units must refuse to start, not fail later on each request.
  Expect_Refused(Run_Tool({"serve", "--db", old, "--ingest", "0"}), 1,
                 "`morvek db upgrade` adds it");
}

}  // namespace
}  // namespace morvek::test

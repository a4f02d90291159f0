/*
 * Drives a real server over local sockets with hand-written request bytes, and checks both what
 * reaches a handler and what comes back to the client. Two harnesses each own a server and one
 * thread looping on receive(): the first runs a handler on that thread, so requests are served one
 * after another; the second parks chosen requests to keep their connections busy. Raw connections
 * let a test send half a head, hold back a body or send two requests at once. Both harnesses stop
 * the server before joining their thread, which may be blocked in receive(). Where connections
 * compete for places, the order in which a test opens and uses them decides the result.
 */
#include "server/http/http_server.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/raw_http.hpp"

namespace {

using server::HttpServer;
using server::IncomingRequest;
using test_support::RawConnection;
using test_support::RawHeaders;
using test_support::request_text;

// Serves every request with `handler` on a thread of its own until stopped.
class ServingLoop {
 public:
  using Handler = std::function<void(IncomingRequest&)>;

  // Binds before the thread starts, so the port is known and accepts connections as soon as the
  // constructor returns.
  explicit ServingLoop(Handler handler, server::HttpServerOptions options = {})
      : server_(bind(options)), port_(server_.port()), stopper_(server_.stopper()) {
    // The loop ends when receive() yields no request, which is what stopping the server brings
    // about. The request is destroyed after each pass, so a handler has to answer before it
    // returns.
    thread_ = std::thread([this, handler = std::move(handler)] {
      while (auto request = server_.receive()) handler(**request);
    });
  }
  ~ServingLoop() {
    // The stop has to come first: join() would otherwise wait for a thread that is itself waiting
    // in receive().
    stopper_.stop();
    thread_.join();
  }

  std::uint16_t port() const { return port_; }

 private:
  // Port 0 lets the system pick a free port, so servers of different tests do not collide. A
  // failed bind becomes an exception because the constructor calling this has no other way to
  // report it.
  static HttpServer bind(server::HttpServerOptions options) {
    auto bound = HttpServer::bind(0, options);
    if (!bound) throw std::runtime_error(bound.error().whole());
    return std::move(*bound);
  }

  // The order of these members matters: port_ and stopper_ are initialised from server_, and
  // thread_ is filled in last, once all that its loop uses exists.
  HttpServer server_;
  std::uint16_t port_;
  server::HttpServerStopper stopper_;
  std::thread thread_;
};

// Answers with what it saw: method, target, the headers in order and the
// declared length; reads the body first when the target is "/read".
void echo(IncomingRequest& request) {
  // Tests compare this text whole or by its end, so the order of its parts is fixed: request line,
  // headers, length, then the outcome of the read, if there was one.
  std::string text = std::string(request.method()) + " " + std::string(request.target()) + "\n";
  for (const auto& [name, value] : request.headers()) text += name + "=" + value + "\n";
  const auto length = request.body_length();
  text += "length=" + (length ? std::to_string(*length) : std::string("none")) + "\n";
  // A request without a declared length skips the read even on "/read", as there is no size to
  // give the buffer.
  if (request.target() == "/read" && length) {
    std::string body(*length, '\0');
    // A failed read is still answered with 200 and the error as text, so a test can tell a failed
    // read from a dropped connection.
    auto read = request.read_body(body);
    text += read ? "body=" + body : "error=" + read.error().whole();
  }
  request.respond(200, {{"Content-Type", "text/plain"}}, text);
}

TEST(HttpServer, DeliversTheRawTargetAndEveryHeaderInOrder) {
  ServingLoop loop(echo);
  const auto response =
      test_support::exchange(loop.port(),
                             "BREW /a%2Fb/../C?x=%20&y HTTP/1.1\r\nHost: h\r\nX-B: 1\r\n"
                             "x-a:  2 \r\nX-B: 3\r\n\r\n");
  EXPECT_EQ(response.status, 200);
  // The target is neither decoded nor normalised: "%2F" and "/../" survive, and an unusual method
  // passes through. Header values lose the blanks around them, so "  2 " arrives as "2", while the
  // two X-B headers stay separate entries in their places.
  EXPECT_EQ(response.body, "BREW /a%2Fb/../C?x=%20&y\nHost=h\nX-B=1\nx-a=2\nX-B=3\nlength=none\n");
}

TEST(HttpServer, FirstHeaderOfANameWinsWhateverItsCase) {
  // The lookup asks for "HOST" while the client sends "host" and "Host", so an exact comparison
  // would find neither. The dash stands for a header that is missing.
  ServingLoop loop([](IncomingRequest& request) {
    request.respond(200, {},
                    std::string(request.header("HOST").value_or("-")) + "," +
                        std::string(request.header("origin").value_or("-")));
  });
  const auto response = test_support::exchange(
      loop.port(), request_text("GET", "/", {{"host", "first"}, {"Host", "second"}}));
  EXPECT_EQ(response.body, "first,-");
}

TEST(HttpServer, SendsTheHeadersInTheOrderGiven) {
  ServingLoop loop([](IncomingRequest& request) {
    request.respond(404,
                    {{"Content-Type", "a"},
                     {"Cache-Control", "b"},
                     {"X-Z", "c"},
                     {"Referrer-Policy", "d"},
                     {"Set-Cookie", "e"}},
                    "gone");
  });
  const auto response = test_support::exchange(loop.port(), request_text("GET", "/", {}));
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.body, "gone");
  // The handler gives five headers; the server adds Content-Length itself, after them.
  const std::vector<std::string> expected = {"Content-Type",    "Cache-Control", "X-Z",
                                             "Referrer-Policy", "Set-Cookie",    "Content-Length"};
  EXPECT_EQ(response.header_names(), expected);
}

TEST(HttpServer, ReadsADeclaredBodyOnlyWhenAsked) {
  ServingLoop loop(echo);
  struct Case {
    std::string target;
    std::string body;
    std::string expected_tail;
  };
  // An empty body with a declared length of 0 is still read and gives "body=" with nothing after
  // it. For "/ignore" the text ends at the length line, which shows that the body was not read.
  const std::vector<Case> cases = {
      {"/read", "{\"a\":1}", "length=7\nbody={\"a\":1}"},
      {"/read", "", "length=0\nbody="},
      {"/ignore", "{\"a\":1}", "length=7\n"},
  };
  for (const auto& test : cases) {
    const auto response = test_support::exchange(
        loop.port(),
        request_text("POST", test.target, {{"Content-Length", std::to_string(test.body.size())}},
                     test.body));
    EXPECT_TRUE(response.body.ends_with(test.expected_tail)) << response.body;
  }
}

TEST(HttpServer, AnswersAnOversizedRequestWithoutWaitingForItsBody) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  // The head promises a body that is never sent: an answer can only come if
  // the server does not try to read it.
  connection.send(request_text("POST", "/ignore", {{"Content-Length", "16385"}}));
  const auto response = connection.read_response();
  ASSERT_TRUE(response);
  EXPECT_TRUE(response->body.ends_with("length=16385\n"));
  // Body bytes arriving later would be taken for the start of another request, so the connection
  // cannot be reused once the body is left unread.
  EXPECT_EQ(response->header("Connection"), "close");
  EXPECT_TRUE(connection.closed_by_server());
}

TEST(HttpServer, AChunkedBodyHasNoDeclaredLengthAndEndsTheConnection) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  connection.send(
      request_text("POST", "/read", {{"Transfer-Encoding", "chunked"}}, "2\r\n{}\r\n0\r\n\r\n"));
  const auto response = connection.read_response();
  ASSERT_TRUE(response);
  // The target is "/read", yet no "body=" follows: without a declared length echo does not try to
  // read, and the chunks stay unread on the connection.
  EXPECT_TRUE(response->body.ends_with("length=none\n"));
  EXPECT_TRUE(connection.closed_by_server());
}

TEST(HttpServer, KeepsTheConnectionForTheNextRequestOnceTheBodyWasRead) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  // Both requests at once: the second head follows the first body directly.
  connection.send(request_text("POST", "/read", {{"Content-Length", "2"}}, "{}") +
                  request_text("GET", "/second", {}));
  const auto first = connection.read_response();
  const auto second = connection.read_response();
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->body.ends_with("body={}"));
  // This holds only if exactly the two declared bytes were taken as the first body: one fewer
  // would leave "}" before GET, one more would swallow its first letter.
  EXPECT_TRUE(second->body.starts_with("GET /second\n"));
}

TEST(HttpServer, SendsContinueBeforeReadingABodyTheClientHoldsBack) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  connection.send(
      request_text("POST", "/read", {{"Content-Length", "2"}, {"Expect", "100-continue"}}));
  // The status line has 21 characters and the two line ends add 4, hence 25. The client sends its
  // body only after these bytes, so a server waiting for the body first would leave both sides
  // waiting.
  EXPECT_EQ(connection.read_exactly(25), "HTTP/1.1 100 Continue\r\n\r\n");
  connection.send("{}");
  const auto response = connection.read_response();
  ASSERT_TRUE(response);
  EXPECT_TRUE(response->body.ends_with("body={}"));
}

TEST(HttpServer, AnswersHeadWithoutABody) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  connection.send(request_text("HEAD", "/", {}) + request_text("GET", "/next", {}));
  const auto head = connection.read_response(/*head_request=*/true);
  const auto next = connection.read_response();
  ASSERT_TRUE(head && next);
  // echo passes a body for HEAD as well, so it is the server that leaves it out. Had it been sent,
  // its bytes would stand in front of the second answer and spoil the reading of it.
  EXPECT_EQ(head->body, "");
  EXPECT_TRUE(next->body.starts_with("GET /next\n"));
}

TEST(HttpServer, AStalledBodyFailsItsReadAfterTheTimeoutAndIsStillAnswered) {
  server::HttpServerOptions options;
  options.io_timeout = std::chrono::milliseconds(300);
  ServingLoop loop(echo, options);
  RawConnection stalled(loop.port());
  // Three of the ten promised bytes arrive and the connection stays open, so it is the 300 ms
  // timeout that ends the read.
  stalled.send(request_text("POST", "/read", {{"Content-Length", "10"}}, "abc"));
  const auto response = stalled.read_response();
  ASSERT_TRUE(response) << "the stalled request got no answer";
  EXPECT_TRUE(response->body.ends_with("error=The socket was closed due to a timeout"))
      << response->body;
  EXPECT_EQ(response->header("Connection"), "close");
  // A fresh connection shows that the serving thread got past the stalled request and still takes
  // new ones.
  const auto later = test_support::exchange(loop.port(), request_text("GET", "/later", {}));
  EXPECT_TRUE(later.body.starts_with("GET /later\n"));
}

// A small body is read before its request is handed over: while one client is
// slow to send it, the requests of others are served.
TEST(HttpServer, AClientSlowToSendItsBodyHoldsUpNoOne) {
  server::HttpServerOptions options;
  // With ten minutes allowed, the timeout cannot free a server that is stuck on the slow client
  // and so make the test pass.
  options.io_timeout = std::chrono::minutes(10);
  ServingLoop loop(echo, options);
  struct Case {
    const char* what;
    RawHeaders headers;
  };
  const Case cases[] = {
      {"body held back", {{"Content-Length", "10"}}},
      {"body after 100 Continue", {{"Content-Length", "10"}, {"Expect", "100-continue"}}},
  };
  for (const auto& c : cases) {
    RawConnection slow(loop.port());
    // The case with two headers is the one with Expect: it sends its head alone and adds "abc"
    // only after the interim answer. From there both cases have sent 3 of 10 bytes.
    const bool expects_continue = c.headers.size() == 2;
    slow.send(request_text("POST", "/read", c.headers, expects_continue ? "" : "abc"));
    if (expects_continue) {
      EXPECT_EQ(slow.read_exactly(25), "HTTP/1.1 100 Continue\r\n\r\n") << c.what;
      slow.send("abc");
    }
    // The loop has a single thread: had the unfinished request been handed over already, echo
    // would be blocked in its read and this request would get no answer.
    const auto other = test_support::exchange(loop.port(), request_text("GET", "/other", {}));
    EXPECT_TRUE(other.body.starts_with("GET /other\n")) << c.what;
    // These seven bytes complete the ten, and only now can the slow request be answered.
    slow.send("defghij");
    const auto response = slow.read_response();
    ASSERT_TRUE(response) << c.what;
    EXPECT_TRUE(response->body.ends_with("body=abcdefghij")) << c.what << ": " << response->body;
  }
}

TEST(HttpServer, ABodyCutShortFailsTheRead) {
  ServingLoop loop(echo);
  RawConnection connection(loop.port());
  connection.send(request_text("POST", "/read", {{"Content-Length", "10"}}, "abc"));
  // Closing our sending side ends the body early; the answer can still come back.
  connection.finish_sending();
  const auto response = connection.read_response();
  ASSERT_TRUE(response);
  // Only the failure is checked here, not its wording.
  EXPECT_TRUE(response->body.find("error=") != std::string::npos) << response->body;
}

// A server with room for three connections. It answers every request with
// its target at once, except "/hold", which it keeps unanswered.
class SmallTable {
 public:
  // The long deadlines make sure that a connection closed in these tests had to give up its place
  // and did not simply time out.
  SmallTable() {
    server::HttpServerOptions options;
    options.max_connections = 3;
    options.head_timeout = std::chrono::minutes(10);
    options.io_timeout = std::chrono::minutes(10);
    auto bound = HttpServer::bind(0, options);
    if (!bound) throw std::runtime_error(bound.error().whole());
    server_.emplace(std::move(*bound));
    thread_ = std::thread([this] {
      while (auto request = server_->receive()) {
        if ((*request)->target() == "/hold") {
          // The list is filled on the server's thread and examined on the test's thread, so both
          // take the lock.
          std::lock_guard lock(mutex_);
          // Moving the request into the list keeps it alive and unanswered after this pass of the
          // loop, so its connection goes on counting as being served.
          held_.push_back(std::move(*request));
          changed_.notify_all();
        } else {
          (*request)->respond(200, {}, std::string((*request)->target()));
        }
      }
    });
  }
  ~SmallTable() {
    server_->stopper().stop();
    thread_.join();
  }

  std::uint16_t port() const { return server_->port(); }
  // Counts the requests held since the start, as none is ever let go: a test holding one and then
  // two more waits for 3. There is no time limit, so a request that never arrives blocks the test.
  void wait_until_held(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_.size() >= count; });
  }

 private:
  // Members are destroyed in reverse order, so requests still held go before the server that
  // produced them. By then the destructor has already joined the thread.
  std::optional<HttpServer> server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<IncomingRequest>> held_;
};

// Leaves the connection open, so that a test can use it again later. A connection closed without
// an answer gives nullopt, which compares unequal to any expected text instead of ending the test
// in a crash.
std::optional<std::string> answer_to(RawConnection& connection, std::string_view target) {
  connection.send(request_text("GET", target, {}));
  auto response = connection.read_response();
  if (!response) return std::nullopt;
  return response->body;
}

// A full table gives way to a new connection: first the connection that
// never sent a whole head, then the one whose last head is oldest; one
// whose request is being served keeps its place, and with every place
// taken by such requests the newcomer is closed.
TEST(HttpServer, AFullTableGivesWayToANewConnection) {
  SmallTable table;
  RawConnection busy(table.port());
  busy.send(request_text("GET", "/hold", {}));
  // Without this wait the later connections could compete for places before the server has handed
  // this request over.
  table.wait_until_held(1);
  RawConnection page(table.port());
  ASSERT_EQ(answer_to(page, "/page-1"), "/page-1");
  RawConnection half(table.port());
  half.send("GET /half HTTP/1.1\r\nHo");

  // busy, page and half fill the three places, so this fourth connection pushes one out: half,
  // whose head breaks off in the middle of a header name.
  RawConnection first(table.port());
  EXPECT_EQ(answer_to(first, "/first"), "/first");
  EXPECT_TRUE(half.closed_by_server());
  // Besides showing that page survived, this request renews its age. Without it page would have
  // the oldest head and be the next to go.
  EXPECT_EQ(answer_to(page, "/page-2"), "/page-2");

  // The page sent its head after the first newcomer did.
  RawConnection second(table.port());
  EXPECT_EQ(answer_to(second, "/second"), "/second");
  EXPECT_TRUE(first.closed_by_server());
  EXPECT_EQ(answer_to(page, "/page-3"), "/page-3");

  page.send(request_text("GET", "/hold", {}));
  second.send(request_text("GET", "/hold", {}));
  // The request of busy and these two make three, so every place now belongs to a request being
  // served and none can be given away.
  table.wait_until_held(3);
  RawConnection refused(table.port());
  refused.send(request_text("GET", "/refused", {}));
  EXPECT_TRUE(refused.closed_by_server());
}

// A connection stalled inside a small body has not sent a whole request: it
// gives its place away before the page's connection, which has.
TEST(HttpServer, AConnectionStalledInItsBodyGivesWayBeforeThePage) {
  SmallTable table;
  RawConnection busy(table.port());
  busy.send(request_text("GET", "/hold", {}));
  table.wait_until_held(1);
  RawConnection page(table.port());
  ASSERT_EQ(answer_to(page, "/page-1"), "/page-1");
  RawConnection stalled(table.port());
  // The head is complete but none of the 100 body bytes follow. If a complete head were enough,
  // this connection would be newer than page, and page would be closed in its stead.
  stalled.send("POST /stalled HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n");

  RawConnection newcomer(table.port());
  EXPECT_EQ(answer_to(newcomer, "/newcomer"), "/newcomer");
  EXPECT_TRUE(stalled.closed_by_server());
  EXPECT_EQ(answer_to(page, "/page-2"), "/page-2");
}

// A connection that sends no whole head within the head deadline is closed,
// whether it never sent one or sat idle after its last answer; a body may
// take longer, as long as each of its reads comes within the read timeout.
TEST(HttpServer, AHeadMustComeWithinItsDeadline) {
  server::HttpServerOptions options;
  // Of the two limits only this one is short, so a connection closed below ran out of time for its
  // head.
  options.head_timeout = std::chrono::milliseconds(200);
  options.io_timeout = std::chrono::minutes(10);
  ServingLoop loop(echo, options);

  RawConnection half(loop.port());
  half.send("GET /half HTTP/1.1\r\nHo");
  EXPECT_TRUE(half.closed_by_server());

  // This connection has completed a request, so its close shows that the deadline also applies to
  // the wait for the next head.
  RawConnection idle(loop.port());
  idle.send(request_text("GET", "/once", {}));
  ASSERT_TRUE(idle.read_response());
  EXPECT_TRUE(idle.closed_by_server());

  RawConnection slow_body(loop.port());
  slow_body.send(request_text("POST", "/read", {{"Content-Length", "6"}}, "abc"));
  // Twice the head deadline: if that still ran while the body was arriving, the connection would
  // be closed before "def" is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  slow_body.send("def");
  const auto response = slow_body.read_response();
  ASSERT_TRUE(response);
  EXPECT_TRUE(response->body.ends_with("body=abcdef")) << response->body;
}

TEST(HttpServer, ABoundPortCannotBeBoundTwice) {
  auto first = HttpServer::bind(0);
  ASSERT_TRUE(first);
  // After binding to port 0, port() gives the port really chosen, not 0, which is what lets the
  // second bind below aim at the same one.
  EXPECT_EQ(first->local_address(), "127.0.0.1:" + std::to_string(first->port()));
  auto second = HttpServer::bind(first->port());
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.error().whole().empty());
}

TEST(HttpServer, ReceiveFailsOnceStopped) {
  auto bound = HttpServer::bind(0);
  ASSERT_TRUE(bound);
  // The stop comes before receive() is called, so it has to be remembered and not merely wake a
  // call that is already waiting.
  bound->stopper().stop();
  EXPECT_FALSE(bound->receive());
}

}  // namespace

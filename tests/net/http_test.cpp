// The HTTP client: the exact request bytes, the response parser fed through a
// scripted socket (every split position, missing blank line, long lines,
// bad status lines) and whole requests against loopback servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <thread>

#include "net/http.h"
#include "net/socket_system.h"
#include "storage/data_buffer.h"
#include "tests/net/fetch.h"
#include "tests/net/loopback.h"
#include "tests/net/process.h"

using namespace nettest;

namespace {

const char kOkResponse[] = "HTTP/1.0 200 OK\r\nServer: s\r\n\r\nhello";

// A request opened on `url` and sent over a scripted socket, which `connect` connects.
struct Scripted {
  Completion* done = gc_new<Completion>();
  c_HttpRequest* request = gc_new<c_HttpRequest>()->m_new();
  ScriptedSocket* sock = gc_new<ScriptedSocket>()->init();

  explicit Scripted(const char* url = "http://server/x.php?a=1", const char* method = "GET", bool send = true) {
    request->p_Open(String(method), String(url), done);
    if (send) request->p_SendOn(sock);
  }
  void connect() { request->p_OnConnectComplete(true, sock); }
};

TEST(HttpRequest, SendsTheRequestLineWithOneSlashAndNoFragmentAndTheHostLine) {
  Scripted s("http://server/x.php?a=1#top");
  s.connect();
  ASSERT_EQ(s.sock->sent.size(), 1u);
  EXPECT_EQ(s.sock->sent[0], "GET /x.php?a=1 HTTP/1.0\r\nHost: server\r\n\r\n");
  EXPECT_EQ(s.request->m_lines->p_Length2(), 0);
  EXPECT_NE(s.sock->receiver, nullptr);
  EXPECT_EQ(s.sock->receiveOffset, 0);
  EXPECT_EQ(s.sock->receiveCount, kHttpReadBufferBytes);

  // Over https the user information goes as Basic authorization, escapes
  // decoded; the answer is awaited only once the request is sent.
  Scripted tls("https://bob:p%40ss@server/");
  tls.connect();
  ASSERT_EQ(tls.sock->sent.size(), 1u);
  EXPECT_EQ(tls.sock->sent[0], "GET / HTTP/1.0\r\nHost: server\r\nAuthorization: Basic Ym9iOnBAc3M=\r\n\r\n");
  EXPECT_EQ(tls.sock->receiver, nullptr);
  tls.sock->sendListener->p_OnSendComplete(tls.request->m_wrbuf, 0, 0, tls.sock);
  EXPECT_NE(tls.sock->receiver, nullptr);
}

// A port that is not the scheme's own is named on the Host line.
TEST(HttpRequest, SendsABodyAfterTheHeaderWithItsTypeAndLength) {
  Scripted s("http://server:8080/post", "GET", false);
  s.request->p_SetBody(String(u"caf\u00E9", 4), String("text/plain"), String("utf8"));
  s.request->p_SendOn(s.sock);
  s.connect();
  ASSERT_EQ(s.sock->sent.size(), 1u);
  EXPECT_EQ(s.sock->sent[0],
            "GET /post HTTP/1.0\r\nHost: server:8080\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\n");
  s.sock->sendListener->p_OnSendComplete(s.request->m_wrbuf, 0, 0, s.sock);
  ASSERT_EQ(s.sock->sent.size(), 2u);
  EXPECT_EQ(s.sock->sent[1], "caf\xC3\xA9");
  s.sock->sendListener->p_OnSendComplete(s.request->m_bodyBuf, 0, 5, s.sock);
  EXPECT_EQ(s.sock->sent.size(), 2u);

  // The scheme's own port goes unnamed; another is named for https too.
  for (auto [url, host] : {std::pair{"https://server:443/", "server"}, {"https://server:80/", "server:80"},
                           {"http://[::1]:81/", "[::1]:81"}}) {
    Scripted other(url);
    other.connect();
    ASSERT_EQ(other.sock->sent.size(), 1u);
    EXPECT_EQ(other.sock->sent[0], std::string("GET / HTTP/1.0\r\nHost: ") + host + "\r\n\r\n") << url;
  }
}

// A request goes out once per open: sent again once finished, it is refused
// with one line and completes once more with -1, nothing sent; sent again on
// its way, it is refused and the first send carries on to its answer.
TEST(HttpRequest, ARequestIsSentOncePerOpen) {
  Scripted s;
  s.connect();
  s.sock->deliverAll(kOkResponse);
  s.sock->closeByPeer();
  ASSERT_EQ(s.done->calls, 1);
  ScriptedSocket* again = gc_new<ScriptedSocket>()->init();
  testing::internal::CaptureStdout();
  s.request->p_SendOn(again);
  pumpUntil([&] { return s.done->calls > 1; });
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "HTTP request refused: it was sent already (open it again to send it again)\n");
  EXPECT_TRUE(again->sent.empty());
  s.request->p_OnConnectComplete(true, again);
  EXPECT_TRUE(again->sent.empty());
  EXPECT_EQ(s.done->calls, 2);
  EXPECT_EQ(s.done->status, -1);

  Scripted onItsWay;
  onItsWay.connect();
  testing::internal::CaptureStdout();
  onItsWay.request->p_Send2(String("x"), String(), String("utf8"));
  for (int i = 0; i < 10; ++i) vx_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "HTTP request refused: it was sent already (open it again to send it again)\n");
  EXPECT_EQ(onItsWay.done->calls, 0);
  onItsWay.sock->deliverAll(kOkResponse);
  onItsWay.sock->closeByPeer();
  EXPECT_EQ(onItsWay.done->calls, 1);
  EXPECT_EQ(onItsWay.done->status, 200);
  EXPECT_EQ(onItsWay.done->text, "hello");
  ASSERT_EQ(onItsWay.sock->sent.size(), 1u);
  EXPECT_EQ(onItsWay.sock->sent[0], "GET /x.php?a=1 HTTP/1.0\r\nHost: server\r\n\r\n");
}

// Each request here would change meaning on the wire: a smuggled header or
// request, a type whose narrowing makes CR LF of U+010D U+010A, a host named by a
// header, a password sent in the clear. None reaches the server listening at
// HOST; each fails from the pump with one printed line.
TEST(HttpLoopback, AnUnsafeRequestIsRefusedBeforeAnythingIsSent) {
  int port = 0;
  RawSocket listenFd = listenLoopback(&port);
  const std::u16string host = u"127.0.0.1:" + String(port).ToU16();
  struct Case {
    std::u16string url;
    std::u16string mimeType = u"";
    const char* method = "GET";
  };
  const Case cases[] = {
      {u"http://HOST/a\r\nX-Injected: yes\r\n\r\nGET /smuggled"},
      {u"http://HOST/a?q=\n"},
      {u"http://HOST/a\x7F"},
      {u"http://HOST/\xD83D"},
      {u"http://ev\r\nil/"},
      {u"http://bob:pw@HOST/"},
      {u"ftp://HOST/"},
      {u"http://HOST/", u"text/plain\r\nX-Injected: yes"},
      {u"http://HOST/", u"text/plain\u010D\u010AX-Injected: yes"},
      {u"http://HOST/", u"", "GET / HTTP/1.0\r\n"},
  };
  for (const Case& c : cases) {
    std::u16string url = c.url;
    size_t at = url.find(u"HOST");
    if (at != std::u16string::npos) url.replace(at, 4, host);
    String text(url.data(), static_cast<int>(url.size()));
    Completion* done = gc_new<Completion>();
    c_HttpRequest* request = gc_new<c_HttpRequest>()->m_new2(String(c.method), text, done);
    testing::internal::CaptureStdout();
    if (c.mimeType.empty()) request->p_Send();
    else request->p_Send2(String("x"), String(c.mimeType.data(), static_cast<int>(c.mimeType.size())),
                          String("utf8"));
    EXPECT_EQ(done->calls, 0) << "the completion comes from the pump";
    pumpUntil([&] { return done->calls > 0; });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("HTTP request refused: ", 0), 0u) << text.ToUtf8() << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(done->calls, 1) << text.ToUtf8();
    EXPECT_EQ(done->status, -1) << text.ToUtf8();
    EXPECT_FALSE(waitReadable(listenFd, 0)) << "no connection for " << text.ToUtf8();
  }
  closeSocket(listenFd);
}

TEST(HttpRequest, TheTargetCarriesNonAsciiAsPercentEncodedUtf8) {
  Scripted s;
  const std::u16string url = u"http://server/caf\u00E9/\U0001F600 x?q=\u010D \"<>";
  s.request->p_Open(String("GET"), String(url.data(), static_cast<int>(url.size())), s.done);
  s.sock = gc_new<ScriptedSocket>()->init();
  s.request->p_SendOn(s.sock);
  s.connect();
  ASSERT_EQ(s.sock->sent.size(), 1u);
  EXPECT_EQ(s.sock->sent[0], "GET /caf%C3%A9/%F0%9F%98%80%20x?q=%C4%8D%20%22%3C%3E HTTP/1.0\r\nHost: server\r\n\r\n");
}

// The header goes out whole whatever its length up to the stated limit; one
// byte over is refused, never cut.
TEST(HttpRequest, ARequestHeaderIsSentWholeUpToItsLimitAndRefusedPastIt) {
  const std::string fixed = "GET /x.php?a=1 HTTP/1.0\r\nHost: server\r\nX-Long: \r\n\r\n";
  for (int extra : {0, 1}) {
    std::string value(kHttpMaxRequestHeaderBytes - fixed.size() + extra, 'v');
    Completion* done = gc_new<Completion>();
    c_HttpRequest* request =
        gc_new<c_HttpRequest>()->m_new2(String("GET"), String("http://server/x.php?a=1"), done);
    request->m_lines->p_Push(String("X-Long: ") + String(value.c_str()));
    ScriptedSocket* sock = gc_new<ScriptedSocket>()->init();
    testing::internal::CaptureStdout();
    request->p_SendOn(sock);
    request->p_OnConnectComplete(true, sock);
    std::string out = testing::internal::GetCapturedStdout();
    if (extra == 0) {
      ASSERT_EQ(sock->sent.size(), 1u);
      EXPECT_EQ(sock->sent[0].size(), static_cast<size_t>(kHttpMaxRequestHeaderBytes));
      EXPECT_EQ(sock->sent[0].substr(sock->sent[0].size() - 6), "vv\r\n\r\n");
      EXPECT_EQ(out, "");
    } else {
      EXPECT_TRUE(sock->sent.empty());
      EXPECT_EQ(out, "HTTP request refused: a request header over 65536 bytes\n");
      vx_asyncevent_UpdateAsyncEvents();
      EXPECT_EQ(done->status, -1);
    }
  }
}

TEST(HttpRequest, AResponseSplitAtAnyByteGivesTheSameStatusAndBody) {
  const std::string response = kOkResponse;
  for (size_t cut = 1; cut < response.size(); ++cut) {
    Scripted s;
    s.connect();
    s.sock->deliverAll(response.substr(0, cut));
    s.sock->deliverAll(response.substr(cut));
    s.sock->closeByPeer();
    EXPECT_EQ(s.done->calls, 1) << "cut at " << cut;
    EXPECT_EQ(s.done->status, 200) << "cut at " << cut;
    EXPECT_EQ(s.done->text, "hello") << "cut at " << cut;
    EXPECT_EQ(s.request->m_bytesReceived, 5) << "cut at " << cut;
  }
  Scripted bytewise;
  bytewise.connect();
  for (char c : response) bytewise.sock->deliverAll(std::string(1, c));
  bytewise.sock->closeByPeer();
  EXPECT_EQ(bytewise.done->status, 200);
  EXPECT_EQ(bytewise.done->text, "hello");
}

TEST(HttpRequest, KeepsTheOtherHeaderLinesTrimmed) {
  Scripted s;
  s.connect();
  s.sock->deliverAll("http/1.1 404 Not Found\r\n  X-A: 1 \t\r\nX-B: 2\n\r\nmissing");
  s.sock->closeByPeer();
  EXPECT_EQ(s.done->status, 404);
  EXPECT_EQ(s.done->text, "missing");
  ASSERT_EQ(s.request->m_lines->p_Length2(), 3);
  EXPECT_EQ(s.request->m_lines->p_Get(1).ToUtf8(), "X-A: 1");
  EXPECT_EQ(s.request->m_lines->p_Get(2).ToUtf8(), "X-B: 2");
}

TEST(HttpRequest, EndsWithoutABodyWhenTheHeaderNeverEnds) {
  Scripted noBlankLine;
  noBlankLine.connect();
  noBlankLine.sock->deliverAll("HTTP/1.0 200 OK\r\nServer: s\r\nhello");
  noBlankLine.sock->closeByPeer();
  EXPECT_EQ(noBlankLine.done->calls, 1);
  EXPECT_EQ(noBlankLine.done->status, -1);
  EXPECT_EQ(noBlankLine.done->text, "");
  EXPECT_EQ(noBlankLine.sock->m_state, 0);

  Scripted badStatus;
  badStatus.connect();
  badStatus.sock->deliverAll("FTP/1.0 200 OK\r\n\r\nbody");
  EXPECT_EQ(badStatus.done->calls, 1);
  EXPECT_EQ(badStatus.done->status, -1);
  EXPECT_EQ(badStatus.sock->receiver, nullptr);

  Scripted emptyFirst;
  emptyFirst.connect();
  emptyFirst.sock->deliverAll("\r\nHTTP/1.0 200 OK\r\n\r\nbody");
  EXPECT_EQ(emptyFirst.done->calls, 1);
  EXPECT_EQ(emptyFirst.done->text, "");
}

TEST(HttpRequest, AHeaderLineLongerThanTheBufferEndsTheRequest) {
  Scripted s;
  s.connect();
  s.sock->deliverAll("HTTP/1.0 200 OK\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\nbody");
  EXPECT_EQ(s.done->calls, 1);
  EXPECT_EQ(s.done->status, -1);
  EXPECT_EQ(s.done->text, "");
}

const char kHeader[] = "HTTP/1.0 200 OK\r\n\r\n";

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Delivers `bytes` in pieces of at most `pieceBytes`, as separate receives.
void deliverInPieces(ScriptedSocket* sock, const std::string& bytes, size_t pieceBytes) {
  for (size_t at = 0; at < bytes.size() && sock->receiver; at += pieceBytes)
    sock->deliverAll(bytes.substr(at, pieceBytes));
}

TEST(HttpRequest, CharactersSplitBetweenReceivesDecodeWhole) {
  const std::string greeting = "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC!";
  Scripted bytewise;
  bytewise.connect();
  bytewise.sock->deliverAll(kHeader);
  deliverInPieces(bytewise.sock, greeting, 1);
  bytewise.sock->closeByPeer();
  EXPECT_EQ(bytewise.done->text, greeting);
  EXPECT_EQ(bytewise.request->m_bytesReceived, static_cast<int>(greeting.size()));

  constexpr int kAccents = 50000;
  constexpr size_t kOddPiece = 1001;  // cuts every other piece inside a character
  Scripted many;
  many.connect();
  many.sock->deliverAll(kHeader);
  deliverInPieces(many.sock, repeated("\xC3\xA9", kAccents), kOddPiece);
  many.sock->closeByPeer();
  EXPECT_EQ(many.request->p_ResponseText().ToU16(), std::u16string(kAccents, u'\u00E9'));

  // A character beyond 16 bits is one surrogate pair; a malformed byte costs
  // one replacement character and nothing around it.
  Scripted mixed;
  mixed.connect();
  mixed.sock->deliverAll(std::string(kHeader) + "a\xF0\x9F\x98\x80" "b\xFF" "c\xC0\xAF\xED\xA0\x80");
  mixed.sock->closeByPeer();
  EXPECT_EQ(mixed.request->p_ResponseText().ToU16(),
            u"a\U0001F600b\uFFFDc\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(HttpRequest, AConnectionEndingShortOfItsContentLengthFails) {
  Scripted cut;
  cut.connect();
  cut.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello");
  cut.sock->closeByPeer();
  EXPECT_EQ(cut.done->calls, 1);
  EXPECT_EQ(cut.done->status, -1);
  EXPECT_EQ(cut.done->text, "");

  Scripted reset;
  reset.connect();
  reset.sock->deliverAll("HTTP/1.0 200 OK\r\n\r\nhel");
  reset.sock->resetByPeer();
  EXPECT_EQ(reset.done->calls, 1);
  EXPECT_EQ(reset.done->status, -1);
  EXPECT_EQ(reset.done->text, "");
}

TEST(HttpRequest, TheAnnouncedLengthEndsTheBodyWithoutWaitingForTheClose) {
  Scripted s;
  s.connect();
  s.sock->deliverAll("HTTP/1.0 200 OK\r\ncontent-length:  5 \r\n\r\nhel");
  EXPECT_EQ(s.done->calls, 0);
  s.sock->deliverAll("lo and more");
  EXPECT_EQ(s.done->calls, 1);
  EXPECT_EQ(s.done->status, 200);
  EXPECT_EQ(s.done->text, "hello");
  EXPECT_EQ(s.sock->m_state, 0) << "the socket is closed";

  Scripted head("http://server/", "HEAD");
  head.connect();
  head.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n");
  EXPECT_EQ(head.done->calls, 1);
  EXPECT_EQ(head.done->status, 200);

  Scripted garbled;
  garbled.connect();
  garbled.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello");
  EXPECT_EQ(garbled.done->calls, 1);
  EXPECT_EQ(garbled.done->status, -1);

  Scripted conflicting;
  conflicting.connect();
  conflicting.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nhello");
  conflicting.sock->closeByPeer();
  EXPECT_EQ(conflicting.done->calls, 1);
  EXPECT_EQ(conflicting.done->status, -1);
  EXPECT_EQ(conflicting.done->text, "");

  Scripted repeated;
  repeated.connect();
  repeated.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello");
  EXPECT_EQ(repeated.done->status, 200);
  EXPECT_EQ(repeated.done->text, "hello");
}

TEST(HttpRequest, ABodyOverTheLimitFailsAndOneAtTheLimitIsKept) {
  const std::string limit(kHttpMaxResponseBytes, 'x');
  Scripted over;
  over.connect();
  over.sock->deliverAll(kHeader);
  deliverInPieces(over.sock, limit, kHttpReadBufferBytes);
  EXPECT_EQ(over.done->calls, 0);
  over.sock->deliverAll("y");
  EXPECT_EQ(over.done->calls, 1);
  EXPECT_EQ(over.done->status, -1);
  EXPECT_EQ(over.done->text, "");
  EXPECT_EQ(over.request->m_received, nullptr) << "the bytes are let go";

  Scripted at;
  at.connect();
  at.sock->deliverAll(kHeader);
  deliverInPieces(at.sock, limit, kHttpReadBufferBytes);
  at.sock->closeByPeer();
  EXPECT_EQ(at.done->status, 200);
  EXPECT_EQ(at.done->text.size(), limit.size());

  Scripted announced;
  announced.connect();
  announced.sock->deliverAll("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kHttpMaxResponseBytes + 1) +
                             "\r\n\r\n");
  EXPECT_EQ(announced.done->calls, 1) << "refused before any body byte";
  EXPECT_EQ(announced.done->status, -1);
}

TEST(HttpRequest, AHeaderOverItsLimitFailsWithoutKeepingItsLines) {
  const std::string line = "X-A: b\r\n";
  Scripted s;
  s.connect();
  s.sock->deliverAll("HTTP/1.0 200 OK\r\n");
  size_t sent = 0;
  while (s.done->calls == 0 && sent < 4u * kHttpMaxHeaderBytes) {
    s.sock->deliverAll(line);
    sent += line.size();
  }
  EXPECT_EQ(s.done->calls, 1);
  EXPECT_EQ(s.done->status, -1);
  EXPECT_LE(sent, static_cast<size_t>(kHttpMaxHeaderBytes));
  EXPECT_LE(s.request->m_lines->p_Length2(), kHttpMaxHeaderBytes / static_cast<int>(line.size()));
}

// An "@" in the path names no host: the request goes to the authority's.
TEST(HttpLoopback, AWholeRequestPutsTheExactBytesOnTheWireAndReadsTheReply) {
  LoopbackServer server({.pieces = {"HTTP/1.0 200 OK\r\nSer", "ver: s\r\n\r\nhel", "lo"}, .pauseMs = 20});
  Completion* done = fetch(loopbackUrl(server.port(), "/profile/@127.0.0.2:1/x.php?a=1#top"));
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, 200);
  EXPECT_EQ(done->text, "hello");
  EXPECT_EQ(server.request(), "GET /profile/@127.0.0.2:1/x.php?a=1 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                  std::to_string(server.port()) + "\r\n\r\n");
}

// A server socket of our own listening on the IPv6 loopback, and a request
// to its bracketed address; skipped only where the machine has no "::1".
TEST(HttpLoopback, ARequestReachesAServerListeningOnTheIpv6Loopback) {
  VXSocket* server = gc_new<VXSocket>();
  ASSERT_TRUE(server->Open(kSocketProtoServer));
  if (!server->Bind(String("::1"), 0)) GTEST_SKIP() << "no IPv6 loopback on this machine";
  ASSERT_TRUE(server->Listen(1));
  VXSocketAddress* local = gc_new<VXSocketAddress>();
  ASSERT_TRUE(server->GetLocalAddress(local));
  EXPECT_EQ(local->Host().ToUtf8(), "::1");
  std::string request;
  std::thread serve([&] {
    if (!waitReadable(server->m_sock.load(), kWaitMs) || !server->Accept()) return;
    SocketHandle accepted = server->m_accepted;
    setReceiveTimeout(accepted, kWaitMs);
    unsigned char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      int n = socket_sys_receive(accepted, chunk, sizeof chunk);
      if (n <= 0) break;
      request.append(reinterpret_cast<char*>(chunk), n);
    }
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\nsix";
    socket_sys_send(accepted, reinterpret_cast<const unsigned char*>(answer.data()), static_cast<int>(answer.size()));
    socket_sys_close(accepted);
  });
  Completion* done = fetch("http://[::1]:" + std::to_string(local->Port()) + "/v6?x=1");
  serve.join();
  EXPECT_EQ(done->status, 200);
  EXPECT_EQ(done->text, "six");
  EXPECT_EQ(request, "GET /v6?x=1 HTTP/1.0\r\nHost: [::1]:" + std::to_string(local->Port()) + "\r\n\r\n");
  server->Close();
}

// Whatever the build's TLS, an https request to a server answering in plain
// text is no success: -1 and one line saying why.
TEST(HttpLoopback, AnHttpsRequestNeverTakesAPlainTextAnswer) {
  LoopbackServer server({.readRequest = false, .pieces = {kOkResponse}});
  testing::internal::CaptureStdout();
  Completion* done = fetch("https://127.0.0.1:" + std::to_string(server.port()) + "/");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, -1);
  EXPECT_EQ(done->text, "");
  EXPECT_EQ(out.rfind("HTTPS request failed: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(HttpLoopback, FailuresCompleteOnceWithStatusMinusOne) {
  LoopbackServer closesAtOnce({.readRequest = false});
  Completion* closed = fetch(loopbackUrl(closesAtOnce.port(), "/"));
  EXPECT_EQ(closed->calls, 1);
  EXPECT_EQ(closed->status, -1);
  EXPECT_EQ(closed->text, "");

  Completion* refused = fetch(loopbackUrl(closedLoopbackPort(), "/"));
  EXPECT_EQ(refused->calls, 1);
  EXPECT_EQ(refused->status, -1);

  // A local server listens on the port: neither request may reach it.
  int port = 0;
  RawSocket listenFd = listenLoopback(&port);
  for (const char* host : {"nowhere.skarnel.invalid", ""}) {
    Completion* unresolved = fetch("http://" + std::string(host) + ":" + std::to_string(port) + "/");
    EXPECT_EQ(unresolved->calls, 1) << host;
    EXPECT_EQ(unresolved->status, -1) << host;
    EXPECT_EQ(unresolved->text, "") << host;
  }
  closeSocket(listenFd);
}

TEST(HttpLoopback, APortAbove65535FailsInsteadOfReachingTheWrappedPort) {
  int port = 0;
  RawSocket listenFd = listenLoopback(&port);
  Completion* done = fetch(loopbackUrl(port + kSocketPortMax + 1, "/"));
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, -1);
  EXPECT_FALSE(waitReadable(listenFd, 0)) << "no connection reached the server";
  closeSocket(listenFd);
}

TEST(HttpLoopback, ALongHeaderLineFromARealServerEndsTheRequest) {
  LoopbackServer server({.pieces = {"HTTP/1.0 200 OK\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\nbody"}});
  Completion* done = fetch(loopbackUrl(server.port(), "/"));
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, -1);
  EXPECT_EQ(done->text, "");
}

TEST(HttpLoopback, AResetShortOfTheAnnouncedLengthFails) {
  LoopbackServer server({.pieces = {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(50, 'x')},
                         .reset = true});
  Completion* done = fetch(loopbackUrl(server.port(), "/"));
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, -1);
  EXPECT_EQ(done->text, "");
}

// A short time-out against a server that reads the request and never answers,
// and one that answers a byte at a time for far longer than the time-out.
TEST(HttpLoopback, ARequestPastItsTimeOutCompletesOnceWithMinusOne) {
  constexpr int kShortTimeoutMs = 100;
  EXPECT_EQ(gc_new<c_HttpRequest>()->m_new()->p_Timeout(), kHttpDefaultTimeoutMs);
  LoopbackServer silent({.keepReading = true});
  Completion* waited = fetch(loopbackUrl(silent.port(), "/"), kShortTimeoutMs);
  EXPECT_EQ(waited->calls, 1);
  EXPECT_EQ(waited->status, -1);
  silent.join();  // the request closed its connection, so the server's read ended

  constexpr int kDrops = 40;
  constexpr int kDropPauseMs = 50;
  LoopbackServer::Script drip{.pieces = {kHeader}, .pauseMs = kDropPauseMs};
  for (int i = 0; i < kDrops; ++i) drip.pieces.push_back("x");
  LoopbackServer dripping(drip);
  Completion* dripped = fetch(loopbackUrl(dripping.port(), "/"), kShortTimeoutMs);
  EXPECT_EQ(dripped->calls, 1);
  EXPECT_EQ(dripped->status, -1);
  EXPECT_EQ(dripped->text, "");
}

TEST(HttpLoopback, ACancelledRequestCompletesOnceFromThePump) {
  LoopbackServer silent({.keepReading = true});
  Completion* done = gc_new<Completion>();
  c_HttpRequest* request = gc_new<c_HttpRequest>()->m_new2(
      String("GET"), String(loopbackUrl(silent.port(), "/").c_str()), done);
  request->p_Send();
  ASSERT_TRUE(pumpUntil([&] { return request->m_sock->p_IsConnected(); }));
  request->p_Cancel();
  EXPECT_EQ(done->calls, 0) << "the completion comes from the pump";
  ASSERT_TRUE(pumpUntil([&] { return done->calls > 0; }));
  for (int i = 0; i < 10; ++i) vx_asyncevent_UpdateAsyncEvents();
  request->p_Cancel();
  for (int i = 0; i < 10; ++i) vx_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(done->calls, 1);
  EXPECT_EQ(done->status, -1);
  EXPECT_FALSE(request->p_Pending());
  silent.join();

  LoopbackServer answering({.pieces = {kOkResponse}});
  Completion* answered = gc_new<Completion>();
  c_HttpRequest* finished = gc_new<c_HttpRequest>()->m_new2(
      String("GET"), String(loopbackUrl(answering.port(), "/").c_str()), answered);
  finished->p_Send();
  ASSERT_TRUE(pumpUntil([&] { return answered->calls > 0; }));
  finished->p_Cancel();
  for (int i = 0; i < 10; ++i) vx_asyncevent_UpdateAsyncEvents();
  EXPECT_EQ(answered->calls, 1) << "a finished request is left as it is";
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(finished->p_Status(), 200);
}

// Quitting with requests on their way: the process ends with status 0 and
// nothing reported, whether a worker is still blocked in its receive, wakes
// and finishes it while the exit tears the process down, or is looking up a
// name.
TEST(HttpLoopback, TheProcessEndsCleanlyWithRequestsInFlight) {
  ChildResult child = runChild("exit-in-flight");
  EXPECT_EQ(child.exitCode, 0);
  EXPECT_EQ(child.output, "requests in flight\nthe receive ended\n");
}

int pumpSources() { return vx_asyncevent__sources ? vx_asyncevent__sources->p_Length2() : 0; }

class CountingCompletion : public Object, public virtual c_IOnHttpRequestComplete {
 public:
  int calls = 0;
  int whole = 0;  // answers with status 200 and every body byte
  int bodyBytes = 0;
  void p_OnHttpRequestComplete(c_HttpRequest* request) override {
    ++calls;
    if (request->p_Status() == 200 && request->p_ResponseText().Length() == bodyBytes) ++whole;
  }
};

// Collects until what earlier work left behind is gone.
void collectFully() {
  constexpr int kCollections = 8;
  for (int i = 0; i < kCollections; ++i) {
    gc_new_bytes = kGcCycleBytes + 1;
    gc_collect();
  }
}

// Nothing keeps the finished requests: once the pump has let go of them and
// of their sockets, a collection frees them, their buffers and their text. A
// first batch fills what the process keeps for later threads and allocations.
TEST(HttpLoopback, FinishedRequestsLeaveThePumpAndTheirMemoryIsFreed) {
  constexpr int kWarmUpRequests = 100;
  constexpr int kRequests = 800;
  constexpr int kBodyBytes = 100 * 1024;
  constexpr int kInFlight = 8;
  // The bodies alone come to 80 MB as bytes and 160 MB as text.
  [[maybe_unused]] constexpr long long kResidentBoundBytes = 48LL << 20;
  constexpr int kCollectorBoundBytes = 1 << 20;
  RepeatingServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(kBodyBytes, 'x'), kWarmUpRequests + kRequests);
  const String url(loopbackUrl(server.port(), "/").c_str());
  int sourcesBefore = pumpSources();
  auto run = [&](int requests) {
    CountingCompletion* done = gc_new<CountingCompletion>();
    done->bodyBytes = kBodyBytes;
    int started = 0;
    EXPECT_TRUE(pumpUntil([&] {
      for (; started < requests && started - done->calls < kInFlight; ++started)
        gc_new<c_HttpRequest>()->m_new2(String("GET"), url, done)->p_Send();
      gc_collect();
      return done->calls == requests;
    }, 4 * kWaitMs));
    EXPECT_EQ(done->whole, requests);
    EXPECT_TRUE(pumpUntil([&] { return pumpSources() <= sourcesBefore; }));
    collectFully();
  };
  run(kWarmUpRequests);
  long long residentBefore = residentBytes();
  int collectedBefore = gc_alloced_bytes;
  run(kRequests);
  long long grown = residentBytes() - residentBefore;
  std::printf("resident memory grew by %lld KiB over %d requests\n", grown >> 10, kRequests);
#ifndef __SANITIZE_ADDRESS__
  // The address sanitizer holds freed blocks back on purpose: only the
  // collector's count tells there.
  EXPECT_LT(grown, kResidentBoundBytes);
#endif
  EXPECT_LT(gc_alloced_bytes - collectedBefore, kCollectorBoundBytes);
}

}  // namespace

// The answer reader apart from any connection: bytes go in as a connection would deliver them
// (in pieces, then the close), the header phase and the body come out.
#include "platform/net/http_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using quilla::net::wire::Answer;
using quilla::net::wire::BodyStep;
using quilla::net::wire::Step;

constexpr DWORD kInvalid = ERROR_HTTP_INVALID_SERVER_RESPONSE;
constexpr DWORD kAborted = ERROR_INTERNET_CONNECTION_ABORTED;

struct Outcome {
  DWORD headerError = 0;  // 0: the header phase ended well
  std::string rawHeaders;
  std::string body;
  DWORD bodyError = 0;  // 0: the body came to its end
};

// Feeds `bytes` in pieces of `piece` bytes, then the close, reading `readSize` bytes at a time,
// as the request's connection does.
Outcome Feed(const std::string& bytes, size_t piece, bool head = false, size_t readSize = 3) {
  Answer a;
  size_t fed = 0;
  auto feed = [&] {
    if (fed == bytes.size()) {
      a.peerClosed = true;
      return;
    }
    const size_t n = std::min(piece, bytes.size() - fed);
    a.Append(bytes.data() + fed, n);
    fed += n;
  };
  Outcome out;
  for (;;) {
    DWORD error = 0;
    const Step step = quilla::net::wire::ReadHeaders(a, head, &error);
    if (step == Step::Done) break;
    if (step == Step::Failed) {
      out.headerError = error;
      return out;
    }
    if (a.peerClosed) {
      ADD_FAILURE() << "asked for more after the close";
      return out;
    }
    feed();
  }
  out.rawHeaders = a.rawHeaders;
  std::string buffer(readSize, '\0');
  for (int guard = 0; guard < 1000000; ++guard) {
    size_t n = 0;
    DWORD error = 0;
    switch (quilla::net::wire::ReadBody(a, buffer.data(), readSize, &n, &error)) {
      case BodyStep::Data:
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, readSize);
        out.body.append(buffer.data(), n);
        break;
      case BodyStep::End:
        return out;
      case BodyStep::Failed:
        out.bodyError = error;
        return out;
      case BodyStep::NeedMore:
        if (a.peerClosed) {
          ADD_FAILURE() << "asked for more after the close";
          return out;
        }
        feed();
        break;
    }
  }
  ADD_FAILURE() << "the body never ended";
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HttpWire, StatusHeadersFramingAndBodies) {
  const std::string big(70000, 'x');
  const std::string interimWithHeaders = "HTTP/1.1 100 Continue\r\nX-Pad: " + std::string(7000, 'p') + "\r\n\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool head;
    DWORD headerError;
    std::string body;
    DWORD bodyError;
    bool inOneRead = true;  // also fed in one piece (the connection reads at most 16 KB at once)
  };
  const Case cases[] = {
      {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, 0, "hello", 0},
      {"content length stops the body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nhello", false, 0, "hel", 0},
      {"empty body by length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nleft over", false, 0, "", 0},
      {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nok", false, 0, "ok", 0},
      {"blanks around the value", "HTTP/1.1 200 OK\r\nContent-Length: \t2 \r\n\r\nok", false, 0, "ok", 0},
      {"cut short by length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", false, 0, "hello", kAborted},
      {"until the close", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nall of it", false, 0, "all of it", 0},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, 0, "hi", 0},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;name=v\r\n world\r\n0\r\n\r\n",
       false, 0, "hello world", 0},
      {"chunked with a trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\na\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
       false, 0, "0123456789", 0},
      {"chunked wins over length",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", false, 0, "abc",
       0},
      {"chunked, bare line feeds", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n2\nhi\n0\n\n", false, 0, "hi", 0},
      {"chunked cut short in data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", false, 0, "hel", kAborted},
      {"chunked cut short before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n", false, 0,
       "hi", kAborted},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhi\r\n0\r\n\r\n", false, 0, "", kInvalid},
      {"chunk size overflows",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\nhi\r\n0\r\n\r\n", false, 0, "", kInvalid},
      {"chunk data overruns its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhiX\r\n0\r\n\r\n", false, 0,
       "hi", kInvalid},
      {"endless chunk size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, '1'), false, 0,
       "", kInvalid},
      {"HEAD has no body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, 0, "", 0},
      {"204 has no body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello", false, 0, "", 0},
      {"304 has no body", "HTTP/1.1 304 Not Modified\r\n\r\nhello", false, 0, "", 0},
      {"interim answers skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 200 OK\r\n\r\nbody",
       false, 0, "body", 0},
      {"sixteen interim answers", Repeat("HTTP/1.1 100 Continue\r\n\r\n", 16) + "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz",
       false, 0, "z", 0},
      {"seventeen interim answers", Repeat("HTTP/1.1 100 Continue\r\n\r\n", 17) + "HTTP/1.1 200 OK\r\n\r\nz", false, kInvalid,
       "", 0},
      {"not HTTP", "FTP/1.0 200 OK\r\n\r\n", false, kInvalid, "", 0},
      {"status line too short", "HTTP/1.1 20\r\n\r\n", false, kInvalid, "", 0},
      {"status code not digits", "HTTP/1.1 2x0 OK\r\n\r\n", false, kInvalid, "", 0},
      {"status code of four digits", "HTTP/1.1 2000 OK\r\n\r\n", false, kInvalid, "", 0},
      {"status code without a reason", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nq", false, 0, "q", 0},
      {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false, kInvalid, "",
       0},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12a\r\n\r\nabc", false, kInvalid, "", 0},
      {"length overflows", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false, kInvalid, "", 0},
      {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-Len", false, kAborted, "", 0},
      {"closed before anything", "", false, kAborted, "", 0},
      {"oversized header block", "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\n\r\nbody", false, kInvalid, "", 0},
      {"oversized header block, never ended", "HTTP/1.1 200 OK\r\nX-Big: " + big, false, kInvalid, "", 0},
      {"interim blocks count towards the limit",
       Repeat(interimWithHeaders, 10) + "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nz", false, kInvalid, "", 0, false},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{7}, c.bytes.size() + 1}) {
      if (piece > 7 && !c.inOneRead) continue;
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Outcome out = Feed(c.bytes, piece, c.head);
      EXPECT_EQ(out.headerError, c.headerError);
      if (c.headerError != 0) continue;
      // After a framing error the bytes given before it depend on how they arrived.
      if (c.bodyError != kInvalid) {
        EXPECT_EQ(out.body, c.body);
      }
      EXPECT_EQ(out.bodyError, c.bodyError);
    }
  }
}

TEST(HttpWire, TheHeaderBlockIsTheFinalAnswersInCrLf) {
  const struct {
    const char* name;
    std::string bytes;
    std::string rawHeaders;
  } cases[] = {
      {"as sent", "HTTP/1.1 200 OK\r\nA: 1\r\nB:2\r\n\r\nbody", "HTTP/1.1 200 OK\r\nA: 1\r\nB:2\r\n\r\n"},
      {"line feeds become CR LF", "HTTP/1.1 200 OK\nA: 1\n\nbody", "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n"},
      {"interim blocks left out", "HTTP/1.1 100 Continue\r\nI: 1\r\n\r\nHTTP/1.1 404 Not Found\r\nC: 2\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\nC: 2\r\n\r\n"},
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1}, c.bytes.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Outcome out = Feed(c.bytes, piece);
      EXPECT_EQ(out.headerError, 0u);
      EXPECT_EQ(out.rawHeaders, c.rawHeaders);
    }
  }
}

TEST(HttpWire, ReadsTakeAtMostTheSizeAsked) {
  const std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n01234567\r\n4\r\n89ab\r\n0\r\n\r\n";
  for (size_t readSize : {size_t{1}, size_t{5}, size_t{64}}) {
    SCOPED_TRACE(readSize);
    const Outcome out = Feed(answer, answer.size(), false, readSize);
    EXPECT_EQ(out.body, "0123456789ab");
    EXPECT_EQ(out.bodyError, 0u);
  }
}

}  // namespace

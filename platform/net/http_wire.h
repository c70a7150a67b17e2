// The HTTP answer as it is read off the wire, apart from any connection: the bytes received go in
// with Append, and the reading takes the header phase, then the body, out of them.
//
// The header phase, interim answers ("100 Continue" and the like) included, holds at most
// kMaxInterimAnswers interim blocks and kMaxHeaderBytes of header blocks in all. A status line
// is "HTTP/..." with a three-digit code; a second Content-Length that differs, or one that is
// not a number, fails the answer. The body's framing: none for HEAD, 204 and 304; chunked when
// Transfer-Encoding ends in "chunked"; Content-Length; otherwise until the peer closes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/net/wininet.h"

namespace quilla::net::wire {

constexpr size_t kMaxHeaderBytes = 65536;  // an answer's header blocks, interim ones included
constexpr int kMaxInterimAnswers = 16;     // "100 Continue" and the like before the answer
constexpr size_t kMaxChunkLine = 4096;

enum class Framing { None, Length, Chunked, UntilClose };
enum class ChunkState { Size, Data, DataEnd, Trailer, Done };

struct Answer {
  std::string rawHeaders;  // the answer's header block, normalised to CR LF
  std::string rx;          // received, not yet consumed from rxPos on
  size_t rxPos = 0;
  Framing framing = Framing::None;
  unsigned long long remaining = 0;
  ChunkState chunk = ChunkState::Size;
  bool peerClosed = false;  // set by the connection at the end of the stream
  bool bodyDone = false;
  // The header phase so far.
  size_t earlierBlocks = 0;  // bytes of the interim blocks already taken
  int interim = 0;
  size_t checked = 0;  // bytes after rxPos in which no block end can start

  void Append(const char* data, size_t size);
};

enum class Step { Done, NeedMore, Failed };

// Reads the answer's header block (interim 1xx blocks are skipped) and sets the framing.
// NeedMore: call again when more has arrived or the peer has closed. Failed: *error says why
// (ERROR_INTERNET_CONNECTION_ABORTED for a close before the block's end,
// ERROR_HTTP_INVALID_SERVER_RESPONSE for the rest). `head`: the request was a HEAD.
Step ReadHeaders(Answer& a, bool head, DWORD* error);

enum class BodyStep { Data, End, NeedMore, Failed };

// Moves body bytes that are already there into out (at most max, which is not 0): Data with *n
// bytes, End at the end of the body, NeedMore when nothing is there yet, Failed with *error on a
// framing error (ERROR_HTTP_INVALID_SERVER_RESPONSE) or a body the peer cut short
// (ERROR_INTERNET_CONNECTION_ABORTED).
BodyStep ReadBody(Answer& a, char* out, size_t max, size_t* n, DWORD* error);

}  // namespace quilla::net::wire

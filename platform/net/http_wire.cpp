// The HTTP answer as it is read off the wire: the status line and header blocks (interim
// answers skipped), the body's framing (Content-Length, chunked, until the close) and the body
// taken in the pieces asked for.
#include "platform/net/http_wire.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace quilla::net::wire {
namespace {

bool ParseUnsigned(const std::string& s, int base, unsigned long long* out) {
  if (s.empty()) return false;
  unsigned long long v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return false;
    if (v > (~0ULL - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) return false;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  *out = v;
  return true;
}

std::string TrimWs(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}


// Takes one line (without its end) from rx when a whole one is there.
bool TakeLine(Answer& r, std::string* line, bool* bad) {
  const size_t nl = r.rx.find('\n', r.rxPos);
  if (nl == std::string::npos) {
    *bad = r.rx.size() - r.rxPos > kMaxChunkLine;
    return false;
  }
  *line = r.rx.substr(r.rxPos, nl - r.rxPos);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  r.rxPos = nl + 1;
  *bad = false;
  return true;
}

// Moves body bytes that are already there into out (at most max). Returns -1 on a framing
// error, otherwise the bytes given; sets bodyDone at the end of the body.
long long TakeBody(Answer& r, char* out, size_t max) {
  size_t given = 0;
  while (given < max && !r.bodyDone) {
    const size_t avail = r.rx.size() - r.rxPos;
    if (r.framing == Framing::Length || r.framing == Framing::UntilClose) {
      size_t n = std::min(avail, max - given);
      if (r.framing == Framing::Length) n = static_cast<size_t>(std::min<unsigned long long>(n, r.remaining));
      if (n == 0) break;
      std::memcpy(out + given, r.rx.data() + r.rxPos, n);
      r.rxPos += n;
      given += n;
      if (r.framing == Framing::Length) {
        r.remaining -= n;
        if (r.remaining == 0) r.bodyDone = true;
      }
      continue;
    }
    // chunked
    std::string line;
    bool bad = false;
    if (r.chunk == ChunkState::Size) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      const size_t semi = line.find(';');
      unsigned long long size = 0;
      if (!ParseUnsigned(TrimWs(line.substr(0, semi)), 16, &size)) return -1;
      if (size == 0) {
        r.chunk = ChunkState::Trailer;
      } else {
        r.chunk = ChunkState::Data;
        r.remaining = size;
      }
    } else if (r.chunk == ChunkState::Data) {
      const size_t n = static_cast<size_t>(std::min<unsigned long long>(std::min(avail, max - given), r.remaining));
      if (n == 0) break;
      std::memcpy(out + given, r.rx.data() + r.rxPos, n);
      r.rxPos += n;
      given += n;
      r.remaining -= n;
      if (r.remaining == 0) r.chunk = ChunkState::DataEnd;
    } else if (r.chunk == ChunkState::DataEnd) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      if (!line.empty()) return -1;
      r.chunk = ChunkState::Size;
    } else if (r.chunk == ChunkState::Trailer) {
      if (!TakeLine(r, &line, &bad)) return bad ? -1 : static_cast<long long>(given);
      if (line.empty()) {
        r.chunk = ChunkState::Done;
        r.bodyDone = true;
      }
    }
  }
  return static_cast<long long>(given);
}

}  // namespace

void Answer::Append(const char* data, size_t size) {
  if (rxPos > 0 && rxPos == rx.size()) {
    rx.clear();
    rxPos = 0;
  }
  rx.append(data, size);
}

namespace {

// The lines of a header block, each without its CR.
std::vector<std::string> SplitLines(const std::string& block) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= block.size()) {
    size_t nl = block.find('\n', pos);
    if (nl == std::string::npos) nl = block.size();
    std::string line = block.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    pos = nl + 1;
  }
  return lines;
}

// "HTTP/<version> <three digits>[ <reason>]".
bool StatusCode(const std::string& status, unsigned long long* code) {
  if (status.size() < 12 || status.compare(0, 5, "HTTP/") != 0) return false;
  const size_t sp = status.find(' ');
  return sp != std::string::npos && sp + 4 <= status.size() && ParseUnsigned(status.substr(sp + 1, 3), 10, code) &&
         (sp + 4 == status.size() || status[sp + 4] == ' ');
}

// Keeps the answer's header block and sets the body's framing from it; false for a
// Content-Length that is not a number or differs from an earlier one.
bool TakeFinalBlock(Answer& r, const std::vector<std::string>& lines, unsigned long long code, bool head) {
  bool chunked = false;
  bool haveLength = false;
  unsigned long long length = 0;
  r.rawHeaders.clear();
  for (const std::string& line : lines) {
    r.rawHeaders += line;
    r.rawHeaders += "\r\n";
    const size_t colon = line.find(':');
    if (&line == &lines[0] || colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    const std::string value = TrimWs(line.substr(colon + 1));
    if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0) {
      std::string lower = value;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      chunked = lower.size() >= 7 && lower.compare(lower.size() - 7, 7, "chunked") == 0;
    } else if (strcasecmp(name.c_str(), "Content-Length") == 0) {
      unsigned long long v = 0;
      if (!ParseUnsigned(value, 10, &v) || (haveLength && v != length)) return false;
      haveLength = true;
      length = v;
    }
  }
  r.rawHeaders += "\r\n";
  if (head || code == 204 || code == 304) {
    r.framing = Framing::None;
    r.bodyDone = true;
  } else if (chunked) {
    r.framing = Framing::Chunked;
    r.chunk = ChunkState::Size;
  } else if (haveLength) {
    r.framing = Framing::Length;
    r.remaining = length;
    r.bodyDone = length == 0;
  } else {
    r.framing = Framing::UntilClose;
  }
  return true;
}

}  // namespace

Step ReadHeaders(Answer& r, bool head, DWORD* error) {
  const auto invalid = [error] {
    *error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return Step::Failed;
  };
  for (;;) {
    size_t end = std::string::npos;
    size_t sepLen = 0;
    const size_t from = r.rxPos + r.checked;
    const size_t crlf = r.rx.find("\r\n\r\n", from);
    const size_t lf = r.rx.find("\n\n", from);
    if (crlf != std::string::npos && (lf == std::string::npos || crlf <= lf)) {
      end = crlf;
      sepLen = 4;
    } else if (lf != std::string::npos) {
      end = lf;
      sepLen = 2;
    }
    if (end == std::string::npos) {
      const size_t pending = r.rx.size() - r.rxPos;
      if (r.earlierBlocks + pending > kMaxHeaderBytes || r.peerClosed) {
        *error = r.peerClosed ? ERROR_INTERNET_CONNECTION_ABORTED : ERROR_HTTP_INVALID_SERVER_RESPONSE;
        return Step::Failed;
      }
      // An end may still start in the last three bytes, completed by what comes next.
      r.checked = pending > 3 ? pending - 3 : 0;
      return Step::NeedMore;
    }
    r.checked = 0;
    // The limit holds however the block arrived: in pieces or in one read.
    if (end - r.rxPos > kMaxHeaderBytes) return invalid();
    const std::vector<std::string> lines = SplitLines(r.rx.substr(r.rxPos, end - r.rxPos));
    r.earlierBlocks += end + sepLen - r.rxPos;
    r.rxPos = end + sepLen;
    unsigned long long code = 0;
    if (!StatusCode(lines[0], &code)) return invalid();
    if (code >= 100 && code < 200) {  // an interim answer: the real one follows
      if (++r.interim > kMaxInterimAnswers) return invalid();
      continue;
    }
    return TakeFinalBlock(r, lines, code, head) ? Step::Done : invalid();
  }
}

BodyStep ReadBody(Answer& a, char* out, size_t max, size_t* n, DWORD* error) {
  *n = 0;
  const long long given = TakeBody(a, out, max);
  if (given < 0) {
    *error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return BodyStep::Failed;
  }
  if (given > 0) {
    *n = static_cast<size_t>(given);
    return BodyStep::Data;
  }
  if (a.bodyDone) return BodyStep::End;
  if (!a.peerClosed) return BodyStep::NeedMore;
  if (a.framing == Framing::UntilClose) {
    a.bodyDone = true;
    return BodyStep::End;
  }
  *error = ERROR_INTERNET_CONNECTION_ABORTED;  // the body was cut short
  return BodyStep::Failed;
}

}  // namespace quilla::net::wire

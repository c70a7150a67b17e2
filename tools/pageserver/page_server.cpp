#include "tools/pageserver/page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/tilde_codec.h"

namespace quilla::pageserver {

namespace {

constexpr size_t kMaxHeader = 65536;
constexpr size_t kMaxBody = 1 << 20;
constexpr int kSliceMs = 50;
constexpr int kClientTimeoutMs = 10000;

// What a server that does not speak HTTP sends: a greeting of another protocol and binary bytes,
// no status line, a blank line at the end.
const char kJunk[] =
    "SSH-2.0-OpenSSH_9.2p1\r\n\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03junk \x7f\x80\xfe\xff\r\n"
    "220 mail ESMTP ready\r\n\r\n";

const char kGatewayPage[] =
    "<?xml version=\"1.0\"?><wml><card id=\"gw\" title=\"Gateway\"><p>Please wait</p></card></wml>";

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

// A page code or file name of the content folder: no path separators, no leading dot.
bool SafeName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 200) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::map<std::string, std::string> ParseQuery(const std::string& query) {
  std::map<std::string, std::string> params;
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(pos, amp - pos);
    if (!pair.empty()) {
      const size_t eq = pair.find('=');
      const std::string name = eq == std::string::npos ? pair : pair.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
      if (!params.count(name)) params[name] = value;
    }
    pos = amp + 1;
  }
  return params;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void JsonString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::string FaultText(const Fault& f) {
  switch (f.kind) {
    case Fault::Kind::None: return "";
    case Fault::Kind::Down: return "down";
    case Fault::Kind::Slow: return "slow " + std::to_string(f.ms) + " " + std::to_string(f.bytes);
    case Fault::Kind::Hang: return "hang";
    case Fault::Kind::Stall: return "stall";
    case Fault::Kind::Cut: return "cut";
    case Fault::Kind::Wml: return "wml";
    case Fault::Kind::Status: return "status " + std::to_string(f.status);
    case Fault::Kind::Oversize: return "oversize " + std::to_string(f.bytes);
    case Fault::Kind::Reset: return "reset";
    case Fault::Kind::Junk: return "junk";
    case Fault::Kind::BadChunk: return "badchunk";
    case Fault::Kind::BigHead: return "bighead " + std::to_string(f.bytes);
  }
  return "";
}

std::string Armour(const std::string& bytes, bool withTilde) {
  std::string out(((bytes.size() + 2) / 3 + 1) * 4 + 1, '\0');
  const int n = TildeEncodeBytes(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return withTilde ? out : out.substr(1);
}

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The file that answers a page code and query: the first matching line of routes.txt, else
// CODE.page.
bool FindPage(const std::string& folder, const std::string& code, const std::string& query, std::string* page) {
  const auto params = ParseQuery(query);
  for (const std::string& raw : FileLines(folder + "/routes.txt")) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string routeCode, pattern, file;
    if (!(fields >> routeCode >> pattern >> file) || routeCode != code || !SafeName(file)) continue;
    bool match = true;
    if (pattern != "*") {
      for (const auto& [name, value] : ParseQuery(pattern)) {
        auto it = params.find(name);
        if (it == params.end() || it->second != value) match = false;
      }
    }
    if (match) return ReadFile(folder + "/" + file, page);
  }
  return ReadFile(folder + "/" + code + ".page", page);
}

// The codes of the query parameters named in names (joined by "+"): their values split at
// commas, empty ones dropped, each code once, in the order first met.
std::vector<std::string> Codes(const std::string& names, const std::map<std::string, std::string>& params) {
  std::vector<std::string> codes;
  std::istringstream nameList(names);
  for (std::string name; std::getline(nameList, name, '+');) {
    auto it = params.find(name);
    if (it == params.end()) continue;
    std::istringstream values(it->second);
    for (std::string code; std::getline(values, code, ',');)
      if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

// Fills in a page file's directives (README.md lists them). answer counts the earlier answers
// to the same page code; -1 leaves "${cycle:...}" as written.
std::string Expand(const std::string& folder, const std::string& text, const std::map<std::string, std::string>& params,
                   int answer) {
  std::string out;
  size_t pos = 0;
  auto param = [&](const std::string& name) {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
  };
  while (pos < text.size()) {
    const size_t tilde = text.find('~', pos);
    const size_t dollar = text.find("${", pos);
    const size_t next = std::min(tilde, dollar);
    if (next == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, next - pos);
    pos = next;
    bool done = false;
    for (const char* prefix : {"~{", "~file{", "~data{", "${"}) {
      const size_t plen = std::strlen(prefix);
      if (text.compare(pos, plen, prefix) != 0) continue;
      const size_t close = text.find('}', pos + plen);
      if (close == std::string::npos) break;
      const std::string inner = text.substr(pos + plen, close - pos - plen);
      const std::string what = prefix;
      std::string bytes;
      if (what == "~{") {
        out += Armour(inner, true);
      } else if (what == "~file{" || what == "~data{") {
        if (SafeName(inner)) ReadFile(folder + "/" + inner, &bytes);
        out += Armour(bytes, what == "~file{");
      } else if (inner.rfind("q:", 0) == 0) {
        out += param(inner.substr(2));
      } else if (inner.rfind("count:", 0) == 0) {
        const std::string file = inner.substr(6);
        out += std::to_string(SafeName(file) ? FileLines(folder + "/" + file).size() : 0);
      } else if (inner.rfind("lines:", 0) == 0) {
        const size_t colon = inner.find(':', 6);
        const std::string name = inner.substr(6, colon == std::string::npos ? std::string::npos : colon - 6);
        const std::string file = colon == std::string::npos ? "" : inner.substr(colon + 1);
        const long from = std::max(0L, std::strtol(param(name).c_str(), nullptr, 10));
        if (SafeName(file)) {
          const auto lines = FileLines(folder + "/" + file);
          for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) out += lines[i];
        }
      } else if (inner.rfind("codes:", 0) == 0) {
        for (const std::string& code : Codes(inner.substr(6), params)) out += code + ",";
      } else if (inner.rfind("cycle:", 0) == 0 && answer >= 0) {
        const std::string file = inner.substr(6);
        const auto lines = SafeName(file) ? FileLines(folder + "/" + file) : std::vector<std::string>();
        if (!lines.empty()) out += Expand(folder, lines[static_cast<size_t>(answer) % lines.size()], params, -1);
      } else {
        out += text.substr(pos, close + 1 - pos);  // not a directive: kept as written
      }
      pos = close + 1;
      done = true;
      break;
    }
    if (!done) out += text[pos++];
  }
  return out;
}

}  // namespace

bool Fault::Parse(const std::string& text, Fault* out) {
  std::istringstream in(text);
  std::string word;
  Fault f;
  if (!(in >> word)) {
    *out = f;
    return true;
  }
  auto number = [&](int* v, int fallback) {
    std::string n;
    if (!(in >> n)) {
      *v = fallback;
      return true;
    }
    char* end = nullptr;
    const long value = std::strtol(n.c_str(), &end, 10);
    if (*end || value < 0 || value > 100000000) return false;
    *v = static_cast<int>(value);
    return true;
  };
  bool ok = true;
  if (word == "down") f.kind = Kind::Down;
  else if (word == "hang") f.kind = Kind::Hang;
  else if (word == "stall") f.kind = Kind::Stall;
  else if (word == "cut") f.kind = Kind::Cut;
  else if (word == "reset") f.kind = Kind::Reset;
  else if (word == "junk") f.kind = Kind::Junk;
  else if (word == "badchunk") f.kind = Kind::BadChunk;
  else if (word == "bighead") {
    f.kind = Kind::BigHead;
    ok = number(&f.bytes, 71680);
  }
  else if (word == "slow") {
    f.kind = Kind::Slow;
    ok = number(&f.ms, 200) && number(&f.bytes, 16) && f.bytes > 0;
  } else if (word == "wml") {
    f.kind = Kind::Wml;
    ok = number(&f.count, 1);
  } else if (word == "status") {
    f.kind = Kind::Status;
    ok = number(&f.status, 500) && f.status >= 100 && f.status <= 999;
  } else if (word == "oversize") {
    f.kind = Kind::Oversize;
    ok = number(&f.bytes, 49001);
  } else {
    ok = false;
  }
  std::string rest;
  if (!ok || (in >> rest)) return false;
  *out = f;
  return true;
}

std::string LoggedRequest::Header(const std::string& name) const {
  const std::string want = Lower(name);
  for (const auto& [n, v] : headers)
    if (Lower(n) == want) return v;
  return "";
}

std::string LoggedRequest::ToJson() const {
  std::string out = "{\"method\":";
  JsonString(out, method);
  out += ",\"target\":";
  JsonString(out, target);
  out += ",\"server\":";
  JsonString(out, server);
  out += ",\"headers\":[";
  for (size_t i = 0; i < headers.size(); ++i) {
    if (i) out += ',';
    out += '[';
    JsonString(out, headers[i].first);
    out += ',';
    JsonString(out, headers[i].second);
    out += ']';
  }
  out += "],\"body\":";
  JsonString(out, body);
  out += ",\"status\":" + std::to_string(status) + ",\"fault\":";
  JsonString(out, fault);
  out += '}';
  return out;
}

struct PageServer::Server {
  std::string kind;  // "distributor" or "pages"
  std::map<std::string, std::string> values;
  Fault fault;
  std::map<std::string, Fault> pageFaults;
  int delayMs = 0;                           // every answer held back this long
  std::map<std::string, int> pageDelays;     // or one page code's answers
  std::map<std::string, std::string> pages;  // run-time answers
  int wmlServed = 0;
  std::map<std::string, int> answers;  // answers given, by page code
};

PageServer::PageServer(std::string contentDir, std::string logFile)
    : contentDir_(std::move(contentDir)), logFile_(std::move(logFile)) {}

PageServer::~PageServer() { Stop(); }

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// An ini file of "[section]" headers and "key = value" lines ("#" and ";" start comments), the
// sections in the order first met. FALSE with the reason when a line is neither.
bool ReadSections(const std::string& path, const std::string& name, Sections* sections, std::vector<std::string>* order,
                  std::string* error) {
  std::ifstream in(path);
  std::string line, section;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      if (!sections->count(section)) order->push_back(section);
      (*sections)[section];
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || section.empty()) {
      if (error) *error = name + ":" + std::to_string(number) + ": expected key = value in a section";
      return false;
    }
    (*sections)[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  return true;
}

// A delay in milliseconds, 0 to 600000.
bool ParseDelay(const std::string& text, int* ms) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 0 || value > 600000) return false;
  *ms = static_cast<int>(value);
  return true;
}

}  // namespace

bool PageServer::LoadContent(std::string* error) {
  if (contentDir_.empty()) return true;
  const std::string serversIni = contentDir_ + "/servers.ini";
  if (!std::ifstream(serversIni)) {
    if (error) *error = serversIni + ": cannot be read";
    return false;
  }
  Sections sections;
  std::vector<std::string> order;
  if (!ReadSections(serversIni, "servers.ini", &sections, &order, error)) return false;
  for (const std::string& name : order) {
    auto values = sections[name];
    const std::string kind = values.count("kind") ? values["kind"] : "pages";
    if (kind != "distributor" && kind != "pages") {
      if (error) *error = "servers.ini: [" + name + "]: unknown kind " + kind;
      return false;
    }
    auto server = std::make_shared<Server>();
    server->kind = kind;
    for (const auto& [key, value] : values) {
      if (key == "fault" || key.rfind("fault.", 0) == 0) {
        Fault f;
        if (!Fault::Parse(value, &f)) {
          if (error) *error = "servers.ini: [" + name + "]: bad fault '" + value + "'";
          return false;
        }
        if (key == "fault") server->fault = f;
        else server->pageFaults[key.substr(6)] = f;
      } else {
        server->values[key] = value;
      }
    }
    servers_[name] = server;
  }
  return LoadNetwork(error);
}

bool PageServer::LoadNetwork(std::string* error) {
  const std::string path = contentDir_ + "/network.ini";
  if (!std::ifstream(path)) return true;  // no delays
  Sections sections;
  std::vector<std::string> order;
  if (!ReadSections(path, "network.ini", &sections, &order, error)) return false;
  for (const std::string& name : order) {
    auto server = servers_.find(name);
    if (server == servers_.end()) {
      if (error) *error = "network.ini: [" + name + "]: no such server in servers.ini";
      return false;
    }
    for (const auto& [key, value] : sections[name]) {
      int ms = 0;
      if ((key != "delay" && key.rfind("delay.", 0) != 0) || !ParseDelay(value, &ms)) {
        if (error) *error = "network.ini: [" + name + "]: bad line '" + key + " = " + value + "'";
        return false;
      }
      if (key == "delay") server->second->delayMs = ms;
      else server->second->pageDelays[key.substr(6)] = ms;
    }
  }
  return true;
}

bool PageServer::Start(const std::string& host, int port, std::string* error) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!LoadContent(error)) return false;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    close(fd);
    if (error) *error = "bad address " + host;
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
    if (error) *error = host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  host_ = host;
  port_ = port;
  listenFd_ = fd;
  stop_ = false;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

bool PageServer::StartOnFreeAddress(int port, std::string* error) {
  const int start = static_cast<int>(getpid() % 250);
  std::string last;
  for (int i = 0; i < 250; ++i) {
    const int n = 2 + (start + i) % 250;
    const std::string host = "127.0.0." + std::to_string(n);
    std::string why;
    if (Start(host, port, &why)) return true;
    if (why.find("servers.ini") != std::string::npos || why.find("network.ini") != std::string::npos) {
      if (error) *error = why;
      return false;
    }
    last = why;
  }
  if (error) *error = "no free loopback address: " + last;
  return false;
}

void PageServer::Stop() {
  if (listenFd_ < 0) return;
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  close(listenFd_);
  listenFd_ = -1;
  std::vector<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(lock_);
    workers.swap(connections_);
  }
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
}

void PageServer::AddServer(const std::string& hostPort, const std::string& kind,
                           const std::map<std::string, std::string>& values) {
  std::lock_guard<std::mutex> lock(lock_);
  auto server = std::make_shared<Server>();
  server->kind = kind;
  for (const auto& [key, value] : values) {
    if (key == "fault") Fault::Parse(value, &server->fault);
    else server->values[key] = value;
  }
  servers_[hostPort] = server;
}

void PageServer::SetFault(const std::string& hostPort, const std::string& page, const Fault& fault) {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = servers_.find(hostPort);
  if (it == servers_.end()) return;
  if (page.empty()) {
    it->second->fault = fault;
    it->second->wmlServed = 0;
  } else {
    it->second->pageFaults[page] = fault;
  }
}

void PageServer::SetPage(const std::string& hostPort, const std::string& page, const std::string& body) {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = servers_.find(hostPort);
  if (it != servers_.end()) it->second->pages[page] = body;
}

std::vector<LoggedRequest> PageServer::Requests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requests_;
}

void PageServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(lock_);
  requests_.clear();
}

void PageServer::Log(const LoggedRequest& request) {
  std::lock_guard<std::mutex> lock(lock_);
  requests_.push_back(request);
  if (!logFile_.empty()) {
    std::ofstream out(logFile_, std::ios::app);
    out << request.ToJson() << '\n';
  }
}

void PageServer::AcceptLoop() {
  while (!Stopping()) {
    pollfd p{listenFd_, POLLIN, 0};
    if (poll(&p, 1, kSliceMs) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::vector<std::thread> finished;
    {
      std::lock_guard<std::mutex> lock(lock_);
      for (auto it = connections_.begin(); it != connections_.end();) {
        if (it->done->load()) {
          finished.push_back(std::move(it->thread));
          it = connections_.erase(it);
        } else {
          ++it;
        }
      }
      auto done = std::make_shared<std::atomic<bool>>(false);
      connections_.push_back({std::thread([this, fd, done] {
                                Serve(fd);
                                close(fd);
                                *done = true;
                              }),
                              done});
    }
    for (std::thread& t : finished) t.join();
  }
}

namespace {

// Sends everything unless the server stops or the peer goes away.
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

}  // namespace

void PageServer::Serve(int fd) {
  std::string in;
  size_t headerEnd = std::string::npos;
  const auto began = std::chrono::steady_clock::now();
  auto timedOut = [&] {
    return std::chrono::steady_clock::now() - began > std::chrono::milliseconds(kClientTimeoutMs);
  };
  auto receive = [&]() -> bool {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kSliceMs) <= 0) return !Stopping() && !timedOut();
    char buf[8192];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, static_cast<size_t>(n));
    return true;
  };
  while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
    if (in.size() > kMaxHeader || !receive()) return;
  }
  LoggedRequest request;
  std::istringstream head(in.substr(0, headerEnd));
  std::string line;
  std::getline(head, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::istringstream requestLine(line);
  std::string version;
  requestLine >> request.method >> request.target >> version;
  size_t contentLength = 0;
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    const std::string value = Trim(line.substr(colon + 1));
    request.headers.emplace_back(name, value);
    if (Lower(name) == "content-length") contentLength = std::strtoul(value.c_str(), nullptr, 10);
  }
  if (contentLength > kMaxBody) return;
  const size_t bodyStart = headerEnd + 4;
  while (in.size() - bodyStart < contentLength)
    if (!receive()) return;
  request.body = in.substr(bodyStart, contentLength);
  request.server = servesAs_.empty() ? request.Header("X-Online-Host") : servesAs_;
  Answer(fd, request, version == "HTTP/1.0" ? "HTTP/1.0" : "HTTP/1.1");
}

namespace {

// Waits until the client goes away or the server stops, reading (and dropping) what comes in.
void WaitForClose(int fd, const std::atomic<bool>& stop) {
  while (!stop.load()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kSliceMs) > 0) {
      char buf[256];
      if (recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }
}

// Closing with a zero linger time sends a reset instead of the orderly end.
void SendReset(int fd) {
  linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void SendJunk(int fd) {
  SendAll(fd, kJunk, sizeof kJunk - 1);
  shutdown(fd, SHUT_WR);
}

// The status line and the content type; padded lines after them for "bighead".
std::string HeadLines(const std::string& version, int status, const Fault& fault) {
  std::string head = version + " " + std::to_string(status) + " " + Reason(status) + "\r\n";
  head += "Content-Type: text/plain; charset=utf-8\r\n";
  if (fault.kind == Fault::Kind::BigHead) {
    for (int n = 0; head.size() < static_cast<size_t>(fault.bytes); ++n)
      head += "X-Padding-" + std::to_string(n) + ": " + std::string(100, 'x') + "\r\n";
  }
  return head;
}

// A chunked body whose first chunk is half of it and whose next size line is not a number.
void SendBadChunk(int fd, const std::string& head, const std::string& body) {
  const size_t half = body.size() / 2;
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", half);
  const std::string out = head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + size +
                          body.substr(0, half) + "\r\nzz\r\n" + body.substr(half);
  SendAll(fd, out.data(), out.size());
  shutdown(fd, SHUT_WR);
}

// The body in pieces of fault.bytes bytes, fault.ms apart.
void SendSlowly(int fd, const std::string& body, const Fault& fault, const std::atomic<bool>& stop) {
  for (size_t pos = 0; pos < body.size() && !stop.load();) {
    const size_t n = std::min(body.size() - pos, static_cast<size_t>(fault.bytes));
    if (!SendAll(fd, body.data() + pos, n)) return;
    pos += n;
    for (int waited = 0; waited < fault.ms && !stop.load(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, fault.ms - waited)));
  }
}

// The body as the fault has it sent after a head with its length.
void SendBody(int fd, const std::string& body, const Fault& fault, const std::atomic<bool>& stop) {
  switch (fault.kind) {
    case Fault::Kind::Cut:
      SendAll(fd, body.data(), body.size() / 2);
      return;
    case Fault::Kind::Stall:
      SendAll(fd, body.data(), body.size() / 2);
      WaitForClose(fd, stop);
      return;
    case Fault::Kind::Slow:
      SendSlowly(fd, body, fault, stop);
      return;
    default:
      SendAll(fd, body.data(), body.size());
      shutdown(fd, SHUT_WR);
  }
}

// The status and body a fault puts in place of the normal answer.
void ApplyFault(const Fault& fault, int* status, std::string* body) {
  switch (fault.kind) {
    case Fault::Kind::Down:
      *status = 502;
      *body = "server down";
      break;
    case Fault::Kind::Wml:
      *status = 200;
      *body = kGatewayPage;
      break;
    case Fault::Kind::Status:
      *status = fault.status;
      break;
    case Fault::Kind::Oversize:
      body->resize(static_cast<size_t>(fault.bytes), ' ');
      break;
    default:
      break;
  }
}

// Whether any answer goes back under the fault.
bool Answers(const Fault& fault) {
  return fault.kind != Fault::Kind::Hang && fault.kind != Fault::Kind::Reset && fault.kind != Fault::Kind::Junk;
}

}  // namespace

std::shared_ptr<PageServer::Server> PageServer::FindServer(const std::string& hostPort) const {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = servers_.find(hostPort);
  return it == servers_.end() ? nullptr : it->second;
}

Fault PageServer::TakeFault(Server& server, const std::string& code) {
  std::lock_guard<std::mutex> lock(lock_);
  Fault fault = server.fault;
  auto pf = server.pageFaults.find(code);
  if (!code.empty() && pf != server.pageFaults.end()) fault = pf->second;
  if (fault.kind == Fault::Kind::Wml) {
    if (server.wmlServed < fault.count) ++server.wmlServed;
    else fault = Fault{};
  }
  return fault;
}

int PageServer::DelayFor(const Server& server, const std::string& code) const {
  std::lock_guard<std::mutex> lock(lock_);
  auto it = server.pageDelays.find(code);
  return !code.empty() && it != server.pageDelays.end() ? it->second : server.delayMs;
}

std::string PageServer::DistributorBody(const Server& server) {
  auto value = [&](const char* key) {
    auto v = server.values.find(key);
    return v == server.values.end() ? std::string() : v->second;
  };
  std::string body = "<result>" + value("result") + "</result>";
  if (!value("server1").empty()) body += "<server1>" + value("server1") + "</server1>";
  if (!value("server2").empty()) body += "<server2>" + value("server2") + "</server2>";
  return body;
}

bool PageServer::PageBody(Server& server, const std::string& code, const std::string& query, std::string* body) {
  if (code.empty() || !SafeName(code)) return false;
  std::string page;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    auto p = server.pages.find(code);
    if (p != server.pages.end()) {
      page = p->second;
      found = true;
    }
  }
  auto folderName = server.values.find("folder");
  const std::string folder = contentDir_ + "/" + (folderName != server.values.end() ? folderName->second : "pages");
  if (!found && !contentDir_.empty()) found = FindPage(folder, code, query, &page);
  if (!found) return false;
  int answer = 0;
  {
    std::lock_guard<std::mutex> lock(lock_);
    answer = server.answers[code]++;
  }
  *body = Expand(folder, page, ParseQuery(query), answer);
  return true;
}

PageServer::Reply PageServer::Choose(const LoggedRequest& request) {
  Reply reply;
  if (request.server.empty()) {
    reply.status = 400;
    reply.body = "no X-Online-Host";
    return reply;
  }
  const std::shared_ptr<Server> server = FindServer(request.server);
  if (!server) {
    reply.status = 502;
    reply.body = "unknown server " + request.server;
    return reply;
  }
  const size_t q = request.target.find('?');
  const std::string path = request.target.substr(0, q);
  std::string query = q == std::string::npos ? std::string() : request.target.substr(q + 1);
  if (request.method == "POST" && !request.body.empty()) query += (query.empty() ? "" : "&") + request.body;
  const std::string code = server->kind == "pages" && path.rfind("/K9/", 0) == 0 ? path.substr(4) : std::string();
  reply.fault = TakeFault(*server, code);
  reply.delayMs = DelayFor(*server, code);
  if (server->kind == "distributor") {
    reply.body = DistributorBody(*server);
  } else if (!PageBody(*server, code, query, &reply.body)) {
    reply.status = 404;
    reply.body = "not found";
  }
  return reply;
}

void PageServer::Send(int fd, const Reply& reply, const std::string& version) {
  const Fault& fault = reply.fault;
  switch (fault.kind) {
    case Fault::Kind::Reset:
      SendReset(fd);
      return;
    case Fault::Kind::Junk:
      SendJunk(fd);
      return;
    case Fault::Kind::Hang:
      WaitForClose(fd, stop_);
      return;
    default:
      break;
  }
  const std::string head = HeadLines(version, reply.status, fault);
  if (fault.kind == Fault::Kind::BadChunk) {
    SendBadChunk(fd, head, reply.body);
    return;
  }
  const std::string full = head + "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!SendAll(fd, full.data(), full.size())) return;
  SendBody(fd, reply.body, fault, stop_);
}

void PageServer::Answer(int fd, LoggedRequest& request, const std::string& version) {
  Reply reply = Choose(request);
  ApplyFault(reply.fault, &reply.status, &reply.body);
  request.fault = FaultText(reply.fault);
  request.status = Answers(reply.fault) ? reply.status : 0;
  Log(request);
  // The network's time to bring the answer, unless the server stops meanwhile.
  for (int waited = 0; waited < reply.delayMs && !Stopping(); waited += kSliceMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, reply.delayMs - waited)));
  Send(fd, reply, version);
}

}  // namespace quilla::pageserver

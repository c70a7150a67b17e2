// quilla-pageserver --listen 127.0.0.N:PORT --content DIR [--log FILE] [--serve-as HOST:PORT]
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "tools/pageserver/page_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr, "usage: quilla-pageserver --listen HOST:PORT --content DIR [--log FILE] [--serve-as HOST:PORT]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string listen, content, log, servesAs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    if (arg == "--listen") listen = argv[++i];
    else if (arg == "--content") content = argv[++i];
    else if (arg == "--log") log = argv[++i];
    else if (arg == "--serve-as") servesAs = argv[++i];
    else return Usage();
  }
  const size_t colon = listen.rfind(':');
  if (listen.empty() || content.empty() || colon == std::string::npos) return Usage();
  const int port = std::atoi(listen.c_str() + colon + 1);
  if (port <= 0 || port > 65535) return Usage();

  quilla::pageserver::PageServer server(content, log);
  if (!servesAs.empty()) server.ServeAs(servesAs);
  std::string error;
  if (!server.Start(listen.substr(0, colon), port, &error)) {
    std::fprintf(stderr, "quilla-pageserver: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("listening %s\n", server.Address().c_str());
  std::fflush(stdout);
  while (!g_stop) usleep(100 * 1000);
  server.Stop();
  return 0;
}

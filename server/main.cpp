// The game server program: settings from --config=FILE and --key=value flags;
// SIGTERM or SIGINT stop it cleanly.
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/server.h"

int main(int argc, char** argv) {
  ServerSettings settings;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(
          "usage: %s [--config=FILE] [--listen=ADDR] [--port=N] [--registration-port=N] [--database=FILE]\n"
          "          [--hash-cost=min|interactive|moderate] [--workers=N] [--max-clients=N]\n"
          "          [--idle-seconds=N] [--log=FILE] [--tour-manager=ID] [--tour=name|serial|prize|par|roundings|holes|players]\n",
          argv[0]);
      return 0;
    }
  }
  if (!SettingsFromArgs(&settings, argc, argv, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  // The signals are taken by a waiting thread, never by a handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  GameServer server(settings);
  if (!server.Start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stop, &sig);
    server.Stop();
  });
  server.Run();
  // Run also ends when epoll fails; wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return 0;
}

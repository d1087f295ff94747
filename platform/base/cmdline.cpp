// The command line as the program sees it: one line of UTF-16 text.
#include <mutex>

#include "platform/base/internal.h"

namespace {

struct CommandLine {
  std::mutex mu;
  std::u16string wide = u"";
  std::string narrow;
  size_t argsAt = 0;  // where the arguments begin in `wide`
};

CommandLine& C() {
  static CommandLine* c = new CommandLine;
  return *c;
}

// An argument as a line holds it: quoted when it has a blank, a tab or nothing.
std::u16string Quote(const std::u16string& a) {
  if (!a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos) return a;
  std::u16string out = u"\"";
  for (char16_t c : a) {
    if (c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

}  // namespace

namespace plat {

LPWSTR SetCommandLine(int argc, char** argv) {
  CommandLine& c = C();
  std::lock_guard lock(c.mu);
  std::u16string line;
  if (argc > 0 && argv && argv[0]) {
    std::string prog = argv[0];
    size_t slash = prog.find_last_of('/');
    line = Quote(Utf8ToUtf16(slash == std::string::npos ? prog : prog.substr(slash + 1)));
  }
  std::u16string args;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i]) break;
    if (!args.empty()) args += u' ';
    args += Quote(Utf8ToUtf16(argv[i]));
  }
  c.argsAt = line.size() + (args.empty() ? 0 : 1);
  c.wide = args.empty() ? line : line + u" " + args;
  c.narrow = Utf16ToAnsi(c.wide);
  return c.wide.data() + c.argsAt;
}

}  // namespace plat

LPWSTR GetCommandLineW() {
  CommandLine& c = C();
  std::lock_guard lock(c.mu);
  return c.wide.data();
}

LPSTR GetCommandLineA() {
  CommandLine& c = C();
  std::lock_guard lock(c.mu);
  return c.narrow.data();
}

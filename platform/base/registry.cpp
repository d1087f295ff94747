// The registry: stores over text files, key handles and the Reg* calls.
#include "platform/base/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/internal.h"

namespace plat {
namespace {

using detail::Fold;

// Serialize writes this as line one and Parse demands exactly it there, so changing the text makes
// existing files count as damaged, and a damaged file is refused rather than rewritten.
constexpr const char* kSignature = "OXREG 1";
// The order is tied to PredefinedIndex: the handle value minus 0x80000000 is the index here, so
// 0x80000002 gives index 2, HKEY_LOCAL_MACHINE. Reordering the entries would point predefined
// handles at the wrong root.
constexpr const char16_t* kRoots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                      u"HKEY_USERS"};

bool IsRootName(std::u16string_view s) {
  for (auto* r : kRoots)
    if (Fold(s) == Fold(r)) return true;
  return false;
}

// Splits "A\B\C" into elements; false for an empty element or a control character.
bool SplitKey(std::u16string_view path, std::vector<std::u16string>* out) {
  out->clear();
  std::u16string cur;
  for (char16_t c : path) {
    if (c == '\\') {
      if (cur.empty()) return false;
      out->push_back(cur);
      cur.clear();
    } else {
      // A key path is written raw between brackets, without escapes, so a line break in a name
      // would split its line in the file.
      if (c < 0x20) return false;
      cur.push_back(c);
    }
  }
  // The last element has no backslash after it, so it is added here. A path that ends in a
  // backslash, or is empty, leaves cur empty and is refused.
  if (cur.empty()) return false;
  out->push_back(cur);
  if (Utf8ToUtf16(Utf16ToUtf8(std::u16string(path))) != path) return false;  // a lone surrogate
  // The limit of 255 UTF-16 units holds for one element, not for the whole path.
  for (auto& e : *out)
    if (e.size() > RegistryStore::kMaxNameLength) return false;
  return !out->empty() && IsRootName((*out)[0]);
}

// ---------------------------------------------------------------------------
// Text form.

void PutEscaped(std::u16string_view s, std::string* out) {
  out->push_back('"');
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // A high surrogate counts as half of a pair only when a low one follows it. D83D DE00 is
    // written as one UTF-8 character, while a D83D on its own takes the \x branch, since UTF-8 has
    // no form for it.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
    if (c == '\\') *out += "\\\\";
    else if (c == '"') *out += "\\\"";
    else if (c == '\n') *out += "\\n";
    else if (c == '\r') *out += "\\r";
    else if (c == '\t') *out += "\\t";
    else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF && !pair)) {
      char buf[8];
      // Four hex digits are written even for small units, because Quoted reads exactly four after
      // \x. The unit 0x01 becomes \x0001, which with the final NUL takes 7 of the 8 bytes.
      std::snprintf(buf, sizeof buf, "\\x%04X", unsigned(c));
      *out += buf;
    } else if (pair) {
      *out += Utf16ToUtf8(std::u16string(s.substr(i, 2)));
      // The low half went out together with the high one, so it is skipped here.
      ++i;
    } else {
      *out += Utf16ToUtf8(std::u16string(1, c));
    }
  }
  out->push_back('"');
}

// Bytes 01 00 2a become "01,00,2a", with no comma at the end, which Hex would refuse. Empty data
// adds nothing, and Hex reads that back as an empty value.
void PutHex(const std::vector<BYTE>& d, std::string* out) {
  static const char* kHex = "0123456789abcdef";
  for (size_t i = 0; i < d.size(); ++i) {
    if (i) out->push_back(',');
    out->push_back(kHex[d[i] >> 4]);
    out->push_back(kHex[d[i] & 15]);
  }
}

// One terminated string without inner NULs?
bool IsPlainString(const std::vector<BYTE>& d, std::u16string* text) {
  // Even the empty string needs its two-byte terminator, so data of 0 bytes or of odd length is
  // not plain and Serialize falls back to the hex form, which keeps the exact bytes.
  if (d.size() < 2 || d.size() % 2) return false;
  size_t n = d.size() / 2;
  text->resize(n - 1);
  for (size_t i = 0; i < n; ++i) {
    char16_t c = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
    // A zero unit must come at the last position and nowhere else. 31 00 00 00 passes with the
    // text "1"; 31 00 32 00 has no terminator and 00 00 00 00 has an inner NUL, so both fail.
    if ((c == 0) != (i == n - 1)) return false;
    if (i < n - 1) (*text)[i] = c;
  }
  return true;
}

// A cursor over one line of the file. Eat and EatWord move on only when they match, so Parse can
// try one value kind after another; Quoted, Hex and Number set the error text on failure and may
// leave the cursor partway. The view is not a copy, so the text must outlive the parser.
class LineParser {
 public:
  explicit LineParser(std::string_view s) : s_(s) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  size_t pos() const { return i_; }
  bool Eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool EatWord(std::string_view w) {
    if (s_.substr(i_, w.size()) == w) {
      i_ += w.size();
      return true;
    }
    return false;
  }
  // Reads a quoted text, undoing PutEscaped. Plain bytes gather in run and are converted together,
  // because a UTF-8 character can span several bytes; escapes append UTF-16 units straight to the
  // result, so run has to be flushed before each one to keep the order.
  bool Quoted(std::u16string* out, std::string* err) {
    out->clear();
    if (!Eat('"')) return Fail(err, "expected '\"'");
    std::string run;  // raw UTF-8 between escapes
    auto flushRun = [&]() {
      if (run.empty()) return true;
      int n = MultiByteToWideChar(CP_UTF8, 0, run.data(), int(run.size()), nullptr, 0);
      std::u16string w(size_t(n), u'\0');
      MultiByteToWideChar(CP_UTF8, 0, run.data(), int(run.size()), w.data(), n);
      // A U+FFFD in the converted text is taken as the mark of malformed bytes, unless the run
      // itself holds that character, spelled EF BF BD.
      if (w.find(u'\uFFFD') != std::u16string::npos && run.find("\xEF\xBF\xBD") == std::string::npos) return false;
      *out += w;
      run.clear();
      return true;
    };
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') {
        if (!flushRun()) return Fail(err, "bad UTF-8 text");
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return Fail(err, "control character in text");
      if (c != '\\') {
        run.push_back(c);
        continue;
      }
      if (!flushRun()) return Fail(err, "bad UTF-8 text");
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case '\\': out->push_back('\\'); break;
        case '"': out->push_back('"'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'x': {
          unsigned v = 0;
          for (int k = 0; k < 4; ++k) {
            int h = i_ < s_.size() ? HexDigit(s_[i_]) : -1;
            if (h < 0) return Fail(err, "bad \\x escape");
            v = v * 16 + unsigned(h);
            ++i_;
          }
          // The unit is stored as it is, so a lone surrogate that PutEscaped wrote as \xD83D comes
          // back unchanged.
          out->push_back(char16_t(v));
          break;
        }
        default: return Fail(err, "unknown escape");
      }
    }
    return Fail(err, "unterminated text");
  }
  bool Hex(std::vector<BYTE>* out, std::string* err) {
    out->clear();
    // Nothing after "hex:" is a valid value of zero bytes, not an error.
    if (AtEnd()) return true;
    for (;;) {
      int a = i_ < s_.size() ? HexDigit(s_[i_]) : -1;
      int b = i_ + 1 < s_.size() ? HexDigit(s_[i_ + 1]) : -1;
      if (a < 0 || b < 0) return Fail(err, "bad hex byte");
      // Checked before the byte is added, so a value of exactly kMaxValueSize bytes is still
      // accepted.
      if (out->size() >= RegistryStore::kMaxValueSize) return Fail(err, "value too large");
      out->push_back(BYTE(a * 16 + b));
      i_ += 2;
      if (AtEnd()) return true;
      if (!Eat(',')) return Fail(err, "expected ','");
    }
  }
  // Stops at maxDigits or at the first character that is not a digit, and leaves the rest to the
  // caller. With "dword:123456789" the ninth digit stays unread and Parse then reports text after
  // the value.
  bool Number(int base, int maxDigits, unsigned long long* v, std::string* err) {
    *v = 0;
    int n = 0;
    while (i_ < s_.size() && n < maxDigits) {
      int d = base == 16 ? HexDigit(s_[i_]) : (s_[i_] >= '0' && s_[i_] <= '9' ? s_[i_] - '0' : -1);
      if (d < 0) break;
      *v = *v * unsigned(base) + unsigned(d);
      ++i_;
      ++n;
    }
    if (n == 0) return Fail(err, "expected a number");
    return true;
  }

 private:
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  static bool Fail(std::string* err, const char* what) {
    *err = what;
    return false;
  }
  std::string_view s_;
  size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Key handles.

struct KeyHandle {
  RegistryStore* store;
  std::u16string path;
};

// The state shared by the Reg* calls, guarded by mu. A null local means that the predefined keys
// lead to the device's registry. Stores are held by plain pointer here and in the handles, so a
// store must outlive both its use as local and the handles opened on it.
struct HandleTable {
  std::mutex mu;
  std::map<uintptr_t, KeyHandle> keys;
  uintptr_t next = 0x40000000;  // apart from kernel-object handles
  RegistryStore* local = nullptr;
};

HandleTable& HT() {
  // The table is never deleted, so Reg* calls made from destructors at program exit still find it.
  static HandleTable* t = new HandleTable;
  return *t;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parse and serialize.

bool RegistryStore::Parse(std::string_view text, Content* out, std::string* error) {
  out->keys.clear();
  std::map<std::u16string, size_t> keyIndex;
  Key* cur = nullptr;
  std::map<std::u16string, bool> curNames;
  size_t lineNo = 0;
  bool sawSignature = false;
  size_t at = 0;
  // An empty file is a valid registry without keys; the signature is required only once there is
  // some text.
  if (text.empty()) return true;
  if (text.size() > kMaxFileSize) {
    *error = "file too large";
    return false;
  }
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // A failure drops the keys read so far, so a caller never gets half a file.
    auto fail = [&](const std::string& what) {
      *error = "line " + std::to_string(lineNo) + ": " + what;
      out->keys.clear();
      return false;
    };
    if (!sawSignature) {
      // The signature has to be the very first line; comments and blank lines are skipped only
      // after it.
      if (line != kSignature) return fail(std::string("expected \"") + kSignature + "\"");
      sawSignature = true;
      continue;
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) return fail("bad key line");
      std::string_view name = line.substr(1, line.size() - 2);
      std::u16string path = Utf8ToUtf16(std::string(name));
      // Converting back must give the same bytes. Malformed UTF-8 would otherwise be changed
      // silently and the key stored under another name.
      if (Utf16ToUtf8(path) != name) return fail("bad UTF-8 in key name");
      std::vector<std::u16string> elems;
      if (!SplitKey(path, &elems)) return fail("bad key name");
      std::u16string folded = Fold(path);
      // Compared in folded form because FindKey ignores case too: of two sections differing only
      // in case, it would find just the first.
      if (keyIndex.count(folded)) return fail("key listed twice");
      keyIndex[folded] = out->keys.size();
      out->keys.push_back(Key{path, {}});
      // Adding a key can move the vector's storage, so cur is taken afresh after each push_back
      // and is not used across one.
      cur = &out->keys.back();
      curNames.clear();
      continue;
    }
    if (!cur) return fail("value outside a key");
    LineParser p(line);
    std::string err;
    Value v;
    if (!p.Eat('@')) {
      if (!p.Quoted(&v.name, &err)) return fail(err);
      // The unnamed default value has one spelling, @, which is also what Serialize writes for an
      // empty name.
      if (v.name.empty()) return fail("empty value name (use @)");
      if (v.name.size() > kMaxNameLength) return fail("value name too long");
    }
    if (!p.Eat('=')) return fail("expected '='");
    if (p.EatWord("sz:")) {
      std::u16string s;
      if (!p.Quoted(&s, &err)) return fail(err);
      // The terminator added below needs one unit. With kMaxValueSize at 1048576 bytes, 524287
      // units plus the terminator fill it exactly.
      if (s.size() >= kMaxValueSize / 2) return fail("value too large");
      v.type = REG_SZ;
      for (char16_t c : s) {
        v.data.push_back(BYTE(c));
        v.data.push_back(BYTE(c >> 8));
      }
      v.data.push_back(0);
      v.data.push_back(0);
    } else if (p.EatWord("dword:")) {
      unsigned long long d;
      if (!p.Number(16, 8, &d, &err)) return fail(err);
      v.type = REG_DWORD;
      // Stored low byte first, whatever the host's byte order: 0000012c becomes 2c 01 00 00.
      // Serialize puts the bytes together in the same order.
      for (int k = 0; k < 4; ++k) v.data.push_back(BYTE(d >> (8 * k)));
    } else if (p.EatWord("hex:")) {
      v.type = REG_BINARY;
      if (!p.Hex(&v.data, &err)) return fail(err);
    } else if (p.EatWord("hex(")) {
      unsigned long long t;
      if (!p.Number(10, 10, &t, &err)) return fail(err);
      // Ten decimal digits reach 9999999999, more than a DWORD holds, so the range is checked
      // before the cast.
      if (t > 0xFFFFFFFFull) return fail("bad type");
      if (!p.EatWord("):")) return fail("expected \"):\"");
      v.type = DWORD(t);
      if (!p.Hex(&v.data, &err)) return fail(err);
    } else {
      return fail("unknown value kind");
    }
    if (!p.AtEnd()) return fail("text after the value");
    std::u16string folded = Fold(v.name);
    if (curNames.count(folded)) return fail("value listed twice");
    curNames[folded] = true;
    cur->values.push_back(std::move(v));
  }
  if (!sawSignature) {
    *error = "missing signature";
    return false;
  }
  return true;
}

std::string RegistryStore::Serialize(const Content& content) {
  std::string out = std::string(kSignature) + "\n; Registry: one [key] per section, then its values.\n";
  for (const auto& k : content.keys) {
    out += "\n[" + Utf16ToUtf8(k.path) + "]\n";
    for (const auto& v : k.values) {
      if (v.name.empty()) out += "@";
      else PutEscaped(v.name, &out);
      out += "=";
      std::u16string text;
      // The short forms are used only when they lose nothing. A REG_SZ without a terminator goes
      // out as hex(1): and a REG_DWORD of a length other than 4 as hex(4):, so type and bytes
      // survive a round trip.
      if (v.type == REG_SZ && IsPlainString(v.data, &text)) {
        out += "sz:";
        PutEscaped(text, &out);
      } else if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        DWORD d = DWORD(v.data[0]) | DWORD(v.data[1]) << 8 | DWORD(v.data[2]) << 16 | DWORD(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(d));
        out += buf;
      } else if (v.type == REG_BINARY) {
        out += "hex:";
        PutHex(v.data, &out);
      } else {
        out += "hex(" + std::to_string(v.type) + "):";
        PutHex(v.data, &out);
      }
      out += "\n";
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The store.

RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

// Brings content_ in line with the file; the caller must hold mu_. The file is parsed again only
// when its device, inode, size or modification time differs from seen_. A missing file counts as
// an empty registry and is not an error.
LONG RegistryStore::SyncLocked() {
  struct stat st;
  Identity now;
  if (::stat(path_.c_str(), &st) == 0) {
    now = Identity{true, st.st_dev, st.st_ino, st.st_size, (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec};
  } else if (errno != ENOENT) {
    Log("registry", "%s: cannot read: %s", path_.c_str(), std::strerror(errno));
    return ERROR_CANTREAD;
  }
  // bad_ keeps the verdict on a damaged file, so repeated calls return ERROR_BADDB without parsing
  // and reporting it again until the file changes.
  if (loaded_ && now == seen_) return bad_ ? ERROR_BADDB : ERROR_SUCCESS;
  if (!now.exists) {
    content_.keys.clear();
    bad_ = false;
    loaded_ = true;
    seen_ = now;
    return ERROR_SUCCESS;
  }
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    Log("registry", "%s: cannot open: %s", path_.c_str(), std::strerror(errno));
    return ERROR_CANTOPEN;
  }
  // Taken again from the open descriptor: another process may have renamed a new file into place
  // since the stat, and seen_ must describe the file that is actually read.
  now = Identity{true, st.st_dev, st.st_ino, st.st_size, (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec};
  std::string text;
  std::string error;
  bool ok = true;
  if (size_t(st.st_size) > kMaxFileSize) {
    ok = false;
    error = "file too large";
  } else {
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    text.resize(got);
  }
  ::close(fd);
  Content parsed;
  if (ok) ok = Parse(text, &parsed, &error);
  loaded_ = true;
  seen_ = now;
  if (!ok) {
    bad_ = true;
    content_.keys.clear();
    std::fprintf(stderr, "registry: %s is damaged (%s); it is left as it is and not used\n", path_.c_str(),
                 error.c_str());
    Log("registry", "%s is damaged (%s)", path_.c_str(), error.c_str());
    return ERROR_BADDB;
  }
  bad_ = false;
  content_ = std::move(parsed);
  return ERROR_SUCCESS;
}

// Runs one change as read, modify and write. It syncs under the lock file, lets the callback edit
// content_, and writes the file only if the callback succeeds and sets changed. A callback must
// return its errors before it edits anything, since content_ is rolled back only when writing
// fails. A damaged file makes SyncLocked fail first, so it is never overwritten.
template <class F>
LONG RegistryStore::Modify(F change) {
  std::lock_guard lock(mu_);
  // The lock sits on a file of its own because the rename replaces the registry file: a lock on
  // that one would stay with the old inode, and the next process would lock the new one without
  // waiting.
  std::string lockPath = path_ + ".lock";
  int lfd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lfd < 0) {
    Log("registry", "%s: cannot lock: %s", lockPath.c_str(), std::strerror(errno));
    return ERROR_CANTWRITE;
  }
  while (::flock(lfd, LOCK_EX) != 0 && errno == EINTR) {
  }
  LONG r = SyncLocked();
  if (r == ERROR_SUCCESS) {
    Content before = content_;
    bool changed = false;
    r = change(content_, &changed);
    if (r == ERROR_SUCCESS && changed) {
      std::string text = Serialize(content_);
      std::string tmp = path_ + ".tmp";
      int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      bool ok = fd >= 0;
      size_t put = 0;
      while (ok && put < text.size()) {
        ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else put += size_t(n);
      }
      if (fd >= 0) {
        // The data is flushed before the rename, so that a crash does not leave the real name on a
        // file whose contents never reached the disk.
        if (ok && ::fsync(fd) != 0) ok = false;
        ::close(fd);
      }
      if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false;
      struct stat st;
      if (ok && ::stat(path_.c_str(), &st) == 0) {
        // Remembers the file just written, so the next SyncLocked does not parse the store's own
        // output again. If the stat fails, clearing loaded_ forces a fresh read instead.
        seen_ = Identity{true, st.st_dev, st.st_ino, st.st_size,
                         (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec};
      } else if (ok) {
        loaded_ = false;
      }
      if (!ok) {
        Log("registry", "%s: cannot write: %s", path_.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        // Memory goes back to what the file still holds; otherwise later reads would show a change
        // that was never saved.
        content_ = std::move(before);
        r = ERROR_CANTWRITE;
      }
    }
  }
  ::flock(lfd, LOCK_UN);
  ::close(lfd);
  return r;
}

// Finds listed keys only; a key implied by a deeper one, or an unlisted root, gives null, so
// callers ask KeyExists as well. The pointer goes into content_.keys and is stale once a key is
// added or erased.
RegistryStore::Key* RegistryStore::FindKey(std::u16string_view key) {
  std::u16string want = Fold(key);
  for (auto& k : content_.keys)
    if (Fold(k.path) == want) return &k;
  return nullptr;
}

namespace {
bool IsRootPath(std::u16string_view key) { return key.find(u'\\') == std::u16string_view::npos && IsRootName(key); }
bool IsUnder(std::u16string_view key, std::u16string_view parent);

RegistryStore::Value* FindValue(RegistryStore::Key* k, std::u16string_view name) {
  if (!k) return nullptr;
  std::u16string want = Fold(name);
  for (auto& v : k->values)
    if (Fold(v.name) == want) return &v;
  return nullptr;
}

// A key exists when it is listed, when a listed key lies below it, or when it is a root.
bool KeyExists(const RegistryStore::Content& c, std::u16string_view key) {
  if (IsRootPath(key)) return true;
  std::u16string want = Fold(key);
  for (const auto& k : c.keys)
    if (Fold(k.path) == want || IsUnder(k.path, key)) return true;
  return false;
}

bool IsUnder(std::u16string_view key, std::u16string_view parent) {
  // The backslash test keeps siblings apart: for the parent HKEY_USERS\Ab, index 13 is a backslash
  // in HKEY_USERS\Ab\C but a "c" in HKEY_USERS\Abc. The size test comes first so that the index
  // stays in range.
  return key.size() > parent.size() && key[parent.size()] == '\\' && Fold(key.substr(0, parent.size())) == Fold(parent);
}
}  // namespace

LONG RegistryStore::OpenKey(std::u16string_view key) {
  std::vector<std::u16string> elems;
  if (!SplitKey(key, &elems)) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(mu_);
  LONG r = SyncLocked();
  if (r != ERROR_SUCCESS) return r;
  return KeyExists(content_, key) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Walks down from the root and lists each missing key on the way, so creating A\B\C below a root
// can add three sections in one write. If all are listed already, or the path is only a root,
// nothing is written.
LONG RegistryStore::CreateKey(std::u16string_view key, bool* created) {
  std::vector<std::u16string> elems;
  if (created) *created = false;
  if (!SplitKey(key, &elems)) return ERROR_INVALID_PARAMETER;
  return Modify([&](Content& c, bool* changed) {
    std::u16string path = elems[0];
    for (size_t i = 1; i < elems.size(); ++i) {
      path += u"\\" + elems[i];
      if (!FindKey(path)) {
        c.keys.push_back(Key{path, {}});
        *changed = true;
        if (i + 1 == elems.size() && created) *created = true;
      }
    }
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegistryStore::DeleteKey(std::u16string_view key) {
  std::vector<std::u16string> elems;
  // A path of one element is a root, and roots cannot be deleted.
  if (!SplitKey(key, &elems) || elems.size() < 2) return ERROR_INVALID_PARAMETER;
  return Modify([&](Content& c, bool* changed) {
    if (!KeyExists(c, key)) return LONG(ERROR_FILE_NOT_FOUND);
    std::u16string want = Fold(key);
    std::erase_if(c.keys, [&](const Key& k) { return Fold(k.path) == want || IsUnder(k.path, key); });
    *changed = true;
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegistryStore::QueryValue(std::u16string_view key, std::u16string_view name, DWORD* type,
                               std::vector<BYTE>* data) {
  std::lock_guard lock(mu_);
  LONG r = SyncLocked();
  if (r != ERROR_SUCCESS) return r;
  Key* k = FindKey(key);
  // ERROR_KEY_DELETED tells a handle whose key has since gone from a key that merely lacks the
  // value. An implied key has no values, so it passes here and ends in ERROR_FILE_NOT_FOUND.
  if (!k && !KeyExists(content_, key)) return ERROR_KEY_DELETED;
  Value* v = FindValue(k, name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  if (data) *data = v->data;
  return ERROR_SUCCESS;
}

LONG RegistryStore::SetValue(std::u16string_view key, std::u16string_view name, DWORD type, const BYTE* data,
                             DWORD size) {
  if (size > kMaxValueSize || name.size() > kMaxNameLength || (size && !data)) return ERROR_INVALID_PARAMETER;
  if (IsRootPath(key)) return ERROR_ACCESS_DENIED;  // values live under keys
  return Modify([&](Content& c, bool* changed) {
    Key* k = FindKey(key);
    if (!k && !KeyExists(c, key)) return LONG(ERROR_KEY_DELETED);
    if (!k) {
      c.keys.push_back(Key{std::u16string(key), {}});  // a parent that was only implied
      // Taken only after the push_back, which may have moved the keys.
      k = &c.keys.back();
    }
    Value* v = FindValue(k, name);
    if (!v) {
      k->values.push_back(Value{std::u16string(name), type, {}});
      v = &k->values.back();
    }
    // An existing value keeps its place and the spelling of its name; only type and data are
    // replaced.
    v->type = type;
    v->data.assign(data, data + size);
    *changed = true;
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegistryStore::DeleteValue(std::u16string_view key, std::u16string_view name) {
  return Modify([&](Content& c, bool* changed) {
    Key* k = FindKey(key);
    if (!k) return LONG(KeyExists(c, key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED);
    std::u16string want = Fold(name);
    auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Value& v) { return Fold(v.name) == want; });
    if (it == k->values.end()) return LONG(ERROR_FILE_NOT_FOUND);
    k->values.erase(it);
    *changed = true;
    return LONG(ERROR_SUCCESS);
  });
}

LONG RegistryStore::EnumValue(std::u16string_view key, DWORD index, Value* out) {
  std::lock_guard lock(mu_);
  LONG r = SyncLocked();
  if (r != ERROR_SUCCESS) return r;
  Key* k = FindKey(key);
  if (!k && !KeyExists(content_, key)) return ERROR_KEY_DELETED;
  // The index counts in file order. Deleting a value moves the later ones down by one, so a loop
  // that deletes while it counts upwards skips entries.
  if (!k || index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  *out = k->values[index];
  return ERROR_SUCCESS;
}

// Collects the direct children from the listed paths. With HKEY_USERS\A\B, HKEY_USERS\A\C and
// HKEY_USERS\D listed, HKEY_USERS has A at index 0 and D at index 1. The list is built anew on
// each call, so indexes can shift when keys change in between.
LONG RegistryStore::EnumKey(std::u16string_view key, DWORD index, std::u16string* name) {
  std::lock_guard lock(mu_);
  LONG r = SyncLocked();
  if (r != ERROR_SUCCESS) return r;
  if (!KeyExists(content_, key)) return ERROR_KEY_DELETED;
  std::vector<std::u16string> seen;
  for (const auto& k : content_.keys) {
    if (!IsUnder(k.path, key)) continue;
    std::u16string rest = k.path.substr(key.size() + 1);
    std::u16string child = rest.substr(0, rest.find(u'\\'));
    bool dup = false;
    for (auto& s : seen) dup = dup || Fold(s) == Fold(child);
    if (!dup) seen.push_back(child);
  }
  if (index >= seen.size()) return ERROR_NO_MORE_ITEMS;
  *name = seen[index];
  return ERROR_SUCCESS;
}

// Stores are kept by file path and never destroyed, so the reference stays valid for the life of
// the process. The path is compared as text: two spellings of one folder give two stores, which
// then meet only through the lock file.
RegistryStore& RegistryIn(const std::string& hostDir) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<RegistryStore>>* stores =
      new std::map<std::string, std::unique_ptr<RegistryStore>>;
  std::string file = hostDir + "/registry.txt";
  std::lock_guard lock(mu);
  auto& s = (*stores)[file];
  if (!s) {
    detail::MakeDirs(hostDir);
    s = std::make_unique<RegistryStore>(file);
  }
  return *s;
}

// The root is looked up on each call, so a changed device root takes effect at the next use, while
// handles already open stay with their old store.
RegistryStore& DeviceRegistry() { return RegistryIn(DeviceRoot()); }

// The store is not taken over: the caller keeps it alive while it is set. Null goes back to the
// device's registry. Predefined keys are resolved on each use and follow at once; handles opened
// earlier keep their store.
void SetLocalRegistry(RegistryStore* store) {
  HandleTable& t = HT();
  std::lock_guard lock(t.mu);
  t.local = store;
}

namespace {

int PredefinedIndex(HKEY k) {
  uintptr_t v = reinterpret_cast<uintptr_t>(k);
  return v >= 0x80000000u && v <= 0x80000003u ? int(v - 0x80000000u) : -1;
}

// The store and key path behind a handle; false for a bad handle.
bool KeyOf(HKEY key, KeyHandle* out) {
  int pre = PredefinedIndex(key);
  HandleTable& t = HT();
  std::lock_guard lock(t.mu);
  if (pre >= 0) {
    // DeviceRegistry takes the lock in RegistryIn while t.mu is held. That order has to stay, so
    // code under the RegistryIn lock must not reach for the handle table.
    out->store = t.local ? t.local : &DeviceRegistry();
    out->path = kRoots[pre];
    return true;
  }
  auto it = t.keys.find(reinterpret_cast<uintptr_t>(key));
  if (it == t.keys.end()) return false;
  *out = it->second;
  return true;
}

HKEY NewKeyHandle(RegistryStore* store, std::u16string path) {
  HandleTable& t = HT();
  std::lock_guard lock(t.mu);
  uintptr_t v = t.next;
  // The counter only goes up, so a closed handle's value is not handed out again and a late use of
  // it fails instead of reaching another key.
  t.next += 4;
  t.keys[v] = KeyHandle{store, std::move(path)};
  return reinterpret_cast<HKEY>(v);
}

// Joins a key path and a subkey ("A\B" relative; empty elements are skipped).
std::u16string Join(const std::u16string& base, LPCWSTR sub) {
  std::u16string out = base;
  if (!sub) return out;
  std::u16string cur;
  for (const WCHAR* p = sub;; ++p) {
    // The end of the string is treated like a separator, so the last element is added too.
    // "\A\\B\" gives base\A\B.
    if (*p == '\\' || *p == 0) {
      if (!cur.empty()) out += u"\\" + cur;
      cur.clear();
      if (!*p) break;
    } else {
      cur.push_back(*p);
    }
  }
  return out;
}

// Reports the size in *cbData and copies only when everything fits. A 10-byte value with room for
// 4 sets *cbData to 10, returns ERROR_MORE_DATA and leaves data untouched, so the caller can
// retry. A null data asks for the size alone.
LONG CopyOut(const std::vector<BYTE>& d, LPBYTE data, LPDWORD cbData) {
  if (!cbData) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD have = *cbData;
  *cbData = DWORD(d.size());
  if (!data) return ERROR_SUCCESS;
  if (have < d.size()) return ERROR_MORE_DATA;
  if (!d.empty()) std::memcpy(data, d.data(), d.size());
  return ERROR_SUCCESS;
}

}  // namespace

HKEY RegistryRootKey(RegistryStore& store, HKEY predefined) {
  int pre = PredefinedIndex(predefined);
  // No check of the store is needed, since KeyExists counts a root as present even in an empty
  // one.
  return pre < 0 ? nullptr : NewKeyHandle(&store, kRoots[pre]);
}

}  // namespace plat

using plat::KeyHandle;

namespace {

// The first steps of opening or making a key: the result cleared, the parent
// handle looked up and the path below it joined.
LONG KeyToOpen(HKEY root, LPCWSTR subKey, PHKEY result, KeyHandle* k, std::u16string* path) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!plat::KeyOf(root, k)) return ERROR_INVALID_HANDLE;
  *path = plat::Join(k->path, subKey);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
  (void)options;
  (void)sam;
  KeyHandle k;
  std::u16string path;
  if (LONG e = KeyToOpen(root, subKey, result, &k, &path)) return e;
  LONG r = k.store->OpenKey(path);
  if (r != ERROR_SUCCESS) return r;
  *result = plat::NewKeyHandle(k.store, path);
  // The handle holds only a store and a path, not the key itself. If the key is deleted later,
  // calls through the handle find that out by name.
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  (void)reserved;
  (void)cls;
  (void)options;
  (void)sam;
  (void)sa;
  KeyHandle k;
  std::u16string path;
  if (LONG e = KeyToOpen(root, subKey, result, &k, &path)) return e;
  bool created = false;
  // An empty subkey means the handle's own key. OpenKey is used there so that a key deleted in the
  // meantime gives an error and is not silently created again.
  LONG r = path == k.path ? k.store->OpenKey(path) : k.store->CreateKey(path, &created);
  if (r != ERROR_SUCCESS) return r;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = plat::NewKeyHandle(k.store, path);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  (void)reserved;
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  DWORD t = 0;
  std::vector<BYTE> d;
  // A null name stands for the default value, which is stored under the empty name.
  LONG r = k.store->QueryValue(k.path, name ? name : u"", &t, &d);
  if (r != ERROR_SUCCESS) return r;
  if (type) *type = t;
  return plat::CopyOut(d, data, cbData);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD cbData) {
  (void)reserved;
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  return k.store->SetValue(k.path, name ? name : u"", type, data, cbData);
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  return k.store->DeleteValue(k.path, name ? name : u"");
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  // Join would turn an empty name into the handle's own path, and that key would be deleted with
  // everything below it.
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  return k.store->DeleteKey(plat::Join(k.path, subKey));
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD cbData) {
  (void)reserved;
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  if (!name || !cchName || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  plat::RegistryStore::Value v;
  LONG r = k.store->EnumValue(k.path, index, &v);
  if (r != ERROR_SUCCESS) return r;
  // *cchName counts the terminator on the way in but not on the way out: "Speed" needs room for 6
  // and returns 5. When the room is too small, nothing is written, not even the needed size.
  if (v.name.size() + 1 > *cchName) return ERROR_MORE_DATA;
  std::copy(v.name.begin(), v.name.end(), name);
  name[v.name.size()] = 0;
  *cchName = DWORD(v.name.size());
  if (type) *type = v.type;
  // Name and type are already filled in at this point, so ERROR_MORE_DATA from here concerns the
  // data alone.
  return plat::CopyOut(v.data, data, cbData);
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved, LPWSTR cls,
                   LPDWORD cchClass, LPFILETIME lastWrite) {
  (void)reserved;
  KeyHandle k;
  if (!plat::KeyOf(key, &k)) return ERROR_INVALID_HANDLE;
  if (!name || !cchName) return ERROR_INVALID_PARAMETER;
  std::u16string child;
  LONG r = k.store->EnumKey(k.path, index, &child);
  if (r != ERROR_SUCCESS) return r;
  if (child.size() + 1 > *cchName) return ERROR_MORE_DATA;
  std::copy(child.begin(), child.end(), name);
  name[child.size()] = 0;
  *cchName = DWORD(child.size());
  // The store keeps neither a class nor a write time for a key, so callers get an empty class and
  // a zero time.
  if (cls && cchClass && *cchClass) *cls = 0;
  if (cchClass) *cchClass = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Predefined keys are not in the table, so closing one succeeds and changes nothing. For other
  // handles a second close finds no entry and returns ERROR_INVALID_HANDLE.
  if (plat::PredefinedIndex(key) >= 0) return ERROR_SUCCESS;
  plat::HandleTable& t = plat::HT();
  std::lock_guard lock(t.mu);
  return t.keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

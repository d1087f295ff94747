// ox_rescomp: turns a resource description written as text into the
// platform's binary resource layouts, as a C++ source that registers them
// under a module (used through ox_add_resources TEXT in cmake/OxResources.cmake).
//
//   ox_rescomp --module NAME --symbol SYM --out OUT.cpp [--depfile OUT.d] IN.txt
//
// The text, one statement a line; "//" starts a comment; numbers are decimal or
// 0x hex; strings are "..." in UTF-8 with \" \\ \n \t; a style is names and
// numbers joined by '|', a name with '~' in front clears its bits
// (WS_*, DS_*, BS_*, ES_*, SS_*, LBS_*, CBS_*, SBS_*, PBS_*, UDS_*, VK_*).
//
//   classes NAME ...                    window classes the program registers
//   bitmap ID "file.bmp"                a BMP file (path from this file's folder)
//   icon ID "file.bmp"                  an icon (RT_GROUP_ICON ID, RT_ICON ID) from a BMP
//   strings ... end                     lines: ID "text" (RT_STRING blocks of 16)
//   dialog ID X Y CX CY [style S] [exstyle S] ... end
//     font POINTS "face"                (sets DS_SETFONT)
//     caption "text" | class NAME | menu ID
//     control CLASS ID X Y CX CY TEXT [style S] [exstyle S]
//       CLASS: BUTTON EDIT STATIC LISTBOX SCROLLBAR COMBOBOX (as atoms), the
//       common control classes, or a name given to "classes"; TEXT: "text" or
//       #ID, an image ordinal (a bitmap of this file for SS_BITMAP, an icon for
//       SS_ICON); controls are WS_CHILD | WS_VISIBLE unless ~WS_VISIBLE; ID -1
//       is the unnamed 0xFFFF
//   menu ID ... end                     lines: item ID "text" [checked] [grayed],
//                                       separator, popup "text" [grayed] ... end
//   accelerators ID ... end             lines: key VK ID [shift] [control] [alt],
//                                       char "c" ID
//
// Any error (an unknown class, name or statement, a missing or bad image, a
// duplicate id) is reported as FILE:LINE: message and fails the build.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base.h"
#include "platform/ui.h"

namespace {

// ---------------------------------------------------------------------------
// Names of style bits and keys.

const std::map<std::string, uint32_t>& Names() {
// Pairs a constant's spelling with its value. The # operator takes the argument unexpanded, so the
// key stays the name even where the constant is itself a macro.
#define N(x) {#x, uint32_t(x)}
  // Built on the first call and shared by styles and accelerator keys. A constant missing here is
  // reported as an unknown name, so new ones have to be added to this list.
  static const std::map<std::string, uint32_t> names = {
      N(WS_OVERLAPPED), N(WS_POPUP), N(WS_CHILD), N(WS_MINIMIZE), N(WS_VISIBLE), N(WS_DISABLED),
      N(WS_CLIPSIBLINGS), N(WS_CLIPCHILDREN), N(WS_MAXIMIZE), N(WS_CAPTION), N(WS_BORDER), N(WS_DLGFRAME),
      N(WS_VSCROLL), N(WS_HSCROLL), N(WS_SYSMENU), N(WS_THICKFRAME), N(WS_GROUP), N(WS_TABSTOP),
      N(WS_MINIMIZEBOX), N(WS_MAXIMIZEBOX), N(WS_OVERLAPPEDWINDOW), N(WS_POPUPWINDOW),
      N(WS_EX_DLGMODALFRAME), N(WS_EX_NOPARENTNOTIFY), N(WS_EX_TOPMOST), N(WS_EX_TRANSPARENT),
      N(WS_EX_TOOLWINDOW), N(WS_EX_WINDOWEDGE), N(WS_EX_CLIENTEDGE), N(WS_EX_CONTROLPARENT),
      N(WS_EX_STATICEDGE), N(WS_EX_APPWINDOW), N(WS_EX_NOACTIVATE),
      N(DS_ABSALIGN), N(DS_SYSMODAL), N(DS_3DLOOK), N(DS_FIXEDSYS), N(DS_NOFAILCREATE), N(DS_LOCALEDIT),
      N(DS_SETFONT), N(DS_MODALFRAME), N(DS_NOIDLEMSG), N(DS_SETFOREGROUND), N(DS_CONTROL), N(DS_CENTER),
      N(DS_CENTERMOUSE), N(DS_CONTEXTHELP),
      N(BS_PUSHBUTTON), N(BS_DEFPUSHBUTTON), N(BS_CHECKBOX), N(BS_AUTOCHECKBOX), N(BS_RADIOBUTTON),
      N(BS_3STATE), N(BS_AUTO3STATE), N(BS_GROUPBOX), N(BS_USERBUTTON), N(BS_AUTORADIOBUTTON), N(BS_OWNERDRAW),
      N(BS_LEFTTEXT), N(BS_ICON), N(BS_BITMAP), N(BS_LEFT), N(BS_RIGHT), N(BS_CENTER), N(BS_TOP), N(BS_BOTTOM),
      N(BS_VCENTER), N(BS_PUSHLIKE), N(BS_MULTILINE), N(BS_NOTIFY), N(BS_FLAT),
      N(ES_LEFT), N(ES_CENTER), N(ES_RIGHT), N(ES_MULTILINE), N(ES_UPPERCASE), N(ES_LOWERCASE), N(ES_PASSWORD),
      N(ES_AUTOVSCROLL), N(ES_AUTOHSCROLL), N(ES_NOHIDESEL), N(ES_COMBOBOX), N(ES_OEMCONVERT), N(ES_READONLY),
      N(ES_WANTRETURN), N(ES_NUMBER),
      N(SS_LEFT), N(SS_CENTER), N(SS_RIGHT), N(SS_ICON), N(SS_BLACKRECT), N(SS_GRAYRECT), N(SS_WHITERECT),
      N(SS_BLACKFRAME), N(SS_LEFTNOWORDWRAP), N(SS_OWNERDRAW), N(SS_BITMAP), N(SS_NOPREFIX), N(SS_NOTIFY),
      N(SS_CENTERIMAGE), N(SS_SUNKEN),
      N(LBS_NOTIFY), N(LBS_SORT), N(LBS_NOREDRAW), N(LBS_MULTIPLESEL), N(LBS_OWNERDRAWFIXED), N(LBS_HASSTRINGS),
      N(LBS_NOINTEGRALHEIGHT), N(LBS_EXTENDEDSEL), N(LBS_NOSEL), N(LBS_STANDARD),
      N(CBS_SIMPLE), N(CBS_DROPDOWN), N(CBS_DROPDOWNLIST), N(CBS_OWNERDRAWFIXED), N(CBS_AUTOHSCROLL),
      N(CBS_SORT), N(CBS_HASSTRINGS), N(CBS_NOINTEGRALHEIGHT),
      N(SBS_HORZ), N(SBS_VERT), N(PBS_SMOOTH), N(PBS_VERTICAL),
      N(UDS_WRAP), N(UDS_SETBUDDYINT), N(UDS_ALIGNRIGHT), N(UDS_ALIGNLEFT), N(UDS_AUTOBUDDY), N(UDS_ARROWKEYS),
      N(UDS_HORZ), N(UDS_NOTHOUSANDS),
      N(VK_BACK), N(VK_TAB), N(VK_RETURN), N(VK_ESCAPE), N(VK_SPACE), N(VK_PRIOR), N(VK_NEXT), N(VK_END),
      N(VK_HOME), N(VK_LEFT), N(VK_UP), N(VK_RIGHT), N(VK_DOWN), N(VK_INSERT), N(VK_DELETE), N(VK_F1), N(VK_F2),
      N(VK_F3), N(VK_F4), N(VK_F5), N(VK_F6), N(VK_F7), N(VK_F8), N(VK_F9), N(VK_F10), N(VK_F11), N(VK_F12),
      N(VK_APP1), N(VK_APP2), N(VK_APP3), N(VK_APP4), N(VK_APP5), N(VK_APP6),
  };
#undef N
  return names;
}

// Classes with an atom in templates, and the other classes the platform has.
const std::map<std::string, uint16_t> kAtoms = {{"BUTTON", DLG_ATOM_BUTTON},   {"EDIT", DLG_ATOM_EDIT},
                                                {"STATIC", DLG_ATOM_STATIC},   {"LISTBOX", DLG_ATOM_LISTBOX},
                                                {"SCROLLBAR", DLG_ATOM_SCROLLBAR}, {"COMBOBOX", DLG_ATOM_COMBOBOX}};
// These are written into templates by name and compared with exact case, unlike the atom classes,
// which Control looks up in upper case.
const char* const kPlatformClasses[] = {"msctls_progress32", "msctls_updown32"};

std::string Upper(std::string s) {
  // The cast keeps bytes above 0x7F from reaching toupper as negative values, which it does not
  // accept.
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// ---------------------------------------------------------------------------
// Errors and tokens.

struct Failure {
  std::string text;
};

// The position that Fail reports. Each pass over the lines sets g_line before it parses one, so
// that errors found late still name the right source line.
std::string g_file;
int g_line = 0;

// Gives messages such as "ui.txt:12: menu ID". It throws up to main and never returns, which is
// why callers go on without a return after it.
[[noreturn]] void Fail(const std::string& msg) { throw Failure{g_file + ":" + std::to_string(g_line) + ": " + msg}; }

struct Token {
  // Tells the text "end" or "|" in quotes from the bare keyword or operator.
  bool quoted = false;
  std::string text;
};

// Splits a line into words, quoted strings and single '|' tokens. Commas count as blanks, so
// "10,20" gives two tokens, and "A|B" gives three even without spaces.
std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
      ++i;
      continue;
    }
    // Looked for only where a token may start, so slashes inside a quoted string or in the middle
    // of a word stay part of it.
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
    if (c == '"') {
      Token t{true, ""};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash as the last character leaves the string unclosed, which is reported below.
          if (i >= line.size()) break;
          char e = line[i++];
          // Apart from n and t, an escaped character stands for itself; this covers the quote and
          // the backslash.
          t.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          t.text += d;
        }
      }
      if (!closed) Fail("a string without its closing quote");
      // Pushed even when empty, so that "" still counts as a text argument.
      out.push_back(t);
      continue;
    }
    if (c == '|') {
      out.push_back({false, "|"});
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && !std::strchr(" \t\r,|\"", line[j])) ++j;
    out.push_back({false, line.substr(i, j - i)});
    i = j;
  }
  return out;
}

// Parses the whole token and checks it against lo and hi, both inclusive. Base 0 lets strtol take
// the 0x prefix: "0x1F" is 31.
long Number(const Token& t, long lo, long hi, const char* what) {
  if (t.quoted || t.text.empty()) Fail(std::string("expected a number for ") + what);
  char* end = nullptr;
  long v = std::strtol(t.text.c_str(), &end, 0);
  // A number followed by other characters, such as "12px", stops strtol early and is refused here.
  if (!end || *end) Fail(std::string("bad number '") + t.text + "' for " + what);
  // strtol clamps values too large for a long to its limit, which lies outside the ranges used
  // here, so they end up here too.
  if (v < lo || v > hi) Fail(std::string(what) + " " + t.text + " is out of range");
  return v;
}

// Both -1 and 65535 give 0xFFFF.
uint16_t Id(const Token& t, const char* what) { return uint16_t(Number(t, -1, 65535, what) & 0xFFFF); }

// A style: names and numbers joined by '|' from tokens[at]; at ends after it.
uint32_t Style(const std::vector<Token>& tk, size_t* at, uint32_t base) {
  // Terms apply from left to right on top of the base. With WS_CHILD | WS_VISIBLE as base,
  // "~WS_VISIBLE|WS_TABSTOP" first clears the visible bit and then adds the tab stop, leaving
  // WS_CHILD | WS_TABSTOP.
  uint32_t v = base;
  // True while a term has to come next: at the start and after each '|'.
  bool want = true;
  while (*at < tk.size()) {
    const Token& t = tk[*at];
    if (!want) {
      // A token after a complete term that is not '|' belongs to the caller, for example the word
      // exstyle; at is left pointing to it.
      if (t.text != "|" || t.quoted) break;
      want = true;
      ++*at;
      continue;
    }
    if (t.quoted) Fail("a string in a style");
    bool clear = !t.text.empty() && t.text[0] == '~';
    std::string name = clear ? t.text.substr(1) : t.text;
    uint32_t bits;
    if (!name.empty() && std::isdigit((unsigned char)name[0])) {
      char* end = nullptr;
      bits = uint32_t(std::strtoul(name.c_str(), &end, 0));
      if (!end || *end) Fail("bad number '" + name + "' in a style");
    } else {
      auto it = Names().find(name);
      if (it == Names().end()) Fail("unknown name '" + name + "'");
      bits = it->second;
    }
    v = clear ? v & ~bits : v | bits;
    want = false;
    ++*at;
  }
  // Still waiting for a term means that nothing was given, or that the last token was '|'.
  if (want) Fail("a style ends with '|' or is missing");
  return v;
}

// ---------------------------------------------------------------------------
// Output: little-endian bytes.

struct Bytes {
  std::vector<uint8_t> b;
  // Keeps just the low byte, which U16 and U32 rely on when they pass shifted values.
  void U8(uint32_t v) { b.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  // Writes UTF-16 code units. Menu and dialog texts ask for the closing zero word, as their
  // layouts have no length field.
  void Text(const std::string& utf8, bool terminate) {
    for (char16_t c : plat::Utf8ToUtf16(utf8)) U16(c);
    if (terminate) U16(0);
  }
  // Counts from the start of this buffer, so it gives real alignment only if the finished data
  // begins on a 4-byte boundary; Source declares its arrays with alignas(4) for that.
  void Align4() {
    while (b.size() % 4) U8(0);
  }
};

struct Resource {
  // The numeric RT_* type: 2 bitmap, 3 icon, 4 menu, 5 dialog, 6 strings, 9 accelerators, 14 icon
  // group. Type and id together identify a resource.
  uint16_t type;
  uint16_t id;
  std::vector<uint8_t> data;
  // The kind in words, for the duplicate message in Add.
  std::string what;
};

// ---------------------------------------------------------------------------
// Images.

struct Bmp {
  std::vector<uint8_t> packed;  // from the info header on
  // A negative height means that the rows are stored from the top down.
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t colors = 0;  // colour table entries
  size_t bitsAt = 0;    // in packed
};

// The top byte is widened before the shift, because shifting it as an int could run into the sign
// bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Reads an uncompressed BMP and returns it in the form a bitmap resource has, without the 14-byte
// file header. Problems are reported through Fail, at the statement that names the image.
Bmp ReadBmp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("missing image '" + path + "'");
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  // 54 bytes are the file header and the smallest info header accepted, so the fixed offsets read
  // below exist.
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') Fail("'" + path + "' is not a BMP file");
  const uint32_t off = Le32(&f[10]), hsize = Le32(&f[14]);
  Bmp b;
  b.width = int32_t(Le32(&f[18]));
  b.height = int32_t(Le32(&f[22]));
  b.bits = Le16(&f[28]);
  const uint32_t compression = Le32(&f[30]);
  uint32_t used = Le32(&f[46]);
  if (hsize < 40 || hsize > f.size() - 14) Fail("'" + path + "': bad header size");
  if (b.width <= 0 || b.width > 4096 || b.height == 0 || b.height > 4096 || b.height < -4096)
    Fail("'" + path + "': bad size");
  if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 16 && b.bits != 24 && b.bits != 32)
    Fail("'" + path + "': bad bit count");
  if (compression != BI_RGB) Fail("'" + path + "': only uncompressed images");
  // A zero count in the header means a full table: 16 entries for 4 bits, 256 for 8. Deeper images
  // are treated as having no table.
  b.colors = b.bits <= 8 ? (used ? used : (1u << b.bits)) : 0;
  if (b.colors > 256) Fail("'" + path + "': bad colour count");
  // Rows are padded to whole 32-bit units: 10 pixels of 24 bits take 30 bytes and are stored in
  // 32.
  const uint64_t stride = ((uint64_t(b.width) * b.bits + 31) / 32) * 4;
  const uint64_t need = stride * uint64_t(b.height < 0 ? -b.height : b.height);
  // The order matters: off is known to lie within the file before it is subtracted from the size.
  // The 64-bit factor keeps the sum on the left from wrapping.
  if (off < 14 + hsize + 4ull * b.colors || off > f.size() || f.size() - off < need)
    Fail("'" + path + "': the pixels run past the end");
  // Packed: header, colours, pixels, with no gap.
  b.packed.assign(f.begin() + 14, f.begin() + 14 + hsize + 4 * b.colors);
  b.bitsAt = b.packed.size();
  // A file may leave a gap before its pixels, since its header gives their offset. The packed form
  // has no such offset, so the pixels must follow the colour table directly.
  b.packed.insert(b.packed.end(), f.begin() + off, f.begin() + off + need);
  // biClrUsed as the packed table has it.
  b.packed[32] = uint8_t(b.colors);
  b.packed[33] = uint8_t(b.colors >> 8);
  b.packed[34] = b.packed[35] = 0;
  return b;
}

// An icon image: the header with the doubled height, colours, pixels and an
// all-opaque mask; the group names it.
void MakeIcon(const Bmp& b, uint16_t id, std::vector<Resource>* out, const std::string& what) {
  // The doubling below needs a positive height, and the size bytes of the group can express no
  // more than 256.
  if (b.height < 0 || b.width > 256 || b.height > 256) Fail("an icon is at most 256 x 256, bottom-up");
  if (b.bits < 4 || b.bits == 16) Fail("an icon has 4, 8, 24 or 32 bits");
  Bytes img;
  img.b = b.packed;
  // The mask has one bit per pixel, with rows padded like the image's: 32 x 32 pixels take 4 bytes
  // a row, 128 in all.
  const uint32_t maskStride = ((uint32_t(b.width) + 31) / 32) * 4;
  const uint32_t maskSize = maskStride * uint32_t(b.height);
  // An icon's header counts the colour rows and the mask rows together, so a 32-pixel icon
  // declares 64.
  const uint32_t h2 = uint32_t(b.height) * 2;
  std::memcpy(&img.b[8], &h2, 4);
  const uint32_t imageSize = uint32_t(b.packed.size() - b.bitsAt) + maskSize;
  std::memcpy(&img.b[20], &imageSize, 4);
  // Zero mask bits let the image's own pixels show everywhere.
  img.b.insert(img.b.end(), maskSize, 0);
  Bytes group;
  // The group header: a reserved zero, type 1 for icons, and one image. The entry for that image
  // follows.
  group.U16(0);
  group.U16(1);
  group.U16(1);
  // 256 does not fit in a byte; the format writes it as 0.
  group.U8(b.width == 256 ? 0 : b.width);
  group.U8(b.height == 256 ? 0 : b.height);
  group.U8(b.bits < 8 ? (1u << b.bits) : 0);
  group.U8(0);
  group.U16(1);
  group.U16(b.bits);
  group.U32(uint32_t(img.b.size()));
  // The entry ends with the id of the RT_ICON resource it refers to. Group and image share one
  // number, which works because their types differ.
  group.U16(id);
  // These go into the list without Add's duplicate check, so the caller has to check the id first.
  out->push_back({3, id, img.b, what});
  out->push_back({14, id, group.b, what});
}

// ---------------------------------------------------------------------------
// The description.

struct Item {
  uint32_t style, exStyle;
  int16_t x, y, cx, cy;
  uint16_t id;
  // Exactly one of cls and atom is set by Control, and Dialog picks the encoding by testing atom.
  std::string cls;  // a name, or "" with atom
  uint16_t atom = 0;
  // When true, image is written as the control's title and text is ignored.
  bool ordinal = false;
  uint16_t image = 0;
  std::string text;
  int line;
};

// Compiles a description into res_. Run splits all lines into tokens first and then handles the
// statements in order, except that dialogs and string blocks are held back until the whole text
// has been read. One object serves one input, since its sets and lists are not cleared.
class Compiler {
 public:
  explicit Compiler(std::string folder) : folder_(std::move(folder)) {}

  void Run(std::istream& in) {
    std::string raw;
    std::vector<std::vector<Token>> lines;
    std::vector<int> numbers;
    while (std::getline(in, raw)) {
      ++g_line;
      auto tk = Tokenize(raw);
      if (tk.empty()) continue;
      lines.push_back(tk);
      // Blank and comment lines are dropped, so an index into lines is no longer a line number;
      // numbers holds the source line for each index.
      numbers.push_back(g_line);
    }
    size_t i = 0;
    while (i < lines.size()) {
      g_line = numbers[i];
      const auto& tk = lines[i];
      const std::string& kw = tk[0].text;
      if (tk[0].quoted) Fail("a statement starts with a string");
      // Returns the index of the 'end' that closes the block whose body starts at from. Only popup
      // nests: for popup, item, end, end the depth goes 1, 2, 2, 1, 0, and the last end is the
      // answer.
      auto block = [&](size_t from) {
        size_t end = from;
        int depth = 1;
        for (; end < lines.size(); ++end) {
          const std::string& k = lines[end][0].text;
          if (!lines[end][0].quoted && k == "popup") ++depth;
          if (!lines[end][0].quoted && k == "end" && --depth == 0) break;
        }
        if (end == lines.size()) Fail("'" + kw + "' without its 'end'");
        return end;
      };
      if (kw == "classes") {
        // Since dialogs are compiled last, a class may be declared after the dialog that uses it.
        for (size_t k = 1; k < tk.size(); ++k) classes_.insert(tk[k].text);
        ++i;
      } else if (kw == "bitmap" || kw == "icon") {
        if (tk.size() != 3 || !tk[2].quoted) Fail(kw + " ID \"file\"");
        const uint16_t id = Id(tk[1], kw.c_str());
        Bmp b = ReadBmp(Path(tk[2].text));
        if (kw == "bitmap") {
          Add({2, id, b.packed, "bitmap"});
          bitmaps_.insert(id);
        } else {
          // MakeIcon does not go through Add, so this is the duplicate check for both of its
          // resources.
          if (icons_.count(id)) Fail("duplicate icon " + std::to_string(id));
          MakeIcon(b, id, &res_, "icon");
          icons_.insert(id);
        }
        ++i;
      } else if (kw == "strings") {
        size_t end = block(i + 1);
        Strings(lines, numbers, i + 1, end);
        i = end + 1;
      } else if (kw == "dialog") {
        size_t end = block(i + 1);
        // Only the indices are kept. They stay valid because lines no longer changes after the
        // first loop.
        pending_.push_back({i, end});
        i = end + 1;
      } else if (kw == "menu") {
        if (tk.size() != 2) Fail("menu ID");
        const uint16_t id = Id(tk[1], "menu");
        size_t end = block(i + 1);
        Bytes m;
        // The two zero words are the menu header: version 0 and no extra header bytes.
        m.U16(0);
        m.U16(0);
        size_t at = i + 1;
        MenuItems(lines, numbers, &at, end, &m);
        Add({4, id, m.b, "menu"});
        i = end + 1;
      } else if (kw == "accelerators") {
        if (tk.size() != 2) Fail("accelerators ID");
        const uint16_t id = Id(tk[1], "accelerators");
        size_t end = block(i + 1);
        Accelerators(lines, numbers, i + 1, end, id);
        i = end + 1;
      } else {
        Fail("unknown statement '" + kw + "'");
      }
    }
    // Dialogs last: their images may be given anywhere in the file.
    for (auto [from, end] : pending_) Dialog(lines, numbers, from, end);
    // Strings in blocks of 16.
    for (auto& [block, texts] : stringBlocks_) {
      Bytes s;
      // Each block holds 16 counted strings without terminators, and a missing one is a zero
      // length. String 35 falls into block 2, slot 3, and the block gets resource id 3.
      for (int k = 0; k < 16; ++k) {
        auto it = texts.find(k);
        std::u16string t = it == texts.end() ? u"" : plat::Utf8ToUtf16(it->second);
        s.U16(uint32_t(t.size()));
        for (char16_t c : t) s.U16(c);
      }
      res_.push_back({6, uint16_t(block + 1), s.b, "strings"});
    }
  }

  const std::vector<Resource>& Resources() const { return res_; }
  const std::vector<std::string>& Inputs() const { return inputs_; }

 private:
  // Resolves a name against the description's folder unless it starts with '/', and notes the
  // result for the dependency file.
  std::string Path(const std::string& rel) {
    std::string p = !rel.empty() && rel[0] == '/' ? rel : folder_ + "/" + rel;
    inputs_.push_back(p);
    return p;
  }

  // Types have separate id ranges, so a menu and a dialog may share a number. The message uses the
  // current g_line, which has to point at the statement in question.
  void Add(Resource r) {
    for (const Resource& o : res_)
      if (o.type == r.type && o.id == r.id) Fail("duplicate " + r.what + " " + std::to_string(r.id));
    res_.push_back(std::move(r));
  }

  void Strings(const std::vector<std::vector<Token>>& lines, const std::vector<int>& nums, size_t from, size_t end) {
    for (size_t k = from; k < end; ++k) {
      g_line = nums[k];
      const auto& tk = lines[k];
      if (tk.size() != 2 || !tk[1].quoted) Fail("a string line is ID \"text\"");
      const uint16_t id = Id(tk[0], "string");
      // Several "strings" statements feed the same map, so their ids may interleave, and
      // duplicates are found across them.
      auto& block = stringBlocks_[id / 16];
      if (block.count(id % 16)) Fail("duplicate string " + std::to_string(id));
      // The length is stored in 16 bits and counted in UTF-16 units, not in bytes of the source
      // text.
      if (plat::Utf8ToUtf16(tk[1].text).size() > 65535) Fail("string too long");
      block[id % 16] = tk[1].text;
    }
  }

  // Writes the entries from *at up to end, one menu level per call, and calls itself for the body
  // of a popup. Nesting shows only in the order of the entries and their flags, as no sizes or
  // counts are written.
  void MenuItems(const std::vector<std::vector<Token>>& lines, const std::vector<int>& nums, size_t* at, size_t end,
                 Bytes* m) {
    // A level needs at least one entry, because its last one carries the end flag.
    if (*at >= end) Fail("an empty menu");
    while (*at < end) {
      g_line = nums[*at];
      const auto& tk = lines[*at];
      const std::string& kw = tk[0].text;
      // The last entry of a level carries the end flag: find where this one ends.
      size_t next = *at + 1;
      if (kw == "popup") {
        int depth = 1;
        // Runs to just past the popup's own 'end', so next becomes the index of the following
        // entry on this level.
        for (; next < end && depth; ++next) {
          if (lines[next][0].text == "popup") ++depth;
          if (lines[next][0].text == "end") --depth;
        }
        if (depth) Fail("'popup' without its 'end'");
      }
      const bool last = next >= end;
      // 0x80 marks the last entry of a level; a reader of the template has no other sign that the
      // level is over.
      uint16_t flags = last ? 0x80 : 0;
      // Index of the first token after the fixed ones, where options begin.
      size_t opt;
      if (kw == "item") {
        if (tk.size() < 3 || !tk[2].quoted) Fail("item ID \"text\" [checked] [grayed]");
        opt = 3;
      } else if (kw == "popup") {
        if (tk.size() < 2 || !tk[1].quoted) Fail("popup \"text\" [grayed]");
        opt = 2;
      } else if (kw == "separator") {
        if (tk.size() != 1) Fail("separator takes nothing");
        opt = 1;
      } else {
        Fail("unknown menu line '" + kw + "'");
      }
      for (size_t k = opt; k < tk.size(); ++k) {
        if (tk[k].text == "checked" && !tk[k].quoted) flags |= 0x0008;
        else if (tk[k].text == "grayed" && !tk[k].quoted) flags |= 0x0001;
        else Fail("unknown menu option '" + tk[k].text + "'");
      }
      if (kw == "popup") {
        // 0x10 marks a popup. It has no id word: its text comes right after the flags, and then
        // its entries.
        m->U16(flags | 0x10);
        m->Text(tk[1].text, true);
        size_t inner = *at + 1;
        // next - 1 is the popup's 'end' line, which is left out of the inner range.
        MenuItems(lines, nums, &inner, next - 1, m);
      } else if (kw == "item") {
        m->U16(flags);
        m->U16(Id(tk[1], "menu item"));
        m->Text(tk[2].text, true);
      } else {
        // A separator has the shape of an item: flags, a zero id and an empty text, which is a
        // single zero word.
        m->U16(flags | 0x800);
        m->U16(0);
        m->U16(0);
      }
      *at = next;
    }
  }

  void Accelerators(const std::vector<std::vector<Token>>& lines, const std::vector<int>& nums, size_t from,
                    size_t end, uint16_t id) {
    if (from >= end) Fail("an empty accelerator table");
    Bytes a;
    for (size_t k = from; k < end; ++k) {
      g_line = nums[k];
      const auto& tk = lines[k];
      if (tk.size() < 3) Fail("key VK ID [shift] [control] [alt], or char \"c\" ID");
      uint16_t flags = 0, key;
      if (tk[0].text == "key") {
        flags |= 0x01;
        auto it = Names().find(tk[1].text);
        // The map also holds styles, so the prefix test keeps a name such as WS_CHILD from passing
        // as a key. A single letter or digit comes before numbers: "5" is the key 5, code 53,
        // while code 5 has to be written 0x05.
        if (it != Names().end() && tk[1].text.rfind("VK_", 0) == 0) key = uint16_t(it->second);
        else if (tk[1].text.size() == 1 && std::isalnum((unsigned char)tk[1].text[0]))
          key = uint16_t(std::toupper((unsigned char)tk[1].text[0]));
        else key = uint16_t(Number(tk[1], 1, 255, "key"));
      } else if (tk[0].text == "char") {
        std::u16string c = plat::Utf8ToUtf16(tk[1].text);
        // The character must fit in one UTF-16 unit, so those that need a surrogate pair are
        // refused.
        if (!tk[1].quoted || c.size() != 1) Fail("char takes one character in quotes");
        key = c[0];
      } else {
        Fail("unknown accelerator line '" + tk[0].text + "'");
      }
      const uint16_t cmd = Id(tk[2], "command");
      for (size_t o = 3; o < tk.size(); ++o) {
        const std::string& w = tk[o].text;
        if (w == "shift") flags |= 0x04;
        else if (w == "control") flags |= 0x08;
        else if (w == "alt") flags |= 0x10;
        else Fail("unknown accelerator option '" + w + "'");
      }
      // The table has no count; this bit on the last entry ends it.
      if (k + 1 == end) flags |= 0x80;
      a.U16(flags);
      a.U16(key);
      a.U16(cmd);
      // Padding that brings each entry to 8 bytes.
      a.U16(0);
    }
    Add({9, id, a.b, "accelerators"});
  }

  // Parses the whole block before writing anything, because the template's head needs the number
  // of controls and the final style, and the lines may come in any order.
  void Dialog(const std::vector<std::vector<Token>>& lines, const std::vector<int>& nums, size_t from, size_t end) {
    g_line = nums[from];
    const auto& head = lines[from];
    if (head.size() < 6) Fail("dialog ID X Y CX CY [style S] [exstyle S]");
    const uint16_t id = Id(head[1], "dialog");
    int16_t geo[4];
    for (int k = 0; k < 4; ++k) geo[k] = int16_t(Number(head[2 + k], -32768, 32767, "a dialog position"));
    uint32_t style = WS_POPUP, exStyle = 0;
    for (size_t at = 6; at < head.size();) {
      const std::string w = head[at++].text;
      // Starts from 0, so a given style replaces the WS_POPUP default entirely; the name has to be
      // repeated to keep it.
      if (w == "style") style = Style(head, &at, 0);
      else if (w == "exstyle") exStyle = Style(head, &at, 0);
      else Fail("unknown dialog option '" + w + "'");
    }
    std::string caption, dlgClass, face;
    int points = -1;
    // -1 stands for no menu. Id returns 0 to 65535, so no real id collides with it.
    int menu = -1;
    std::vector<Item> items;
    std::set<uint16_t> ids;
    for (size_t k = from + 1; k < end; ++k) {
      g_line = nums[k];
      const auto& tk = lines[k];
      const std::string& kw = tk[0].text;
      if (kw == "font") {
        if (tk.size() != 3 || !tk[2].quoted) Fail("font POINTS \"face\"");
        points = int(Number(tk[1], 1, 72, "font size"));
        face = tk[2].text;
      } else if (kw == "caption") {
        if (tk.size() != 2 || !tk[1].quoted) Fail("caption \"text\"");
        caption = tk[1].text;
      } else if (kw == "class") {
        if (tk.size() != 2) Fail("class NAME");
        dlgClass = tk[1].text;
        // Only names from a "classes" statement are accepted here, not the built-in control
        // classes.
        if (!classes_.count(dlgClass)) Fail("unknown class '" + dlgClass + "'");
      } else if (kw == "menu") {
        if (tk.size() != 2) Fail("menu ID");
        menu = Id(tk[1], "menu");
      } else if (kw == "control") {
        items.push_back(Control(tk));
        // The unnamed id 0xFFFF may repeat, as labels often need no id of their own.
        if (items.back().id != 0xFFFF && !ids.insert(items.back().id).second)
          Fail("duplicate control id " + std::to_string(items.back().id));
      } else {
        Fail("unknown dialog line '" + kw + "'");
      }
    }
    // A font line alone is enough to set the bit. The opposite case fails, because the bit
    // announces font fields that would not be there.
    if (points >= 0) style |= DS_SETFONT;
    if ((style & DS_SETFONT) && points < 0) Fail("DS_SETFONT without a font line");
    if (items.size() > 65535) Fail("too many controls");
    Bytes d;
    d.U32(style);
    d.U32(exStyle);
    d.U16(uint32_t(items.size()));
    for (int16_t g : geo) d.U16(uint16_t(g));
    // A menu is given as 0xFFFF followed by its id, and its absence as a single zero word.
    if (menu >= 0) {
      d.U16(0xFFFF);
      d.U16(uint32_t(menu));
    } else {
      d.U16(0);
    }
    d.Text(dlgClass, true);
    d.Text(caption, true);
    if (style & DS_SETFONT) {
      d.U16(uint32_t(points));
      d.Text(face, true);
    }
    for (const Item& it : items) {
      // Every control must start on a 4-byte boundary. Without menu, class or font, the caption
      // "A" ends the head at 26 bytes, so two zero bytes are added.
      d.Align4();
      d.U32(it.style);
      d.U32(it.exStyle);
      for (int16_t g : {it.x, it.y, it.cx, it.cy}) d.U16(uint16_t(g));
      d.U16(it.id);
      if (it.atom) {
        // 0xFFFF announces a number in place of a string, here for the class and below for an
        // image title.
        d.U16(0xFFFF);
        d.U16(it.atom);
      } else {
        d.Text(it.cls, true);
      }
      if (it.ordinal) {
        d.U16(0xFFFF);
        d.U16(it.image);
      } else {
        d.Text(it.text, true);
      }
      d.U16(0);  // no creation data
    }
    // Goes back to the dialog's first line, so a duplicate id is reported there and not at its
    // last control.
    g_line = nums[from];
    Add({5, id, d.b, "dialog"});
  }

  Item Control(const std::vector<Token>& tk) {
    if (tk.size() < 8) Fail("control CLASS ID X Y CX CY TEXT [style S] [exstyle S]");
    Item it{};
    const std::string& cls = tk[1].text;
    // Atom classes match in any case; other names must be spelled exactly as declared.
    auto atom = kAtoms.find(Upper(cls));
    bool known = atom != kAtoms.end() || classes_.count(cls);
    for (const char* c : kPlatformClasses) known |= cls == c;
    if (!known) Fail("unknown class '" + cls + "'");
    if (atom != kAtoms.end()) it.atom = atom->second;
    else it.cls = cls;
    it.id = Id(tk[2], "control id");
    int16_t* geo[4] = {&it.x, &it.y, &it.cx, &it.cy};
    for (int k = 0; k < 4; ++k) *geo[k] = int16_t(Number(tk[3 + k], -32768, 32767, "a control position"));
    const Token& text = tk[7];
    if (!text.quoted && !text.text.empty() && text.text[0] == '#') {
      it.ordinal = true;
      // The '#' is cut off and the rest goes through the usual id check, so "#101" becomes 101.
      it.image = Id(Token{false, text.text.substr(1)}, "an image ordinal");
    } else if (text.quoted) {
      it.text = text.text;
    } else {
      Fail("a control's text is \"text\" or #ID");
    }
    it.style = WS_CHILD | WS_VISIBLE;
    for (size_t at = 8; at < tk.size();) {
      const std::string w = tk[at++].text;
      // Unlike a dialog's style, this builds on the defaults, so a control stays a visible child
      // unless a bit is cleared with '~'.
      if (w == "style") it.style = Style(tk, &at, it.style);
      else if (w == "exstyle") it.exStyle = Style(tk, &at, 0);
      else Fail("unknown control option '" + w + "'");
    }
    if (it.ordinal && it.atom == DLG_ATOM_STATIC) {
      // The static type is a value in the low bits, not a set of flags, so it is masked out and
      // compared as a whole. Other classes give these bits different meanings, hence the test for
      // STATIC.
      const uint32_t type = it.style & SS_TYPEMASK;
      if (type == SS_BITMAP && !bitmaps_.count(it.image)) Fail("missing image: no bitmap " + std::to_string(it.image));
      if (type == SS_ICON && !icons_.count(it.image)) Fail("missing image: no icon " + std::to_string(it.image));
    }
    return it;
  }

  std::string folder_;
  std::set<std::string> classes_;
  // Ids seen so far. Control checks image titles against them, which is complete because dialogs
  // are compiled after all images are read.
  std::set<uint16_t> bitmaps_, icons_;
  // Block number (id / 16) to slot (id % 16) to text. The ordered map makes the output order
  // independent of the input order.
  std::map<int, std::map<int, std::string>> stringBlocks_;
  // For each dialog, the index of its first line and of its 'end'.
  std::vector<std::pair<size_t, size_t>> pending_;
  std::vector<Resource> res_;
  // Resolved image paths in the order they were named, for the dependency file.
  std::vector<std::string> inputs_;
};

// Produces a C++ source with one byte array per resource, a table of entries pointing to them and
// a constant whose initializer registers the table when the program starts.
std::string Source(const std::vector<Resource>& res, const std::string& module, const std::string& symbol,
                   const std::string& input) {
  std::ostringstream o;
  o << "// Generated by ox_rescomp from " << input << ": resources of module \"" << module << "\".\n";
  o << "#include \"platform/base.h\"\n\nnamespace {\n";
  for (size_t i = 0; i < res.size(); ++i) {
    o << "alignas(4) const BYTE r" << i << "[] = {";
    for (size_t k = 0; k < res[i].data.size(); ++k) o << (k % 16 ? "" : "\n") << unsigned(res[i].data[k]) << ",";
    // C++ has no zero-length arrays, so an empty resource gets one dummy byte; its entry still
    // states size 0.
    if (res[i].data.empty()) o << "0";
    o << "};\n";
  }
  o << "const plat::ResourceEntry kEntries[] = {\n";
  for (size_t i = 0; i < res.size(); ++i)
    o << "    {nullptr, " << res[i].type << ", nullptr, " << res[i].id << ", r" << i << ", " << res[i].data.size()
      << "},\n";
  // The same for an empty table: one blank row, with a count of 0 passed to the registration.
  if (res.empty()) o << "    {nullptr, 0, nullptr, 0, nullptr, 0},\n";
  o << "};\nconst HMODULE kModule = plat::RegisterResourceModule(\"" << module << "\", kEntries, " << res.size()
    << ");\n}  // namespace\n\n";
  // The extern "C" form gives this constant external linkage and a predictable name, so other code
  // can refer to this object file by it. The used attribute stops the compiler from dropping it.
  o << "extern \"C\" __attribute__((used)) const void* const ox_resources_" << symbol << " = &kModule;\n";
  return o.str();
}

// Escapes a path for a make rule: a blank or '#' gets a backslash in front, and '$' is doubled.
std::string DepEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == ' ' || c == '#' || c == '$') o += c == '$' ? '$' : '\\';
    o += c;
  }
  return o;
}

// Writes beside the target and then renames, so a failed write does not leave a half-written file
// under the final name.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    // The inner scope ends before the rename, so the stream is closed by then.
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module, symbol, out, dep, input;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after an option and moves i past it; returns false when the option is the
    // last argument.
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--module") ok = value(&module);
    else if (a == "--symbol") ok = value(&symbol);
    else if (a == "--out") ok = value(&out);
    else if (a == "--depfile") ok = value(&dep);
    else if (!a.empty() && a[0] != '-' && input.empty()) input = a;
    else ok = false;
    if (!ok) {
      std::fprintf(stderr, "usage: ox_rescomp --module NAME --symbol SYM --out OUT.cpp [--depfile D] IN.txt\n");
      return 2;
    }
  }
  if (module.empty() || symbol.empty() || out.empty() || input.empty()) {
    std::fprintf(stderr, "usage: ox_rescomp --module NAME --symbol SYM --out OUT.cpp [--depfile D] IN.txt\n");
    return 2;
  }
  std::ifstream in(input);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", input.c_str());
    return 1;
  }
  g_file = input;
  // "res/ui.txt" gives the folder "res"; a bare file name gives ".".
  size_t slash = input.find_last_of('/');
  Compiler c(slash == std::string::npos ? "." : input.substr(0, slash));
  try {
    c.Run(in);
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s\n", f.text.c_str());
    return 1;
  }
  // Reached only when the whole description compiled, so an error leaves an earlier output as it
  // was.
  if (!WriteWhole(out, Source(c.Resources(), module, symbol, input))) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  if (!dep.empty()) {
    // Writes one rule that makes the output depend on every image named in the description.
    std::string d = DepEscape(out) + ":";
    for (const std::string& p : c.Inputs()) d += " " + DepEscape(p);
    if (!WriteWhole(dep, d + "\n")) {
      std::fprintf(stderr, "%s: cannot write\n", dep.c_str());
      return 1;
    }
  }
  return 0;
}

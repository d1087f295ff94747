// Writes the generated resource files of the resource test:
//   res_fixture <binary file> <string block file>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  for (int i = 0; i < 300; ++i) std::fputc((i * 7) & 0xFF, f);
  std::fclose(f);
  // String block 1 (ids 0-15): id 1 "Ball Traveled", id 3 "caf\u00e9", others empty.
  f = std::fopen(argv[2], "wb");
  if (!f) return 1;
  auto put16 = [&](unsigned v) {
    std::fputc(int(v & 0xFF), f);
    std::fputc(int(v >> 8), f);
  };
  for (int id = 0; id < 16; ++id) {
    std::u16string s = id == 1 ? u"Ball Traveled" : id == 3 ? u"caf\u00e9" : u"";
    put16(unsigned(s.size()));
    for (char16_t c : s) put16(c);
  }
  std::fclose(f);
  return 0;
}

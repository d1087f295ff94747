// packtool: lists, extracts and builds record packs (course files, the
// texture pack).
//
//   packtool list PACK
//   packtool extract PACK ID OUT        (OUT "-" writes to standard output)
//   packtool build PACK [--stored|--packed] ID FILE ...
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/lzhdecode.h"
#include "tools/packlib/packlib.h"

namespace {

using packlib::Bytes;

// Runs one of three commands on a record pack and returns 0 for success, 1 for a failure and 2 for
// wrong usage. List and Extract share LoadPack, which reads and parses the whole file, and
// RecordData, which turns one record into its plain bytes. Build goes the other way, collecting
// files in a PackWriter and saving at the end. Messages go to standard error, so extracted data on
// standard output stays unmixed.
const char kUsage[] =
    "usage:\n"
    "  packtool list PACK\n"
    "      the records of PACK: offset, id, size, stored or packed (and unpacked size)\n"
    "  packtool extract PACK ID OUT\n"
    "      the first record ID of PACK, unpacked, into OUT (\"-\": standard output)\n"
    "  packtool build PACK [--stored|--packed] ID FILE ...\n"
    "      a new PACK of the files in order; --stored and --packed choose how the\n"
    "      records that follow are kept (stored at first)\n";

int Fail(const std::string& what) {
  std::fprintf(stderr, "packtool: %s\n", what.c_str());
  return 1;
}

const char* UnpackError(LzhUnpackResult r) {
  switch (r) {
    case LZH_UNPACK_NO_SIZE: return "the LZH stream is too short to hold its unpacked size";
    case LZH_UNPACK_SIZE_ZERO: return "the LZH stream declares 0 bytes";
    case LZH_UNPACK_TOO_LARGE: return "the LZH stream declares more bytes than its data can hold";
    case LZH_UNPACK_TRUNCATED: return "the LZH stream ends before its unpacked size";
    case LZH_UNPACK_NO_ROOM: return "no room for the unpacked data";
    // Leaves the switch for the empty text below, which also covers values without a case.
    case LZH_UNPACK_OK: break;
  }
  return "";
}

// The record's data as the game receives it; false with a message.
bool RecordData(const Bytes& pack, const packlib::RecordInfo& r, Bytes* out, std::string* error) {
  // ParsePack has already checked that the head and r.size bytes lie inside the pack.
  const uint8_t* data = pack.data() + r.offset + packlib::kRecordHeadSize;
  if (!r.packedFlag) {
    out->assign(data, data + r.size);
    return true;
  }
  // Packing empty input gives a stream of just its zero size, so such a record counts as valid and
  // empty and never reaches the decoder.
  if (r.unpackedSize == 0) {
    out->clear();
    return true;
  }
  // Tested before the allocation below, so a damaged size field cannot ask for gigabytes of
  // memory.
  if (!LzhSizePossible(r.unpackedSize, r.size)) {
    *error = UnpackError(LZH_UNPACK_TOO_LARGE);
    return false;
  }
  out->assign(r.unpackedSize, 0);
  LzhUnpackResult res = LzhUnpack(data, r.size, out->data(), out->size());
  if (res != LZH_UNPACK_OK) {
    *error = UnpackError(res);
    return false;
  }
  return true;
}

bool LoadPack(const std::string& path, Bytes* pack, std::vector<packlib::RecordInfo>* records, std::string* error) {
  if (!packlib::ReadHostFile(path, pack, error)) return false;
  if (!packlib::ParsePack(pack->data(), pack->size(), records, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::string Where(const packlib::RecordInfo& r) {
  return "record '" + packlib::RecordIdText(r.id) + "' at offset " + std::to_string(r.offset);
}

// Packed records are also unpacked here, only to test them. A bad one is reported and counted but
// does not stop the listing; it makes the exit code 1.
int List(const std::string& path) {
  Bytes pack;
  std::vector<packlib::RecordInfo> records;
  std::string error;
  if (!LoadPack(path, &pack, &records, &error)) return Fail(error);
  int bad = 0;
  std::printf("%-10s %-4s %10s  %s\n", "offset", "id", "size", "kept");
  for (const auto& r : records) {
    // This is the size kept in the pack, so for a packed record it is the length of the stream,
    // including its four size bytes.
    std::printf("%-10zu %-4s %10u  ", r.offset, packlib::RecordIdText(r.id).c_str(), r.size);
    if (!r.packedFlag) {
      std::printf("stored\n");
      continue;
    }
    std::printf("packed, %u bytes unpacked\n", r.unpackedSize);
    Bytes data;
    if (!RecordData(pack, r, &data, &error)) {
      std::fprintf(stderr, "packtool: %s: %s: %s\n", path.c_str(), Where(r).c_str(), error.c_str());
      ++bad;
    }
  }
  return bad ? 1 : 0;
}

int Extract(const std::string& path, const std::string& idText, const std::string& outPath) {
  uint32_t id;
  if (!packlib::ParseRecordId(idText, &id)) return Fail("'" + idText + "' is not an id of four characters");
  Bytes pack;
  std::vector<packlib::RecordInfo> records;
  std::string error;
  if (!LoadPack(path, &pack, &records, &error)) return Fail(error);
  for (const auto& r : records) {
    // Only the first match is extracted, because every path below returns; later records with the
    // same id are not reached.
    if (r.id != id) continue;
    Bytes data;
    if (!RecordData(pack, r, &data, &error)) return Fail(path + ": " + Where(r) + ": " + error);
    if (outPath == "-") {
      if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size()) return Fail("cannot write standard output");
      return 0;
    }
    FILE* f = std::fopen(outPath.c_str(), "wb");
    bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close may be the first to report a full disk, so its result counts as well. An empty
    // record passes, since 0 bytes written equals its size.
    if (f && std::fclose(f) != 0) ok = false;
    return ok ? 0 : Fail("cannot write " + outPath);
  }
  return Fail(path + ": no record '" + idText + "'");
}

int Build(const std::string& path, const std::vector<std::string>& args) {
  packlib::PackWriter writer;
  packlib::Storage storage = packlib::Storage::kStored;
  size_t count = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    // The two options can't be mistaken for ids, which have exactly four characters. Each one
    // holds until the next, so in "--packed ABCD a --stored EFGH b" only ABCD is packed.
    if (args[i] == "--stored") {
      storage = packlib::Storage::kStored;
      continue;
    }
    if (args[i] == "--packed") {
      storage = packlib::Storage::kPacked;
      continue;
    }
    if (i + 1 >= args.size()) return Fail("record '" + args[i] + "' lacks its FILE");
    uint32_t id;
    if (!packlib::ParseRecordId(args[i], &id)) return Fail("'" + args[i] + "' is not an id of four characters");
    Bytes data;
    std::string error;
    if (!packlib::ReadHostFile(args[i + 1], &data, &error)) return Fail(error);
    writer.Add(id, data, storage);
    ++count;
    // Steps over the file name; the loop's own increment steps over the id.
    ++i;
  }
  if (count == 0) return Fail("build needs at least one record");
  std::string error;
  // The output is opened only after every input was read, so a bad argument or unreadable file
  // leaves an existing pack untouched.
  if (!writer.Save(path, &error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 4 && args[0] == "extract") return Extract(args[1], args[2], args[3]);
  // A build without records gets through to Build, which gives a more precise message than the
  // usage text.
  if (args.size() >= 2 && args[0] == "build") return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  std::fputs(kUsage, stderr);
  return 2;
}

// Writers of record packs (course files, the texture pack) and the LZHUF
// packer whose streams the game's decoder reads; a checked pack parser for
// tools. Host-side code: no platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packlib {

using Bytes = std::vector<uint8_t>;

// Little-endian values appended to a buffer.
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);

// ---------------------------------------------------------------------------
// LZHUF: a u32 unpacked size (little-endian), then the bit stream (4096-byte
// ring, 60-byte look-ahead, threshold 2, adaptive Huffman). Throws
// std::length_error for input of 4 GB or more.
Bytes LzhPack(const uint8_t* data, size_t size);
Bytes LzhPack(const Bytes& data);

// ---------------------------------------------------------------------------
// Record packs: records one after another, each a 12-byte head {u32 data size,
// u32 packed flag, four-letter id} and its data.

constexpr size_t kRecordHeadSize = 12;

// A record id as the reader compares it: the four characters in file order as
// one little-endian u32.
constexpr uint32_t RecordId(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t RecordId(const char (&id)[5]) { return RecordId(id[0], id[1], id[2], id[3]); }
std::string RecordIdText(uint32_t id);  // four characters, unprintable ones as '?'
// Parses an id of exactly four printable ASCII characters; false otherwise.
bool ParseRecordId(std::string_view text, uint32_t* id);

enum class Storage { kStored, kPacked };

// Builds a pack in memory. Records keep the order they were added in; a
// reader finds the first record of an id.
class PackWriter {
 public:
  void Add(uint32_t id, const uint8_t* data, size_t size, Storage storage = Storage::kStored);
  void Add(uint32_t id, const Bytes& data, Storage storage = Storage::kStored) {
    Add(id, data.data(), data.size(), storage);
  }
  void Add(const char (&id)[5], const Bytes& data, Storage storage = Storage::kStored) {
    Add(RecordId(id), data, storage);
  }
  const Bytes& bytes() const { return bytes_; }
  // Writes the pack to a host file; false with a message when that fails.
  bool Save(const std::string& hostPath, std::string* error) const;

 private:
  Bytes bytes_;
};

// One record found by ParsePack.
struct RecordInfo {
  uint32_t id = 0;
  size_t offset = 0;         // of the head
  uint32_t size = 0;         // data bytes after the head
  uint32_t packedFlag = 0;   // 0 stored, else an LZH stream
  uint32_t unpackedSize = 0; // the LZH stream's declared size (packed records), else size
};

// Walks every record of a pack. False with a message naming the offset when a
// head does not fit, a size runs past the end, or a packed record is too short
// to hold its unpacked size.
bool ParsePack(const uint8_t* data, size_t size, std::vector<RecordInfo>* records, std::string* error);

// Reads a whole host file; false with a message when it cannot be read.
bool ReadHostFile(const std::string& hostPath, Bytes* out, std::string* error);

}  // namespace packlib

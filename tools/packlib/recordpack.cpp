// Record pack writer and checked parser.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/packlib/packlib.h"

namespace packlib {

// Writes packs by appending head and data to one growing buffer, and reads them back by walking
// from head to head. PackWriter::Add packs the data first if asked, since the head needs the final
// size; Save then writes the buffer out in one go. ParsePack checks each size against the bytes
// left before using it and only records where things are, without unpacking.
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

namespace {

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string Offset(size_t offset) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%zu", offset);
  return buf;
}

}  // namespace

std::string RecordIdText(uint32_t id) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    char c = char((id >> (8 * i)) & 0xFF);
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; otherwise
    // they fail the second.
    s += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return s;
}

bool ParseRecordId(std::string_view text, uint32_t* id) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (c < 0x20 || c >= 0x7F) return false;
  *id = RecordId(text[0], text[1], text[2], text[3]);
  return true;
}

void PackWriter::Add(uint32_t id, const uint8_t* data, size_t size, Storage storage) {
  Bytes packed;
  if (storage == Storage::kPacked) {
    packed = LzhPack(data, size);
    // From here data points into the local packed buffer, which therefore has to live until the
    // insert below.
    data = packed.data();
    size = packed.size();
  }
  if (size > 0xFFFFFFFFu - kRecordHeadSize || bytes_.size() + kRecordHeadSize + size > 0xFFFFFFFFu)
    throw std::length_error("PackWriter: a pack must stay below 4 GB");
  PutU32(bytes_, uint32_t(size));
  PutU32(bytes_, storage == Storage::kPacked ? 1u : 0u);
  PutU32(bytes_, id);
  bytes_.insert(bytes_.end(), data, data + size);
}

bool PackWriter::Save(const std::string& hostPath, std::string* error) const {
  std::ofstream f(hostPath, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
  // Closing flushes the buffered bytes, so a write error that shows up only then is still caught.
  if (f) f.close();
  if (!f) {
    if (error) *error = "cannot write " + hostPath;
    return false;
  }
  return true;
}

// On failure, records keeps the entries found before the bad one. An empty pack succeeds with no
// records.
bool ParsePack(const uint8_t* data, size_t size, std::vector<RecordInfo>* records, std::string* error) {
  records->clear();
  size_t offset = 0;
  while (offset < size) {
    if (size - offset < kRecordHeadSize) {
      if (error)
        *error = "record head at offset " + Offset(offset) + " does not fit: " + Offset(size - offset) +
                 " bytes left, a head needs 12";
      return false;
    }
    RecordInfo r;
    r.offset = offset;
    r.size = GetU32(data + offset);
    r.packedFlag = GetU32(data + offset + 4);
    r.id = GetU32(data + offset + 8);
    size_t body = offset + kRecordHeadSize;
    // Compared by subtraction, so a huge declared size cannot wrap the sum. In a 20-byte pack with
    // a head at 0, body is 12 and at most 8 data bytes fit.
    if (r.size > size - body) {
      if (error)
        *error = "record '" + RecordIdText(r.id) + "' at offset " + Offset(offset) + " declares " +
                 Offset(r.size) + " bytes, only " + Offset(size - body) + " follow";
      return false;
    }
    r.unpackedSize = r.size;
    if (r.packedFlag != 0) {
      if (r.size < 4) {
        if (error)
          *error = "packed record '" + RecordIdText(r.id) + "' at offset " + Offset(offset) +
                   " is too short to hold its unpacked size";
        return false;
      }
      // A packed record's data opens with the unpacked size, as LzhPack writes it.
      r.unpackedSize = GetU32(data + body);
    }
    records->push_back(r);
    offset = body + r.size;
  }
  return true;
}

bool ReadHostFile(const std::string& hostPath, Bytes* out, std::string* error) {
  std::ifstream f(hostPath, std::ios::binary);
  if (!f) {
    if (error) *error = "cannot open " + hostPath;
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (f.bad()) {
    if (error) *error = "cannot read " + hostPath;
    return false;
  }
  return true;
}

}  // namespace packlib

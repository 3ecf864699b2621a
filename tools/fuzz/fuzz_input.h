// The fuzzer's bytes, read front to back as the values a target needs. Missing bytes read as 0,
// so every input, however short, is a complete case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

struct Input {
  const uint8_t* data;
  size_t size;

  bool Empty() const { return size == 0; }
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t Word16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t Word32() { return static_cast<uint32_t>(Word16() | uint32_t{Word16()} << 16); }
  uint64_t Word64() { return Word32() | uint64_t{Word32()} << 32; }
  double Double() {
    const uint64_t bits = Word64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Up to `count` bytes, fewer when the input ends first.
  std::string Bytes(size_t count) {
    const size_t taken = count < size ? count : size;
    std::string bytes(reinterpret_cast<const char*>(data), taken);
    data += taken;
    size -= taken;
    return bytes;
  }
};

}  // namespace fuzz

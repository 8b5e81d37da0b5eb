// Writing SQZ streams that the engine's decoder reads: LZW with growing code widths and clear
// codes, or Huffman with run-length symbols.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

enum SqzMethod : int32_t { SQZ_LZW, SQZ_HUFFMAN };

// Encodes data into a complete SQZ stream (4-byte header included). Data of at most
// 16,777,215 bytes.
std::vector<uint8_t> sqz_encode(std::span<const uint8_t> data, SqzMethod method);

// Writes a stream to a file; returns false (and logs) when the file cannot be written.
bool kit_write_file(const char *path, std::span<const uint8_t> bytes);
// Reads a whole file; returns false when it cannot be read.
bool kit_read_file(const char *path, std::vector<uint8_t> *bytes);

#include "core/libraries/device_editor_manufacturers.h"

#include <algorithm>

namespace corvalis {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Adds the entry of one record; skips a record without ";" or with an ID
// that is not all hexadecimal digits.
void AddRecord(ManufacturerTable& table, std::string_view record) {
  const size_t semicolon = record.find(';');
  if (semicolon == std::string_view::npos) return;
  const std::string_view idField = record.substr(0, semicolon).substr(0, 4);
  if (idField.empty()) return;
  uint32_t id = 0;
  for (char c : idField) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return;
    id = id * 16 + static_cast<uint32_t>(digit);
  }
  std::string_view name = record.substr(semicolon + 1);
  name = name.substr(0, name.find(';'));
  table.ManufacturerID.push_back(static_cast<uint16_t>(id));
  table.ManufacturerName.emplace_back(name);
}

}  // namespace

void LoadManID(ManufacturerTable& table, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    AddRecord(table, text.substr(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is no record.
}

std::string GetManufacturerName(const ManufacturerTable& table, uint16_t id) {
  const size_t count = std::min(table.ManufacturerID.size(), table.ManufacturerName.size());
  for (size_t i = 0; i < count; ++i) {
    if (table.ManufacturerID[i] == id) return table.ManufacturerName[i];
  }
  return {};
}

}  // namespace corvalis

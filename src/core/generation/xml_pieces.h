// Pieces of the XML writer's lines appended to a line under construction:
// numbers formatted on the stack, escaped texts written in place. Each gives
// the same characters as the text helper it stands for (Module1Module's
// StringValue, CHex, CHex16, CHex32; XmlAttribute, XmlComment) without a
// string of its own, for the loop over the script's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvalis::xml_pieces {

// Module1Module::StringValue: the number after the first "x" (either case)
// read as hexadecimal (more than eight digits: the last eight are the low
// word), else the text's "&h" number or decimal integer.
uint64_t ValueOf(std::string_view text);

void PutD(std::string& out, int64_t value);
void PutU(std::string& out, uint64_t value);
// Module1Module::CHex: upper-case hexadecimal digits, an even number of them.
void PutHex(std::string& out, int64_t value);
// Module1Module::CHex16: CHex, at least four digits.
void PutHex16(std::string& out, int64_t value);
// Module1Module::CHex32: the last eight of the digits with leading zeros.
void PutHex32(std::string& out, int64_t value);
// XmlAttribute and XmlComment of `text`, appended.
void PutAttribute(std::string& out, std::string_view text);
void PutComment(std::string& out, std::string_view text);

// Whether `text` holds `word` (upper-case letters) in any letter case.
bool HasWordNoCase(std::string_view text, std::string_view word);
// Whether `text` equals `word` (upper-case letters) in any letter case.
bool IsWordNoCase(std::string_view text, std::string_view word);

}  // namespace corvalis::xml_pieces

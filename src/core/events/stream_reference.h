// Resolution of stream references such as "A0 - name": the set letter A to D
// selects a stream-library set of Module1.Streams, the digits that follow it
// (up to " - ") the stream in that set. The name part is never compared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace corvalis {

struct Stream;
struct Module1Module;

// Stream index of a reference: the number spelled by the decimal digits
// that follow the set letter ("A12 - name" gives 12); 0 when no digit
// follows it ("None", "A", ""); the largest integer when the digits spell
// more than a 64-bit integer holds.
int64_t StreamReferenceIndex(const std::string& reference);

struct StreamReference {
  int64_t set = 0;    // 0 to 3 for the sets A to D
  int64_t index = 0;  // stream index within the set
  bool unresolved = false;
};

// Strict form: a letter outside A to D, an index past the set's last stream
// or an empty set leave the reference unresolved (set and index are then
// clamped but must not be used). Throws std::out_of_range when the set
// object is missing.
StreamReference ResolveStreamStrict(const Module1Module& module1, const std::string& reference);

// The stream a resolved strict reference designates. Throws
// std::out_of_range when the set or the stream record is missing.
std::shared_ptr<Stream> ReferencedStream(const Module1Module& module1, const StreamReference& reference);

// Lenient form: the letter is clamped to A to D and the index to the set's
// last stream. Null when the clamped set holds no stream or when the
// reference is empty (no set letter). Throws std::out_of_range when the set
// object or the stream record is missing.
std::shared_ptr<Stream> ResolveStreamLenient(const Module1Module& module1, const std::string& reference);

}  // namespace corvalis

/*
 * Turns texts such as "B3 - name" into stream records: the letter gives the set, the digits the
 * index, and both are checked against the library's counts. The strict resolver flags a bad
 * reference and leaves fetching to a second call, while the lenient one clamps and fetches at
 * once.
 */
#include "core/events/stream_reference.h"

#include <limits>
#include <stdexcept>

#include "core/model/module1.h"
#include "core/model/stream.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

// Set number of the first character: its code minus the code of "A".
int64_t SetOf(const std::string& reference) {
  // The unsigned cast keeps bytes above 127 positive, so they land above set 3, not below 0. The
  // text must not be empty; both resolvers check that first.
  return static_cast<int64_t>(static_cast<unsigned char>(reference[0])) - 65;
}

const StreamCollection& SetAt(const Module1Module& module1, int64_t set) {
  const auto& collection = module1.Streams.at(static_cast<size_t>(set));
  if (!collection) throw std::out_of_range("stream-library set missing");
  return *collection;
}

}  // namespace

int64_t StreamReferenceIndex(const std::string& reference) {
  int64_t digits = 0;
  const auto length = static_cast<int64_t>(reference.size());
  while (2 + digits <= length) {
    const char c = reference[static_cast<size_t>(1 + digits)];
    if (c < '0' || c > '9') break;
    ++digits;
  }
  // Leading zeros count for nothing; more than eighteen significant digits
  // do not fit a 64-bit integer and name no stream.
  int64_t zeros = 0;
  while (zeros < digits && reference[static_cast<size_t>(1 + zeros)] == '0') ++zeros;
  // This value is past a set's last stream, so the strict resolver rejects it and the lenient one
  // falls back to that last stream.
  if (digits - zeros > 18) return std::numeric_limits<int64_t>::max();
  return LeadingInteger(Mid(reference, 2 + zeros, digits - zeros));
}

StreamReference ResolveStreamStrict(const Module1Module& module1, const std::string& reference) {
  StreamReference result;
  if (reference.empty()) {
    // No first character: no code between those of "A" and "D".
    result.unresolved = true;
    return result;
  }
  result.set = SetOf(reference);
  if (result.set < 0) {
    result.set = 0;
    result.unresolved = true;
  } else if (result.set > 3) {
    result.set = 3;
    result.unresolved = true;
  }
  result.index = StreamReferenceIndex(reference);
  // The clamped set is read even after a bad letter, so a missing set throws here although the
  // reference is already unresolved.
  const int64_t count = SetAt(module1, result.set).iNumberOfStream;
  // The upper bound comes first: in an empty set, index 0 becomes -1 here and the next check
  // returns it to 0.
  if (result.index >= count) {
    result.index = count - 1;
    result.unresolved = true;
  }
  if (result.index < 0) {
    result.index = 0;
    result.unresolved = true;
  }
  return result;
}

std::shared_ptr<Stream> ReferencedStream(const Module1Module& module1, const StreamReference& reference) {
  const auto& streams = SetAt(module1, reference.set).DataStream;
  auto stream = streams.at(static_cast<size_t>(reference.index));
  if (!stream) throw std::out_of_range("stream record missing");
  return stream;
}

std::shared_ptr<Stream> ResolveStreamLenient(const Module1Module& module1, const std::string& reference) {
  if (reference.empty()) return nullptr;
  // "None" gives 78 - 65 = 13, clamped to 3, so it yields stream D0 when that set holds one.
  int64_t set = SetOf(reference);
  if (set < 0) {
    set = 0;
  } else if (set > 3) {
    set = 3;
  }
  int64_t index = StreamReferenceIndex(reference);
  const int64_t count = SetAt(module1, set).iNumberOfStream;
  if (index >= count) index = count - 1;
  if (index < 0) return nullptr;
  return ReferencedStream(module1, {set, index, false});
}

}  // namespace corvalis

// Filing a stream made outside the stream library editor (derived from
// register writes) in the set of its frame shape.
#pragma once

#include <cstdint>
#include <string>

namespace corvalis {

struct Session;
struct Stream;
struct StreamLibraryForm;

// Files a copy of `stream` in the first set of its frame shape (rows and
// columns of its iFrameRows and iFrameCols), else in the first empty set,
// which takes the shape and 12,288,000 Hz; sets still at 0 Hz get
// 12,288,000 Hz as the editor's opening would give them. The copy gets the
// ID and colour of its position k, the stream's Name and Enable 1. Returns
// the stream name (set letter and k, "B0"), or "" when no set fits or the
// chosen set is full (nothing changes then). An open editor (`openEditor` not
// null) is switched to the set and refreshed; a closed one stays closed.
// `chosenSet` receives the set filed in (-1 for none) when not null.
std::string AddStreamToLibrary(Session& s, const Stream& stream, StreamLibraryForm* openEditor,
                               int64_t* chosenSet = nullptr);

}  // namespace corvalis

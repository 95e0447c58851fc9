/*
 * Prepares the parser window's state: fills its tables, swaps in a new capture while dropping
 * lists that refer to the old one's frames, and copies the options by value, so a later change in
 * the state does not reach options already handed out.
 */
#include "core/capture/parser_state.h"

#include <algorithm>
#include <iterator>

#include "core/capture/command_lookup.h"

namespace corvalis {

void FillParserTables(ZelParserState& state) {
  state.RootFrequency.assign(std::begin(kRootFrequencies), std::end(kRootFrequencies));
  state.dumManualStream = std::make_shared<Stream>();
  state.DynamicSync.assign(kDynamicSync.begin(), kDynamicSync.end());
}

void StartLoad(ZelParserState& state, std::shared_ptr<ZelCapture> capture) {
  state.Capture = capture ? std::move(capture) : std::make_shared<ZelCapture>();
  state.iFilteredID.clear();
  state.iSearchResults.clear();
  state.flgFileDecoded = 0;
  state.iLastUsedFrame = 0;
  // A first control word of 0 still differs from this value.
  state.iCWOld = ~uint64_t{0};
}

ParserOptions LoadOptions(const ZelParserState& state) {
  ParserOptions options;
  options.flgCheckParity = state.flgCheckParity;
  options.flgCheckDynSync = state.flgCheckDynSync;
  options.flgExtractCW = state.flgExtractCW;
  options.iFrameLimit = state.iFrameLimit;
  return options;
}

}  // namespace corvalis

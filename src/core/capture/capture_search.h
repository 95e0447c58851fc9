// The keyword search of the command lists: the frames of a candidate list
// (the filtered selection, the error frames or the alert frames) that match
// every word of a search text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/capture/command_list_source.h"

namespace corvalis {

// The search text of a field: upper case, leading and trailing blanks removed.
std::string SearchText(const std::string& field);
// The words of a search text, split at every single space ("A  B" gives
// "A", "" and "B"; "" gives one empty word).
std::vector<std::string> SearchWords(const std::string& searchText);

enum class SearchCandidates { kFiltered, kErrors, kAlerts };
// A word holding "ALERT" chooses the alert frames, else one holding "ERR"
// the error frames, else the filtered selection.
SearchCandidates ChooseCandidates(const std::vector<std::string>& words);

// The frame lists a search can examine.
struct SearchLists {
  std::span<const uint32_t> iFilteredID;
  std::span<const uint32_t> iErrorID;
  std::span<const uint32_t> iAlertID;
};

struct SearchResult {
  std::vector<uint32_t> iSearchResults;  // the hits, in candidate order, repeats kept
  bool Stopped = false;                  // the stop token ended the search early
  // A "GPI=" word met a frame whose record the capture file no longer holds
  // (it has been shortened since the load): the search ended there, no hits.
  bool FileShortened = false;
};

// Searches `field` (the text of the search field) over the chosen candidate
// list. A frame is a hit when every word matches it; a word matches when it
// occurs in the frame's command name ("PING", "READ", "WRITE", "" for other
// codes) or its upper-case parameter text, or when one of the keywords it
// holds is true of the frame: "GPI=" (the GPI equals the low eight bits of
// the number after it, decimal or "0x" hexadecimal), "ALERT" (always),
// "ERR", "SSP", "PREQ", "ACK", "NAK", "ENUM" (Type 1), "SHAPE" (4), "PAGE"
// (5), "DP=" (Type 16 + the decimal number after it). An empty word matches
// every frame.
//
// Candidates the view cannot read are passed over; without the analysis the
// error and alert lists are not searched (they give no hits) and Error, SSP
// and Type read as 0. Progress counts examined candidates.
SearchResult SearchEvents(const CaptureView& view, const SearchLists& lists, const std::string& field,
                          const JobControl& control = {});

}  // namespace corvalis

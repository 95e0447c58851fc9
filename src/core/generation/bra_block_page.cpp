/*
 * Answers what the rest of the page code asks of a BraBlockPage: which row is selected, which
 * library stream iSet and iStream name, and which flag and colour belong to a block field. The
 * index lookups check their ranges first, so an outdated selection gives null and no read outside
 * a vector. The two switches over BraField have to stay in step, because SetHighlight takes a
 * field with a flag to have a colour too.
 */
#include "core/generation/bra_block_page.h"

#include "core/model/module1.h"
#include "core/model/stream.h"

namespace corvalis {

// The pointer leads into page.rows, so it is invalid once the rows are refilled; fetch it again
// after that.
const BraTransactionRow* SelectedRow(const BraBlockPage& page) {
  if (page.selectedRow < 0 || page.selectedRow >= static_cast<int64_t>(page.rows.size())) return nullptr;
  return &page.rows[static_cast<size_t>(page.selectedRow)];
}

std::shared_ptr<Stream> PageStream(const BraBlockPage& page, const Module1Module& module1) {
  // Sets are numbered 0 to 3. The stream index is tested against both iNumberOfStream and the size
  // of DataStream, since the count and the vector are separate values.
  if (page.iSet < 0 || page.iSet > 3 || page.iStream < 0) return nullptr;
  const auto& set = module1.Streams[static_cast<size_t>(page.iSet)];
  if (!set || page.iStream >= set->iNumberOfStream) return nullptr;
  if (page.iStream >= static_cast<int64_t>(set->DataStream.size())) return nullptr;
  return set->DataStream[static_cast<size_t>(page.iStream)];
}

void SetHighlightColours(BraBlockPage& page) {
  page.cHeaderType = kBraBlue;
  page.cTargetDevice = kBraViolet;
  page.cOpCode = kBraBlue;
  page.cNbrOfBytes = kBraViolet;
  page.cStartAddress = kBraBlue;
  page.cHeaderCRC = kBraViolet;
  page.cDataBytes = kBraBlack;
  page.cDataCRC = kBraViolet;
  page.cFooterResponse = kBraBlue;
}

const int64_t* HighlightFlag(const BraBlockPage& page, BraField field) {
  switch (field) {
    case BraField::kHeaderType:
      return &page.flgShowHeaderType;
    case BraField::kTargetDevice:
      return &page.flgShowTargetDevice;
    case BraField::kOpcode:
      return &page.flgShowBRAOpcode;
    case BraField::kNbrOfBytes:
      return &page.flgShowNbrOfBytes;
    case BraField::kStartAddress:
      return &page.flgShowStartAddress;
    case BraField::kHeaderCRC:
      return &page.flgShowHeaderCRC;
    case BraField::kHeaderResponse:
      return nullptr;
    case BraField::kDataBytes:
      return &page.flgShowDataBytes;
    case BraField::kDataCRC:
      return &page.flgShowDataCRC;
    case BraField::kFooterResponse:
      return &page.flgShowFooter;
  }
  return nullptr;
}

int64_t* HighlightFlag(BraBlockPage& page, BraField field) {
  // The cast is sound because the page passed in here is not const; one switch then serves both
  // overloads.
  return const_cast<int64_t*>(HighlightFlag(static_cast<const BraBlockPage&>(page), field));
}

const uint32_t* HighlightColour(const BraBlockPage& page, BraField field) {
  switch (field) {
    case BraField::kHeaderType:
      return &page.cHeaderType;
    case BraField::kTargetDevice:
      return &page.cTargetDevice;
    case BraField::kOpcode:
      return &page.cOpCode;
    case BraField::kNbrOfBytes:
      return &page.cNbrOfBytes;
    case BraField::kStartAddress:
      return &page.cStartAddress;
    case BraField::kHeaderCRC:
      return &page.cHeaderCRC;
    case BraField::kHeaderResponse:
      return nullptr;
    case BraField::kDataBytes:
      return &page.cDataBytes;
    case BraField::kDataCRC:
      return &page.cDataCRC;
    case BraField::kFooterResponse:
      return &page.cFooterResponse;
  }
  return nullptr;
}

LabelStyle SetHighlight(BraBlockPage& page, BraField field, bool checked) {
  int64_t* flag = HighlightFlag(page, field);
  if (flag == nullptr) return {};
  *flag = checked ? 1 : 0;
  if (!checked) return {};
  // HighlightColour is not null here because the flag was found. The colour is read at this
  // moment, so SetHighlightColours has to run earlier or the label gets the initial 0, which is
  // black.
  return LabelStyle{true, *HighlightColour(page, field)};
}

}  // namespace corvalis

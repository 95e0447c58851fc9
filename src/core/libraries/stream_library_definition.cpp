#include "core/libraries/stream_library_definition.h"

#include <limits>

#include "core/libraries/stream_readouts.h"
#include "core/model/module1.h"
#include "core/model/text.h"

namespace corvalis {

namespace {

constexpr const char* kGroupCountItems[] = {"1", "2", "3", "4"};
constexpr int64_t kGroupCountItemCount = 4;
constexpr int64_t kPackingItemCount = 2;
constexpr int64_t kFlowItemCount = 4;
constexpr int64_t kChannelItemCount = 8;
constexpr int64_t kDataTypeItemCount = 2;
constexpr int64_t kMaxSampleLength = 64;

int64_t SaturatingProduct(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// The entered interval: the number in the sample interval field, 0 taken as 1.
int64_t EnteredInterval(const StreamLibraryForm& form) {
  const int64_t e = LeadingInteger(form.T_SampleInterval);
  return e == 0 ? 1 : e;
}

int64_t BusFrequency(const StreamLibraryForm& form, Module1Module& module1) {
  return CurrentSet(form, module1).iBusFrequency;
}

void BraReadoutsIfBra(StreamLibraryForm& form, Module1Module& module1) {
  if (form.DumStream.iDataType == 1) ShowBraReadouts(form, module1);
}

bool InItems(int64_t index, int64_t count) {
  return index >= 0 && index < count;
}

}  // namespace

void WriteRateReadouts(StreamLibraryForm& form) {
  form.L_SampleRate = SampleRateText(form.DumStream.fSampleRate);
  WritePayloadReadout(form);
}

void WritePayloadReadout(StreamLibraryForm& form) {
  const Stream& d = form.DumStream;
  form.L_PayloadRate = PayloadRateText(d.fSampleRate, d.iBlockGroupCount, d.iSampleInterval);
}

void WriteSpanReadout(StreamLibraryForm& form) {
  const int64_t slots = (form.iFrameRows > 0 && form.iFrameCols > 0) ? form.iFrameRows * form.iFrameCols : 0;
  form.L_SampleWarning = SpanText(slots, form.DumStream.iSampleInterval);
}

void ShowBraReadouts(StreamLibraryForm& form, Module1Module& module1) {
  // The frame rate in full: its field shows it at six significant digits.
  const double frameRate = FrameRate(BusFrequency(form, module1), form.iFrameRows, form.iFrameCols);
  BraInfo info = ShowBRAInfo(form.DumStream, form.iFrameRows, form.iFrameCols, frameRate);
  module1.iCapacity = std::move(info.capacity.counts);
  form.L_SampleRate = info.bandwidthText;
  form.L_BRACapacity = info.blockSizeText;
}

void PopHStart_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index) {
  form.PopHStart = index;
  form.DumStream.iHStart = index;
  BraReadoutsIfBra(form, module1);
  form.Focus = kFocusDum;
}

void PopHStop_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index) {
  form.PopHStop = index;
  form.DumStream.iHStop = index;
  BraReadoutsIfBra(form, module1);
  form.Focus = kFocusDum;
}

void T_BlockOffset_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text) {
  form.T_BlockOffset = text;
  form.DumStream.iBlockOffset = LeadingInteger(text);
  BraReadoutsIfBra(form, module1);
}

void T_SubBlockOffset_TextChange(StreamLibraryForm& form, Module1Module& /*module1*/,
                                 const std::string& text) {
  form.T_SubBlockOffset = text;
  form.DumStream.iSubBlockOffset = LeadingInteger(text);
}

void PopPortFlowMode_Change(StreamLibraryForm& form, Module1Module& /*module1*/, int64_t index) {
  form.PopPortFlowMode = index;
  form.DumStream.iPortFlowMode = index;
  form.Focus = kFocusDum;
}

void PopActiveChannels_Change(StreamLibraryForm& form, Module1Module& /*module1*/, int64_t index) {
  form.PopActiveChannels = index;
  // The menu offers 1 to 8 channels; the mask covers at most the 8 channel bits.
  const int64_t n = index + 1;
  const int64_t bits = n < 0 ? 0 : (n > kChannelItemCount ? kChannelItemCount : n);
  form.DumStream.iPortEnable = (int64_t{1} << bits) - 1;
  form.DumStream.iNbrOfChannels = n;
  form.Focus = kFocusDum;
}

void T_SampleInterval_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text) {
  form.T_SampleInterval = text;
  Stream& d = form.DumStream;
  const int64_t e = EnteredInterval(form);
  d.iSampleInterval = SaturatingProduct(e, d.iBlockGroupCount);
  d.fSampleRate = static_cast<double>(BusFrequency(form, module1)) * 0.002 / static_cast<double>(e);
  WriteRateReadouts(form);
  WriteSpanReadout(form);
  BraReadoutsIfBra(form, module1);
}

void T_SampleSize_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text) {
  form.T_SampleSize = text;
  Stream& d = form.DumStream;
  d.iSampleLength = LeadingInteger(text);
  if (d.iSampleLength == 0) {
    form.SampleSizeColour = kTextRed;
    d.iSampleLength = 1;
  } else {
    form.SampleSizeColour = kTextBlack;
  }
  if (d.iSampleLength > kMaxSampleLength) {
    d.iSampleLength = kMaxSampleLength;
    T_SampleSize_TextChange(form, module1, std::to_string(kMaxSampleLength));
  }
  BraReadoutsIfBra(form, module1);
}

void PopupBlockGroupCount_Change(StreamLibraryForm& form, Module1Module& /*module1*/, int64_t index) {
  form.PopupBlockGroupCount = index;
  Stream& d = form.DumStream;
  if (InItems(index, kGroupCountItemCount)) d.iBlockGroupCount = LeadingInteger(kGroupCountItems[index]);
  d.iSampleInterval = SaturatingProduct(d.iBlockGroupCount, EnteredInterval(form));
  form.Focus = kFocusDum;
  WritePayloadReadout(form);
  WriteSpanReadout(form);
}

void PopBlockPackingMode_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index) {
  form.PopBlockPackingMode = index;
  Stream& d = form.DumStream;
  if (index == 0) {
    form.SubBlockOffsetShown = false;
    form.GroupCountEnabled = true;
    d.iBlockPackingMode = 0;
    d.iSubBlockOffset = 0;
  } else {
    form.SubBlockOffsetShown = true;
    PopupBlockGroupCount_Change(form, module1, 0);
    form.GroupCountEnabled = false;
    d.iBlockPackingMode = 1;
  }
  form.Focus = kFocusDum;
}

void PopDataType_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index) {
  form.PopDataType = index;
  Stream& d = form.DumStream;
  if (index == 0) {
    form.PackingEnabled = true;
    form.GroupCountEnabled = true;
    form.FlowEnabled = true;
    form.ChannelsEnabled = true;
    d.iDataType = 0;
    form.L_SR1 = kLibrarySampleRateCaption;
    form.BraSizeShown = false;
    WriteRateReadouts(form);
  } else {
    PopBlockPackingMode_Change(form, module1, 0);
    form.PackingEnabled = false;
    PopupBlockGroupCount_Change(form, module1, 0);
    form.GroupCountEnabled = false;
    PopPortFlowMode_Change(form, module1, 0);
    form.FlowEnabled = false;
    PopActiveChannels_Change(form, module1, 0);
    form.ChannelsEnabled = false;
    d.iDataType = 1;
    form.L_SR1 = kLibraryBraBandwidthCaption;
    form.BraSizeShown = true;
    ShowBraReadouts(form, module1);
  }
  form.Focus = kFocusDum;
}

bool RefreshStreamControl(StreamLibraryForm& form, Module1Module& module1, int64_t row) {
  StreamCollection& set = CurrentSet(form, module1);
  if (row < 0 || row >= static_cast<int64_t>(set.DataStream.size()) ||
      !set.DataStream[static_cast<size_t>(row)]) {
    return false;
  }
  Stream& d = form.DumStream;
  d.CopyFrom(*set.DataStream[static_cast<size_t>(row)]);
  d.SlotColor = kDumColour;

  const auto hStartItems = static_cast<int64_t>(form.HStartItems.size());
  const auto hStopItems = static_cast<int64_t>(form.HStopItems.size());
  if (InItems(d.iHStart, hStartItems)) PopHStart_Change(form, module1, d.iHStart);
  if (InItems(d.iHStop, hStopItems)) PopHStop_Change(form, module1, d.iHStop);
  const int64_t shownInterval =
      d.iBlockGroupCount > 0 ? d.iSampleInterval / d.iBlockGroupCount : d.iSampleInterval;
  T_SampleInterval_TextChange(form, module1, std::to_string(shownInterval));
  T_SampleSize_TextChange(form, module1, std::to_string(d.iSampleLength));
  T_BlockOffset_TextChange(form, module1, std::to_string(d.iBlockOffset));
  T_SubBlockOffset_TextChange(form, module1, std::to_string(d.iSubBlockOffset));
  if (InItems(d.iBlockGroupCount - 1, kGroupCountItemCount)) {
    PopupBlockGroupCount_Change(form, module1, d.iBlockGroupCount - 1);
  }
  if (InItems(d.iBlockPackingMode, kPackingItemCount))
    PopBlockPackingMode_Change(form, module1, d.iBlockPackingMode);
  if (InItems(d.iPortFlowMode, kFlowItemCount)) PopPortFlowMode_Change(form, module1, d.iPortFlowMode);
  if (InItems(d.iNbrOfChannels - 1, kChannelItemCount))
    PopActiveChannels_Change(form, module1, d.iNbrOfChannels - 1);
  if (InItems(d.iDataType, kDataTypeItemCount)) PopDataType_Change(form, module1, d.iDataType);

  WriteRateReadouts(form);
  WriteSpanReadout(form);
  BraReadoutsIfBra(form, module1);
  return true;
}

}  // namespace corvalis

/*
 * Turns each change of a definition control into fields of form.DumStream, then rewrites the
 * readouts that depend on them. Where one choice forces another, handlers call each other: the
 * data type resets packing, group count, flow and channels, and packing resets the group count.
 * Loading runs the other way, from a stored stream into the controls, and sets them directly so
 * that no handler recomputes a stored field. iSampleInterval holds entered interval times group
 * count, while the sample rate comes from the entered interval alone. The BRA readouts overwrite
 * L_SampleRate, so they are written after the ordinary rate readouts.
 */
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

// Signed overflow is undefined in C++, and a typed interval can be huge, so the product is clamped
// to the 64-bit limit on the side of its true sign. A zero factor never overflows, so comparing
// the two signs is enough.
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

// A set storing 0 Hz counts as 12,288,000 Hz here. CurrentSet throws when the set is missing, and
// so does each handler that needs the frequency.
int64_t BusFrequency(const StreamLibraryForm& form, Module1Module& module1) {
  return BusFrequencyInEffect(CurrentSet(form, module1));
}

// Tests the stored data type, not the popup index, so the caller must have stored its changed
// fields in DumStream first.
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

// Takes the stored interval, which already contains the group count, together with that count, so
// it must run after both are up to date.
void WritePayloadReadout(StreamLibraryForm& form) {
  const Stream& d = form.DumStream;
  form.L_PayloadRate = PayloadRateText(d.fSampleRate, d.iBlockGroupCount, d.iSampleInterval);
}

void WriteSpanReadout(StreamLibraryForm& form) {
  // A shape without positive rows and columns counts as 0 slots; 48 rows by 2 columns give 96.
  const int64_t slots = (form.iFrameRows > 0 && form.iFrameCols > 0) ? form.iFrameRows * form.iFrameCols : 0;
  form.L_SampleWarning = SpanText(slots, form.DumStream.iSampleInterval);
}

void ShowBraReadouts(StreamLibraryForm& form, Module1Module& module1) {
  // The frame rate in full: its field shows it at six significant digits.
  const double frameRate = FrameRate(BusFrequency(form, module1), form.iFrameRows, form.iFrameCols);
  BraInfo info = ShowBRAInfo(form.DumStream, form.iFrameRows, form.iFrameCols, frameRate);
  // Only the counts are moved out of info; the two texts read below stay intact.
  module1.iCapacity = std::move(info.capacity.counts);
  form.L_SampleRate = info.bandwidthText;
  form.L_BRACapacity = info.blockSizeText;
}

void PopHStart_Change(StreamLibraryForm& form, Module1Module& module1, int64_t index) {
  form.PopHStart = index;
  // The menu items are numbered from "0", so the index is itself the column number.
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
  // Clamping keeps the shift within 0 to 8, since a negative or too large shift is undefined.
  // Index 2 gives n = 3 and mask 7; index -1 gives n = 0 and mask 0.
  const int64_t bits = n < 0 ? 0 : (n > kChannelItemCount ? kChannelItemCount : n);
  form.DumStream.iPortEnable = (int64_t{1} << bits) - 1;
  form.DumStream.iNbrOfChannels = n;
  form.Focus = kFocusDum;
}

void T_SampleInterval_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text) {
  form.T_SampleInterval = text;
  Stream& d = form.DumStream;
  // Reads the text back from the form, so the field has to be stored before this line.
  const int64_t e = EnteredInterval(form);
  d.iSampleInterval = SaturatingProduct(e, d.iBlockGroupCount);
  // Divides by the entered interval, not the stored product, so the group count does not affect
  // the rate. At 12,288,000 Hz an entered interval of 512 gives 24,576 / 512 = 48 kHz.
  d.fSampleRate = static_cast<double>(BusFrequency(form, module1)) * 0.002 / static_cast<double>(e);
  WriteRateReadouts(form);
  WriteSpanReadout(form);
  BraReadoutsIfBra(form, module1);
}

void T_SampleSize_TextChange(StreamLibraryForm& form, Module1Module& module1, const std::string& text) {
  form.T_SampleSize = text;
  Stream& d = form.DumStream;
  d.iSampleLength = LeadingInteger(text);
  // An emptied field also reads as 0, so it takes this branch while the user retypes.
  if (d.iSampleLength == 0) {
    form.SampleSizeColour = kTextRed;
    d.iSampleLength = 1;
  } else {
    form.SampleSizeColour = kTextBlack;
  }
  if (d.iSampleLength > kMaxSampleLength) {
    d.iSampleLength = kMaxSampleLength;
    // Runs the handler once more with "64", which is not above the limit, so the recursion ends
    // there. Typing 100 leaves the text "64", length 64 and black text.
    T_SampleSize_TextChange(form, module1, std::to_string(kMaxSampleLength));
  }
  BraReadoutsIfBra(form, module1);
}

void PopupBlockGroupCount_Change(StreamLibraryForm& form, Module1Module& /*module1*/, int64_t index) {
  form.PopupBlockGroupCount = index;
  Stream& d = form.DumStream;
  // An index without an item, such as -1, keeps the previous count; the check also guards the
  // array access.
  if (InItems(index, kGroupCountItemCount)) d.iBlockGroupCount = LeadingInteger(kGroupCountItems[index]);
  // With 256 entered, choosing "2" stores 512.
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
    // Going through the handler also brings the stored interval and its readouts back to a count
    // of 1: 256 entered with count 4 drops from 1024 to 256.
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
    // L_SampleRate may still hold the BRA bandwidth, so the audio rates are written again.
    WriteRateReadouts(form);
  } else {
    // Must come before the group count is disabled, because packing mode 0 enables it again.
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
    // Comes last so that the readouts are computed from the reset fields and the new data type.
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
  // Works on a copy, so later edits leave the set's stream alone; the colour is then replaced in
  // the copy only.
  form.DumStream.CopyFrom(*set.DataStream[static_cast<size_t>(row)]);
  form.DumStream.SlotColor = kDumColour;
  ShowStreamUnderDefinition(form, module1);
  return true;
}

void ShowStreamUnderDefinition(StreamLibraryForm& form, Module1Module& module1) {
  const Stream& d = form.DumStream;
  // Drops placeholders of the previously shown stream, which would otherwise outlive it.
  form.PopupTexts.clear();
  // A popup shows the item of the stored value; a value without an item leaves the popup without a
  // selection, showing the stored value as its placeholder text.
  const auto popup = [&form](const char* name, int64_t& index, int64_t item, int64_t items,
                             const std::string& shown) {
    if (InItems(item, items)) {
      index = item;
    } else {
      index = -1;
      form.PopupTexts[name] = shown;
    }
  };
  // The limit is the current length of the menu, which varies with the column count: a stored
  // HStart of 7 with 4 items gives index -1 and the placeholder "7".
  popup("PopHStart", form.PopHStart, d.iHStart, static_cast<int64_t>(form.HStartItems.size()),
        std::to_string(d.iHStart));
  popup("PopHStop", form.PopHStop, d.iHStop, static_cast<int64_t>(form.HStopItems.size()),
        std::to_string(d.iHStop));
  // Counts start at 1 and items at 0: count 3 selects item 2, and count 0 selects none and shows
  // "0".
  popup("PopupBlockGroupCount", form.PopupBlockGroupCount, d.iBlockGroupCount - 1, kGroupCountItemCount,
        std::to_string(d.iBlockGroupCount));
  popup("PopBlockPackingMode", form.PopBlockPackingMode, d.iBlockPackingMode, kPackingItemCount,
        std::to_string(d.iBlockPackingMode));
  popup("PopPortFlowMode", form.PopPortFlowMode, d.iPortFlowMode, kFlowItemCount,
        std::to_string(d.iPortFlowMode));
  // The channel menu makes the mask of channels 1 to n; another mask is shown as the channels it
  // carries ("1,3").
  const bool contiguous = InItems(d.iNbrOfChannels - 1, kChannelItemCount) &&
                          d.iPortEnable == (int64_t{1} << d.iNbrOfChannels) - 1;
  std::string channels;
  for (int64_t n = 0; n < kChannelItemCount; ++n) {
    if (((d.iPortEnable >> n) & 1) == 0) continue;
    if (!channels.empty()) channels += ',';
    channels += std::to_string(n + 1);
  }
  // With no channel bit set, or with bits beyond the eight channels, a list would be empty or
  // incomplete, so the channel count is shown instead. Mask 0x101 would otherwise read as just
  // "1".
  if (channels.empty() || d.iPortEnable < 0 || d.iPortEnable > 0xFF)
    channels = std::to_string(d.iNbrOfChannels);
  popup("PopActiveChannels", form.PopActiveChannels, contiguous ? d.iNbrOfChannels - 1 : -1,
        kChannelItemCount, channels);
  popup("PopDataType", form.PopDataType, d.iDataType, kDataTypeItemCount, std::to_string(d.iDataType));

  // Undoes the multiplication: 512 with count 2 shows 256. A remainder is lost in the text only,
  // so a stored 5 with count 2 shows 2 and stays 5. The test avoids dividing by zero.
  form.T_SampleInterval =
      std::to_string(d.iBlockGroupCount > 0 ? d.iSampleInterval / d.iBlockGroupCount : d.iSampleInterval);
  form.T_SampleSize = std::to_string(d.iSampleLength);
  // Unlike the text handler, this marks a stored 0 in red but leaves it at 0.
  form.SampleSizeColour = d.iSampleLength == 0 ? kTextRed : kTextBlack;
  form.T_BlockOffset = std::to_string(d.iBlockOffset);
  form.T_SubBlockOffset = std::to_string(d.iSubBlockOffset);

  // The states that the data type and the packing mode give the group, as their handlers leave it.
  const bool bra = d.iDataType == 1;
  form.PackingEnabled = !bra;
  form.FlowEnabled = !bra;
  form.ChannelsEnabled = !bra;
  form.GroupCountEnabled = !bra && d.iBlockPackingMode == 0;
  form.SubBlockOffsetShown = d.iBlockPackingMode != 0;
  form.L_SR1 = bra ? kLibraryBraBandwidthCaption : kLibrarySampleRateCaption;
  form.BraSizeShown = bra;

  WriteRateReadouts(form);
  WriteSpanReadout(form);
  BraReadoutsIfBra(form, module1);
}

}  // namespace corvalis

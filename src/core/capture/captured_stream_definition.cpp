/*
 * Copies the stream fields and the device address a frame walk needs into a self-contained value.
 */
#include "core/capture/captured_stream_definition.h"

#include "core/model/device.h"
#include "core/model/stream.h"

namespace corvalis {

CapturedStreamDefinition CapturedStreamDefinitionOf(const Device& device, const Stream& stream) {
  CapturedStreamDefinition def;
  def.iStartFrame = stream.iStartFrame;
  def.iEndFrame = stream.iEndFrame;
  def.iSampleLength = stream.iSampleLength;
  def.iNbrOfChannels = stream.iNbrOfChannels;
  def.iPortFlowMode = stream.iPortFlowMode;
  def.iFrameRows = stream.iFrameRows;
  def.iFrameCols = stream.iFrameCols;
  def.iNbrOfFrames = stream.iNbrOfFrames;
  // The whole slot map is duplicated, so later changes to the stream do not reach the copy. The
  // caller must pass the stream's own device.
  def.iFrameBits = stream.iFrameBits;
  def.Address = device.Address;
  return def;
}

}  // namespace corvalis

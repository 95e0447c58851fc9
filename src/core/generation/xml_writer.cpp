/*
 * Builds the traffic generator's XML script from a session and, when a path is given, sends it to
 * a file while it grows. GenerateXML makes a Writer, whose Run writes the sections in a fixed
 * order into strXML and notes its progress in a stage; a failure ends the run and that stage is
 * the return code, while a stop request is passed on as an exception. The command section reads
 * the expanded script, which ExpandForXml stores beforehand. Sections hand values on through the
 * Writer's fields, so their order matters.
 */
#include "core/generation/xml_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <stdexcept>
#include <string_view>

#include "core/checker/count_rule.h"
#include "core/checker/loop_pairing.h"
#include "core/fileio/file_replace.h"
#include "core/generation/script_expansion.h"
#include "core/generation/xml_pieces.h"
#include "core/events/event_types.h"
#include "core/events/feed_text.h"
#include "core/events/stream_reference.h"
#include "core/model/content.h"
#include "core/model/device.h"
#include "core/model/session.h"
#include "core/model/stream.h"
#include "core/model/task.h"
#include "core/model/text.h"

#ifndef CORVALIS_VERSION
// Used when the build defines no version; it appears in the first line of the script.
#define CORVALIS_VERSION "0.0.0"
#endif

namespace corvalis {

namespace {

using namespace xml_pieces;
using namespace std::string_view_literals;

// Raised inside the writer for a record that is missing or a value the
// document cannot carry; GenerateXML turns it into the stage code.
class XmlFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a null record into a failure whose text names it. The reference is good for as long as
// some shared_ptr still owns the record.
template <typename T>
T& Need(const std::shared_ptr<T>& record, const char* what) {
  if (!record) throw XmlFailure(std::string("missing ") + what);
  return *record;
}

std::string D(int64_t value) {
  return std::to_string(value);
}

std::string U(uint64_t value) {
  return std::to_string(value);
}

// The leading number of a parameter text: its leading integer, or the
// hexadecimal number after a leading "&h".
int64_t LeadingNumber(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // Blanks and tabs may stand before the "&h". The length test comes first so that a lone "&" at
  // the end is not followed by a look at the next character.
  if (first != std::string::npos && first + 1 < text.size() && text[first] == '&' &&
      (text[first + 1] == 'h' || text[first + 1] == 'H')) {
    return static_cast<int64_t>(Val(text.substr(first)));
  }
  return LeadingInteger(text);
}

uint64_t Value(const std::string& text) {
  return Window1State::StringValue(text);
}

std::string Hex(int64_t value) {
  return Module1Module::CHex(value);
}

// Script entries the command section writes, by name (letter case ignored).
enum class Entry {
  FrameStart,
  Reset,
  ClockPause,
  LoopBegin,
  LoopEnd,
  Ping,
  Write,
  Read,
  UserDefined,
  Comment,
  ClockGear,
  PdmEnable,
  DataLineError,
  StartStream,
  StopStream,
  SetSSP,  // written nowhere; its period is a count all the same
  Other,
};

Entry EntryOf(const std::string& name) {
  struct Named {
    std::string_view name;
    Entry entry;
  };
  static constexpr Named kEntries[] = {
      {"FRAME START", Entry::FrameStart},   {"RESET", Entry::Reset},
      {"CLOCK PAUSE", Entry::ClockPause},   {"LOOP BEGIN", Entry::LoopBegin},
      {"LOOP END", Entry::LoopEnd},         {"PING", Entry::Ping},
      {"WRITE", Entry::Write},              {"READ", Entry::Read},
      {"USER DEFINED", Entry::UserDefined}, {"COMMENT", Entry::Comment},
      {"SET CLOCK GEAR", Entry::ClockGear}, {"PDM ENABLE", Entry::PdmEnable},
      {"DATA LINE ERROR", Entry::DataLineError}, {"START STREAM", Entry::StartStream},
      {"STOP STREAM", Entry::StopStream},   {"SET SSP", Entry::SetSSP},
  };
  const std::string upper = Upper(name);
  for (const Named& named : kEntries) {
    if (upper == named.name) return named.entry;
  }
  // The comparison is exact after upper-casing, so a name with an extra blank lands here too, and
  // Command writes nothing for it.
  return Entry::Other;
}

// Index k names entry k of a port's PortRegImpl and PortRegPreset; changing the order would put
// values under the wrong names.
const char* const kPortRegisterNames[9] = {"DPn_ChannelEn",   "DPn_BlockCtrl2",  "DPn_SampleCtrl1",
                                           "DPn_SampleCtrl2", "DPn_OffsetCtrl1", "DPn_OffsetCtrl2",
                                           "DPn_HCtrl",       "DPn_BlockCtrl3",  "DPn_LaneCtrl"};

// The line with each control character shown as "\xNN", for a failure text.
std::string XmlVisible(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Without the unsigned cast, bytes from 0x80 up, as in UTF-8 text, could count as negative and
    // be shown as control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') {
      out += Fmt("\\x%02X", static_cast<unsigned>(byte));
    } else {
      out += c;
    }
  }
  return out;
}

std::string FullPath(const std::filesystem::path& path) {
  if (path.is_absolute()) return path.string();
  // The error-code form keeps a failed lookup from throwing; the path is then written as it was
  // given.
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path.string() : full.string();
}

// One build of one script. It keeps references into the session and the options, so both must
// outlive it. A null `file` leaves the text in memory only. Run comes first, and FinishFile after
// a Run that did not throw.
class Writer {
 public:
  Writer(Session& s, const XmlOptions& options, ReplacingFile* file)
      : messages_(s.Messages), module1_(s.Module1), w_(s.Window1), options_(options), file_(file) {}

  // Writes the blocks of the text not yet sent and renames the temporary
  // file over the target.
  FileResult FinishFile() {
    if (!file_) return FileResult::kOk;
    // Keep holds back the last block because lines may still join it; the remaining blocks go out
    // here, before Commit.
    const XmlText& text = w_.strXML;
    while (sent_ < text.BlockCount()) file_->Write(text.Block(sent_++));
    return file_->Commit({});
  }

  // The code reported if the run fails at this moment. It does not simply rise: Run starts at 2,
  // Header sets 1 and BoardSettings sets 2 and then 3, so a failure in Devices reports 1.
  int64_t stage = 0;

  void Run() {
    const std::string separator =
        options_.decimalSeparator.empty() ? Module1Module::GetDecimalSeparator() : options_.decimalSeparator;
    // The separator from the options wins over the system's. ContentLine uses the copy in decimal_
    // for frequencies and amplitudes.
    module1_.strDecimalSeparator = separator;
    decimal_ = separator;
    // Empties strXML. The count of sent blocks has to restart with it, since it indexes the blocks
    // of that text.
    WriteText(w_, "");
    sent_ = 0;
    stage = 2;
    Header();
    Devices();
    BoardSettings();
    // Runs after BoardSettings, which sets pll_, and reads the PLL clock and multiplier from it.
    Connector();
    stage = 4;
    VcdAndUserFiles();
    stage = 5;
    DataStreams();
    Line("</Init>");
    Separator();
    stage = kXmlCommandSection;
    Commands();
    stage = 7;
    // A frame is closed by the entry that follows it, so the last one of the script can still be
    // open here.
    if (frameOpen_) {
      Line("</Swframe>");
      Separator();
      frameOpen_ = false;
    }
    Line("<Command>");
    Line("</Command>");
    Separator();
    Line("</Generate>");
    stage = 0;
  }

 private:
  MessagesModule& messages_;
  Module1Module& module1_;
  Window1State& w_;
  const XmlOptions& options_;
  ReplacingFile* file_;
  size_t sent_ = 0;   // blocks of the text written to the file
  std::string line_;     // the line being built (see Begin)
  std::string scratch_;  // a parameter text made for the entry being written
  // Entry kinds by name record (see EntryOfName).
  std::unordered_map<const std::string*, std::pair<std::string, Entry>> entryOfName_;
  // Commands and Command ask for the same entry's name in turn, three times for a WRITE, and this
  // answers the repeats. It compares the address alone, so the text behind an address must stay
  // the same between consecutive calls.
  const std::string* lastName_ = nullptr;
  Entry lastEntry_ = Entry::Other;
  std::string decimal_;
  // The library stream last copied. After both connector rows it holds the output's stream, or the
  // input's when the output names none; the PCM calculations in Connector read whichever is there.
  // DataStreams refills it for each row.
  Stream work_;
  PllSetting pll_;
  // True between a Swframe tag and its closing tag. Control words are written inside the frame; a
  // Reset, Clock Pause, loop entry or further frame closes it first.
  bool frameOpen_ = false;
  // Phy value of the last frame that gave one, 0 before that. A frame whose text holds "Repeat"
  // writes it again.
  int64_t carriedPhy_ = 0;
  // Dynamic sync text of the last frame, kept across frames for the same reason.
  std::string dynamicSync_;

  // The last guard before the document: a character that XML cannot hold
  // ends the run with the stage's code rather than reach the script.
  void Line(std::string_view text) {
    const size_t at = XmlForbiddenCharacter(text);
    if (at != std::string::npos) {
      throw XmlFailure(Fmt("a character that XML cannot hold (0x%02X) in the line \"%s\"",
                           static_cast<unsigned>(static_cast<unsigned char>(text[at])),
                           XmlVisible(std::string(text)).c_str()));
    }
    Keep(text);
  }
  // One fixed blank, so it goes past the character test in Line.
  void Separator() { Keep(" "); }

  // A line into the text of the main window; when a file is written, each
  // block of the text goes to it once the text has gone on to the next.
  void Keep(std::string_view text) {
    XmlText& xml = w_.strXML;
    xml.push_back(text);
    if (file_) {
      while (sent_ + 1 < xml.BlockCount()) file_->Write(xml.Block(sent_++));
    }
  }

  // The line of the command section under construction: Begin empties it,
  // the pieces are appended (xml_pieces), End writes it as Line does.
  std::string& Begin() {
    // There is a single line buffer, so a second Begin wipes what the first one built. Helpers
    // that call Begin themselves, such as EventComment and StreamLine, have to finish before the
    // caller starts its own line.
    line_.clear();
    return line_;
  }
  void End() { Line(line_); }

  // ---- Header and Info ----

  static std::string DateText(const DateTime& date, const char* what) {
    // A date that was not set stops the build. Day, month and year are written in that order
    // without leading zeros.
    if (!date.isSet) throw XmlFailure(std::string("no ") + what);
    return D(date.Day) + "/" + D(date.Month) + "/" + D(date.Year);
  }

  void Header() {
    Line(std::string("<!-- Script generated by Corvalis ") + CORVALIS_VERSION + " -->");
    Line("<!-- DododOzer traffic generator script: settings, devices, data streams and frames -->");
    Separator();
    Line("<Generate protocol=\"DododOzer\" version=\"1.0\" >");
    stage = 1;
    Line("<Init>");
    Line("    <!-- Script Information -->");
    Line("    <Info>");
    Line("        <Creator=\"" + XmlAttribute(w_.strCreator) + "\" />");
    Line("        <CreationDate=\"" + DateText(w_.dCreationDate, "creation date") + "\" />");
    Line("        <ModificationDate=\"" + DateText(w_.dModificationDate, "modification date") + "\" />");
    for (const std::string& description : w_.strScriptDefArray) {
      Line("        <Description=\"" + XmlAttribute(description) + "\" />");
    }
    Line("    </Info>");
    Separator();
  }

  // ---- Devices ----

  void Devices() {
    if (module1_.Devices.empty()) return;
    Line("    <!-- Device Information -->");
    for (const auto& entry : module1_.Devices) {
      const Device& device = Need(entry, "device");
      // The file name uses identity parts 1 to 4 and the DeviceID all six. Hex gives an even
      // number of digits, so parts 0x1 and 0x2A join as "012A", and parts below 256 take two
      // digits each.
      const std::string file = "Dev_" + Hex(device.SCP_DevID_1) + Hex(device.SCP_DevID_2) + "_" +
                               Hex(device.SCP_DevID_3) + Hex(device.SCP_DevID_4) + ".xml";
      const std::string id = Hex(device.SCP_DevID_0) + Hex(device.SCP_DevID_1) + Hex(device.SCP_DevID_2) +
                             Hex(device.SCP_DevID_3) + Hex(device.SCP_DevID_4) + Hex(device.SCP_DevID_5);
      Line("    <Device File=\"" + file + "\" Name=\"" + XmlAttribute(device.Name) + "\" DeviceID=\"0x" + id +
           "\" IconFile=\"" + XmlAttribute(device.Logo) + "\">");
      for (const auto& portEntry : device.Ports) {
        const DataPort& port = Need(portEntry, "data port");
        Line("        <Port ID=\"" + D(port.ID) + "\" Type=\"" + D(port.Type) + "\" Name=\"" +
             XmlAttribute(port.Name) + "\" IconFile=\"" + XmlAttribute(port.Logo) + "\" >");
        for (size_t k = 0; k < 9; ++k) {
          Line(std::string("            <PortReg Name=\"") + kPortRegisterNames[k] + "\" Implemented=\"" +
               D(port.PortRegImpl[k]) + "\" PresetValue=\"0x" + Hex(port.PortRegPreset[k]) + "\" />");
        }
        Line("        </Port>");
      }
      for (const auto& rangeEntry : device.Ranges) {
        const RegisterRange& range = Need(rangeEntry, "register range");
        Line("        <Range StartAddress=\"0x" + Module1Module::CHex16(range.StartAddress) + "\" EndAddress=\"0x" +
             Module1Module::CHex16(range.EndAddress) + "\" Name=\"" + XmlAttribute(range.Name) + "\" IconFile=\"" +
             XmlAttribute(range.Logo) + "\" />");
      }
      for (const auto& registerEntry : device.Registers) {
        const Register& reg = Need(registerEntry, "register");
        Line("        <Register Address=\"0x" + Module1Module::CHex16(reg.Address) + "\" Attribute=\"" +
             XmlAttribute(reg.RW) + "\" Name=\"" + XmlAttribute(reg.Name) + "\" >");
        for (size_t k = 0; k < reg.BitFieldName.size(); ++k) {
          // The start and stop bits sit in lists of their own; at() ends the build when one is
          // shorter than the list of names, instead of reading past its end.
          Line("            <BitField Name=\"" + XmlAttribute(reg.BitFieldName[k]) + "\" StartBit=\"" +
               D(reg.BitFieldStartBit.at(k)) + "\" StopBit=\"" + D(reg.BitFieldStopBit.at(k)) + "\" />");
        }
        Line("        </Register>");
      }
      Line("    </Device>");
    }
    Separator();
  }

  // ---- Analyzer, logging, boot clock and board ----

  void BoardSettings() {
    Line("    <!-- Analyzer control parameters -->");
    Line("    <Analyzer>");
    Line("        <SyncLoss Ignore=\"" + D(w_.iNbrOfIgnoredSyncLoss) + "\" />");
    Line("    </Analyzer>");
    Separator();
    Line("    <!-- Enable or Disable logging into import_log.txt -->");
    Line("    <Logging enable=\"0\" />");
    Separator();
    stage = 2;
    Line("    <!-- Boot clock frequency -->");
    // The flag multiplies the delay: with 0 AutoRestart is "0" whatever delay is stored, with 1 it
    // is the delay itself.
    Line("    <Clock Freq=\"" + D(w_.iBootFrequency) + "\" CG=\"1\" AutoRestart=\"" +
         D(w_.flgEnableAutoRestart * w_.iRestartDelay) + "\" />");
    Separator();
    stage = 3;
    pll_ = PllFor(w_.iPCMFreq);
    Line("    <!-- Hardware configuration parameters -->");
    Line("    <Board SBLevel=\"" + D(w_.iSWLevel) + "\"");
    Line("           TrigLevel=\"" + D(w_.iGPILevel) + "\"");
    Line("           ExtClkLevel=\"" + D(w_.iExtClockLevel) + "\"");
    Line("           BusHold=\"" + D(w_.iBusHold) + "\"");
    Line("           Bypass=\"" + D(w_.iPllBypass) + "\"");
    Line("           ClkZin=\"" + D(w_.iClkZin) + "\"");
    Line("           ClkOut=\"" + U(w_.iClockOutput) + "\"");
    Line("           ClkAux=\"" + U(w_.iAuxFreq) + "\"");
    Line("           ClkPLL=\"" + D(pll_.clock) + "\"");
    Line(w_.iClockSource != 0 ? "           ClkSrc=\"External\" />" : "           ClkSrc=\"Internal\" />");
  }

  // ---- GPIO, PDM, PCM and PXMO ----

  // Copies the library stream that a connector row names into the working
  // stream record; false when the row names none.
  bool ResolveConnectorRow(const Content& row) {
    const std::string& reference = row.ParameterValue[0];
    // "None" stops here, since 'N' lies beyond 'D', and so does an empty reference.
    if (reference.empty() || reference[0] < 'A' || reference[0] > 'D') return false;
    const StreamReference resolved = ResolveStreamStrict(module1_, reference);
    // A port row whose stream is gone is written with zero words; a generator stream row in the
    // same state stops the build in DataStreams.
    if (resolved.unresolved) return false;
    work_.CopyFrom(*ReferencedStream(module1_, resolved));
    return true;
  }

  // Packs the working stream and the row's set-ups into three port words. ResolveConnectorRow must
  // have just loaded this row's stream into work_. The fields are computed at full width and cut
  // to a byte each when printed.
  std::string PortWords(const Content& row, const char* prefix) {
    const Stream& st = work_;
    const int64_t groups = st.iBlockGroupCount;
    // In packing mode 0 this is the high byte of the block offset and p1b the low one: 300 gives
    // 0x01 and 0x2C. In the other modes it carries the sub-block offset.
    const int64_t p1a = st.iBlockPackingMode == 0 ? (st.iBlockOffset >> 8) : st.iSubBlockOffset;
    const int64_t p1b = st.iBlockOffset;
    // Start in the upper four bits, stop in the lower: 1 and 7 give 0x17.
    const int64_t p1c = st.iHStart * 16 + st.iHStop;
    // Sample interval per block group, less one: interval 64 with 2 groups gives 31. A fraction of
    // the quotient is cut off, and the test for 0 groups avoids a division by zero.
    const int64_t p1d =
        groups == 0 ? 0 : static_cast<int64_t>(static_cast<double>(st.iSampleInterval) / static_cast<double>(groups)) - 1;
    // The group count less one, shifted up by one bit to leave bit 0 for the packing mode: 3
    // groups give 4.
    const int64_t groupBits = groups == 0 ? 0 : groups * 2 - 2;
    // Data mode 1, flow mode 2, 3 groups and packing mode 1 give 32 + 16 + 4 + 1 = 0x35.
    const int64_t p2a = int64_t{st.iPortDataMode} * 32 + st.iPortFlowMode * 8 + groupBits + st.iBlockPackingMode;
    // Sample length less one from bit 3 up, the data lane in the three bits below: 16 bits on lane
    // 2 give 120 + 2 = 0x7A.
    const int64_t p2b = (st.iSampleLength * 8 - 8) + static_cast<int64_t>(Value(row.ParameterValue[1]));
    // Four set-ups of two bits each, the first one lowest: 1, 0, 2 and 3 give 1 + 0 + 32 + 192 =
    // 0xE1.
    const int64_t p2c = LeadingNumber(row.ParameterValue[10]) + 4 * LeadingNumber(row.ParameterValue[11]) +
                        16 * LeadingNumber(row.ParameterValue[12]) + 64 * LeadingNumber(row.ParameterValue[13]);
    int64_t p2d = 0;
    for (size_t i = 0; i < 8; ++i) {
      // The entries at index 2 to 9 become bits 0 to 7, and a bit is set for the number 1 alone.
      // "1 - Activate" at index 2 and 4 gives 0x05.
      if (LeadingNumber(row.ParameterValue[i + 2]) == 1) p2d |= int64_t{1} << i;
    }
    // The part of the interval less one that lies above its low byte: an interval of 600 gives 599
    // >> 8 = 2.
    const int64_t p3 = (st.iSampleInterval - 1) >> 8;
    const auto byte = [](int64_t v) { return Hex(v & 0xFF); };
    const std::string p = prefix;
    return " " + p + "Port1=\"0x" + byte(p1a) + byte(p1b) + byte(p1c) + byte(p1d) + "\" " + p + "Port2=\"0x" +
           byte(p2a) + byte(p2b) + byte(p2c) + byte(p2d) + "\" " + p + "Port3=\"0x000000" + byte(p3) + "\"";
  }

  int64_t ClockDivCode(int64_t divider, const char* what) {
    const int64_t code = Window1State::GetClockDiv(std::to_string(divider));
    // A negative code means that the table has no entry; the failure names the divider that was
    // asked for.
    if (code < 0) throw XmlFailure(std::string("no clock divider code for the ") + what + " " + D(divider));
    return code;
  }

  void Connector() {
    const int64_t mode = w_.iPDMSetup;
    Separator();
    Line("    <!-- GPIO configuration parameters -->");
    Line("    <GPIO Function=\"" + D(mode) + "\" BCKI=\"" + U(w_.iAuxFreq) + "\" BCKO=\"" + D(pll_.clock) + "\" />");

    if (messages_.ChannelContent.size() < 2) throw XmlFailure("connector rows missing");
    const Content& input = Need(messages_.ChannelContent[0], "connector input row");
    const Content& output = Need(messages_.ChannelContent[1], "connector output row");

    static constexpr int64_t kDirection[6] = {0, 4, 6, 7, 4, 7};
    const int64_t direction = (mode >= 0 && mode <= 5) ? kDirection[mode] : 0;
    std::string line = "    <PDM gpidirection=\"0x" + Hex(direction) + "\"";
    // The input's words must be built before the output row is resolved, because both go through
    // work_.
    line += ResolveConnectorRow(input) ? PortWords(input, "Input")
                                       : std::string(" InputPort1=\"0\" InputPort2=\"0\" InputPort3=\"0\"");
    const bool outputStream = ResolveConnectorRow(output);
    line += outputStream ? PortWords(output, "Output")
                         : std::string(" OutputPort1=\"0\" OutputPort2=\"0\" OutputPort3=\"0\"");

    // Set when the mode has an output side but the output row names no stream. In mode 5 it also
    // skips the clock calculation below, which would have no output stream to work from.
    const int64_t x = (!outputStream && (mode == 2 || mode == 3 || mode == 5)) ? 0xC0 : 0;
    int64_t y = 0;
    if (mode == 4) {
      const int64_t shape = GetFrameShape(messages_, w_);
      // The shape holds the row code above a three-bit column code. A frame of 48 rows and 2
      // columns has 96 bits, and an interval of 64 leaves y = 32.
      const int64_t bits =
          Module1Module::GetRows((shape >> 3) & 0x1F) * Module1Module::GetColumns(shape & 7);
      // An interval of 0, as when no stream was loaded, gives 0 instead of a division by zero.
      y = work_.iSampleInterval == 0 ? 0 : bits % work_.iSampleInterval;
    }
    int64_t z = 0;
    int64_t dcm = 0;
    if (x == 0 && mode >= 4) {
      // z keeps a five-bit divider code below a mark for the clock mode: 0x20 for the PLL
      // multiplier, 0x60 for the MCLK divider and 0xA0 for a plain bus clock divider. It stays 0
      // in the remaining cases.
      if (w_.iPCMClockMode == 0) {
        BusClockDivider(z, dcm);
      } else if (w_.iPCMClockMode == 1) {
        z = (ClockDivCode(pll_.multiplier, "PLL multiplier") & 0x1F) | 0x20;
      } else if (w_.iPCMClockMode == 2) {
        z = (ClockDivCode(w_.iPCMDivider, "MCLK divider") & 0x1F) | 0x60;
      }
    }
    // One byte, two bytes, one byte: the masks hold each part to its width, so PcmCtrl has eight
    // digits.
    line += " PcmCtrl=\"0x" + Hex(x & 0xFF) + Module1Module::CHex16(y & 0xFFFF) + Hex(z & 0xFF) + "\" PcmDcm=\"0x" +
            Module1Module::CHex32(dcm) + "\" />";
    Line(line);
    if (w_.flgPxMOTrack == 1) {
      Line("    <PXMO TrackSlave=\"" + D(w_.iTrackAddress) + "\" TrackPort=\"" + D(w_.iTrackPort) + "\" />");
    }
    Separator();
  }

  // The PCM bit clock (64 bit clocks per sample) as n/d of twice the boot
  // bus frequency: a plain divider code in z, or the DCM word.
  void BusClockDivider(int64_t& z, int64_t& dcm) const {
    // The sample rate is in kHz: 48 gives 48 * 1000 * 64 = 3,072,000.
    const int64_t x = static_cast<int64_t>(work_.fSampleRate * 1000.0 * 64.0);
    const int64_t b = 2 * w_.iBootFrequency;
    // Without a positive bit clock and bus clock there is no ratio.
    if (x <= 0 || b <= 0) return;
    const int64_t g = Module1Module::PGCD(x, b);
    if (g <= 0) return;
    // With a rate of 48 and a boot frequency of 9,600,000 the ratio is 3,072,000 to 19,200,000;
    // the common divisor 768,000 reduces it to 4/25.
    int64_t n = x / g;
    int64_t d = b / g;
    int64_t enable = 1;
    // A ratio of 1/d first tries the plain divider, which makes the DCM needless. When d is 1 or
    // has no code, the ratio is doubled to 2/2d so that the DCM can express it.
    if (n == 1 && d < 129) {
      const int64_t code = Window1State::GetClockDiv(std::to_string(d));
      if (code > -1 && d > 1) {
        enable = 0;
        z = (code & 0x1F) | 0xA0;
      } else {
        n = 2;
        d = d * 2;
      }
    }
    // n is still 1 after a divider code was found, or when d is above 128; the DCM word is
    // switched off in both cases.
    if (n == 1) {
      n = 2;
      enable = 0;
    } else if (n > 256) {
      n = 256;
      enable = 0;
    }
    if (d > 256) {
      d = 256;
      enable = 0;
    }
    // n and d are stored less one in a byte each, hence the limit of 256: 4/25 gives 0x30000 + 24
    // * 256 + 3 = 0x31803. With enable 0 the whole word is 0.
    dcm = enable * (0x30000 + (((d - 1) & 0xFF) * 256) + ((n - 1) & 0xFF));
  }

  // ---- VCD output and user files ----

  std::string TraceFile() const {
    // A saved script gets its trace beside it under the same name with ".vcd". Before the first
    // save it is Script.vcd in the program folder, or in the current folder when none is given.
    if (w_.FileToSave.empty()) {
      const std::filesystem::path folder =
          options_.programFolder.empty() ? std::filesystem::current_path() : options_.programFolder;
      return FullPath(folder / "Script.vcd");
    }
    std::filesystem::path trace = w_.FileToSave;
    trace.replace_extension(".vcd");
    return FullPath(trace);
  }

  void VcdAndUserFiles() {
    const std::string trace = XmlAttribute(TraceFile());
    if (w_.flgEnableVCD != 0) {
      Line("    <Output Format=\"VCD\" FileName=\"" + trace + "\" />");
    } else {
      // With the trace switched off the element stays in the script as a comment. The path then
      // needs XmlComment as well, because XML allows no "--" inside a comment.
      Line("    <!-- Output Format=\"VCD\" FileName=\"" + XmlComment(trace) + "\" /-->");
    }
    Line("    <VCD Module=\"testbench1\" ");
    Line("         NRZIDataChar=\"!\" ");
    Line("         ClockChar=\"@\" ");
    Line("         LogicalDataChar=\"$\" ");
    Line("         DataTxEnaChar=\"_\" ");
    Line("         ClockTxEnaChar=\"*\" ");
    Line("         FrameSyncChar=\"+\" ");
    Line("         SFrameStartChar=\"-\" ");
    Line("         timedc=\"8000\" />");
    Separator();
    const struct {
      const std::filesystem::path& file;
      const char* comment;
      const char* element;
    } files[] = {{w_.fileUserMsg, "User defined message library", "User_Msg"},
                 {w_.fileI2CScript, "I2C configuration script file", "I2C"},
                 {w_.fileUserDLL, "User Control DLL", "DLL"},
                 {w_.fileUserRegister, "User Register Definition file", "REG"}};
    for (const auto& entry : files) {
      // A file that was not chosen leaves no line at all; the others are written with full paths
      // in the order of the table.
      if (entry.file.empty()) continue;
      Line(std::string("   <!-- ") + entry.comment + " -->");
      Line(std::string("   <") + entry.element + " FileName=\"" + XmlAttribute(FullPath(entry.file)) + "\" />");
    }
  }

  // ---- Data streams ----

  void DataStreams() {
    // Starts after the two port rows. An iStreamCount larger than the list ends the build through
    // at().
    for (int64_t i = 2; i <= messages_.iStreamCount - 1; ++i) {
      Content& row = Need(messages_.ChannelContent.at(static_cast<size_t>(i)), "stream row");
      const std::string& reference = row.ParameterValue[0];
      const std::string name = StreamName(reference);
      Line("   <!-- Stream " + XmlComment(reference) + " -->");
      Line("   <DataStream Id=\"" + XmlAttribute(name) + "\">");
      // A reference without a set letter is marked unresolved without a lookup, so a generator
      // stream that still reads "None" stops the build.
      const bool lettered = !reference.empty() && reference[0] >= 'A' && reference[0] <= 'D';
      const StreamReference resolved =
          lettered ? ResolveStreamStrict(module1_, reference) : StreamReference{0, 0, true};
      if (resolved.unresolved) throw XmlFailure(MissingStreamText(i, reference));
      work_.CopyFrom(*ReferencedStream(module1_, resolved));
      // The channel count comes from the row, the rest of the structure from the library stream: a
      // row of 4 parameters has 2 channels, with feeds at index 2 and 3.
      Line("      <Structure Channels=\"" + D(row.ParameterCount - 2) + "\" Interval=\"" + D(work_.iSampleInterval) +
           "\" Hstart=\"" + D(work_.iHStart) + "\" Hstop=\"" + D(work_.iHStop) + "\" Offset=\"" +
           D(work_.iBlockOffset) + "\" Length=\"" + D(work_.iSampleLength) + "\" Protocol=\"" +
           D(work_.iPortFlowMode) + "\" BlockPackingMode=\"" + D(work_.iBlockPackingMode) +
           "\" BlockGroupCount=\"" + D(work_.iBlockGroupCount) + "\" SubOffset=\"" + D(work_.iSubBlockOffset) +
           "\" Lane=\"" + U(Value(row.ParameterValue[1])) + "\" />");
      // Depends on the reference and not on the channel, so one value serves all feeds of the row.
      const double frameRate = FeedFrameRate(module1_, reference);
      for (int64_t c = 0; c <= row.ParameterCount - 3; ++c) {
        const size_t index = static_cast<size_t>(c + 2);
        ContentLine(row, c, row.ParameterValue.at(index), name, frameRate);
      }
      Line("   </DataStream>");
      Separator();
    }
  }

  // Why stream row `row` stops the build: the stream it names is not in the
  // library; the events of the list that start or stop that stream are named
  // with it.
  std::string MissingStreamText(int64_t row, const std::string& reference) const {
    std::string text = "the stream row " + D(row) + " names the stream \"" + reference +
                       "\", which the stream library does not hold";
    const std::string name = StreamName(reference);
    std::string events;
    const auto& list = messages_.EventList;
    for (size_t r = 0; r < list.size(); ++r) {
      // Skips empty list slots, and lists nothing for an empty name, which would otherwise match
      // each event whose own stream name is empty.
      if (!list[r] || name.empty()) continue;
      const EventKind kind = EventKindOfFileName(list[r]->Name);
      if (kind != EventKind::StartStream && kind != EventKind::StopStream) continue;
      if (StreamName(list[r]->ParameterValue[0]) != name) continue;
      events += (events.empty() ? "" : ", ") + list[r]->Name + " event of " + RowPlace(static_cast<int64_t>(r));
    }
    if (!events.empty()) text += " (named by the " + events + ")";
    return text;
  }

  void ContentLine(Content& row, int64_t channel, const std::string& feedText, const std::string& name,
                   double frameRate) {
    const size_t index = static_cast<size_t>(channel + 2);
    const FeedText feed = ParseFeedText(feedText);
    std::string group;
    switch (feed.kind) {
      case FeedKind::Waveform: {
        std::string wave = feed.waveName;
        // A sine on a one-bit stream goes out under a wave name of its own. The sample length is
        // read from work_, which DataStreams loaded for this row.
        if (Upper(wave) == "SINE" && work_.iSampleLength == 1) wave = "pdm_sine";
        const uint32_t ratio = GetXmlNM(feed.frequency.value, frameRate);
        // Writing the script also changes the session: the N and M that were found replace those
        // stored for this channel.
        row.N[index] = NOf(ratio);
        row.M[index] = MOf(ratio);
        // Points in the feed's number texts are replaced by the session's decimal separator, for
        // the frequency and the amplitude alike.
        group = "Wave=\"" + XmlAttribute(wave) + "\" Freq=\"" + Replace(feed.frequency.text, ".", decimal_) +
                "\" N=\"" + U(NOf(ratio)) + "\" M=\"" + U(MOf(ratio)) + "\" Amplitude=\"" +
                Replace(feed.amplitude.text, ".", decimal_) + "dBFs\"";
        break;
      }
      case FeedKind::Bra:
        group = "Wave=\"bra_file\" Filename=\"" + XmlAttribute(BraImagePath(feed.path, name)) + "\"";
        break;
      case FeedKind::File:
        group = "Wave=\"txt_file\" Filename=\"" + XmlAttribute(feed.path) + "\"";
        break;
      case FeedKind::Prbs:
        group = "Wave=\"PRBS\"";
        break;
      case FeedKind::Static0:
        group = "Wave=\"Static0\"";
        break;
      case FeedKind::Static1:
        group = "Wave=\"Static1\"";
        break;
      // The group stays empty, and the channel still gets its Content element with the ChID alone.
      case FeedKind::None:
        break;
    }
    Line("      <Content ChID=\"" + D(channel) + "\" " + group + " />");
  }

  // ---- Command section ----

  void EventComment(int64_t index, const std::string& name, bool inFrame) {
    // The number is the entry's index in the expanded script, counted from 0, and not its row in
    // the event list.
    std::string& line = Begin();
    line += inFrame ? "   <!-- Event #"sv : "<!-- Event #"sv;
    PutD(line, index);
    line += " : "sv;
    PutComment(line, name);
    line += " -->"sv;
    End();
  }

  // Closes an open frame element; true when one was open.
  bool CloseFrame() {
    // The result lets callers put a separator after a closing tag and leave it out when no frame
    // was open.
    if (!frameOpen_) return false;
    Line("</Swframe>");
    frameOpen_ = false;
    return true;
  }

  // The entry kind of a name, remembered by the name's record (entries of one
  // source share it).
  Entry EntryOfName(const std::string& name) {
    if (&name == lastName_) return lastEntry_;
    const auto found = entryOfName_.find(&name);
    Entry entry;
    // The copy of the text is compared as well, so an address that now holds another name is
    // classified again.
    if (found != entryOfName_.end() && found->second.first == name) {
      entry = found->second.second;
    } else {
      entry = EntryOf(name);
      entryOfName_[&name] = {name, entry};
    }
    lastName_ = &name;
    lastEntry_ = entry;
    return entry;
  }

  // Where entry `index` of the script comes from, for a failure text: "row N"
  // of the event list, or the entry itself when no event of the list made it
  // (a frame or PING the expansion added).
  std::string EventPlace(const Script& script, size_t index) const {
    const MsgEvent* source = script.Source(script.Entry(index).source);
    const auto& list = messages_.EventList;
    for (size_t r = 0; source != nullptr && r < list.size(); ++r) {
      // Compares the records themselves rather than their names, so of two equally named events
      // the right row is reported. The search runs for failure texts only.
      if (list[r].get() == source) return RowPlace(static_cast<int64_t>(r));
    }
    return "script entry #" + U(index);
  }

  // The event of entry `index` and where it stands ("the WRITE event of row 4").
  std::string EventNamed(const Script& script, size_t index) const {
    const MsgEvent* source = script.Source(script.Entry(index).source);
    const std::string& name = source != nullptr ? source->Name : script.Name(index);
    return "the " + name + " event of " + EventPlace(script, index);
  }

  // Loops are written as the list nests them; a Loop End that closes no
  // loop, or a Loop Begin that no Loop End closes, would give a document
  // whose elements do not pair, so the build stops there.
  void Commands() {
    const Script& script = messages_.ScriptList;
    LoopPairing loops;
    for (int64_t i = 0; i <= messages_.ScriptListCount - 1; ++i) {
      // Set before the entry is worked on, so after a failure inside the loop it names the entry
      // that caused it.
      w_.iCurrentEventList = i;
      if (options_.progress) options_.progress->store(i, std::memory_order_relaxed);
      // Looks for a stop request at entry 0 and then once per 1024 entries, which keeps the test
      // cheap in long scripts.
      if ((i & 1023) == 0 && options_.stop.stop_requested()) throw TaskKilled();
      const auto index = static_cast<size_t>(i);
      if (index >= script.size() || !script.HasRecord(index)) {
        throw XmlFailure("script entry #" + U(index) + " is missing");
      }
      const Entry entry = EntryOfName(script.Name(index));
      // Pairing is judged before the entry is written, so a closing tag without its opening one
      // does not get into the text.
      if (entry == Entry::LoopBegin) loops.Begin(i);
      if (entry == Entry::LoopEnd && !loops.End()) {
        throw XmlFailure(LoopEndWithoutBeginText(EventPlace(script, index)));
      }
      // Must come before Command: the Clock Pause branch turns its texts into numbers and relies
      // on their having been accepted as counts here.
      CheckCounts(entry, script, index);
      try {
        Command(i, script, index);
      } catch (const TaskKilled&) {
        // This handler stands before the general one so that a stop keeps its own type and is not
        // reported as a fault of the event.
        throw;
      } catch (const std::exception& failure) {
        // Adds the event and its place to failures raised below, such as a forbidden character
        // found by Line.
        throw XmlFailure(EventNamed(script, index) + ": " + failure.what());
      }
    }
    // A loop that stays open shows only after the last entry, and the failure then points at the
    // Loop Begin, not at the end of the script.
    if (!loops.Unclosed().empty()) {
      throw XmlFailure(LoopBeginWithoutEndText(EventPlace(script, static_cast<size_t>(loops.Unclosed().front()))));
    }
  }

  // A count that the generator cannot run stops the build at its entry: the
  // script would hand the generator a count it cannot run. The same rule
  // makes the protocol checker mark the event.
  void CheckCounts(Entry entry, const Script& script, size_t index) {
    EventKind kind = EventKind::Unknown;
    switch (entry) {
      case Entry::FrameStart:
        kind = EventKind::FrameStart;
        break;
      case Entry::Reset:
        kind = EventKind::Reset;
        break;
      case Entry::ClockPause:
        kind = EventKind::ClockPause;
        break;
      case Entry::LoopBegin:
        kind = EventKind::LoopBegin;
        break;
      case Entry::SetSSP:
        kind = EventKind::SetSSP;
        break;
      default:
        // Entry kinds without count parameters need no check. Set SSP does get one although
        // Command writes nothing for it.
        return;
    }
    for (const CountParameter& parameter : CountParametersOf(kind)) {
      const std::string& text = script.Value(index, parameter.index, scratch_);
      if (ReadCount(parameter.kind, text)) continue;
      std::string place = EventPlace(script, index);
      if (script.Entry(index).origin == ScriptOrigin::SubFrame) {
        // A frame of this origin is reported with its own name added to the place, since the place
        // is built from its source event.
        place = CountFramePlace(script.Name(index), place);
      }
      throw XmlFailure(CountNotRunText(place, parameter, text));
    }
  }

  void Command(int64_t i, const Script& script, size_t index) {
    // The returned reference may point into scratch_, which a later call can overwrite. Use the
    // text, or turn it into a number, before asking for the next one.
    const auto p = [&](size_t k) -> const std::string& { return script.Value(index, k, scratch_); };
    // The number of parameter k (Module1Module::StringValue).
    const auto v = [&](size_t k) { return ValueOf(p(k)); };
    const std::string& name = script.Name(index);
    switch (EntryOfName(name)) {
      case Entry::FrameStart:
        // Swframe elements do not nest, so the previous frame has to end before the flag is set
        // for the new one.
        if (CloseFrame()) Separator();
        frameOpen_ = true;
        EventComment(i, name, false);
        FrameLine(script, index);
        break;
      case Entry::Reset: {
        if (CloseFrame()) Separator();
        Separator();
        EventComment(i, name, false);
        std::string& line = Begin();
        line += "<Reset Nbc=\""sv;
        // Written as the text itself, as is the loop's repeat count; CheckCounts has accepted both
        // by now.
        PutAttribute(line, p(0));
        line += "\" />"sv;
        End();
        Separator();
        break;
      }
      case Entry::ClockPause: {
        CloseFrame();
        Separator();
        EventComment(i, name, false);
        std::string& line = Begin();
        // Both are counts, checked above: they go into the script as the numbers they stand for.
        line += "<ClockPause Restart=\""sv;
        PutD(line, CountValue(CountKind::RestartDelay, p(0)));
        line += "\" Stopping=\""sv;
        PutD(line, CountValue(CountKind::StoppingFrame, p(1)));
        line += "\"/>"sv;
        End();
        Separator();
        break;
      }
      case Entry::LoopBegin: {
        if (CloseFrame()) Separator();
        Separator();
        EventComment(i, name, false);
        std::string& line = Begin();
        line += "<Loop Repeat=\""sv;
        PutAttribute(line, p(0));
        line += "\" >"sv;
        End();
        Separator();
        break;
      }
      case Entry::LoopEnd:
        // A frame inside the loop has to end before the loop does, or the two elements would
        // overlap.
        if (CloseFrame()) Separator();
        EventComment(i, name, false);
        Line("</Loop>");
        Separator();
        break;
      case Entry::Ping: {
        EventComment(i, name, true);
        std::string& line = Begin();
        line += "   <controlword opcode=\"0\" ssp=\""sv;
        PutU(line, v(0));
        line += "\" breq=\""sv;
        PutU(line, v(1));
        line += "\" brel=\""sv;
        PutU(line, v(2));
        line += "\" reserved=\"0\" />"sv;
        End();
        break;
      }
      case Entry::Write:
      case Entry::Read: {
        const bool write = EntryOfName(name) == Entry::Write;
        EventComment(i, name, true);
        std::string& line = Begin();
        line += write ? "   <controlword opcode=\"3\" DeviceAddress=\""sv : "   <controlword opcode=\"2\" DeviceAddress=\""sv;
        PutU(line, v(0));
        line += "\" RegisterAddress=\"0x"sv;
        PutHex16(line, static_cast<int64_t>(v(1)));
        line += "\" Data=\"0x"sv;
        // A WRITE's data is read from the first five characters of its text.
        const std::string& data = p(2);
        // The cut at five characters turns "0x3C and more" into "0x3C ". PutHex pads to an even
        // number of digits, so the value 5 is written as "05".
        PutHex(line, static_cast<int64_t>(ValueOf(write ? std::string_view(data).substr(0, 5) : std::string_view(data))));
        line += "\" />"sv;
        End();
        break;
      }
      case Entry::UserDefined: {
        EventComment(i, name, true);
        std::string& line = Begin();
        line += "   <controlword opcode=\""sv;
        PutU(line, v(0));
        line += "\" Reserved1=\""sv;
        PutU(line, v(1));
        line += "\" Reserved2=\""sv;
        PutU(line, v(2));
        line += "\" />"sv;
        End();
        break;
      }
      case Entry::Comment: {
        std::string& line = Begin();
        line += "   <Comment=\""sv;
        PutAttribute(line, p(0));
        line += "\"/>"sv;
        End();
        break;
      }
      case Entry::ClockGear: {
        EventComment(i, name, true);
        std::string& line = Begin();
        line += "   <Clock CG=\""sv;
        PutU(line, v(0));
        line += "\" />"sv;
        End();
        break;
      }
      case Entry::PdmEnable: {
        EventComment(i, name, true);
        std::string& line = Begin();
        line += "   <PDM Enable=\""sv;
        PutU(line, v(0));
        line += "\" />"sv;
        End();
        break;
      }
      case Entry::DataLineError: {
        EventComment(i, name, true);
        // All three are read as numbers up front, because both elements below repeat the same
        // slots.
        const uint64_t startSlot = v(0);
        const uint64_t endSlot = v(1);
        const uint64_t data = v(2);
        const auto slotLine = [&](std::string_view element, uint64_t value) {
          std::string& line = Begin();
          line += element;
          line += " StartSlot=\""sv;
          PutU(line, startSlot);
          line += "\" EndSlot=\""sv;
          PutU(line, endSlot);
          line += "\" Val=\""sv;
          PutU(line, value);
          line += "\" />"sv;
          End();
        };
        Line("   <Error>");
        slotLine("       <EData", data);
        // The second element carries the fixed value 1 over the same slots, whatever the data is.
        slotLine("       <ETxEN", 1);
        Line("   </Error>");
        break;
      }
      case Entry::StartStream: {
        EventComment(i, name, true);
        StreamLine(p(0));
        int64_t mask = 0;
        const int64_t count = script.ParameterCount(index);
        for (int64_t k = 0; k <= count - 2; ++k) {
          // A parameter count larger than the record ends the build before an entry outside it is
          // read.
          if (static_cast<size_t>(k + 1) >= MsgEvent::kParameterEntries) throw XmlFailure("parameter beyond the record");
          const double bit = static_cast<double>(LeadingNumber(p(static_cast<size_t>(k + 1))));
          // Parameter k + 1 adds its leading number times 2 to the power k, parameter 0 being the
          // stream. The values 1, 0 and 1 give 1 + 0 + 4 = 0x05.
          mask = static_cast<int64_t>(bit * std::pow(2.0, static_cast<double>(k)) + static_cast<double>(mask));
        }
        std::string& line = Begin();
        line += "      <Start ChannelEnable=\"0x"sv;
        PutHex(line, mask);
        line += "\" />"sv;
        End();
        Line("   </DataStream>");
        break;
      }
      case Entry::StopStream:
        EventComment(i, name, true);
        StreamLine(p(0));
        Line("      <Stop/>");
        Line("   </DataStream>");
        break;
      // Leaves no comment line either, and an open frame stays open.
      case Entry::SetSSP:
      case Entry::Other:
        break;
    }
  }

  // The opening DataStream element of a Start Stream or Stop Stream entry.
  void StreamLine(const std::string& reference) {
    // The element is left open: both callers add one child line and then the closing tag.
    std::string& line = Begin();
    line += "   <DataStream Id=\""sv;
    PutAttribute(line, StreamName(reference));
    line += "\" >"sv;
    End();
  }

  void FrameLine(const Script& script, size_t index) {
    // A Frame Start's texts are its record's or the script's own: none is made
    // for the call, so one scratch serves them all.
    const auto text = [&](size_t k) -> const std::string& { return script.Value(index, k, scratch_); };
    const std::array<const std::string*, 10> p = {&text(0), &text(1), &text(2), &text(3), &text(4),
                                                  &text(5), &text(6), &text(7), &text(8), &text(9)};
    if (!HasWordNoCase(*p[5], "REPEAT")) carriedPhy_ = LeadingNumber(*p[5]);
    const std::string& sync = *p[6];
    // A text without "valid" is a number of which four bits count, so 18 gives 2. "Invalid"
    // contains "valid" and goes on to the exact comparisons; a text that matches none of them
    // keeps the previous frame's value.
    if (!HasWordNoCase(sync, "VALID")) {
      dynamicSync_.clear();
      PutU(dynamicSync_, ValueOf(sync) & 15);
    } else if (IsWordNoCase(sync, "VALID")) {
      dynamicSync_ = "Valid";
    } else if (IsWordNoCase(sync, "INVALID - 1 BIT ERROR")) {
      dynamicSync_ = "Invalid1";
    } else if (IsWordNoCase(sync, "INVALID - 2 BIT ERRORS") || IsWordNoCase(sync, "INVALID")) {
      dynamicSync_ = "Invalid2";
    }
    std::string& line = Begin();
    line += "<Swframe Repeat=\""sv;
    PutAttribute(line, *p[0]);
    line += "\" rows=\""sv;
    // Rows and columns arrive as codes at the start of their texts and are written as the real
    // numbers they stand for.
    PutD(line, Module1Module::GetRows(LeadingNumber(*p[1])));
    line += "\" cols=\""sv;
    PutD(line, Module1Module::GetColumns(LeadingNumber(*p[2])));
    line += "\" preq=\""sv;
    PutU(line, ValueOf(*p[3]));
    line += "\" StaticSync=\""sv;
    PutU(line, ValueOf(*p[4]));
    line += "\" Phy=\""sv;
    PutD(line, carriedPhy_);
    line += "\" DynamicSync=\""sv;
    PutAttribute(line, dynamicSync_);
    line += "\" Parity=\""sv;
    PutAttribute(line, *p[7]);
    line += "\" nak=\""sv;
    PutU(line, ValueOf(*p[8]));
    line += "\" ack=\""sv;
    PutU(line, ValueOf(*p[9]));
    line += "\" >"sv;
    End();
  }
};

}  // namespace

size_t XmlForbiddenCharacter(std::string_view text) {
  // Eight bytes at a time, the common case: none below 0x20 and no 0xEF (the
  // lead byte of U+FFFE and U+FFFF), so nothing to look at closer.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t start = 0;
  for (; start + 8 <= text.size(); start += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + start, 8);
    // Taking 0x20 from a byte below it borrows and sets its top bit: 0x1F becomes 0xFF. The ~word
    // part drops bytes whose top bit was set before, as in UTF-8 text. A borrow can also mark the
    // byte above it, which costs no more than a closer look.
    const uint64_t below20 = (word - kOnes * 0x20) & ~word;
    // The XOR turns a byte 0xEF into 0, and the next line marks zero bytes.
    const uint64_t ef = word ^ (kOnes * 0xEF);
    const uint64_t isEf = (ef - kOnes) & ~ef;
    if (((below20 | isEf) & kHighs) != 0) break;
  }
  // Goes on at the start of the block that stopped the fast loop. The blocks before it hold no
  // 0xEF, so no forbidden sequence can have begun in them.
  for (size_t i = start; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20) {
      if (byte != '\t' && byte != '\n' && byte != '\r') return i;
    } else if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      // The two characters are EF BF BE and EF BF BF; the mask 0xFE drops the bit in which they
      // differ.
      return i;  // U+FFFE or U+FFFF
    }
  }
  return std::string::npos;
}

std::string XmlAttribute(const std::string& text) {
  // Most texts need no change and return here. Line breaks are escaped too, because an XML reader
  // turns raw ones in an attribute into blanks. PutAttribute has to give the same characters, so a
  // change belongs in both.
  if (text.find_first_of("&<>\"\r\n") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 16);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\n':
        out += "&#10;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string XmlComment(const std::string& text) {
  if (text.find("--") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    // Looks at the last character written, so a run of three hyphens becomes "- - -", the same
    // result as PutComment.
    if (c == '-' && !out.empty() && out.back() == '-') out += ' ';
    out += c;
  }
  return out;
}

void WriteText(Window1State& w, const std::string& text) {
  // An empty text is the order to start over, not an empty line.
  if (text.empty()) {
    w.strXML.clear();
    return;
  }
  w.strXML.push_back(text);
}

int64_t GetFrameShape(const MessagesModule& messages, const Window1State& w) {
  const int64_t count = messages.ScriptListCount;
  if (count <= 0) return 0;
  const Script& script = messages.ScriptList;
  // The name of entry i; a missing entry ends the writer's run.
  const auto name = [&](int64_t i) -> const std::string& {
    const auto index = static_cast<size_t>(i);
    if (index >= script.size() || !script.HasRecord(index)) throw XmlFailure("missing script entry");
    return script.Name(index);
  };
  int64_t start = 0;
  for (int64_t i = 0; i < count; ++i) {
    // The first PDM Enable sets the point in the script whose frame shape is wanted.
    if (Upper(name(i)) == "PDM ENABLE") {
      start = i;
      break;
    }
  }
  std::string scratch;
  // Walks back from there, so the last matching WRITE before the enable decides.
  for (int64_t i = start; i >= 0; --i) {
    if (Upper(name(i)) != "WRITE") continue;
    const auto index = static_cast<size_t>(i);
    const uint64_t address = Window1State::StringValue(script.Value(index, 1, scratch));
    // Setting bit 4 folds 0x60 and 0x70 together, so a WRITE to either address counts. Its data is
    // returned as it is, and Connector masks out the two codes.
    if ((address | 0x10) == 0x70) return static_cast<int64_t>(Window1State::StringValue(script.Value(index, 2, scratch)));
  }
  // Without such a WRITE the boot shape holds. Row code 2 and column code 1 give 17, which
  // Connector splits again into 17 >> 3 = 2 and 17 & 7 = 1; a negative row code counts as 0.
  const int64_t rowCode = Module1Module::BootRowCode(w.iBootRows);
  return (rowCode < 0 ? 0 : rowCode) * 8 + w.iBootCols;
}

uint32_t GetXmlNM(double frequency, double frameRate) {
  return GetNM(frequency, frameRate);
}

PllSetting PllFor(int64_t pcmFrequency) {
  PllSetting pll;
  int64_t full = 0;
  if (pcmFrequency >= 4000000) {
    pll.multiplier = 1;
    full = pcmFrequency;
  } else if (pcmFrequency > 0) {
    // Finds the power of two that lifts the frequency to 4,000,000 or more. For 1,500,000 the
    // logarithm gives about 1.4, plus 1 and cut to 2, so the multiplier is 4 and the full rate
    // 6,000,000.
    const double r = std::log(4000000.0 / static_cast<double>(pcmFrequency)) / std::log(2.0) + 1.0;
    const auto n = static_cast<int64_t>(r);
    pll.multiplier = static_cast<int64_t>(std::pow(2.0, static_cast<double>(n)));
    full = pll.multiplier * pcmFrequency;
  }
  // Half the full rate: 3,000,000 in that example, and 0 for a frequency of 0 or less.
  pll.clock = static_cast<int64_t>(static_cast<double>(full) * 0.5);
  return pll;
}

int64_t GenerateXML(Session& s, const std::filesystem::path& file, const XmlOptions& options) {
  if (options.failure) options.failure->clear();
  // The document goes to the file's temporary twin as it is built, through
  // the writer's own buffer; the twin replaces the file only once the whole
  // document was built.
  ReplacingFile target;
  FileResult fileResult = FileResult::kOk;
  const bool toFile = !file.empty();
  if (toFile) fileResult = target.Create(file);
  // When the file cannot be created the writer still runs, without a file, so strXML is filled and
  // faults in the script are found. A build failure then takes precedence over the file error.
  Writer writer(s, options, toFile && fileResult == FileResult::kOk ? &target : nullptr);
  Window1State& w = s.Window1;
  w.strXMLFailure.clear();
  try {
    writer.Run();
  } catch (const TaskKilled&) {
    // The stop is noted in the session only; options.failure stays empty, and the caller learns of
    // it from the exception.
    w.strXMLFailure = "the build was stopped";
    throw;
  } catch (const std::exception& error) {
    w.strXMLFailure = error.what();
    if (options.failure) *options.failure = w.strXMLFailure;
    return writer.stage;
  }
  // A build without a path ends here, its result being the text in strXML.
  if (!toFile) return kXmlOk;
  if (fileResult == FileResult::kOk) fileResult = writer.FinishFile();
  if (fileResult != FileResult::kOk) {
    std::filesystem::path native = file;
    native.make_preferred();
    if (options.failure) {
      *options.failure = "the script file " + native.string() + " cannot be written (" +
                         std::to_string(ResultCode(fileResult)) + ")";
    }
    // The document in strXML is complete in this case and strXMLFailure stays empty; the reason
    // goes to options.failure alone.
    return kXmlFileError;
  }
  return kXmlOk;
}

bool ExpandForXml(Session& s, std::stop_token stop) {
  MessagesModule& messages = s.Messages;
  try {
    messages.SetScript(ExpandScript(s, std::move(stop)));
    return true;
  } catch (const ScriptExpansionFailure& failure) {
    // The old script and the old XML text are both dropped, so neither can be taken for the result
    // of this attempt. Exceptions of other types are not handled here and reach the caller.
    messages.ClearScript();
    Window1State& w = s.Window1;
    w.strXML.clear();
    w.strXMLFailure = failure.what();
    return false;
  }
}

}  // namespace corvalis

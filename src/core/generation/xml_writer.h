// The XML script of the traffic generator: settings, devices, data streams
// and one frame element per bus frame of the expanded script. The document
// is built line by line in Window1.strXML and, when a file is given, written
// to it (CRLF line ends, UTF-8 without byte-order mark).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>

namespace corvalis {

struct Session;
struct MessagesModule;
struct Window1State;

// Result codes of GenerateXML besides the stage codes 1 to 7 of the part of
// the document that was being built when it failed.
inline constexpr int64_t kXmlOk = 0;
inline constexpr int64_t kXmlFileError = -1;
// The stage code of the command section: a script entry that cannot be
// written, Loop Begins and Loop Ends that do not pair, or an event list whose
// frames no script can hold, stop the build there.
inline constexpr int64_t kXmlCommandSection = 6;

struct XmlOptions {
  // The locale's decimal separator; empty: Module1Module::GetDecimalSeparator.
  std::string decimalSeparator;
  // Folder against which the trace file "Script.vcd" of a never-saved event
  // list is named; empty: the current folder.
  std::filesystem::path programFolder;
  // A stop request ends the run with TaskKilled.
  std::stop_token stop;
  // When set, receives the index of the script entry being written.
  std::atomic<int64_t>* progress = nullptr;
  // When set, receives what made the run fail (empty after success).
  std::string* failure = nullptr;
};

// Builds the XML script from s.Messages.ScriptList, the settings of
// s.Window1, the device library and the stream libraries into
// s.Window1.strXML and, when `file` is not empty, replaces `file` by it.
// Sets s.Module1.strDecimalSeparator and s.Window1.iCurrentEventList, and
// stores the N/M ratio of every waveform channel into its generator stream
// row. Returns 0; -1 when the file cannot be written (the buffer then holds
// the whole document); or the stage code (1 to 7) of the part that failed,
// the buffer holding the lines written before it and no file written. Each
// Loop End must close a Loop Begin before it and each Loop Begin be closed
// (loops nest); otherwise the build stops with kXmlCommandSection. Why a
// build stopped (naming the event or stream row at fault and what it refers
// to) goes to s.Window1.strXMLFailure, which is emptied by a build that
// completes, and to options.failure.
int64_t GenerateXML(Session& s, const std::filesystem::path& file, const XmlOptions& options = {});

// Expands the event list of `s` into its script (ExpandScript) for a build of
// the XML script. An event list whose frames no script can hold stops the
// build before the writer begins, as the command section it cannot give:
// false, the script and the buffer are emptied and s.Window1.strXMLFailure
// says why; the build's result is then kXmlCommandSection.
bool ExpandForXml(Session& s, std::stop_token stop = {});

// Appends one line to the buffer; an empty text empties it.
void WriteText(Window1State& w, const std::string& text);

// The frame shape (row code x 8 + column code) in force at the first
// "PDM Enable" entry of the script: the data of the nearest WRITE to 0x60 or
// 0x70 at or before it, else the boot frame shape; 0 for an empty script.
int64_t GetFrameShape(const MessagesModule& messages, const Window1State& w);

// The waveform ratio of the script writer: M x 65536 + N (see GetNM).
uint32_t GetXmlNM(double frequency, double frameRate);

// PLL multiplier and PLL clock for a PCM bit clock in Hz.
struct PllSetting {
  int64_t multiplier = 0;
  int64_t clock = 0;
};
PllSetting PllFor(int64_t pcmFrequency);

// XML text of the system's own escaping: in an attribute value "&", "<",
// ">", '"' and line-end characters become character references; in a
// comment no "--" is written (a blank goes between two hyphens). Any other
// text comes out unchanged.
std::string XmlAttribute(const std::string& text);
std::string XmlComment(const std::string& text);

// The position of the first character in `text` that an XML document cannot
// hold (a control character below 0x20 other than tab, line feed and carriage
// return; U+FFFE or U+FFFF), or std::string::npos. GenerateXML meets such a
// character in no line it writes: the run ends with the stage's code.
size_t XmlForbiddenCharacter(std::string_view text);

}  // namespace corvalis

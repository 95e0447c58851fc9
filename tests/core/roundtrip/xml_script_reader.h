// Reads back the XML script that FINALIZE wrote (Window1.strXML, one line per
// entry) into what the traffic generator plays: the data streams of <Init>
// and the command section as frames, loops, resets and clock pauses. This is
// the one place where the round-trip tests look at FINALIZE's output; they
// never read the expanded script's entries themselves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvalis::roundtrip {

// The attributes of one element line, unescaped.
using Attributes = std::map<std::string, std::string>;

struct XmlElement {
  std::string Tag;  // "Swframe", "/Swframe", "controlword", ...
  Attributes Values;
  bool SelfClosed = false;
};

inline std::string XmlUnescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t end = text.find(';', i);
    if (end == std::string::npos) throw std::runtime_error("bad character reference in " + text);
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "#13")
      out += '\r';
    else if (name == "#10")
      out += '\n';
    else
      throw std::runtime_error("unknown character reference &" + name + ";");
    i = end;
  }
  return out;
}

// One element of a line, or nothing for a comment, a separator or text.
inline std::optional<XmlElement> ParseElement(const std::string& line) {
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos || line[i] != '<' || line.compare(i, 4, "<!--") == 0) return std::nullopt;
  XmlElement e;
  size_t j = i + 1;
  while (j < line.size() && line[j] != ' ' && line[j] != '>' && line[j] != '=' &&
         !(line[j] == '/' && j > i + 1)) {
    ++j;
  }
  e.Tag = line.substr(i + 1, j - i - 1);
  while (j < line.size()) {
    while (j < line.size() && line[j] == ' ') ++j;
    if (j >= line.size()) break;
    if (line[j] == '>') break;
    if (line[j] == '/') {
      e.SelfClosed = true;
      ++j;
      continue;
    }
    const size_t eq = line.find('=', j);
    if (eq == std::string::npos) throw std::runtime_error("attribute without value: " + line);
    const std::string name = line.substr(j, eq - j);
    if (eq + 1 >= line.size() || line[eq + 1] != '"') throw std::runtime_error("unquoted attribute: " + line);
    const size_t close = line.find('"', eq + 2);
    if (close == std::string::npos) throw std::runtime_error("unterminated attribute: " + line);
    e.Values[name] = XmlUnescape(line.substr(eq + 2, close - eq - 2));
    j = close + 1;
  }
  return e;
}

inline int64_t Number(const Attributes& a, const std::string& name) {
  const auto it = a.find(name);
  if (it == a.end()) throw std::runtime_error("no attribute " + name);
  const std::string& text = it->second;
  if (text.rfind("0x", 0) == 0) return static_cast<int64_t>(std::stoull(text.substr(2), nullptr, 16));
  return std::stoll(text);
}

inline std::string Text(const Attributes& a, const std::string& name) {
  const auto it = a.find(name);
  return it == a.end() ? std::string() : it->second;
}

// One control word of a frame, its fields as the script gives them.
struct ScriptCommand {
  int64_t Opcode = 0;  // 0 PING, 2 READ, 3 WRITE, others USER DEFINED
  Attributes Fields;
};

// A generator action inside a frame: a stream started or stopped.
struct StreamAction {
  std::string Id;
  bool Start = false;
  int64_t ChannelEnable = 0;
};

struct ScriptFrame {
  Attributes Frame;  // the Swframe attributes
  std::vector<ScriptCommand> Commands;
  std::vector<StreamAction> Streams;
  bool DataLineError = false;
};

// One step of the command section.
struct ScriptStep {
  enum Kind { kFrame, kLoopBegin, kLoopEnd, kReset, kClockPause } What = kFrame;
  ScriptFrame Frame;
  std::string LoopCount;
};

struct ScriptContent {
  Attributes Values;  // ChID, Wave, Filename, Freq, N, M, Amplitude
};

struct ScriptStream {
  std::string Id;
  Attributes Structure;
  std::vector<ScriptContent> Contents;
};

struct XmlScript {
  Attributes Clock;  // the boot clock of <Init>
  std::vector<ScriptStream> Streams;
  std::vector<ScriptStep> Steps;
};

inline XmlScript ReadXmlScript(const std::vector<std::string>& lines) {
  XmlScript script;
  bool init = false;
  ScriptStream* stream = nullptr;
  ScriptFrame* frame = nullptr;
  StreamAction* action = nullptr;
  for (const std::string& line : lines) {
    const std::optional<XmlElement> parsed = ParseElement(line);
    if (!parsed) continue;
    const XmlElement& e = *parsed;
    if (e.Tag == "Init") {
      init = true;
    } else if (e.Tag == "/Init") {
      init = false;
    } else if (init) {
      if (e.Tag == "Clock") script.Clock = e.Values;
      if (e.Tag == "DataStream") {
        script.Streams.push_back(ScriptStream{Text(e.Values, "Id"), {}, {}});
        stream = &script.Streams.back();
      } else if (e.Tag == "Structure" && stream != nullptr) {
        stream->Structure = e.Values;
      } else if (e.Tag == "Content" && stream != nullptr) {
        stream->Contents.push_back(ScriptContent{e.Values});
      } else if (e.Tag == "/DataStream") {
        stream = nullptr;
      }
    } else if (e.Tag == "Swframe") {
      ScriptStep step;
      step.Frame.Frame = e.Values;
      script.Steps.push_back(step);
      frame = &script.Steps.back().Frame;
    } else if (e.Tag == "/Swframe") {
      frame = nullptr;
    } else if (e.Tag == "Loop") {
      ScriptStep step;
      step.What = ScriptStep::kLoopBegin;
      step.LoopCount = Text(e.Values, "Repeat");
      script.Steps.push_back(step);
    } else if (e.Tag == "/Loop") {
      script.Steps.push_back(ScriptStep{ScriptStep::kLoopEnd, {}, {}});
    } else if (e.Tag == "Reset") {
      script.Steps.push_back(ScriptStep{ScriptStep::kReset, {}, {}});
    } else if (e.Tag == "ClockPause") {
      script.Steps.push_back(ScriptStep{ScriptStep::kClockPause, {}, {}});
    } else if (frame != nullptr) {
      if (e.Tag == "controlword") {
        frame->Commands.push_back(ScriptCommand{Number(e.Values, "opcode"), e.Values});
      } else if (e.Tag == "DataStream") {
        frame->Streams.push_back(StreamAction{Text(e.Values, "Id"), false, 0});
        action = &frame->Streams.back();
      } else if (e.Tag == "Start" && action != nullptr) {
        action->Start = true;
        action->ChannelEnable = Number(e.Values, "ChannelEnable");
      } else if (e.Tag == "/DataStream") {
        action = nullptr;
      } else if (e.Tag == "Error") {
        frame->DataLineError = true;
      }
    }
  }
  return script;
}

}  // namespace corvalis::roundtrip

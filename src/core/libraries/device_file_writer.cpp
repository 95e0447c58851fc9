#include <cerrno>
#include <string>

#include "core/fileio/file_replace.h"
#include "core/files/stream_set_block.h"
#include "core/libraries/device_file.h"
#include "core/model/device.h"
#include "core/model/module1.h"
#include "core/model/text.h"
#include "core/model/window1_state.h"

namespace corvalis {

namespace fs = std::filesystem;

namespace {

std::string Byte(uint8_t value) {
  return Module1Module::CHex(value);
}

std::string Address(uint32_t value) {
  return "0x" + Module1Module::CHex16(value);
}

// A text inside a comment: "--" may not stand there, so each such pair is
// parted by a blank.
std::string CommentText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '-' && !result.empty() && result.back() == '-') result += ' ';
    result += c;
  }
  return result;
}

// ` key="value"` with the value escaped.
void Attribute(std::string& line, std::string_view key, std::string_view value) {
  line += ' ';
  line += key;
  line += "=\"";
  line += EscapeDeviceAttribute(value);
  line += '"';
}

}  // namespace

std::string DeviceFileName(const Device& device) {
  return "Dev_" + Byte(device.SCP_DevID_1) + Byte(device.SCP_DevID_2) + "_" + Byte(device.SCP_DevID_3) +
         Byte(device.SCP_DevID_4) + ".xml";
}

std::string EscapeDeviceAttribute(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string DeviceFileText(const Device& device, const DateTime& date) {
  LineOutput out;
  out.Line(kDeviceDescriptionComment);
  out.Line(Fmt("<!-- Creation date : %lld-%lld-%lld -->", static_cast<long long>(date.Day),
               static_cast<long long>(date.Month), static_cast<long long>(date.Year)));
  out.Line("<!-- Creator : Corvalis " CORVALIS_VERSION " -->");
  out.Line("");
  out.Line("<!-- Manufacturer : " + CommentText(device.Manufacturer) + " -->");

  std::string line = "<Device";
  Attribute(line, "Name", device.Name);
  Attribute(line, "DeviceID",
            "0x" + Byte(device.SCP_DevID_0) + Byte(device.SCP_DevID_1) + Byte(device.SCP_DevID_2) +
                Byte(device.SCP_DevID_3) + Byte(device.SCP_DevID_4) + Byte(device.SCP_DevID_5));
  Attribute(line, "IconFile", device.Logo);
  line += ">";
  out.Line(line);

  for (const auto& record : device.Ports) {
    const DataPort& port = Need(record);
    line = "    <Port";
    Attribute(line, "ID", std::to_string(port.ID));
    Attribute(line, "Type", std::to_string(port.Type));
    Attribute(line, "Name", port.Name);
    Attribute(line, "IconFile", port.Logo);
    line += " >";
    out.Line(line);
    for (size_t k = 0; k < std::size(kPortRegisterNames); ++k) {
      line = "        <PortReg";
      Attribute(line, "Name", kPortRegisterNames[k]);
      Attribute(line, "Implemented", std::to_string(port.PortRegImpl[k]));
      Attribute(line, "PresetValue", "0x" + Byte(port.PortRegPreset[k]));
      line += " />";
      out.Line(line);
    }
    out.Line("    </Port>");
  }

  for (const auto& record : device.Ranges) {
    const RegisterRange& range = Need(record);
    line = "    <Range";
    Attribute(line, "StartAddress", Address(range.StartAddress));
    Attribute(line, "EndAddress", Address(range.EndAddress));
    Attribute(line, "Name", range.Name);
    Attribute(line, "IconFile", range.Logo);
    line += " />";
    out.Line(line);
  }

  for (const auto& record : device.Registers) {
    const Register& reg = Need(record);
    const size_t fields = reg.BitFieldName.size();
    if (reg.BitFieldStartBit.size() != fields || reg.BitFieldStopBit.size() != fields) throw FileWriteError{};
    line = "    <Register";
    Attribute(line, "Address", Address(reg.Address));
    Attribute(line, "Attribute", reg.RW);
    Attribute(line, "Name", reg.Name);
    line += " >";
    out.Line(line);
    for (size_t i = 0; i < fields; ++i) {
      line = "        <BitField";
      Attribute(line, "Name", reg.BitFieldName[i]);
      Attribute(line, "StartBit", std::to_string(reg.BitFieldStartBit[i]));
      Attribute(line, "StopBit", std::to_string(reg.BitFieldStopBit[i]));
      line += " />";
      out.Line(line);
    }
    out.Line("    </Register>");
  }

  out.Line("</Device>");
  return out.Text();
}

FileResult SaveDeviceXML(const Module1Module& module1, const fs::path& folder, const DateTime& date,
                         bool quiet, DeviceLibraryPrompts& prompts) {
  FileResult code = FileResult::kOk;
  for (size_t index = 0; index < module1.Devices.size(); ++index) {
    try {
      const Device& device = Need(module1.Devices[index]);
      ReplacingFile file;
      errno = 0;
      if (file.Create(folder / DeviceFileName(device)) != FileResult::kOk) {
        // Nothing written yet: the export reports it with its own message.
        if (index == 0) return FileResult::kNotCreated;
        code = errno > 0 ? SystemError(errno) : FileResult::kInputOutputError;
        break;
      }
      code = file.Commit(DeviceFileText(device, date));
    } catch (const FileWriteError& error) {
      code = error.code;
    } catch (...) {
      code = FileResult::kInputOutputError;
    }
    if (code != FileResult::kOk) break;
  }
  if (code != FileResult::kOk && !quiet) prompts.ShowMessage(FileAccessErrorText(code));
  return code;
}

}  // namespace corvalis

// Shared pieces of the GPI logic analyser's GUI tests: the test capture and the one register
// signal the analyser is opened with.
//
// The writer names a variable "slots": it comes before any Qt header.
#pragma once

// clang-format off
#include "../../core/capture/command_walk_support.h"
// clang-format on

#include <QString>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/module1.h"

namespace corvalis {

// The writer's frames of a capture of `count` frames: GPI line n (0 to 3) toggling every 10 x 2^n
// frames, line 5 high from frame 50 to 59, a WRITE of 0x5A to register 0x40 of slave 1 in frame
// 100 and a READ of 0x03 from it in frame 300; PINGs elsewhere.
inline std::vector<test_zel::ZelFrame> GpiTestFrames(size_t count) {
  std::vector<test_zel::ZelFrame> frames;
  for (size_t f = 0; f < count; ++f) {
    uint64_t command = test_walk::Ping();
    if (f == 100) command = test_walk::Write(1, 0x40, 0x5A);
    if (f == 300) command = test_walk::Read(1, 0x40, 0x03);
    frames.push_back(test_walk::Frame(command));
    uint8_t gpi = f >= 50 && f < 60 ? 0x20 : 0;
    for (size_t n = 0; n < 4; ++n) gpi |= static_cast<uint8_t>(((f / (size_t{10} << n)) & 1) << n);
    frames.back().GPI = gpi;
  }
  return frames;
}

// `frames` written as the file `name` in `folder`; its path.
inline QString WriteGpiFrames(const QString& folder, const std::string& name,
                              const std::vector<test_zel::ZelFrame>& frames) {
  const std::string path = folder.toStdString() + "/" + name;
  const std::vector<uint8_t> bytes = test_zel::WriteZel(frames);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return QString::fromStdString(path);
}

// The frames of GpiTestFrames(count) written as the file `name` in `folder`; its path.
inline QString WriteGpiCapture(const QString& folder, const std::string& name, size_t count) {
  return WriteGpiFrames(folder, name, GpiTestFrames(count));
}

// One signal, register 0x40 of slave 1 labelled "Reg 0x40", with no search value.
inline void UseRegisterSignal(Module1Module& m) {
  m.iGPISlave = {1};
  m.iGPIReg = {0x40};
  m.iGPIMask = {0xFF};
  m.strGPILabel = {"Reg 0x40"};
  m.strGPISearchValue = {""};
}

}  // namespace corvalis

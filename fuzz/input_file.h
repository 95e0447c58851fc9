// The input of a fuzz target whose reader takes a file name: the bytes are
// written to a file of the temporary folder, named after the target and the
// process, and the file is removed again when the run ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace corvalis::fuzz {

class InputFile {
 public:
  // Writes `size` bytes of `data` to "<temp>/<stem>_<pid><extension>".
  InputFile(const std::string& stem, const std::string& extension, const uint8_t* data, size_t size)
      : path_(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()) + extension)) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    written_ = static_cast<bool>(out);
  }
  ~InputFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // False when the file could not be written whole.
  bool Written() const { return written_; }

 private:
  std::filesystem::path path_;
  bool written_ = false;
};

}  // namespace corvalis::fuzz

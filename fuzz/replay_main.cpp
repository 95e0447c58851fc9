// A driver that runs a fuzz target without libFuzzer, for the test build (g++): the target's
// LLVMFuzzerInitialize, when it has one, fills an empty temporary folder with its seeds, then
// LLVMFuzzerTestOneInput runs once on every seed file and on every file (or file of a folder)
// named on the command line, such as an input that libFuzzer saved when it found a crash.
// A target that crashes or aborts ends the process; a run that finds no input at all fails too,
// so that a target never passes without having read anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The files to run: a file as it is, a folder's files in name order.
std::vector<fs::path> InputsOf(const fs::path& path) {
  std::vector<fs::path> files;
  if (fs::is_directory(path)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(path);
  }
  return files;
}

bool RunOne(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  // Exactly the bytes of the file, as libFuzzer hands them over, so that a read past the end is one.
  const std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
  if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size))) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  std::fprintf(stderr, "%s (%ju bytes)\n", file.filename().c_str(), size);
  LLVMFuzzerTestOneInput(bytes.get(), static_cast<size_t>(size));
  return true;
}

// A new empty folder in the temporary folder, removed with the object.
class SeedFolder {
 public:
  SeedFolder() {
    std::string pattern = (fs::temp_directory_path() / "fuzz_seeds_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SeedFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  SeedFolder(const SeedFolder&) = delete;
  SeedFolder& operator=(const SeedFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  SeedFolder seeds;
  if (seeds.Path().empty()) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) {
    // As libFuzzer calls it: the program name, then the corpus folder.
    std::string program = argv[0];
    std::string folder = seeds.Path().string();
    char* args[] = {program.data(), folder.data(), nullptr};
    int count = 2;
    char** list = args;
    LLVMFuzzerInitialize(&count, &list);
  }
  std::vector<fs::path> files = InputsOf(seeds.Path());
  for (int k = 1; k < argc; ++k) {
    const std::vector<fs::path> more = InputsOf(argv[k]);
    files.insert(files.end(), more.begin(), more.end());
  }
  if (files.empty()) {
    std::fprintf(stderr, "no input: the target made no seeds and none were given\n");
    return 1;
  }
  for (const fs::path& file : files) {
    if (!RunOne(file)) return 1;
  }
  std::printf("%zu inputs run\n", files.size());
  return 0;
}

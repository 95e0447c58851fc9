// The folders of src/core and src/gui stand in one order, bottom to top: a file may include its own folder,
// a folder of the same rank, or a folder below it, never one above. The order is written here and nowhere
// else; the README's Layout section repeats it in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Ranks = std::vector<std::vector<std::string_view>>;

// src/core, bottom to top. Folders in one row may include each other.
const Ranks kCoreOrder = {
    {"model", "dsp", "fileio"},
    {"events"},
    {"files", "bra"},
    {"checker", "libraries"},
    {"generation", "capture"},
    {"streamview"},
    {"tools"},
    {"remote"},
};

// src/gui, bottom to top; the whole of src/gui stands above src/core. "" is the files directly in src/gui.
const Ranks kGuiOrder = {
    {"", "shared", "layout", "menus"},
    {"eventlist", "libraries", "feeds", "registers", "remote", "support"},
    {"capture", "scriptview", "tools"},
    {"streamview"},
    {"generation"},
    {"app"},
};

// The rank of a file's folder ("core/model/text.h" -> the row of "model" in kCoreOrder), or nothing when
// the folder has no place in the order.
std::optional<int> folder_rank(std::string_view path) {
  const std::size_t side_end = path.find('/');
  if (side_end == std::string_view::npos) return std::nullopt;
  const std::string_view side = path.substr(0, side_end);
  const std::string_view rest = path.substr(side_end + 1);
  const std::size_t folder_end = rest.find('/');
  const std::string_view folder = folder_end == std::string_view::npos ? std::string_view{} : rest.substr(0, folder_end);
  const Ranks* order = side == "core" ? &kCoreOrder : side == "gui" ? &kGuiOrder : nullptr;
  if (order == nullptr) return std::nullopt;
  const int base = side == "core" ? 0 : 100;
  for (std::size_t row = 0; row < order->size(); ++row) {
    const auto& names = (*order)[row];
    if (std::find(names.begin(), names.end(), folder) != names.end()) return base + static_cast<int>(row);
  }
  return std::nullopt;
}

// What is wrong with `file` (a path below src/, e.g. "core/model/a.h") including `include`, or nothing.
std::optional<std::string> layering_fault(std::string_view file, std::string_view include) {
  const auto from = folder_rank(file);
  if (!from) return std::string(file) + ": its folder has no place in the folder order";
  const auto to = folder_rank(include);
  if (!to) return std::string(file) + " includes \"" + std::string(include) + "\", whose folder has no place in the folder order";
  if (*to > *from) return std::string(file) + " includes \"" + std::string(include) + "\", which stands above it";
  return std::nullopt;
}

// Every fault of the #include "core/..." and "gui/..." lines of the files below `src`/core and `src`/gui.
std::vector<std::string> layering_faults(const std::filesystem::path& src) {
  static const std::regex include_line(R"re(^\s*#\s*include\s*"((core|gui)/[^"]+)")re");
  std::vector<std::string> faults;
  for (const char* side : {"core", "gui"}) {
    if (!std::filesystem::exists(src / side)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src / side)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
      const std::string file = entry.path().lexically_relative(src).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      std::smatch match;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, match, include_line)) continue;
        if (auto fault = layering_fault(file, match[1].str())) faults.push_back(*fault);
      }
    }
  }
  std::sort(faults.begin(), faults.end());
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(Layering, EveryIncludeOfTheTreePointsDownOrSideways) {
  const auto faults = layering_faults(CORVALIS_SOURCE_DIR);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layering, JudgesEachIncludeByTheRanksOfTheTwoFolders) {
  struct Case {
    const char* file;
    const char* include;
    bool fault;
  };
  const Case cases[] = {
      {"core/model/session.h", "core/model/text.h", false},         // own folder
      {"core/capture/capture_file.cpp", "core/model/stream.h", false},  // down
      {"core/remote/agent.cpp", "core/capture/x.h", false},           // down two ranks
      {"core/model/session.h", "core/remote/agent.h", true},          // up
      {"core/model/session.h", "gui/app/window1.h", true},            // core never includes gui
      {"gui/app/window1.cpp", "core/remote/agent.h", false},          // gui stands on core
      {"gui/task_pump.cpp", "gui/task_pump.h", false},                // files directly in src/gui
      {"core/nowhere/a.cpp", "core/model/text.h", true},              // folder missing from the order
      {"core/model/a.cpp", "core/nowhere/a.h", true},
  };
  for (const auto& c : cases) {
    const auto fault = layering_fault(c.file, c.include);
    EXPECT_EQ(fault.has_value(), c.fault) << c.file << " -> " << c.include;
    if (fault) {
      EXPECT_NE(fault->find(c.file), std::string::npos) << *fault;
    }
  }
}

TEST(Layering, PlantedUpwardIncludeFailsNamingTheFileAndTheInclude) {
  const auto root = std::filesystem::temp_directory_path() / ("corvalis_layering_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "core" / "model");
  std::filesystem::create_directories(root / "core" / "remote");
  {
    std::ofstream(root / "core" / "remote" / "agent.cpp") << "#include \"core/model/text.h\"\n";
    std::ofstream(root / "core" / "model" / "planted.h") << "#pragma once\n#include \"core/model/text.h\"\n"
                                                          << "  #include \"core/remote/agent.h\"  // upward\n";
  }
  const auto faults = layering_faults(root);
  std::filesystem::remove_all(root);
  ASSERT_EQ(faults.size(), 1u) << joined(faults);
  EXPECT_NE(faults[0].find("core/model/planted.h"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("core/remote/agent.h"), std::string::npos) << faults[0];
}

}  // namespace

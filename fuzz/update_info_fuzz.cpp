// libFuzzer target of the update information cutter: the input is the body of a reply with status
// 200. Whatever it cuts is turned into the window's texts and checked for the cutter's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/tools/update_info.h"
#include "seed_corpus.h"

namespace {

// Seeds: a whole reply, with LF and with CR LF line ends.
corvalis::fuzz::Seeds Seeds() {
  corvalis::fuzz::Seeds seeds;
  for (const std::string eol : {"\n", "\r\n"}) {
    seeds.push_back(corvalis::fuzz::TextSeed("[Path]" + eol + "https://downloads.example/releases/" + eol +
                                             "[Name]" + eol + "Corvalis_1_2_22.zip" + eol + "[Version]" +
                                             eol + "1.2.22" + eol + "[Feature]" + eol + "Faster XML writer" +
                                             eol + "[BugFixs]" + eol + "Ping frame kept after reload" + eol));
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  corvalis::fuzz::SeedEmptyCorpus(*argc, *argv, Seeds, ".txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvalis;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  UpdateInfo info;
  const UpdateCutResult result = CutUpdateReply(200, body, info);
  if (result != UpdateCutResult::kOk) return 0;
  // One-line values never hold a line end.
  for (const std::string* value : {&info.strDownloadPath, &info.strArchiveName, &info.versionText})
    if (value->find_first_of("\r\n") != std::string::npos) std::abort();
  if (info.features.size() + info.fixes.size() > body.size()) std::abort();
  const UpdateWindowTexts texts = AnsweredUpdateTexts(info, VersionNumbers{1, 2, 21}, false);
  if (texts.downloadEnabled && !TransferAllowed(info.strDownloadName, false)) std::abort();
  TransferAllowed(info.strDownloadName, true);
  return 0;
}

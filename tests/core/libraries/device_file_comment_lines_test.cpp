// Lines of a device file that hold comments beside records and values: a
// comment is passed over from "<!--" to its first "-->", and what stands
// before and after it on the line is read.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/libraries/device_file.h"
#include "core/model/device.h"

namespace corvalis {
namespace {

TEST(ReadDeviceXMLCommentLines, RecordsBesideCommentsOnOneLine) {
  const struct {
    const char* what;
    const char* line;
    FileResult code;
    std::vector<std::string> names;
  } cases[] = {
      {"record after a comment", "<!-- a --> <Device Name=\"A\" />", FileResult::kOk, {"A"}},
      {"record between comments",
       "<!-- a --><Device Name=\"A\" /><!-- <Device Name=\"B\" /> -->",
       FileResult::kOk,
       {"A"}},
      {"two comments before a record", "<!-- a --><!-- b --><device name=\"a\" />", FileResult::kOk, {"a"}},
      {"comment start inside a value", "<Device Name=\"x<!--y\" /> <!-- \" -->", FileResult::kOk, {"x<!--y"}},
      {"\"<!-->\" closes nothing", "<!--> <Device Name=\"A\" /> -->", FileResult::kOk, {}},
      {"\"-- >\" closes nothing",
       "<!-- a -- > <Device Name=\"B\" /> --><Device Name=\"A\" />",
       FileResult::kOk,
       {"A"}},
      {"comment left open at the end", "<Device Name=\"A\" /> <!-- a", FileResult::kInvalidFormat, {}},
      {"a \"<!\" that starts no comment leaves a tag open",
       "<Device Name=\"A\" /> <! - ",
       FileResult::kInvalidFormat,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(std::string(kDeviceDescriptionComment) + "\n" + c.line + "\n");
    std::vector<std::shared_ptr<Device>> devices;
    ASSERT_EQ(c.code, ReadDeviceXML(in, devices));
    // A refused file's devices are not looked at (its loader keeps none).
    if (c.code != FileResult::kOk) continue;
    std::vector<std::string> names;
    for (const auto& device : devices) names.push_back(device->Name);
    EXPECT_EQ(c.names, names);
  }
}

}  // namespace
}  // namespace corvalis

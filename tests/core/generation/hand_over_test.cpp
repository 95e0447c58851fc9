// Hand-over of the XML script: default.xml, then __cmd.txt, and the names
// and texts around them.
#include "core/generation/hand_over.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/files/work_folder.h"
#include "core/generation/finalization.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

using test_support::ReadFileBytes;
using test_support::ScratchFolder;
using test_support::WriteFileBytes;

// GoogleTest makes a new fixture object for each test, so no test sees another's files or state.
class HandOverTest : public ::testing::Test {
 protected:
  ScratchFolder home;
  Window1State w;

  // The tests put files and folders straight into the tmp folder, so it must exist before their
  // bodies run.
  void SetUp() override { ASSERT_EQ(EnsureWorkFolder(home.path()), 0); }
  std::filesystem::path Tmp(const std::string& name) const { return home.path() / "Qor/DododOzer/tmp" / name; }
};

TEST(XmlFileTextTest, EveryLineEndsWithCrLf) {
  // No lines give no bytes, while one empty line still gives its line end; the last line gets one
  // as well.
  EXPECT_EQ(XmlFileText({}), "");
  EXPECT_EQ(XmlFileText({""}), "\r\n");
  EXPECT_EQ(XmlFileText({"<a>", "  <b x=\"1\"/>", "</a>"}), "<a>\r\n  <b x=\"1\"/>\r\n</a>\r\n");
}

TEST_F(HandOverTest, SendWritesTheScriptThenTheCommand) {
  w.strXML = {"<?xml version=\"1.0\"?>", "<script/>"};
  // The old text is longer than the new command, so a write that did not cut the file first would
  // leave a tail behind.
  WriteFileBytes(Tmp("__cmd.txt"), "an older and much longer command text than the new one");
  const SendResult sent = SendXmlToGenerator(w, w.strXML, home.path());
  EXPECT_TRUE(sent.Succeeded());
  EXPECT_EQ(ReadFileBytes(Tmp("default.xml")), "<?xml version=\"1.0\"?>\r\n<script/>\r\n");
  // The command carries the path with the platform's own separators; on POSIX systems this call
  // changes nothing.
  std::filesystem::path native = Tmp("default.xml");
  native.make_preferred();
  EXPECT_EQ(ReadFileBytes(Tmp("__cmd.txt")), "LoadXML,020," + native.string());
  EXPECT_EQ(w.CmdFolderItem, Tmp("__cmd.txt"));
  // A second send writes the same bytes again.
  EXPECT_TRUE(SendXmlToGenerator(w, w.strXML, home.path()).Succeeded());
  EXPECT_EQ(ReadFileBytes(Tmp("__cmd.txt")), "LoadXML,020," + native.string());
}

TEST_F(HandOverTest, AnEmptyScriptGivesAnEmptyFileAndStillTheCommand) {
  const SendResult sent = SendXmlToGenerator(w, w.strXML, home.path());
  EXPECT_TRUE(sent.Succeeded());
  EXPECT_EQ(ReadFileBytes(Tmp("default.xml")), "");
  EXPECT_TRUE(std::filesystem::exists(Tmp("__cmd.txt")));
}

TEST_F(HandOverTest, NoCommandWhenTheScriptCannotBeWritten) {
  // Opening a folder as a file for writing fails whatever the user's rights, which a read-only
  // flag would not ensure.
  std::filesystem::create_directory(Tmp("default.xml"));  // a folder stands in its place
  w.strXML = {"<script/>"};
  const SendResult sent = SendXmlToGenerator(w, w.strXML, home.path());
  EXPECT_NE(sent.script, FileResult::kOk);
  // The command names default.xml, so it must not be issued when that file was not written; the
  // state then keeps no command path either.
  EXPECT_FALSE(sent.commandTried);
  EXPECT_FALSE(sent.Succeeded());
  EXPECT_FALSE(std::filesystem::exists(Tmp("__cmd.txt")));
  EXPECT_TRUE(w.CmdFolderItem.empty());
}

TEST_F(HandOverTest, AFailedCommandFileIsReported) {
  // Here the script is written first and succeeds, and the second step alone fails; Succeeded()
  // must still be false.
  std::filesystem::create_directory(Tmp("__cmd.txt"));
  const SendResult sent = SendXmlToGenerator(w, w.strXML, home.path());
  EXPECT_EQ(sent.script, FileResult::kOk);
  EXPECT_TRUE(sent.commandTried);
  EXPECT_NE(sent.command, FileResult::kOk);
  EXPECT_FALSE(sent.Succeeded());
}

// The first "lst" in the name is replaced, whether upper or lower case and even outside the
// extension, so "Flst.lst" gives "Fxml.lst". Folders are dropped, a name without it stays as it
// is, and an empty name gives "script.xml".
TEST(ProposedXmlFileNameTest, FirstLstBecomesXml) {
  const struct {
    const char* file;
    const char* proposed;
  } cases[] = {
      {"Test.lst", "Test.xml"},       {"TEST.LST", "TEST.xml"}, {"events.txt", "events.txt"},
      {"Flst.lst", "Fxml.lst"},       {"", "script.xml"},       {"/data/Tests/Ping.lst", "Ping.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProposedXmlFileName(c.file), c.proposed) << c.file;
}

TEST(FileUnavailableTextTest, NamesTheFile) {
  std::filesystem::path file = "/tmp/x/default.xml";
  file.make_preferred();
  // The path goes in with forward slashes and is expected back in the platform's form.
  EXPECT_EQ(FileUnavailableText("/tmp/x/default.xml"),
            "The file " + file.string() +
                " is unavailble for write transactions.  Check if it is not Read-Only or locked by another "
                "application.");
}

}  // namespace
}  // namespace corvalis

/*
 * Runs the new, import, drop and export commands of the device library against real files in a
 * scratch folder. The tests fill the shared Module1.Devices list, call a command, then compare the
 * result code, the recorded prompts, the list and the folder's contents. A PromptRecorder takes
 * the place of the dialogs: it holds the answers to give and keeps what was shown or asked.
 * Window1.flgRemoteCommandRunning switches the prompts off, so several tests run the same work
 * with it set and cleared.
 */
#include "core/libraries/device_library_commands.h"

#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/files/work_folder.h"
#include "core/libraries/device_file.h"
#include "device_test_support.h"

namespace corvalis {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

class DeviceLibraryCommandsTest : public SharedStateTest {
 protected:
  // A home folder with the work folder's "libs".
  fs::path MakeLibs() {
    const fs::path libs = WorkFolder(home.path()) / "libs";
    // Makes missing parents too and accepts an existing folder, so a test can call this again
    // after removing part of the tree.
    fs::create_directories(libs);
    return libs;
  }

  ScratchFolder home;
  // Collects over all calls in one test; tests that loop use a fresh recorder per pass so that
  // earlier messages don't count.
  PromptRecorder prompts;
};

TEST_F(DeviceLibraryCommandsTest, NewLibraryEmptiesTheLibraryWithoutAsking) {
  Module1.Devices = {MakeDevice("A", {}), FullDevice()};
  NewLibrary(Module1);
  EXPECT_TRUE(Module1.Devices.empty());
  // A second call covers a library that is already empty.
  NewLibrary(Module1);
  EXPECT_TRUE(Module1.Devices.empty());
}

TEST_F(DeviceLibraryCommandsTest, ImportShowsTheMessageOfTheResult) {
  struct Case {
    fs::path file;
    FileResult code;
    std::vector<std::string> messages;
    size_t devices;
  };
  const Case cases[] = {
      {TestData("devices/read/two_devices.xml"), FileResult::kOk, {}, 2},
      {TestData("devices/read/comment_on_line_2.xml"),
       FileResult::kInvalidFormat,
       {"Invalid File Format"},
       0},
      {TestData("devices/read/portreg_after_device_in_port.xml"),
       FileResult::kInvalidFormat,
       {"Invalid File Format"},
       0},
      {home / "missing.xml", FileResult::kFileNotFound, {"File not found"}, 0},
  };
  for (const bool remote : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file.string() + (remote ? " remote" : ""));
      // Imports add to the list, so without this the count would carry over from the case before.
      Module1.Devices.clear();
      Window1.flgRemoteCommandRunning = remote ? 1 : 0;
      PromptRecorder recorder;
      EXPECT_EQ(c.code, ImportDevice(s, c.file, recorder));
      // A remote command silences the message only; the result code above stays the same in both
      // passes.
      EXPECT_EQ(remote ? std::vector<std::string>{} : c.messages, recorder.messages);
      EXPECT_EQ(c.devices, Module1.Devices.size());
    }
  }
}

TEST_F(DeviceLibraryCommandsTest, DropImportsTheFirstFileWhenItsNameHoldsXml) {
  // The upper-case ending shows that the search for "xml" ignores case.
  const fs::path device = home / "device.XML";
  fs::copy_file(TestData("devices/read/comment_other_text.xml"), device);
  // Here "xml" is not the last extension, yet the file is accepted: the name only has to hold it.
  const fs::path backup = home / "device.xml.bak";
  fs::copy_file(TestData("devices/read/two_devices.xml"), backup);
  const fs::path text = home / "device.txt";
  fs::copy_file(TestData("devices/read/two_devices.xml"), text);

  // Only the first path is read. Had both backups been imported too, the count would be 1 + 2 + 2
  // = 5 instead of 1.
  EXPECT_EQ(FileResult::kOk, DropOnDeviceList(s, {device, backup, backup}, prompts));
  EXPECT_EQ(1u, Module1.Devices.size());
  EXPECT_EQ(FileResult::kOk, DropOnDeviceList(s, {backup}, prompts));
  EXPECT_EQ(3u, Module1.Devices.size());
  // The first path alone decides, so the valid second one isn't tried. An empty optional means no
  // import was started, unlike a failed one, which returns its code.
  EXPECT_EQ(std::nullopt, DropOnDeviceList(s, {text, device}, prompts));
  EXPECT_EQ(std::nullopt, DropOnDeviceList(s, {}, prompts));
  EXPECT_EQ(3u, Module1.Devices.size());
  EXPECT_EQ(FileResult::kInvalidFormat,
            DropOnDeviceList(s, {TestData("devices/read/comment_on_line_2.xml")}, prompts));
  // One message in total also shows that the ignored drops before it were silent.
  EXPECT_EQ(std::vector<std::string>{"Invalid File Format"}, prompts.messages);
  EXPECT_EQ(3u, Module1.Devices.size());
}

TEST_F(DeviceLibraryCommandsTest, ExportWritesIntoLibsWithoutDialog) {
  const fs::path libs = MakeLibs();
  Module1.Devices = {MakeDevice("Bare", {}), FullDevice()};
  // The date is passed in, so the files can be compared byte for byte with the stored ones.
  const DeviceExportResult result = ExportDevices(s, home.path(), GoldenDate(), prompts);
  EXPECT_TRUE(result.handled);
  EXPECT_EQ(FileResult::kOk, result.code);
  EXPECT_EQ(libs, result.folder);
  EXPECT_EQ(0, prompts.folderDialogs);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_2345_6789.xml")), ReadFileBytes(libs / "Dev_2345_6789.xml"));
  EXPECT_EQ(ReadFileBytes(TestData("devices/Dev_0000_0000.xml")), ReadFileBytes(libs / "Dev_0000_0000.xml"));
  EXPECT_EQ(2u, Module1.Devices.size());
}

TEST_F(DeviceLibraryCommandsTest, ExportAsksForAFolderWhenLibsIsMissing) {
  Module1.Devices = {MakeDevice("Bare", {})};
  // Each of the three folders missing in turn.
  for (const char* missing : {"Qor", "Qor/DododOzer", "Qor/DododOzer/libs"}) {
    SCOPED_TRACE(missing);
    // Each pass rebuilds the whole chain and then cuts it at one level, which removes everything
    // below that level as well.
    fs::remove_all(home / "Qor");
    MakeLibs();
    fs::remove_all(home / missing);
    EXPECT_TRUE(DeviceLibsFolder(home.path()).empty());
    PromptRecorder recorder;
    ScratchFolder chosen;
    recorder.folder = chosen.path();
    const DeviceExportResult result = ExportDevices(s, home.path(), GoldenDate(), recorder);
    EXPECT_EQ(1, recorder.folderDialogs);
    EXPECT_EQ(chosen.path(), result.folder);
    // The file lands directly in the chosen folder, with no "libs" level added.
    EXPECT_EQ(std::vector<std::string>{"Dev_0000_0000.xml"}, chosen.Tree());
  }
  // Cancelled, or a chosen folder that does not exist: nothing written.
  for (const fs::path& answer : {fs::path(), home / "gone"}) {
    // The last pass above left "libs" missing, so the export still has to ask for a folder.
    PromptRecorder recorder;
    recorder.folder = answer;
    const DeviceExportResult result = ExportDevices(s, home.path(), GoldenDate(), recorder);
    // Giving up counts as handled; the empty folder is what tells it from a finished export.
    EXPECT_TRUE(result.handled);
    EXPECT_TRUE(result.folder.empty());
    EXPECT_TRUE(recorder.messages.empty());
  }
  EXPECT_FALSE(fs::exists(home / "gone"));
}

TEST_F(DeviceLibraryCommandsTest, ExportOfAnEmptyLibraryWritesNothing) {
  const fs::path libs = MakeLibs();
  const DeviceExportResult result = ExportDevices(s, home.path(), GoldenDate(), prompts);
  EXPECT_TRUE(result.handled);
  EXPECT_EQ(FileResult::kOk, result.code);
  EXPECT_TRUE(fs::is_empty(libs));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DeviceLibraryCommandsTest, ExportIntoAFolderRefusingFilesShowsTheExportMessage) {
  const fs::path libs = MakeLibs();
  Module1.Devices = {MakeDevice("Bare", {}), FullDevice()};
  for (const bool remote : {false, true}) {
    Window1.flgRemoteCommandRunning = remote ? 1 : 0;
    PromptRecorder recorder;
    // Declared outside the block so the result outlives the lock, which ends before the checks and
    // the next pass.
    DeviceExportResult result;
    {
      UnwritableFolder locked(libs);
      if (!locked.Supported()) GTEST_SKIP() << "no way to make a folder refuse files here";
      result = ExportDevices(s, home.path(), GoldenDate(), recorder);
    }
    // A failed write is reported as not handled, with or without a remote command; only the
    // message depends on the flag.
    EXPECT_FALSE(result.handled);
    EXPECT_EQ(FileResult::kNotCreated, result.code);
    EXPECT_EQ(remote ? std::vector<std::string>{} : std::vector<std::string>{kExportFailedText},
              recorder.messages);
    EXPECT_EQ(std::string("The file is unavailble for write transactions.  Check if it is not Read-Only or "
                          "locked by another application."),
              kExportFailedText);
    EXPECT_TRUE(fs::is_empty(libs));
  }
}

TEST_F(DeviceLibraryCommandsTest, ExportAsksBeforeDevicesShareAFile) {
  const fs::path libs = MakeLibs();
  // Bytes 1 to 4 form the file name: 0x12, 0x34, 0x56, 0x78 give Dev_1234_5678.xml. The first and
  // last bytes differ from those of "Earlier" but play no part, so the two collide.
  auto later = MakeDevice("Later", {7, 0x12, 0x34, 0x56, 0x78, 7});
  Module1.Devices = {MakeDevice("Earlier", {1, 0x12, 0x34, 0x56, 0x78, 1}), MakeDevice("Alone", {}), later,
                     MakeDevice("New 1", {0, 0, 0, 0, 0, 1})};
  const std::vector<DeviceFileCollision> collisions = DeviceFileCollisions(Module1);
  ASSERT_EQ(2u, collisions.size());
  // Collisions follow the order of the library, not of the file names, and so do the devices
  // within each.
  EXPECT_EQ("Dev_1234_5678.xml", collisions[0].fileName);
  EXPECT_EQ((std::vector<std::string>{"Earlier", "Later"}), collisions[0].deviceNames);
  EXPECT_EQ("Dev_0000_0000.xml", collisions[1].fileName);
  EXPECT_EQ((std::vector<std::string>{"Alone", "New 1"}), collisions[1].deviceNames);
  const std::string question = CollisionQuestion(collisions);
  EXPECT_NE(std::string::npos, question.find("Dev_1234_5678.xml: \"Earlier\", \"Later\""));
  EXPECT_NE(std::string::npos, question.find("Dev_0000_0000.xml: \"Alone\", \"New 1\""));

  // Cancel writes nothing.
  prompts.answer = false;
  DeviceExportResult result = ExportDevices(s, home.path(), GoldenDate(), prompts);
  EXPECT_EQ(std::vector<std::string>{question}, prompts.questions);
  EXPECT_TRUE(result.handled);
  EXPECT_TRUE(result.folder.empty());
  EXPECT_TRUE(fs::is_empty(libs));

  // Going on writes the later device of each file.
  prompts.answer = true;
  result = ExportDevices(s, home.path(), GoldenDate(), prompts);
  // The count runs on from the cancelled export: one question then, one now.
  EXPECT_EQ(2u, prompts.questions.size());
  EXPECT_EQ(libs, result.folder);
  EXPECT_NE(std::string::npos, ReadFileBytes(libs / "Dev_1234_5678.xml").find("Name=\"Later\""));
  EXPECT_NE(std::string::npos, ReadFileBytes(libs / "Dev_0000_0000.xml").find("Name=\"New 1\""));

  // While a remote command runs nothing is asked and the export goes on.
  fs::remove_all(libs);
  // Starting from an empty folder proves that the files counted below come from this export.
  fs::create_directory(libs);
  Window1.flgRemoteCommandRunning = 1;
  // Would cancel the export if the question were still asked.
  prompts.answer = false;
  result = ExportDevices(s, home.path(), GoldenDate(), prompts);
  EXPECT_EQ(2u, prompts.questions.size());
  // Four devices share two names, so two files remain.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(libs), fs::directory_iterator()));

  // Distinct names ask nothing.
  Window1.flgRemoteCommandRunning = 0;
  Module1.Devices = {MakeDevice("Bare", {}), FullDevice()};
  EXPECT_TRUE(DeviceFileCollisions(Module1).empty());
  ExportDevices(s, home.path(), GoldenDate(), prompts);
  EXPECT_EQ(2u, prompts.questions.size());
}

}  // namespace
}  // namespace corvalis

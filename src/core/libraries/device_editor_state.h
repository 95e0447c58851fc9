// The device library editor's state and the rules that change the device
// library or the editor's selection: the selection indices, the manufacturer
// table, and what the window shows (rows of its lists, captions, icon paths,
// enabled controls) as plain data. The window applies `View` to its widgets
// after every rule; tests read it directly.
//
// Rules of the editor that hold everywhere here:
// - a list shows its array in array order: row r is element r;
// - a selection index is -1 or names an existing element of the current
//   device (or of the library, for iCurrentDevice); a rule that makes
//   another device current, or leaves none, sets the lower indices to -1;
// - the highlighted row of the device list is the current device.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/fileio/file_result.h"
#include "core/libraries/device_editor_manufacturers.h"
#include "core/libraries/device_prompts.h"

namespace corvalis {

struct DataPort;
struct DateTime;
struct Device;
struct Module1Module;
struct RegisterRange;
struct Register;
struct Session;

// ---- Texts ------------------------------------------------------------------

inline constexpr const char* kDeviceEditorTitle = "Device Library Editor";
// Caption of L_ManID before the name of the current device's manufacturer.
inline constexpr const char* kManufacturerPrefix = "Manufacturer: ";
// Name of a device added by "+": this prefix and its index.
inline constexpr const char* kNewDevicePrefix = "Device_";
inline constexpr uint8_t kNewDeviceDevID0 = 0x10;

inline constexpr std::array<const char*, 8> kDeviceListHeadings = {
    " ", "Device Name", "DevID0", "DevID1", "DevID2", "DevID3", "DevID4", "DevID5"};
inline constexpr std::array<const char*, 3> kPortListHeadings = {" ", "Port Nbr", "Port Name or Function"};
inline constexpr std::array<const char*, 4> kPortRegListHeadings = {"Register Name", "Parameters", "Impl",
                                                                    "Preset Value"};
inline constexpr std::array<const char*, 4> kRangeListHeadings = {" ", "Start Addr", "End Addr",
                                                                  "Range Name"};
inline constexpr std::array<const char*, 4> kRegisterListHeadings = {" ", "Address", "R/W", "Register Name"};
inline constexpr std::array<const char*, 4> kBitFieldListHeadings = {" ", "Start", "Stop", "Field Name"};

inline constexpr std::array<const char*, 3> kPortTypeNames = {"Full", "Reduced", "Simplified"};

// The icon wells' context menu and the icon dialog.
inline constexpr const char* kLoadIconItem = "Load Icon";
inline constexpr const char* kDeleteIconItem = "Delete Icon";
inline constexpr const char* kIconDialogTitle = "Load Icon File";
inline constexpr const char* kIconDialogPrompt = "Select an image file to be used as Icon";
inline constexpr const char* kIconFileTypeName = "image";
inline constexpr const char* kIconFileExtensions = ".png;.gif;.jpg;.bmp";

// Asked before the editor closes, or the library is replaced, while it holds
// changes that no export has written yet.
inline constexpr const char* kUnexportedDevicesQuestion =
    "The device library holds changes that were not exported to device files.\n"
    "Export the devices before going on?";

// ---- What the window shows ----------------------------------------------------

struct EditorList {
  std::vector<std::vector<std::string>> rows;  // cell texts by row and column
  int64_t selected = -1;                       // highlighted row; -1 none
};

// Writes `text` into cell (row, column) of `list`; a cell outside the list is left alone.
void SetEditorCell(EditorList& list, int64_t row, int64_t column, const std::string& text);


// One row of the port-register list.
struct PortRegisterRow {
  std::string name;
  std::string parameters;
  bool implemented = false;  // the "Impl" check box
  std::string preset;
};

struct DeviceEditorView {
  EditorList ListboxDevice;
  EditorList ListboxPort;
  EditorList ListboxRange;
  EditorList ListboxRegister;
  EditorList ListboxBitField;
  std::vector<PortRegisterRow> ListboxPortReg;  // the nine rows once built
  std::string L_ManID = "Manufacturer:";
  bool L_ManIDVisible = false;
  std::string L_PortType = "Port 1 type";
  int64_t PopPortType = 0;
  // Paths of the pictures the three wells show; "" for none.
  std::string ImageWellDevLogo;
  std::string ImageWellPortLogo;
  std::string ImageWellRangeLogo;
  // B_AddPort, B_RemovePort, B_AddRange, B_RemoveRange, B_AddRegister, B_RemoveRegister.
  bool deviceEditingEnabled = false;
  // PopPortType, B_Reset, ListboxPortReg.
  bool portEditingEnabled = false;
  // B_AddBitField, B_RemoveBitField.
  bool bitFieldEditingEnabled = false;
};

// ---- The editor's state -----------------------------------------------------------

struct DeviceEditorState : ManufacturerTable {
  int64_t iCurrentDevice = -1;
  int64_t iCurrentPort = -1;
  int64_t iCurrentRange = -1;
  int64_t iCurrentRegister = -1;
  int64_t iCurrentBitField = -1;
  DeviceEditorView View;
  // The register whose bit fields ListboxBitField shows; empty when it shows none.
  std::weak_ptr<Register> ShownBitFields;
  // The records into which the cell editor opened by the last click stores its text.
  std::weak_ptr<DataPort> EditedPort;
  std::weak_ptr<RegisterRange> EditedRange;
  std::weak_ptr<Register> EditedRegister;
  int64_t EditedBitField = -1;  // entry of ShownBitFields
};

// Whether the editor asks before it closes or the library is replaced.
enum class DeviceSaveChoice { Save, DontSave, Cancel };

// The editor's questions and dialogs on top of those of the library commands.
class DeviceEditorPrompts : public DeviceLibraryPrompts {
 public:
  // Save / Don't Save / Cancel.
  virtual DeviceSaveChoice AskSaveDevices(const std::string& question) = 0;
};

// ---- Rows ------------------------------------------------------------------------

// Empty, Name, then "0x" + CHex of SCP_DevID_0 to SCP_DevID_5.
std::vector<std::string> DeviceRow(const Device& device);
// Empty, ID in decimal, Name.
std::vector<std::string> PortRow(const DataPort& port);
// Empty, "0x" + CHex16 of both ends, Name.
std::vector<std::string> RangeRow(const RegisterRange& range);
// Empty, "0x" + CHex16 of the address, RW, Name.
std::vector<std::string> RegisterRow(const Register& reg);
// Empty, start and stop bit in decimal, name of bit field `index`.
std::vector<std::string> BitFieldRow(const Register& reg, size_t index);

// The device at iCurrentDevice, or nullptr when the index names none.
Device* CurrentDevice(Module1Module& module1, const DeviceEditorState& state);
// The port at iCurrentPort of the current device, or nullptr.
DataPort* CurrentPort(Module1Module& module1, const DeviceEditorState& state);

// ---- Opening and refilling -----------------------------------------------------------

// The nine rows of the port-register list as built when the window opens.
void SetPortRegList(DeviceEditorState& state);

// The port-type step: PopPortType shows `index`; without a current port the
// nine rows read unticked and "0x00" and nothing changes; otherwise the port
// takes `index` as its Type, L_PortType reads "Port " + ID + " type", the
// registers without an edited mark take the type's defaults (types 0 to 2)
// and the nine rows show the port's values.
void ApplyPortType(Module1Module& module1, DeviceEditorState& state, int64_t index);

// Refills every list from the library, stores each device's manufacturer
// name, and makes the first device current with its first port, range and
// register; the bit fields shown are those of its first register. With an
// empty library the lists and wells are emptied and every index is -1.
void RefreshListBoxes(Module1Module& module1, DeviceEditorState& state);

// What the window does when it opens, after its headings: reads the
// manufacturer table from module1.ManID(), builds the port-register list and
// refills the lists.
void OpenDeviceEditor(Module1Module& module1, DeviceEditorState& state);

// For a library that replaced the old one while the editor is closed: stores
// each device's manufacturer name from a table read from module1.ManID().
void StoreManufacturerNames(Module1Module& module1);

// ---- The device list -----------------------------------------------------------

// A click on row `row` (or moving the highlight there): makes it the current
// device, shows its manufacturer, icon, ports, ranges and registers, enables
// the six editing buttons and disables the port controls; the lower indices
// become -1. A row that names no device changes nothing (returns false).
bool SelectDevice(Module1Module& module1, DeviceEditorState& state, int64_t row);

// The end of an in-place edit of cell (row, column): column 1 stores the name
// as typed, columns 2 to 7 the low 8 bits of StringValue(text) in
// SCP_DevID_0 to SCP_DevID_5. The manufacturer is then looked up again for
// that device (and shown when it is the current one). The cell keeps the
// text as typed. Edits outside the rows or columns 1 to 7 change nothing.
void EditDeviceCell(Session& s, DeviceEditorState& state, int64_t row, int64_t column,
                    const std::string& text);

// "+": appends "Device_" + n with SCP_DevID_0 0x10 and selects it.
void AddDevice(Session& s, DeviceEditorState& state);

// "-" and the Delete key: removes the device of the highlighted row, then
// leaves no device current (the editing controls disabled, the lists of the
// device and its icon emptied). Without a highlighted row nothing is removed
// and the same state results.
void RemoveSelectedDevice(Session& s, DeviceEditorState& state);

// ---- File menu and drops ------------------------------------------------------------

// New Device List: empties the library and the window; no device and no
// port current, the port-type step run for index 0.
void NewDeviceList(Session& s, DeviceEditorState& state);

// Import Device with the chosen file, and the drop of files on the device
// list: reads the file (library commands), shows the result's message and,
// when it was read, refills the lists and enables the editing buttons.
FileResult ImportIntoEditor(Session& s, DeviceEditorState& state, const std::filesystem::path& file,
                            DeviceLibraryPrompts& prompts);
std::optional<FileResult> DropOnEditorDeviceList(Session& s, DeviceEditorState& state,
                                                 const std::vector<std::filesystem::path>& files,
                                                 DeviceLibraryPrompts& prompts);

// Export Devices (library commands). Returns the menu handler's result; a
// complete export (every device written) clears module1.flgDevicesWereEdited.
// `complete`, when given, tells whether it was one.
bool ExportFromEditor(Session& s, const std::filesystem::path& home, const DateTime& today,
                      DeviceLibraryPrompts& prompts, bool* complete = nullptr);

// Before the editor closes or the library is replaced (event-list load, New
// Event List, New Device List): when the library holds unexported changes,
// asks Save / Don't Save / Cancel. Save exports and goes on only when the
// export was complete; Don't Save goes on; Cancel stops. Without unexported
// changes, and while a remote command runs, goes on without asking. Returns
// whether the caller may go on.
bool SettleUnexportedDevices(Session& s, const std::filesystem::path& home, const DateTime& today,
                             DeviceEditorPrompts& prompts);

// ---- The device icon ------------------------------------------------------------------

// Whether the icon wells' menu offers "Load Icon" and "Delete Icon".
bool DeviceIconMenuOffered(const DeviceEditorState& state);

// A dropped file, or one chosen with "Load Icon", becomes the current
// device's icon (its native path, whatever the file holds). Nothing without a
// current device (returns false).
bool SetDeviceIcon(Session& s, DeviceEditorState& state, const std::string& path);

// "Delete Icon": clears the well and the current device's icon path.
void DeleteDeviceIcon(Session& s, DeviceEditorState& state);

// Where the icon dialog starts: the work folder's "libs" below `home` when
// "Qor", "DododOzer" and "libs" exist, otherwise `documents`.
std::filesystem::path IconDialogFolder(const std::filesystem::path& home,
                                       const std::filesystem::path& documents);

// ---- Column widths of the lists ------------------------------------------------------------

// Widths of `columns` columns in a list `total` pixels wide from a
// column-widths text ("20,150", "20,80,80,*", "120,150,40,"): the listed
// widths in order; "*", an empty item and every column without a width share
// what is left evenly, the odd pixels spread among them (never below 0).
std::vector<int> ListColumnWidths(const std::string& spec, int columns, int total);

// Marks the device library as holding changes that no export has written.
void MarkDeviceLibraryEdited(Module1Module& module1);

// What a "+" button says instead of adding a record at the device file's
// limit of `limit` records of a kind per holder ("No data port added: a
// device file holds at most 256 data ports per device.").
std::string AtFileLimitText(const std::string& record, const std::string& records, int64_t limit,
                            const std::string& holder);
// As MarkDeviceLibraryEdited, for a change that the event list's device section also holds: the
// event list is marked edited too.
void MarkDeviceSectionEdited(Session& s);

}  // namespace corvalis

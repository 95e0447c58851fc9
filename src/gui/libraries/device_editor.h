// The device library editor window "Device Library Editor": the device list with its manufacturer
// and icon, the port, port-register, range, register and bit-field lists of the current device,
// and the File menu (New Device List, Import Device, Export Devices, Quit Device Editor). Its state
// is a core DeviceEditorState; every rule runs in core and the window shows state.View after it.
// The program keeps one shared instance, reached through the functions at the end.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/libraries/device_editor_state.h"

class QMenu;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class ControlTable;
class DeviceEditorDialogs;
class ImageWell;
struct Session;

class DeviceEditor : public QMainWindow {
  Q_OBJECT

 public:
  // Creates and opens the editor on `s` (the program's state; it outlives the window). `home` is
  // the folder that holds the work folder. Questions and dialogs go to `dialogs` (kept by the
  // caller), or to the platform's own when it is nullptr.
  DeviceEditor(Session& s, std::filesystem::path home, DeviceEditorDialogs* dialogs = nullptr,
               QWidget* parent = nullptr);
  ~DeviceEditor() override;

  const DeviceEditorState& State() const { return state_; }
  ControlTable& Controls() { return *controls_; }
  QMenuBar* MenuBar3() const { return menuBar3_; }

  // Refills every list from the library.
  void RefreshListBoxes();
  // The date written into exported device files (the machine's date unless set).
  void SetToday(std::function<DateTime()> today) { today_ = std::move(today); }
  // Closes the window without the question about unexported changes (the library has been
  // replaced by the caller).
  void CloseWithoutQuestion();

  // The File menu's handlers; each returns whether it handled the command.
  bool _FileQuit_Action();
  bool _FileNewDeviceLibrary_Action();
  bool _FileImportDevice_Action();
  bool _FileExportDevice_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddMenuHandlers();
  void Event_Open();
  void SetIcon();
  void SetUpLists();
  // Shows state_.View in the widgets.
  void Render();
  void ShowWell(ImageWell* well, const std::string& path, std::string& shown);

  void ListboxDevice_CellClick(QTreeWidgetItem* item, int column);
  void ListboxDevice_SelectionChanged();
  void ListboxDevice_CellAction(QTreeWidgetItem* item, int column);
  bool ListboxDevice_KeyDown(int key);
  void ListboxDevice_DropObject(const QStringList& files);
  void B_AddDevice_Action();
  void B_RemoveDevice_Action();
  void ImageWellDevLogo_DropObject(const QStringList& files);
  void ImageWellDevLogo_ConstructContextualMenu(QMenu* menu);
  void ImageWellDevLogo_ContextualMenuAction(const QString& item);

  // The data ports and their registers.
  void PopPortType_Change(int index);
  void ListboxPortReg_CellClick(QTreeWidgetItem* item, int column);
  void ListboxPortReg_CellAction(QTreeWidgetItem* item, int column);
  void B_Reset_Action();
  void B_AddPort_Action();
  void B_RemovePort_Action();
  void ListboxPort_CellClick(QTreeWidgetItem* item, int column);
  void ListboxPort_CellAction(QTreeWidgetItem* item, int column);
  bool ListboxPort_KeyDown(int key);
  void ImageWellPortLogo_DropObject(const QStringList& files);
  void ImageWellPortLogo_ConstructContextualMenu(QMenu* menu);
  void ImageWellPortLogo_ContextualMenuAction(const QString& item);

  // The register map: registers, bit fields, ranges.
  void B_AddRegister_Action();
  void B_RemoveRegister_Action();
  void ListboxRegister_CellClick(QTreeWidgetItem* item, int column);
  void ListboxRegister_CellAction(QTreeWidgetItem* item, int column);
  bool ListboxRegister_KeyDown(int key);
  void B_AddBitField_Action();
  void B_RemoveBitField_Action();
  void ListboxBitField_CellClick(QTreeWidgetItem* item, int column);
  void ListboxBitField_CellAction(QTreeWidgetItem* item, int column);
  bool ListboxBitField_KeyDown(int key);
  void B_AddRange_Action();
  void B_RemoveRange_Action();
  void ListboxRange_CellClick(QTreeWidgetItem* item, int column);
  void ListboxRange_CellAction(QTreeWidgetItem* item, int column);
  bool ListboxRange_KeyDown(int key);
  void ImageWellRangeLogo_DropObject(const QStringList& files);
  void ImageWellRangeLogo_ConstructContextualMenu(QMenu* menu);
  void ImageWellRangeLogo_ContextualMenuAction(const QString& item);

  // Wiring of the port and register-map controls.
  void ConnectPortControls();
  void ConnectRegisterControls();
  // The icon file chosen with "Load Icon"; empty when cancelled.
  QString ChooseIcon();
  // A click on `item` of `list` handled by `click` (row, column -> whether the cell editor opens).
  void ClickCell(QTreeWidget* list, QTreeWidgetItem* item, int column,
                 const std::function<bool(int64_t, int64_t)>& click);
  // The highlight of `list` moved (keyboard): the highlighted row becomes current through `click`.
  void FollowHighlight(QTreeWidget* list, int64_t current, const std::function<bool(int64_t, int64_t)>& click);

  Session& s_;
  std::filesystem::path home_;
  std::unique_ptr<DeviceEditorDialogs> ownDialogs_;
  DeviceEditorDialogs* dialogs_ = nullptr;
  DeviceEditorState state_;
  ControlTable* controls_ = nullptr;
  QMenuBar* menuBar3_ = nullptr;
  QTreeWidget* deviceList_ = nullptr;
  ImageWell* devLogo_ = nullptr;
  QTreeWidget* portList_ = nullptr;
  QTreeWidget* portRegList_ = nullptr;
  QTreeWidget* registerList_ = nullptr;
  QTreeWidget* bitFieldList_ = nullptr;
  QTreeWidget* rangeList_ = nullptr;
  ImageWell* portLogo_ = nullptr;
  ImageWell* rangeLogo_ = nullptr;
  // Icon paths the wells show now, so that a picture file is read again only when it changes.
  std::string shownDevLogo_, shownPortLogo_, shownRangeLogo_;
  std::function<DateTime()> today_;
  bool rendering_ = false;
  bool closeWithoutQuestion_ = false;
};

// ---- The shared instance -------------------------------------------------------------------

// Tools > "Device Library Editor": creates and opens the editor when none is open, otherwise brings
// the open one to the front; returns it.
DeviceEditor* ShowDeviceEditor(Session& s, const std::filesystem::path& home, QWidget* parent,
                               DeviceEditorDialogs* dialogs = nullptr);

// The open editor, or nullptr.
DeviceEditor* CurrentDeviceEditor();

// Before an event-list load, or New Event List, replaces the library: when it holds changes that
// no export has written, asks Save / Don't Save / Cancel (Save exports). Returns false when the
// command is to stop.
bool MayReplaceDeviceLibrary(Session& s, const std::filesystem::path& home, QWidget* parent,
                             DeviceEditorDialogs* dialogs = nullptr);

// Closes an open editor without its question (the program's closing has asked already).
void CloseDeviceEditorWithoutQuestion();

// After an event-list load (or New Event List) has replaced the library: an open editor refreshes
// its lists and closes without a question; a closed one is not opened, the devices only get their
// manufacturer names. The new library holds no unexported changes.
void RefreshAndCloseDeviceEditor(Session& s);

}  // namespace corvalis

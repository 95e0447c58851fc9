// The window "Register Configuration List" (RegisterCommand): the rows that a register
// configuration import read, the default slave address for rows that name none (PopDeviceAddr),
// the choice of address 15 for every SCP_FrameCtrl access (CB_SCP_FrameCtrl, which mirrors
// Module1.flgUseBroadcastAddress) and the buttons "Generate Event List" and "Cancel". The main
// window keeps the one shared instance; closing the window destroys it with its rows.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>

#include "core/files/register_config_rows.h"
#include "gui/layout/control_table.h"

class QComboBox;
class QTableView;

namespace corvalis {

struct Module1Module;
class RegisterConfigListModel;

// The controls of the window, in window coordinates of its design size.
std::span<const ControlRecord> RegisterCommandControls();
// The items of PopDeviceAddr, in order.
std::span<const char* const> DeviceAddressItems();

class RegisterCommand : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 420;
  static constexpr int kDesignHeight = 583;
  static constexpr int kMinimumWidth = 353;
  static constexpr int kMinimumHeight = 435;
  // The item of PopDeviceAddr that a new window selects ("1 -Slave 1").
  static constexpr int kInitialDeviceIndex = 1;
  static constexpr const char* kTitle = "Register Configuration List";

  // `module1` holds the flag that CB_SCP_FrameCtrl shows and sets; it outlives the window.
  explicit RegisterCommand(Module1Module& module1, QWidget* parent = nullptr);
  ~RegisterCommand() override;

  ControlTable& Controls() { return *controls_; }
  QTableView* RegisterList() const { return list_; }
  QComboBox* PopDeviceAddr() const { return devices_; }
  RegisterConfigListModel& Model() { return *model_; }
  // The rows of the list, in order.
  const RegisterConfigRows& Rows() const;
  // Appends rows behind those of the list.
  void AppendRows(const RegisterConfigRows& rows);
  // The selected index of PopDeviceAddr: the default slave address.
  int64_t DefaultDeviceIndex() const;

  // What "Generate Event List" runs on this window (the conversion); nothing when none is set.
  void SetGenerate(std::function<void(RegisterCommand&)> generate) { generate_ = std::move(generate); }

  // Closed and waiting to be deleted: no longer the shared instance.
  bool IsClosed() const { return closed_; }

  void B_Generate_Action();
  void B_Cancel_Action();
  void CB_SCP_FrameCtrl_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RegisterList_Open();
  void Event_Open();

  Module1Module& module1_;
  ControlTable* controls_ = nullptr;
  QTableView* list_ = nullptr;
  QComboBox* devices_ = nullptr;
  RegisterConfigListModel* model_ = nullptr;
  std::function<void(RegisterCommand&)> generate_;
  bool closed_ = false;
};

}  // namespace corvalis

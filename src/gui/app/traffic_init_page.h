// The "Traffic Initialization" page of the main window at work: its settings controls, each of
// which writes one generator setting, the multi-purpose connector mode with its PCM clock rows and
// output-port tracking, and the generator stream list (port rows, generator streams, value menus,
// typed values, deleting rows and the channel feed selector). Every rule that changes the program
// state is a core function; this class moves values between the controls and the state.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/feeds/feed_selector.h"

class QAction;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace corvalis {

class ControlTable;
struct Content;
struct Session;

class TrafficInitPage : public QObject {
  Q_OBJECT

 public:
  // What the page needs of the main window.
  struct Calls {
    std::function<void()> UpdateEventList;   // stream references of the events
    std::function<void()> EventListRefresh;  // redraws the event rows
    std::function<void()> SpotErrors;        // runs the protocol checker
    std::function<void(const QString& text)> ShowMessage;
  };

  // Fills the menus of the page's controls (created by the window's control table) and connects them.
  TrafficInitPage(Session& session, ControlTable& controls, Calls calls, QWidget* window);

  // Shows a menu at a screen point and returns the chosen action (tests choose without a popup).
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;

  QTreeWidget* StreamListBox() const { return list_; }
  // The open channel feed selector, or nullptr.
  FeedSelector* OpenFeedSelector() const { return feedSelector_; }

  // Writes the settings into the controls without raising their handlers, then applies what the
  // connector mode, the PCM clock and the tracking settings mean for the page (no setting changes;
  // the events are not expanded again).
  void RefreshInitControls();
  // Rebuilds the stream list's rows from Messages.ChannelContent, all collapsed.
  void ShowStreamList();
  // After a library change: resolves the generator streams' references again and rebuilds the rows.
  void StreamListRefresh();
  // Re-expands every event of the event list with the current settings and redraws it.
  void RefreshPcmoClock();

  // ---- Settings handlers (each stores its setting and marks the event list as edited) ----
  void T_SWLevel_TextChange();
  void T_ClkLevel_TextChange();
  void T_GPILevel_TextChange();
  void T_FrameSyncErrors_TextChange();
  void T_Creator_TextChange();
  void T_ScriptDef_TextChange();
  void CB_BH_Enable_Action();
  void CB_ClkZin_Action();
  void CB_BypassPLL_Action();
  void PopClkSource_Change();
  void PopClkOutput_Change();
  void PopBCKI_Change();
  void PopBCKI_TextChanged();
  void PopBootFrequency_Change();
  void PopBootFrequency_TextChanged();
  void PopBootRows_Change();
  void PopBootColumns_Change();
  void PopPDMSetup_Change();
  void PopPCMClock_Change();
  void PopSampleRate_Change();
  void CB_PCMOTrack_Action();
  void ComboTrackAddress_Change();
  void ComboTrackPort_Change();
  void SetSampleRateList();
  void SetDividerList();

  // ---- Stream list ----
  void B_AddStream_Action();
  void StreamListBox_ExpandRow(QTreeWidgetItem* item);
  // Backspace and Delete remove the selected generator stream row, Escape clears the selection.
  bool StreamListBox_KeyDown(int key);
  void DeleteSelectedStream();
  void StreamListBox_CellClick(QTreeWidgetItem* item, int column);
  // The value menu of a cell: fills `menu` with the values its parameter may take (nothing outside the
  // value column).
  void StreamListBox_ConstructContextualMenu(QMenu& menu, QTreeWidgetItem* item, int column);
  // Applies a chosen item to parameter `p` of `row` (the row the menu was opened for).
  bool StreamListBox_ContextualMenuAction(const std::shared_ptr<Content>& row, int64_t p, QAction* item);
  // Opens the channel feed selector on channel `channel` of `row`; a selector open on another channel
  // closes without writing.
  void ShowFeedSelector(const std::shared_ptr<Content>& row, int64_t channel);

  // The content row of a record, or nullptr.
  QTreeWidgetItem* ContentItem(const Content* row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillMenus();
  void Connect();
  void Edited();
  // Shows what the connector mode means for the page; `rewriteRows` (a choice in its menu) also
  // brings the two port rows to the mode.
  void ApplyConnectorMode(bool rewriteRows);
  void SetUpRateRow();
  void ApplyTracking();
  void MoveFocus(const char* field);
  void StoreAuxFreq();
  void StoreBootFrequency();
  QTreeWidgetItem* AddContentRow(int64_t index);
  void ShowContent(QTreeWidgetItem* item);
  void Rebuild(QTreeWidgetItem* item);
  void Renumber();
  void ParameterEdited(QTreeWidgetItem* item, int column);
  void ShowContextMenu(const QPoint& pos);
  std::shared_ptr<Content> RecordOf(const QTreeWidgetItem* item) const;
  void CloseFeedSelectorOfRemovedRow();
  int64_t IndexOf(const Content* row) const;

  Session& session_;
  ControlTable& controls_;
  Calls calls_;
  QWidget* window_;
  QTreeWidget* list_;
  QPointer<FeedSelector> feedSelector_;
  bool filling_ = false;  // rows are being built: item changes are not edits
};

}  // namespace corvalis

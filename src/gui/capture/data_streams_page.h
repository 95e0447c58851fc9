// The "Data Streams" page of the capture parser window: the stream-definition editor, the
// button that lays a definition into the captured device tree, and what the captured port list
// (ListboxDataPort) does on a click, a key, a mouse press below its rows and its context menu.
// The list's rows and its "En" check boxes are filled by the port-list controller; this page
// reads a row's cells through the view's model.
//
// The editor's values live in a core StreamDefinitionEditor; each user edit runs its handler
// there once, and the controls are then set from it with their signals blocked.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/capture/stream_definition_editor.h"
#include "gui/capture/parser_window.h"

class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvalis {

class DataStreamsPage : public QObject, public ParserPageController {
  Q_OBJECT

 public:
  explicit DataStreamsPage(ZelParser& window);

  StreamDefinitionEditor& Editor() { return editor_; }

  // Fills the editor from a row of the list (any number; outside the list it reports
  // "Error in RefreshStreamDef" when the list has rows).
  void RefreshStreamDef(int row);
  // The list's handlers.
  void ListboxDataPort_CellClick(int row);
  // A key pressed in the list (Qt key code), before the list moves its selection.
  void ListboxDataPort_KeyDown(int key);
  // A mouse press at a row of the list; -1 below the rows.
  void ListboxDataPort_MouseDown(int row);
  // The items of the context menu opened on `row` (-1 below the rows: none, no menu).
  QStringList ContextMenuItems(int row) const;
  // The stream of `row` becomes the chosen stream, as a click on the row makes it, unless it is
  // already; nothing outside the rows.
  void ChooseRowStream(int row);
  void ListboxDataPort_ContextualMenuAction(const QString& item);
  void B_CreateNewStream_Action();

  // Sets every control of the editor from the editor's values, without signals.
  void Mirror();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Calls the StopSampleExtraction hook (the core runs it just before a stream goes or changes).
  std::function<void()> StopExtraction();
  int RowCount() const;
  int SelectedRow() const;
  std::optional<PortRowCells> CellsOf(int row) const;
  void ShowContextMenu(const QPoint& position);

  StreamDefinitionEditor editor_;
  QAbstractItemView* list_ = nullptr;
  std::vector<std::pair<EditorText, QLineEdit*>> texts_;
  std::vector<std::pair<EditorPopup, QComboBox*>> popups_;
  QPushButton* button_ = nullptr;
};

}  // namespace corvalis

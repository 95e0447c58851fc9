// The stream library editor window (FrameView): the four stream-library sets A to D, the stream
// list of the set shown, the definition of one stream, the bus configuration of the set, the rate
// readouts and the picture of one frame. Every rule is a core handler working on the editor's form
// (core/libraries/stream_library_*.h); the window feeds the user's changes to those handlers, then
// shows the form again without raising its own handlers, and paints the pictures the core computes.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/stream_set_block.h"
#include "core/libraries/stream_library_add.h"
#include "core/libraries/stream_library_form.h"
#include "core/libraries/stream_library_window.h"

class QComboBox;
class QLineEdit;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvalis {

class ControlTable;
class FrameCanvas;
class SegmentedControl;
class UserDialogs;
struct Session;

// What the editor needs of the main window. Every member may be empty.
struct StreamEditorLinks {
  // The main window's refreshes after a description edit, an update or a deletion.
  StreamLibraryCalls calls;
  // The answerer of questions and reports (not owned); nullptr: modal message boxes.
  UserDialogs* dialogs = nullptr;
  // The main window's "Save Stream Library" command; true when the library was written. Empty:
  // the editor asks for a file itself and writes the library there.
  std::function<bool()> saveLibrary;
};

class FrameView : public QWidget {
  Q_OBJECT

 public:
  // Makes the window and its controls and runs its opening. The session must outlive the window
  // (the main window closes the editor before it goes).
  FrameView(Session& session, StreamEditorLinks links, QWidget* parent = nullptr);
  ~FrameView() override;

  ControlTable& Controls() { return *controls_; }
  const StreamLibraryForm& Form() const { return form_; }
  const StreamEditorView& View() const { return view_; }
  // The picture on the canvas (pFrame) and the bare grid under it (pFrameSlots).
  const QImage& FramePicture() const { return pFrame_; }
  const QImage& FrameSlots() const { return pFrameSlots_; }

  // A close by the main window (new event list, exit) that has asked its own question: no question
  // about the stream library is put.
  void CloseWithoutAsking();

  // The stream-library file hooks: the title names the file; after a load the sets read are shown.
  // The sets replaced by other means (an event list) are shown with an empty name: the base title.
  void SetFileTitle(const std::string& fileName);
  void ShowLoadedLibrary(const std::string& fileName);
  // Shows the form again after code outside the window changed it (a stream added to a set).
  void Refresh();
  // The form of the window, for code outside it that works on the editor through a core handler.
  StreamLibraryForm& EditForm() { return form_; }
  // Closed and waiting to be deleted: no longer the shared editor.
  bool IsClosed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void ConnectControls();
  void Event_Open();
  // false refuses the close.
  bool Event_CancelClose();
  bool SaveLibrary();
  void Event_Resized();
  void SetIcon();

  // After each handler: the form shown, the pictures it asks for drawn, the focus moved.
  void Sync();
  void ShowForm();
  void ShowList();
  void DrawPictures();
  void DrawFrame();
  void DrawStreams(int64_t mode);
  void ShowMessage(const std::string& text);

  void ListRowPressed(QTreeWidgetItem* item, int column);
  void ListItemChanged(QTreeWidgetItem* item, int column);
  void ListSelectionChanged();
  void DescriptionEdited(int row, const QString& text);
  void DescriptionClosed(int row);
  void FrameWheel(int deltaY);

  QComboBox* Popup(const char* name) const;
  QLineEdit* Field(const char* name) const;

  Session& session_;
  StreamEditorLinks links_;
  StreamLibraryForm form_;
  StreamEditorView view_;
  ControlTable* controls_ = nullptr;
  FrameCanvas* canvas_ = nullptr;
  SegmentedControl* segments_ = nullptr;
  QScrollBar* scrollFrame_ = nullptr;
  QScrollBar* scrollOverFrames_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QImage pFrame_;
  QImage pFrameSlots_;
  int64_t bareGridsDone_ = 0;
  int64_t streamDrawsDone_ = 0;
  std::vector<StreamListRow> rowsShown_;
  bool opened_ = false;
  bool askOnClose_ = true;
  bool closed_ = false;
  int64_t editingRow_ = -1;  // row whose description editor is open
  std::unique_ptr<UserDialogs> ownDialogs_;
};

// ---- The one shared editor --------------------------------------------------------------------
// Each caller reaches the editor through these functions; the open editor, if any, is the shared
// instance, and a closed editor comes back with its initial values.

// The open editor, or nullptr.
FrameView* StreamEditor();
// Tools > "Stream Library Editor": the editor shown and brought to the front, made first (with its
// opening) when none is open.
FrameView* ShowStreamEditor(Session& session, const StreamEditorLinks& links);
// The main window's new event list and closing: closes an open editor without a question (the main
// window asked its own). A closed editor stays closed.
void CloseStreamEditor();
// The hooks of the stream-library load and save (FileHooks.SetStreamEditorTitle and
// ShowStreamLibrary): both make the editor when none is open.
void SetStreamEditorHooks(FileHooks& hooks, Session& session, const StreamEditorLinks& links);
// A stream added to a library set from outside the editor (the capture parser's ADD, a stream
// derived from register writes): appended with the ID and colour of its position; an open editor
// switches to that set and shows it, a closed editor stays closed.
AddToSetResult AddStreamToLibrarySet(Session& session, int64_t set, const Stream& stream);

}  // namespace corvalis

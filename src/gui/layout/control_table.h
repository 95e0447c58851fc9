// Window layouts as tables of control records. One generic builder creates every control of a table,
// names it (objectName = control name), places it in window coordinates and keeps it in place by its
// lock edges whenever the window's content changes size.
//
// Lock edges are taken relative to the control's parent (the window, a tab panel or a group box):
//   - left and right: the control keeps its distances to both edges, so its width follows the parent;
//   - right only: it keeps its width and its distance to the parent's right edge;
//   - left only, or neither: it keeps its distance to the parent's left edge;
// and the same vertically with top and bottom.
#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>
#include <vector>

class QWidget;

namespace corvalis {

enum class ControlKind {
  TabPanel,     // pages named by the caption, one per line
  ListBox,      // hierarchical list (QTreeWidget)
  TextArea,     // multi-line text (QTextEdit)
  BevelButton,  // push button with an optional icon picture; takes no keyboard focus
  GroupBox,     // framed group with a caption
  CheckBox,
  TextField,  // single-line text (QLineEdit)
  Label,
  PopupMenu,  // list of choices (QComboBox)
  ComboBox,   // list of choices with an editable text (QComboBox)
  ImageWell,  // framed picture box that accepts dropped files (ImageWell)
  Separator,  // horizontal line (QFrame)
  ProgressBar,  // QProgressBar, range 0 to 100, value 50
  Canvas,       // picture box (QLabel showing a picture, no text)
  ScrollBar,    // vertical scroll bar, range 0 to 48, page step 48
  Custom,       // a widget that the window makes itself and hands over with Adopt()
  DisclosureTriangle,  // arrow that folds and unfolds (DisclosureTriangle), closed, takes no focus
  ScrollBarH,   // horizontal scroll bar, range 0 to 100, line step 1, page step 20
  Oval,         // oval shape (OvalShape): black 1-pixel border, white fill
  PushButton,   // plain push button (QPushButton), neither default nor cancel button
  TableView,    // table of rows over a model (QTableView): flat, no grid, no row heading, one row selected
  PaintCanvas,  // canvas that its owner draws over a backdrop picture (PaintCanvas)
};

namespace lock {
inline constexpr unsigned kLeft = 1;
inline constexpr unsigned kTop = 2;
inline constexpr unsigned kRight = 4;
inline constexpr unsigned kBottom = 8;
}  // namespace lock

// Font of a control's caption: the window's font, bold or not, at its own size or at a given size.
// Sizes are points of the layout, where one point is one pixel of the window geometry.
struct ControlFont {
  bool bold = false;
  int pointSize = 0;  // 0: the window font's size
};

// Accessor of a shared picture (an icon of a bevel button).
using PictureAccessor = const QPixmap& (*)();

struct ControlRecord {
  const char* name;
  ControlKind kind;
  const char* parent;            // "" for the window itself
  int page;                      // page (0-based) when the parent is a tab panel; else -1
  int left, top, width, height;  // window coordinates, also inside groups and pages
  unsigned locks;
  const char* caption;  // caption or initial text
  ControlFont font;
  bool enabled = true;
  PictureAccessor icon = nullptr;
};

// Lock-edge rule on plain rectangles: where a control drawn at `design` inside a parent drawn at
// `parentDesign` lies when the parent lies at `parentNow`. All rectangles in one coordinate system.
QRect LockedRect(const QRect& design, unsigned locks, const QRect& parentDesign, const QRect& parentNow);

// Further settings of a control, given beside the table of records and applied after the controls
// exist (ApplySettings). Each field left at its default leaves the control as its record made it.
struct ControlSettings {
  static constexpr uint32_t kNoColor = 0xFFFFFFFF;
  enum class Align { Default, Left, Center, Right };

  const char* name;
  // Popup menu: its items, one per line, and the item selected (-1: none).
  const char* items = nullptr;
  int selected = -1;
  // Label: text colour 0xRRGGBB and alignment.
  uint32_t textColor = kNoColor;
  Align align = Align::Default;
  bool hidden = false;
  // List box or table view: column count (0: unchanged), column widths ("60,80,*": pixels per
  // column from the first; "*" and the columns past the list share the remaining width; empty: all
  // share it) and whether the heading row shows. A list box is made flat, without a horizontal
  // scroll bar.
  int columns = 0;
  const char* widths = nullptr;
  bool heading = true;
  // Scroll bar or progress bar (when `range`): range and value; for a scroll bar also the steps and
  // whether it reports every value while the thumb is dragged.
  bool range = false;
  int minimum = 0, maximum = 0, value = 0, lineStep = 1, pageStep = 1;
  bool live = true;
  // Texts that the window writes into the control while it runs, one per line: the widest of them
  // (with the caption) decides the control's font, so that none of them is cut.
  const char* widest = nullptr;
};

// Applies the settings to the controls of `table` that they name (names not in the table are
// skipped).
class ControlTable;
void ApplySettings(const ControlTable& table, std::span<const ControlSettings> settings);

// Column count and widths of a list box (QTreeWidget) or table view (QTableView, once it has a
// model), by the rule of ControlSettings::widths. The widths are kept on the widget, so that
// ApplyColumnWidths(widget) can apply them again after the view got a new model.
void SetColumnWidths(QWidget* list, int columns, const QString& widths);
void ApplyColumnWidths(QWidget* list);

// Captions are drawn in the window's font (the system family at the layout's size) wherever they
// fit their control. Fonts differ between systems, so a text that is wider than its control gets the
// family's narrower face, and then smaller sizes down to kLeastCaptionPixels, rather than being cut.
inline constexpr int kLeastCaptionPixels = 8;
// The width in pixels that a control gives its caption or shown text: a label's contents, a check
// box's text beside its indicator, a button's face beside its icon, a group box's title, a popup's
// current item, a text field's text. 0 for controls that show no caption.
int CaptionRoom(const QWidget* control);
// Fits the control's font to every text of `texts` (its caption, the items of a popup, or the texts
// that its window writes into it later). The window's font stays where the widest text fits.
void FitCaptionFont(QWidget* control, const QStringList& texts);
// Shows `text` in a read-out (a label or a text field) whose texts hold computed numbers of any
// length: in the font the control had when it was first given a text this way, or, where the text
// is wider than the control, in the narrower face or smaller size that FitCaptionFont picks for it.
// The fit is made again whenever the control changes size.
void SetFittedText(QWidget* control, const QString& text);
// The texts that a control shows from its creation: its caption, or the items of a popup.
QStringList InitialCaptions(const QWidget* control);

class ControlTable : public QObject {
  Q_OBJECT

 public:
  // content: the window's content widget, the origin of the window coordinates; designSize: the
  // content size for which the records' coordinates are given.
  ControlTable(QWidget* content, QSize designSize);

  // Creates the control of one record, registers it under its name and places it. The parent must
  // have been created before. Returns the new widget.
  QWidget* Create(const ControlRecord& record);
  void CreateAll(std::span<const ControlRecord> records);
  // Takes a widget that the window made itself (a record of kind Custom) as the control of
  // `record`: reparents, names, places and registers it like Create(). Returns the widget.
  QWidget* Adopt(const ControlRecord& record, QWidget* widget);

  // The control registered under `name`, or nullptr.
  QWidget* Control(const QString& name) const;
  template <class T>
  T* Get(const QString& name) const {
    return qobject_cast<T*>(Control(name));
  }
  // The record of a control, or nullptr.
  const ControlRecord* Record(const QString& name) const;
  // The names of the controls, in the order of creation.
  QStringList Names() const;
  // Fits the font of the control `name` to its own texts and to `later`, the texts that its window
  // writes into it while it runs (FitCaptionFont).
  void FitCaption(const QString& name, const QStringList& later = {});
  // Where the control lies now, in window coordinates (its rectangle by the lock-edge rule for the
  // content's current size).
  QRect WindowRect(const QString& name) const;

  // Places every control for the content's current size (runs on every resize of the content).
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    ControlRecord record;
    QWidget* widget = nullptr;
    QRect now;  // window coordinates
  };

  QWidget* MakeWidget(const ControlRecord& record, QWidget* qtParent) const;
  QWidget* QtParentOf(const ControlRecord& record) const;
  QRect ParentDesign(const ControlRecord& record) const;
  QRect ParentNow(const ControlRecord& record) const;
  void Place(Entry& entry);

  QWidget* content_;
  QSize designSize_;
  std::vector<Entry> entries_;  // creation order: parents before children
  QHash<QString, size_t> index_;
};

}  // namespace corvalis

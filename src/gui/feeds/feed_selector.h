// The channel feed selector: the tool window in which the user chooses what one channel of a
// generator stream row carries (a data file, a test pattern, a generated waveform or a BRA
// transaction file). It works on the row and channel it was opened for, held by identity, so a
// later change of the stream list's selection never redirects its "Finish".
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/generation/stream_list_feed.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QRadioButton;

namespace corvalis {

class ControlTable;
struct Content;
struct Module1Module;

class FeedSelector : public QWidget {
  Q_OBJECT

 public:
  // What the selector needs of its surroundings.
  struct Calls {
    // The channel feed was written into the row (refresh the rows that show it).
    std::function<void(const std::shared_ptr<Content>& row, int64_t channel)> FeedWritten;
    // True while the row is still a record of the stream list.
    std::function<bool(const std::shared_ptr<Content>& row)> RowExists;
    std::function<void(const QString& text)> ShowMessage;
  };

  // Opens on channel `channel` (0-based) of `row`; runs the open operation at once.
  FeedSelector(std::shared_ptr<Content> row, int64_t channel, Module1Module& module1, Calls calls,
               QWidget* parent = nullptr);

  // Shows a menu at a screen point and returns the chosen action (tests choose without a popup).
  std::function<QAction*(QMenu& menu, const QPoint& global)> PopupMenu;
  // Asks for a file to open; empty when cancelled.
  std::function<QString()> ChooseFile;

  const std::shared_ptr<Content>& Row() const { return row_; }
  int64_t Channel() const { return channel_; }

  void RB_FeedSelection_Action(int member);
  void B_FileBrowse_Action();
  void B_RegFileBrowse_Action();
  // Fills `menu` with the frequency suggestions of the typed frequency.
  bool T_Frequency_ConstructContextualMenu(QMenu& menu);
  bool T_Frequency_ContextualMenuAction(QAction* item);
  // Writes the feed and closes; false when nothing was written.
  bool B_Finish_Action();

 private:
  void Event_Open();
  void ShowFields();
  void ReadFields();
  QString DecimalSeparator() const;
  void ShowFrequencyMenu(const QPoint& pos);

  std::shared_ptr<Content> row_;
  int64_t channel_;
  Module1Module& module1_;
  Calls calls_;
  FeedSelectorFields fields_;
  ControlTable* controls_ = nullptr;
  QButtonGroup* sources_ = nullptr;
};

}  // namespace corvalis

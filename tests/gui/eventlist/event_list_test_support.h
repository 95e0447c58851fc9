// Shared helpers of the event list's tests: a shown main window, clicks on its insert buttons,
// rows and cells found by event and parameter, menus answered without a popup.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../core/generation/xml_test_support.h"
#include "../app/window1_test_support.h"
#include "core/events/event_types.h"
#include "core/model/messages.h"
#include "gui/eventlist/event_list_editor.h"
#include "gui/eventlist/event_list_rows.h"

namespace corvalis {

class EventListTest : public Window1Test {
 protected:
  // A shown window whose menus are answered by `menuChoice_` (and record their entries).
  Window1& OpenShown() {
    Window1& window = Open();
    window.show();
    QApplication::setActiveWindow(&window);
    EventListEditor& editor = window.EventList();
    editor.PopupMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
      ++popups_;
      menuEntries_.clear();
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        menuEntries_.push_back(action->data().toString());
        if (action->isEnabled() && action->data().toString() == menuChoice_) chosen = action;
      }
      return chosen;
    };
    editor.AskYesNo = [this](const QString& question) {
      questions_.push_back(question);
      return answerYes_;
    };
    return window;
  }

  QTreeWidget* List() { return window_->EventListbox(); }
  Session& State() { return window_->GetSession(); }
  MessagesModule& Events() { return window_->GetSession().Messages; }
  int64_t& Edited() { return window_->GetSession().Window1.flgScriptWasEdited; }

  void Press(EventKind kind) {
    auto* button = window_->findChild<QPushButton*>(QString::fromStdString(EventTypeOf(kind).insertButton));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  FinalizeController& Controller() { return *window_->findChild<FinalizeController*>(); }

  // A shown list whose generator stream row A0 carries a BRA packet file (a copy of the test data's
  // finalize packets in the home folder, returned), then a Frame Start and a PING: a build writes
  // the bit image "packets-A0.bra" beside the packet file and its run pauses after the last BRA line.
  std::filesystem::path OpenWithBraRow() {
    OpenShown();
    Session& s = State();
    StreamCollection& set = *s.Module1.Streams[0];
    set.iBusFrequency = 12288000;
    set.iFrameRows = 0;     // 48 rows
    set.iFrameColumns = 1;  // 4 columns
    auto bulk = xml_test::AddLibraryStream(s, 0, "Bulk");
    bulk->iSampleInterval = 192;
    bulk->iSampleLength = 128;
    bulk->iHStart = 0;
    bulk->iHStop = 15;
    bulk->fSampleRate = 48;
    const std::filesystem::path packets = HomeFile("packets.xml").toStdString();
    std::filesystem::copy_file(std::filesystem::path(CORVALIS_TEST_DATA) / "xml/finalize_packets.txt", packets,
                               std::filesystem::copy_options::overwrite_existing);
    xml_test::AddStreamRow(s, "A0 - Bulk", "0 - Primary Data Lane 0", {"BRA: File=" + packets.string()});
    Press(EventKind::FrameStart);
    Press(EventKind::Ping);
    return packets;
  }

  QTreeWidgetItem* Row(int topLevel) { return List()->topLevelItem(topLevel); }

  // Selects only the given top-level rows.
  void SelectRows(const std::vector<int>& rows) {
    List()->clearSelection();
    for (int row : rows) Row(row)->setSelected(true);
  }

  // Viewport point inside cell (row, column), `dx` pixels right of the cell's left edge.
  QPoint CellPoint(QTreeWidgetItem* row, int column, int dx = 30) {
    const QRect rect = List()->visualItemRect(row);
    return QPoint(List()->header()->sectionViewportPosition(column) + dx, rect.center().y());
  }

  // The names of the events, in list order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& event : Events().EventList) names.push_back(event->Name);
    return names;
  }

  // Column 0 of the top-level rows, and whether each row shows the event of its number.
  void ExpectRowsNumberedInOrder() {
    ASSERT_EQ(List()->topLevelItemCount(), static_cast<int>(Events().EventList.size()));
    for (int i = 0; i < List()->topLevelItemCount(); ++i) {
      EXPECT_EQ(Row(i)->text(0), QString::number(i));
      EXPECT_EQ(EventIndexOfRow(Row(i)), i);
      EXPECT_EQ(Row(i)->text(2), QString::fromStdString(Events().EventList[static_cast<size_t>(i)]->Name));
      EXPECT_EQ(Row(i)->text(3), QString::fromStdString(Events().EventList[static_cast<size_t>(i)]->Summary()));
    }
  }

  QString menuChoice_;
  std::vector<QString> menuEntries_;
  int popups_ = 0;
  bool answerYes_ = true;
  std::vector<QString> questions_;
};

}  // namespace corvalis

// A tab panel whose pages sit at fixed places: the tab bar on top, the page area below it, each page
// a plain widget. Controls of a page are placed by the window's control table in window coordinates,
// so the panel keeps its page geometry exact and independent of deferred layout passes.
#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class QTabBar;

namespace corvalis {

class TabPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TabPanel(const QStringList& pageCaptions, QWidget* parent = nullptr);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The page widget (0-based), or nullptr.
  QWidget* Page(int index) const;
  int CurrentPage() const;
  void SetCurrentPage(int index);
  QTabBar* TabBar() const { return tabBar_; }

  // Places the tab bar and the pages for the panel's current size. Runs on every resize; the control
  // table also calls it right after it sets the panel's geometry, so that children can be placed
  // before the panel is ever shown.
  void LayoutPages();

 signals:
  void CurrentPageChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowPage(int index);

  QTabBar* tabBar_;
  std::vector<QWidget*> pages_;
};

}  // namespace corvalis

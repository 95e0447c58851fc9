/*
 * Pairs a tab bar with one plain widget per caption and shows the page whose index matches the
 * current tab. The tab bar holds the current index, so a click and SetCurrentPage take the same
 * path: currentChanged, ShowPage, then CurrentPageChanged. Pages are positioned directly, without
 * a layout.
 */
#include "gui/layout/tab_panel.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace corvalis {

TabPanel::TabPanel(const QStringList& pageCaptions, QWidget* parent) : QWidget(parent) {
  tabBar_ = new QTabBar(this);
  tabBar_->setObjectName(QStringLiteral("TabBar"));
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  for (int i = 0; i < pageCaptions.size(); ++i) {
    tabBar_->addTab(pageCaptions[i]);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page%1").arg(i + 1));
    pages_.push_back(page);
  }
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    ShowPage(index);
    emit CurrentPageChanged(index);
  });
  // Adding the first tab already made it current, before the signal was connected, so the first
  // page has to be shown by hand. Without captions the index is -1 and no page is shown.
  ShowPage(tabBar_->currentIndex());
  LayoutPages();
}

QWidget* TabPanel::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return pages_[static_cast<size_t>(index)];
}

int TabPanel::CurrentPage() const {
  return tabBar_->currentIndex();
}

void TabPanel::SetCurrentPage(int index) {
  tabBar_->setCurrentIndex(index);
}

void TabPanel::ShowPage(int index) {
  for (int i = 0; i < PageCount(); ++i) pages_[static_cast<size_t>(i)]->setVisible(i == index);
}

void TabPanel::LayoutPages() {
  const int barHeight = tabBar_->sizeHint().height();
  // The bar takes its preferred width but no more than the panel's, so a narrow panel doesn't let
  // it stick out.
  const int barWidth = std::min(tabBar_->sizeHint().width(), width());
  tabBar_->setGeometry(0, 0, barWidth, barHeight);
  // Every page gets the same area, hidden ones too, so their controls can be placed before the
  // page is first shown.
  const QRect pageArea(0, barHeight, width(), std::max(0, height() - barHeight));
  for (QWidget* page : pages_) page->setGeometry(pageArea);
}

void TabPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPages();
}

void TabPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  const int barHeight = tabBar_->height();
  // The frame starts below the bar, over the same area that LayoutPages gives the pages.
  frame.rect = QRect(0, barHeight, width(), height() - barHeight);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = tabBar_->size();
  frame.tabBarRect = tabBar_->geometry();
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace corvalis

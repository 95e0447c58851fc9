/*
 * Builds a fixed-size window from a control table, then fills its labels from the pictures and
 * program-info helpers. The constructor does all the work in order: create the controls, set the
 * addresses, shrink them to fit, and finally call Event_Open for the product texts. Nothing is
 * refreshed later; closing deletes the window, so a new one reads the values again.
 */
#include "gui/tools/about.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "gui/shared/pictures.h"
#include "gui/layout/control_table.h"
#include "gui/tools/program_info.h"
#include "gui/tools/tool_controls.h"

namespace corvalis {

namespace {

// An address wider than its label is drawn narrower, then smaller, rather than cut off.
void FitToWidth(QLabel* label) {
  // Each test measures the font as last changed. If widths scale evenly, a 120-pixel text with 100
  // pixels of room passes 85 percent (102) and stops at 80 (96). Past 70 percent the pixel size
  // drops instead, down to 7; a text still too wide then stays so.
  QFont font = label->font();
  const int room = label->width() - 2;
  for (int stretch = 95; stretch >= 70 && QFontMetrics(font).horizontalAdvance(label->text()) > room;
       stretch -= 5)
    font.setStretch(stretch);
  for (int pixels = font.pixelSize();
       pixels > 7 && QFontMetrics(font).horizontalAdvance(label->text()) > room; --pixels)
    font.setPixelSize(pixels - 1);
  label->setFont(font);
}

}  // namespace

About::About(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("About"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("About"));
  QFont windowFont = font();
  // Set in pixels because FitToWidth steps pixelSize down, and Qt reports -1 there for a font
  // sized in points, which would skip that loop.
  windowFont.setPixelSize(11);
  setFont(windowFont);
  setFixedSize(kWidth, kHeight);

  controls_ = new ControlTable(this, QSize(kWidth, kHeight));
  controls_->CreateAll(AboutControls());
  // The logo sits at the canvas's top left, as a backdrop; a picture that cannot be read leaves the
  // canvas empty.
  auto* canvas = controls_->Get<QLabel>(QStringLiteral("Canvas1"));
  canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  canvas->setPixmap(Pictures::LogoVeryLowRes());
  auto* web = controls_->Get<QLabel>(QStringLiteral("Label1"));
  auto* mail = controls_->Get<QLabel>(QStringLiteral("Label2"));
  web->setText(MakerWebAddress());
  mail->setText(MakerEmailAddress());
  for (QLabel* label : {web, mail}) {
    // FitToWidth measures the raw string, so the label must draw it literally, not as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    FitToWidth(label);
  }
  for (const char* name : {"StaticText1", "StaticText2", "StaticText8"})
    controls_->Get<QLabel>(QString::fromUtf8(name))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* ok = controls_->Get<QPushButton>(QStringLiteral("PushButton1"));
  ok->setFocusPolicy(Qt::StrongFocus);
  ok->setAutoDefault(false);
  ok->setDefault(false);
  connect(ok, &QPushButton::clicked, this, &About::PushButton1_Action);
  Event_Open();
}

// Needs the controls to exist already, so the constructor calls it after CreateAll.
void About::Event_Open() {
  controls_->Get<QLabel>(QStringLiteral("T_Product"))->setText(QString::fromUtf8(kProductName));
  controls_->Get<QLabel>(QStringLiteral("T_ReleaseDate"))->setText(BuildDateText(QLocale()));
  controls_->Get<QLabel>(QStringLiteral("T_Version"))
      ->setText(QString::fromStdString(VersionText(InstalledVersion())));
}

void About::PushButton1_Action() {
  close();
}

}  // namespace corvalis

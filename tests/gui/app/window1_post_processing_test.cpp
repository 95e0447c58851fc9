// Typing into the PING interval and restart delay fields of the "Script Post Processing" group.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "gui/app/whole_number_validator.h"
#include "window1_test_support.h"

namespace corvalis {
namespace {

// Replaces the field's text by typing, as the user does.
void Type(QLineEdit* field, const QString& text) {
  // Key events go through the field's validator, which setText() would bypass. Backspace on the
  // selection empties the field first, so an empty text leaves it cleared and refused characters
  // cannot leave old digits behind.
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

// Separates two moments: while typing, only the interval is raised to the minimum of 2 and the
// text stays; when Enter ends the edit, the text is brought in line with the interval.
TEST_F(Window1Test, PingIntervalFollowsTheTypedNumberAndTakesItsMinimumWhenTheEditEnds) {
  Window1& window = Open();
  Window1State& w = window.State();
  auto* pingInsert = Find<QCheckBox>("CB_PingInsert");
  auto* pingFrame = Find<QLineEdit>("T_PingFrame");
  pingInsert->click();
  // The interval in effect when the box is first checked, before anything is typed.
  EXPECT_EQ(w.iInsertPing, 32);

  struct Case {
    const char* typed;
    const char* shown;  // what the field takes of it: whole numbers only
    // The interval in effect while the text is still being edited: "1" stays in the field but
    // already counts as 2.
    int64_t interval;
  };
  // Each key is judged alone, so "-3" loses its minus and keeps the 3. Of the twenty nines 18 are
  // taken, because a 19th would exceed the largest int64_t, 9223372036854775807.
  for (const Case& c : {Case{"16", "16", 16}, Case{"100", "100", 100}, Case{"", "", 2}, Case{"1", "1", 2},
                        Case{"7 frames", "7", 7}, Case{"-3", "3", 3},
                        Case{"99999999999999999999", "999999999999999999", 999999999999999999}}) {
    SCOPED_TRACE(c.typed);
    Type(pingFrame, QString::fromUtf8(c.typed));
    EXPECT_EQ(pingFrame->text(), c.shown) << "while typing, the text is left as taken";
    EXPECT_EQ(w.strPingFrame, c.shown);
    EXPECT_EQ(w.iInsertPing, c.interval);
  }

  // Enter ends the edit: the field shows the interval in effect, a count below 2 as 2, an empty field
  // too.
  for (const char* typed : {"1", "", "0"}) {
    SCOPED_TRACE(typed);
    Type(pingFrame, QString::fromUtf8(typed));
    QTest::keyClick(pingFrame, Qt::Key_Return);
    EXPECT_EQ(pingFrame->text(), "2");
    EXPECT_EQ(w.strPingFrame, "2");
    EXPECT_EQ(w.iInsertPing, 2);
  }
  // Ending the edit rewrites the text from the number, which drops the leading zero.
  Type(pingFrame, QStringLiteral("016"));
  QTest::keyClick(pingFrame, Qt::Key_Return);
  EXPECT_EQ(pingFrame->text(), "16");
  EXPECT_EQ(w.iInsertPing, 16);
  Type(pingFrame, QStringLiteral("64"));
  QTest::keyClick(pingFrame, Qt::Key_Return);
  EXPECT_EQ(pingFrame->text(), "64");
  EXPECT_EQ(w.iInsertPing, 64);

  // Unchecked: no insertion, the text as typed.
  pingInsert->click();
  // With the box unchecked the interval stays 0 and Enter does not raise the text to 2.
  Type(pingFrame, QStringLiteral("1"));
  QTest::keyClick(pingFrame, Qt::Key_Return);
  EXPECT_EQ(pingFrame->text(), "1");
  EXPECT_EQ(w.iInsertPing, 0);
  // Checking the box applies the minimum at once.
  pingInsert->click();
  EXPECT_EQ(pingFrame->text(), "2");
  EXPECT_EQ(w.iInsertPing, 2);
}

TEST_F(Window1Test, RestartDelayTakesOnlyWholeNumbersThatFit) {
  Window1& window = Open();
  Window1State& w = window.State();
  Find<QCheckBox>("CB_EnableAutoRestart")->click();
  auto* delay = Find<QLineEdit>("T_RestartDelay");

  Type(delay, QStringLiteral("1234"));
  EXPECT_EQ(delay->text(), "1234");
  EXPECT_EQ(w.iRestartDelay, 1234);

  // Every letter is refused, so the field stays empty after the Backspace, and an empty field
  // means a delay of 0.
  Type(delay, QStringLiteral("abc"));
  EXPECT_EQ(delay->text(), "");
  EXPECT_EQ(w.iRestartDelay, 0);

  Type(delay, QStringLiteral("-5"));
  EXPECT_EQ(delay->text(), "5") << "the minus is refused";
  EXPECT_EQ(w.iRestartDelay, 5);

  Type(delay, QStringLiteral("-999999999999999999999"));
  EXPECT_EQ(delay->text(), "999999999999999999") << "digits past the largest value are refused";
  EXPECT_EQ(w.iRestartDelay, 999999999999999999);

  Type(delay, QStringLiteral("9223372036854775807"));
  EXPECT_EQ(w.iRestartDelay, INT64_MAX);
  // Typed on top of the largest value without clearing it: a further digit would overflow, so the
  // key is refused and the text stays.
  QTest::keyClicks(delay, QStringLiteral("0"));
  EXPECT_EQ(delay->text(), "9223372036854775807");
}

// Calls the validator directly with whole texts, so it also covers input that typing key by key
// never produces, such as a complete number one above the limit.
TEST(WholeNumberValidator, AcceptsDigitsUpToTheLargestInteger) {
  WholeNumberValidator validator;
  struct Case {
    const char* text;
    QValidator::State state;
  };
  // Empty text is Intermediate and not Invalid, since otherwise a field could not be cleared
  // before typing a new number.
  const Case cases[] = {
      {"", QValidator::Intermediate},
      {"0", QValidator::Acceptable},
      {"200", QValidator::Acceptable},
      {"007", QValidator::Acceptable},
      {"9223372036854775807", QValidator::Acceptable},
      {"9223372036854775808", QValidator::Invalid},
      {"99999999999999999999", QValidator::Invalid},
      {"-1", QValidator::Invalid},
      {"+1", QValidator::Invalid},
      {"1 ", QValidator::Invalid},
      {"1.5", QValidator::Invalid},
      {"abc", QValidator::Invalid},
      {"\xd9\xa3", QValidator::Invalid},  // an Arabic-Indic digit
  };
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.text);
    // validate() takes both arguments by reference, so they have to be variables.
    int pos = 0;
    EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
  }
}

}  // namespace
}  // namespace corvalis

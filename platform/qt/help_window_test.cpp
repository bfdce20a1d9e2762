// The Help's window on Qt: its text selectable and copied, its commands copied through the
// clipboard by their button, a fixed-width font, and the window inside the screen, also at
// one and a half times the size (144 DPI).
#include "platform/qt/help_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <string>

#include "platform/cp932.h"

namespace penmap::platform {

namespace {

std::string cp932(const char* utf8) { return utf8_to_cp932(utf8).value(); }

// A Help as the program sets it out: prose, and its commands after four blanks.
const char kHelp[] =
    "【どうすればよいか】\r\n"
    "1. 変換前の kuv_temp.pt に戻すには、次を実行します:\r\n"
    "    move /y kuv_temp.pt1 kuv_temp.pt\r\n"
    "2. または:\r\n"
    "    del kuv_temp.pt1\r\n"
    "3. それから、もう一度変換してください。";

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theTextIsSelectableAndTheFirstCommandIsCopied() {
    HelpWindow window(nullptr, cp932("説明"), cp932(kHelp));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("説明"));
    QPlainTextEdit* text = window.text();
    QVERIFY(text->isReadOnly());
    QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(QFontInfo(text->font()).fixedPitch());
    QString lines = QString::fromUtf8(kHelp);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(text->toPlainText(), lines);

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    QVERIFY(window.copy_commands()->isEnabled());
    QTest::mouseClick(window.copy_commands(), Qt::LeftButton);
    QCOMPARE(clipboard->text(), QStringLiteral("move /y kuv_temp.pt1 kuv_temp.pt"));
    QTest::mouseClick(window.copy_all(), Qt::LeftButton);
    QCOMPARE(clipboard->text(), lines);

    // The user selects the line of the first command and copies it.
    clipboard->clear();
    QTextCursor cursor(text->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 4);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->copy();
    QCOMPARE(clipboard->text(), QStringLiteral("move /y kuv_temp.pt1 kuv_temp.pt"));
  }

  void aHelpWithoutCommandsHasTheirButtonOff() {
    HelpWindow window(nullptr, cp932("説明"),
                      cp932("思わぬところで止まりました。\r\n   三つの空白は説明です"));
    QVERIFY(!window.copy_commands()->isEnabled());
    QVERIFY(window.copy_all()->isEnabled());
  }

  // At the offscreen screen's 800 x 600, and there at one and a half times (QT_SCALE_FACTOR
  // 1.5 in the test help_window_test_144), a long Help stays inside the available area.
  void theWindowStaysInsideTheScreen() {
    std::string help;
    for (int i = 0; i < 100; ++i) help += cp932("長い説明の行です。") + "\r\n";
    HelpWindow window(nullptr, cp932("説明"), help);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    QVERIFY2(window.width() <= area.width() && window.height() <= area.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(area.width())
                            .arg(area.height())));
    QVERIFY(window.text()->verticalScrollBar()->maximum() > 0);  // the rest scrolls
  }
};

}  // namespace penmap::platform

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  penmap::platform::HelpWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "help_window_test.moc"

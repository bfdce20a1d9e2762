// The real program (its form description and handlers) on the desktop back end, driven
// through its widgets on Qt's offscreen platform.
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "messages/desktop.h"
#include "messages/help.h"
#include "messages/runtime.h"
#include "platform/cp932.h"
#include "platform/file_service.h"
#include "platform/qt/cell_layout.h"
#include "platform/qt/help_window.h"
#include "platform/qt/qt_runtime.h"

namespace penmap::platform {
namespace {

// The code page 932 bytes of UTF-8 text.
QByteArray sjis(const QString& text) {
  const std::optional<std::string> bytes = utf8_to_cp932(text.toStdString());
  return bytes ? QByteArray::fromStdString(*bytes) : QByteArray("<not cp932>");
}

QByteArray crlf_file(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& line : lines) out += line + "\r\n";
  return out + "\x1a";  // 0x1A: the end-of-file byte the written files end with
}

// A fresh folder as the current directory for one test; the old one comes back after it.
class WorkFolder {
 public:
  WorkFolder() : old_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
  ~WorkFolder() { QDir::setCurrent(old_); }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  bool valid() const { return dir_.isValid() && QDir::currentPath() == path(); }
  QString path() const { return QDir(dir_.path()).canonicalPath(); }
  QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void copy_example(const QString& name) const {
    QFile::copy(QStringLiteral(PENMAP_EXAMPLES_DIR "/") + name, file(name));
  }
  // Every file with its bytes.
  std::map<QString, QByteArray> contents() const {
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(path()).entryList(QDir::Files)) out[name] = read(name);
    return out;
  }

 private:
  QTemporaryDir dir_;
  QString old_;
};

// What a modal dialog showed when the seam met it.
struct Shown {
  QString kind;  // "message", "help" or "file"
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool owned_by_form = false;
  QString owner_title;  // the window that owns it
  bool modal = false;
  bool help_left_it_open = false;
  // file dialogs
  QString directory, name_box;
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  bool native = true;
};

// The real run-time, keeping the error report it was asked to show.
class TestRuntime : public QtRuntime {
 public:
  ErrorReport report;

 protected:
  void show_error(const ErrorReport& shown_report) override {
    report = shown_report;
    QtRuntime::show_error(shown_report);
  }
};

// The real program on a QtRuntime. Each step runs when the program waits for the user
// with nothing to do, one step at a time; when the steps are done, or one has failed, the
// window is closed.
class Session {
 public:
  Session() {
    rt.set_dialog_seam([this](QDialog& dialog) { return meet(dialog); });
    QObject::connect(&driver_, &QTimer::timeout, [this] {
      if (rt.waiting_for_user()) next_step();
    });
  }

  int run() {
    auto files = make_system_file_service();
    driver_.start(5);
    const int status = run_penmap(rt, *files);
    driver_.stop();
    return status;
  }

  QWidget* form() const { return rt.window(); }
  template <class T>
  T* control(const char* name) const {
    return form() ? form()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  void click(const char* name) const {
    QAbstractButton* button = control<QAbstractButton>(name);
    QVERIFY2(button != nullptr, name);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  TestRuntime rt;
  std::deque<std::function<void()>> steps;
  // The answers to the next dialogs; without one a message box gets OK, a file dialog Cancel.
  std::deque<std::function<int(QDialog&)>> answers;
  std::vector<Shown> shown;

 private:
  void next_step() {
    if (steps.empty() || QTest::currentTestFailed()) {
      if (form()) form()->close();
      return;
    }
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  }

  QTimer driver_;

  int meet(QDialog& dialog) {
    Shown s;
    s.title = dialog.windowTitle();
    s.owned_by_form = dialog.parentWidget() == form() && form() != nullptr;
    if (dialog.parentWidget() != nullptr) s.owner_title = dialog.parentWidget()->windowTitle();
    s.modal = dialog.isModal();
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      s.kind = QStringLiteral("message");
      s.text = box->text();
      s.icon = box->icon();
      s.buttons = box->standardButtons();
      if (QAbstractButton* help = box->button(QMessageBox::Help)) {
        help->click();
        s.help_left_it_open = box->clickedButton() == nullptr && box->result() == 0;
      }
    } else if (auto* help = dynamic_cast<HelpWindow*>(&dialog)) {
      s.kind = QStringLiteral("help");
      s.text = help->text()->toPlainText();
    } else if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
      s.kind = QStringLiteral("file");
      s.directory = files->directory().absolutePath();
      if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        s.name_box = edit->text();
      }
      s.filters = files->nameFilters();
      s.mode = files->fileMode();
      s.native = !files->testOption(QFileDialog::DontUseNativeDialog);
    }
    shown.push_back(s);
    if (!answers.empty()) {
      auto answer = std::move(answers.front());
      answers.pop_front();
      return answer(dialog);
    }
    return qobject_cast<QMessageBox*>(&dialog) ? int(QMessageBox::Ok) : int(QDialog::Rejected);
  }
};

// The file dialog's answer: the user picks path and presses Open.
std::function<int(QDialog&)> choose(const QString& path) {
  return [path](QDialog& dialog) {
    auto& files = static_cast<QFileDialog&>(dialog);
    files.selectFile(path);
    dialog.accept();  // refuses a file that does not exist, as the user's Open would
    return dialog.result();
  };
}

const QString kDefName = QStringLiteral("標準色太.def");

// Dark pixels of image inside rect.
int ink(const QImage& image, const QRect& rect) {
  int dark = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  }
  return dark;
}

// Row r of the text area as the user reads it.
QString row(const QtRuntime& rt, int r) {
  return QString::fromStdString(cp932_to_display(rt.text_area().trimmed_row(r)));
}

}  // namespace

class QtRuntimeTest : public QObject {
  Q_OBJECT

 private slots:
  void windowAndControls() {
    WorkFolder dir;
    QVERIFY(dir.valid());
    Session s;
    s.steps.push_back([&] {
      QWidget* form = s.form();
      QVERIFY(form != nullptr);
      QVERIFY(QTest::qWaitForWindowExposed(form));
      QCOMPARE(form->objectName(), QStringLiteral("MAINFORM"));
      QCOMPARE(form->frameGeometry(), QRect(487, 300, 562, 387));
      QCOMPARE(form->windowTitle(), QStringLiteral("Ku-JW(etc)線太-線色変換") +
                                        QString(44, QLatin1Char(' ')) + QStringLiteral("2004/06"));
      const Qt::WindowFlags flags = form->windowFlags();
      QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
      QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
      QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
      QCOMPARE(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));  // sizable
      QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));

      // The 16 x 16 image, and the same design larger.
      for (const int size : {16, 48}) {
        const QImage icon = form->windowIcon().pixmap(size, size).toImage();
        QCOMPARE(icon.size(), QSize(size, size));
        QSet<QRgb> colours;
        for (int y = 0; y < size; ++y) {
          for (int x = 0; x < size; ++x) colours.insert(icon.pixel(x, y) & 0xffffff);
        }
        QCOMPARE(colours, (QSet<QRgb>{0xffffff, 0x0000ff, 0xff0000}));
        if (size == 48) {
          // Cell for cell the small one: the middle pixel of each 3 x 3 block.
          const QImage small = form->windowIcon().pixmap(16, 16).toImage();
          int differ = 0;
          for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
              differ += small.pixel(x, y) != icon.pixel(3 * x + 1, 3 * y + 1);
          }
          QVERIFY2(differ <= 8, qPrintable(QString::number(differ)));
        }
      }

      // The controls in creation order, above the text area.
      struct Expected {
        const char* name;
        const char* kind;
        QString text;
        QRect rect;
      };
      const Expected expected[] = {
          {"RADIO1", "QRadioButton", QStringLiteral("JW(色)->Ku(太)"), {33, 11, 143, 22}},
          {"RADIO2", "QRadioButton", QStringLiteral("Ku(太)->JW(色)"), {198, 11, 143, 22}},
          {"BUTTON1", "QPushButton", QStringLiteral("変換"), {341, 11, 99, 55}},
          {"BUTTON2", "QPushButton", QStringLiteral("設定ファイル(*.def)変更"), {11, 44, 297, 22}},
          {"TEXT1", "QLabel", kDefName, {11, 77, 528, 22}},
          {"BUTTON3", "QPushButton", QStringLiteral("設定確認"), {451, 11, 88, 55}},
      };
      QStringList order;
      for (QObject* child : form->children()) {
        if (child->isWidgetType()) order << child->objectName();
      }
      QCOMPARE(order, (QStringList{"TEXTAREA", "RADIO1", "RADIO2", "BUTTON1", "BUTTON2", "TEXT1",
                                   "BUTTON3"}));
      for (const Expected& e : expected) {
        QWidget* w = s.control<QWidget>(e.name);
        QVERIFY2(w != nullptr && w->inherits(e.kind), e.name);
        QCOMPARE(w->geometry(), e.rect);
        const auto* label = qobject_cast<QLabel*>(w);
        const auto* button = qobject_cast<QAbstractButton*>(w);
        QCOMPARE(label ? label->text() : button->text(), e.text);
        if (auto* push = qobject_cast<QPushButton*>(w)) {
          QVERIFY(!push->isDefault() && !push->autoDefault());
        }
      }
      // Tab stops follow creation order; the label is none. (Within the group, Qt gives the
      // tab to the selected option button only, as groups of option buttons do.)
      QStringList tabs;
      QWidget* w = form;
      do {
        if (w->focusPolicy() != Qt::NoFocus) tabs << w->objectName();
        w = w->nextInFocusChain();
      } while (w != form);
      QCOMPARE(tabs, (QStringList{"RADIO1", "RADIO2", "BUTTON1", "BUTTON2", "BUTTON3"}));

      auto* label = s.control<QLabel>("TEXT1");
      QCOMPARE(label->frameShape(), QFrame::Box);
      QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
      QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);

      // One exclusive group; after the start the remembered direction is selected.
      auto* radio1 = s.control<QRadioButton>("RADIO1");
      auto* radio2 = s.control<QRadioButton>("RADIO2");
      QVERIFY(radio1->group() != nullptr);
      QCOMPARE(radio1->group(), radio2->group());
      QVERIFY(radio1->group()->exclusive());
      QVERIFY(radio1->isChecked());
      QVERIFY(!radio2->isChecked());

      // 80 x 20 cells of 18-pixel rows from the client area's top, a cell in from its left
      // edge, as the controls stand in from it.
      QWidget* area = s.control<QWidget>("TEXTAREA");
      QCOMPARE(area->pos(), QPoint(8, 0));
      QCOMPARE(area->height(), 20 * 18);
      QCOMPARE(area->width() % 80, 0);

      // An option button changes the selection only; the label's click runs nothing.
      s.click("RADIO2");
      QVERIFY(radio2->isChecked());
      QVERIFY(!radio1->isChecked());
      QTest::mouseClick(label, Qt::LeftButton);
    });
    s.steps.push_back([&] {
      QCOMPARE(s.rt.option_state("RADIO2"), 1);
      QCOMPARE(s.rt.option_state("RADIO1"), 0);
      QCOMPARE(row(s.rt, 6), QString());
    });
    QCOMPARE(s.run(), 0);
    QCOMPARE(s.shown.size(), std::size_t{0});
  }

  void startShowsTheRememberedSettings_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("radio2");
    QTest::newRow("first start") << QByteArray() << kDefName << false;
    QTest::newRow("direction 2") << crlf_file({sjis(kDefName), " 2 "}) << kDefName << true;
    // The choice, with the note that it could not be read.
    QTest::newRow("deleted file") << crlf_file({"gone.def", " 1 "})
                                  << QStringLiteral("gone.def（読めません）") << false;
  }
  void startShowsTheRememberedSettings() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, label);
    QFETCH(bool, radio2);
    WorkFolder dir;
    QVERIFY(dir.valid());
    if (!settings.isEmpty()) dir.write("Penmap.cfg", settings);
    Session s;
    s.steps.push_back([&] {
      QCOMPARE(s.control<QLabel>("TEXT1")->text(), label);
      QCOMPARE(s.control<QRadioButton>("RADIO1")->isChecked(), !radio2);
      QCOMPARE(s.control<QRadioButton>("RADIO2")->isChecked(), radio2);
    });
    QCOMPARE(s.run(), 0);
  }

  void overviewListsThePairs() {
    WorkFolder dir;
    QVERIFY(dir.valid());
    Session s;
    s.steps.push_back([&] { s.click("BUTTON3"); });
    s.steps.push_back([&] {
      QCOMPARE(row(s.rt, 6), QStringLiteral("JW(色)--Ku(太)    JW(色)--Ku(太)    "
                                            "JW(色)--Ku(太)    JW(色)--Ku(太)"));
      QCOMPARE(row(s.rt, 7), QStringLiteral("    7 --  1           3 --  2           2 --  3"
                                            "           1 --  4"));
      QCOMPARE(row(s.rt, 8), QStringLiteral("    5 --  5           6 --  6"));
      QCOMPARE(row(s.rt, 9), QString());
      // Painted: ink in the rows printed, none below them.
      QWidget* widget = s.control<QWidget>("TEXTAREA");
      const QImage image = widget->grab().toImage();
      const auto row_rect = [](int row, int first_cell, int cells, int cell_width) {
        return QRect(first_cell * cell_width, row * 18, cells * cell_width, 18);
      };
      QVERIFY(ink(image, row_rect(6, 0, 80, 8)) > 0);
      QVERIFY(ink(image, row_rect(8, 0, 80, 8)) > 0);
      QCOMPARE(ink(image, row_rect(9, 0, 80, 8)), 0);

      // The form font's cells, whatever font stands in for it: the header's 68 bytes and
      // the fourth pair of a full row end inside the window's client area.
      const int cell = widget->width() / 80;
      QCOMPARE(cell, 8);
      const int header_end = widget->x() + int(s.rt.text_area().trimmed_row(6).size()) * cell;
      QCOMPARE(header_end, 8 + 68 * 8);
      QVERIFY2(header_end <= s.form()->width(), qPrintable(QString::number(s.form()->width())));
      const QImage window = s.form()->grab().toImage();
      QVERIFY2(ink(window, row_rect(6, 54, 14, cell).translated(widget->x(), 0)) > 0,
               "the fourth label");
      QVERIFY2(ink(window, row_rect(7, 54, 12, cell).translated(widget->x(), 0)) > 0,
               "the fourth pair");
      // The margin: no ink in the cell before the first column.
      QCOMPARE(ink(window, QRect(0, 6 * 18, widget->x(), 3 * 18)), 0);
    });
    QCOMPARE(s.run(), 0);
    QCOMPARE(s.shown.size(), std::size_t{1});
    QCOMPARE(s.shown[0].kind, QStringLiteral("message"));
    QCOMPARE(s.shown[0].title, QStringLiteral("有効な設定一覧"));
    QCOMPARE(s.shown[0].text, QStringLiteral("御確認ください"));
    QCOMPARE(s.shown[0].icon, QMessageBox::Warning);
    QCOMPARE(s.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(s.shown[0].owned_by_form);
  }

  // The form's frame lies inside its screen's available geometry, at its size: moved the
  // least where its place would put part of it off a small screen (qt_runtime_test_small).
  void formStaysOnTheScreen() {
    const QRect wanted(487, 300, 562, 387);  // the form's own place
    Session s;
    s.steps.push_back([&] {
      QWidget* form = s.form();
      QVERIFY(form != nullptr);
      QVERIFY(QTest::qWaitForWindowExposed(form));
      const QRect work = form->screen()->availableGeometry();
      if (work.contains(wanted)) QSKIP("the form fits this screen: nothing is moved");
      const QRect frame = form->frameGeometry();
      QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(work.width())
                                                    .arg(work.height())));
      QCOMPARE(frame.size(), wanted.size());
      QCOMPARE(frame.x(), std::min(wanted.x(), work.right() + 1 - wanted.width()));
      QCOMPARE(frame.y(), std::min(wanted.y(), work.bottom() + 1 - wanted.height()));
    });
    QCOMPARE(s.run(), 0);
  }

  void chooseDefinitionFile_data() {
    QTest::addColumn<QString>("file");  // "": the dialog is cancelled
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("refusal");  // what the user is told when it is not taken
    const QString none;
    QTest::newRow("chosen") << QStringLiteral("mine.def") << true << none;
    QTest::newRow("cancelled") << QString() << false << none;
    QTest::newRow("name not in code page 932")
        << QStringLiteral("é.def") << false << QString::fromUtf8(messages::kUnwritableNameTextUtf8);
    // 160 characters of two bytes each in code page 932: over 260 bytes, though each part
    // of the path is a name the system takes.
    const QString half(80, QChar(u'図'));
    QTest::newRow("path over 260 bytes in code page 932")
        << half + QLatin1Char('/') + half + QStringLiteral(".def") << false
        << QString::fromUtf8(messages::kNameTooLongTextUtf8);
    QTest::newRow("name with a wildcard")
        << QStringLiteral("a*b.def") << false << QString::fromUtf8(messages::kNameWildcardTextUtf8);
  }
  void chooseDefinitionFile() {
    QFETCH(QString, file);
    QFETCH(bool, taken);
    QFETCH(QString, refusal);
    WorkFolder dir;
    QVERIFY(dir.valid());
    if (!file.isEmpty()) {
      QVERIFY(QDir().mkpath(QFileInfo(dir.file(file)).absolutePath()));
      dir.write(file, "9 4\r\n");
      QVERIFY(QFileInfo::exists(dir.file(file)));
    }
    const QByteArray start_settings = crlf_file({sjis(kDefName), " 1 "});
    Session s;
    if (!file.isEmpty()) s.answers.push_back(choose(dir.file(file)));
    s.steps.push_back([&] {
      s.click("RADIO2");
      s.click("BUTTON2");
    });
    s.steps.push_back([&] {
      QCOMPARE(QDir::currentPath(), dir.path());
      const QByteArray full = sjis(dir.file(file));
      QCOMPARE(dir.read("Penmap.cfg"), taken ? crlf_file({full, " 2 "}) : start_settings);
      QCOMPARE(s.control<QLabel>("TEXT1")->text(), taken ? dir.file(file) : kDefName);
      s.click("BUTTON3");
    });
    s.steps.push_back([&] {
      QCOMPARE(row(s.rt, 7), taken ? QStringLiteral("    9 --  4")
                                   : QStringLiteral("    7 --  1           3 --  2           2 "
                                                    "--  3           1 --  4"));
    });
    QCOMPARE(s.run(), 0);

    QVERIFY(!s.shown.empty());
    const Shown& d = s.shown[0];
    QCOMPARE(d.kind, QStringLiteral("file"));
    QCOMPARE(d.title, QStringLiteral("色－太さ変換定義ファイル指定"));
    QCOMPARE(d.filters, QStringList{QStringLiteral("定義ファイル(*.def) (*.def)")});
    QCOMPARE(d.name_box, QStringLiteral("*.def"));
    QCOMPARE(d.directory, dir.path());
    QCOMPARE(d.mode, QFileDialog::ExistingFile);
    QVERIFY(!d.native);
    QVERIFY(d.owned_by_form);
    if (file.isEmpty() || taken) {
      QCOMPARE(s.shown.size(), std::size_t{2});  // and the overview's box
    } else {
      // The name cannot be handed to the program: the user is told, and nothing is taken.
      QCOMPARE(s.shown.size(), std::size_t{3});
      QCOMPARE(s.shown[1].kind, QStringLiteral("message"));
      QCOMPARE(s.shown[1].title, d.title);
      QCOMPARE(s.shown[1].text, refusal + QLatin1Char('\n') + dir.file(file));
      QCOMPARE(s.shown[1].icon, QMessageBox::Warning);
    }
  }

  // The convert button gives the same files as penmap-headless gives for the same actions.
  void convertTheSampleDrawing() {
    WorkFolder dir;
    QVERIFY(dir.valid());
    dir.copy_example("kuv_temp.pt");
    dir.copy_example("kuv_temp.txt");
    Session s;
    s.steps.push_back([&] {
      s.click("RADIO2");
      s.click("BUTTON1");
    });
    QCOMPARE(s.run(), 0);
    QCOMPARE(s.form(), nullptr);  // the program has ended: no step was left to close it
    QCOMPARE(s.steps.size(), std::size_t{0});
    QCOMPARE(s.shown.size(), std::size_t{0});

    QTemporaryDir other;
    QVERIFY(other.isValid());
    for (const char* name : {"kuv_temp.pt", "kuv_temp.txt"}) {
      QVERIFY(QFile::copy(QStringLiteral(PENMAP_EXAMPLES_DIR "/") + name,
                          other.filePath(QString::fromLatin1(name))));
    }
    QProcess headless;
    headless.setWorkingDirectory(other.path());
    headless.start(QStringLiteral(PENMAP_HEADLESS_PATH), {});
    headless.write("select RADIO2\nclick BUTTON1\n");
    headless.closeWriteChannel();
    QVERIFY(headless.waitForFinished(30000));
    QCOMPARE(headless.exitCode(), 0);

    std::map<QString, QByteArray> expected;
    for (const QString& name : QDir(other.path()).entryList(QDir::Files)) {
      QFile f(other.filePath(name));
      QVERIFY(f.open(QIODevice::ReadOnly));
      expected[name] = f.readAll();
    }
    const auto actual = dir.contents();
    QCOMPARE(actual.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      QVERIFY2(actual.count(name) != 0, qPrintable(name));
      QCOMPARE(actual.at(name), bytes);
    }
    QVERIFY(dir.read("kuv_temp.txt").startsWith("hd\r\n"));
  }

  void closingTheWindow_data() {
    QTest::addColumn<bool>("during_conversion");
    QTest::newRow("while waiting") << false;
    QTest::newRow("during a conversion") << true;
  }
  void closingTheWindow() {
    QFETCH(bool, during_conversion);
    // Long enough (40 MB) that a loaded machine still converts it for a while after its new
    // file appears.
    QByteArray drawing, converted;  // colour 7 takes width 1 with the default pairs
    for (int i = 0; i < 2000000; ++i) {
      drawing += "/ 1 2 3 4 5 7 6 7 9\r\n";
      converted += "/\t 1 2 3 4 5 7 6 7 1\r\n";
    }
    converted += '\x1a';  // the end-of-file byte
    // On a busy machine the conversion may end before the close reaches it: then the drawing
    // is converted, and it is tried again; a few tries are enough to catch it running.
    for (int attempt = 0; attempt < 5; ++attempt) {
      WorkFolder dir;
      QVERIFY(dir.valid());
      dir.write("kuv_temp.pt", drawing);
      dir.write("kuv_temp.txt", "h\r\n");
      std::map<QString, QByteArray> before;
      const auto converting = [&] {
        return !QFileInfo(dir.file("kuv_temp.pt"))
                    .dir()
                    .entryList({"kuv_temp.pt.penmap-*.new"}, QDir::Files)
                    .isEmpty();
      };
      QTimer closer;
      Session s;
      s.steps.push_back([&] {
        before = dir.contents();
        if (!during_conversion) {
          s.form()->close();
          return;
        }
        // Closed as soon as the run writes its new drawing beside the drawing, while it
        // goes on.
        QObject::connect(&closer, &QTimer::timeout, [&] {
          if (converting() && s.form()) s.form()->close();
        });
        closer.start(1);
        s.click("BUTTON1");
      });
      const int status = s.run();
      QCOMPARE(s.form(), nullptr);
      if (during_conversion && !converting() && dir.read("kuv_temp.pt") == converted) {
        QCOMPARE(status, 0);
        continue;  // the drawing was converted before the close came
      }
      // A conversion cut short is no success; a window closed before 変換 is.
      QCOMPARE(status, during_conversion ? 4 : 0);
      // Nothing is written by the close; a run cut short leaves the drawing as it was.
      QCOMPARE(dir.contents(), before);
      return;
    }
    QFAIL("every conversion ended before the window could be closed");
  }

  // The report; its Help button shows the explanation in a window of its own, owned by the
  // report and modal; closed, it leaves the report, whose OK ends the program with the
  // error's number.
  void errorReport() {
    WorkFolder dir;
    QVERIFY(dir.valid());
    dir.write("Penmap.cfg", crlf_file({"x.def", "99999"}));  // overflow
    Session s;
    QCOMPARE(s.run(), 6);
    QCOMPARE(s.shown.size(), std::size_t{2});
    const Shown& report = s.shown[1];
    QCOMPARE(report.title, QStringLiteral("penmap.EXE"));
    QVERIFY2(report.text.endsWith(QStringLiteral("エラー[6]")), qPrintable(report.text));
    QVERIFY(report.text.startsWith(QStringLiteral("\nMAIN [")));
    QCOMPARE(report.icon, QMessageBox::Warning);
    QCOMPARE(report.buttons, QMessageBox::Ok | QMessageBox::Help);
    QVERIFY(report.owned_by_form);
    QVERIFY(report.help_left_it_open);

    const Shown& help = s.shown[0];  // met while the report was open
    QVERIFY(!s.rt.report.help.empty());
    QCOMPARE(help.kind, QStringLiteral("help"));
    QCOMPARE(help.title, QString::fromUtf8(messages::kHelpCaptionUtf8));
    QString explanation = QString::fromStdString(cp932_to_display(s.rt.report.help));
    explanation.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(help.text, explanation);
    QCOMPARE(help.owner_title, QStringLiteral("penmap.EXE"));
    QVERIFY(help.modal);
  }

  // Qt's own texts in the language of the system's locale; the program's stay as they are.
  void dialogInTheUsersLanguage() {
    if (QLocale::system().language() != QLocale::Japanese) {
      QSKIP("needs LANG=ja_JP.UTF-8: the test qt_runtime_test_ja");
    }
    WorkFolder dir;
    QVERIFY(dir.valid());
    Session s;
    QString cancel, name_label;
    s.answers.push_back([&](QDialog& dialog) {
      if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* button = box->button(QDialogButtonBox::Cancel)) cancel = button->text();
      }
      if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))) {
        name_label = label->text();
      }
      return int(QDialog::Rejected);
    });
    s.steps.push_back([&] { s.click("BUTTON2"); });
    QCOMPARE(s.run(), 0);
    QCOMPARE(cancel, QStringLiteral("キャンセル"));
    QVERIFY2(name_label.startsWith(QStringLiteral("ファイル名")), qPrintable(name_label));
    QCOMPARE(s.shown.size(), std::size_t{1});
    QCOMPARE(s.shown[0].title, QStringLiteral("色－太さ変換定義ファイル指定"));
    QCOMPARE(s.control<QPushButton>("BUTTON3"), nullptr);  // the form has closed
  }

  void cellLayout_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("cells");  // column:cells:text, blank-separated
    QTest::newRow("ASCII, blanks and a tab show nothing")
        << QByteArray("ab c\td") << QStringLiteral("0:1:a 1:1:b 3:1:c 5:1:d");
    QTest::newRow("double-byte characters take two cells")
        << sjis(QStringLiteral("x標準y")) << QStringLiteral("0:1:x 1:2:標 3:2:準 5:1:y");
    QTest::newRow("half-width katakana take one")
        << sjis(QStringLiteral("ｱｲ")) << QStringLiteral("0:1:ｱ 1:1:ｲ");
    QTest::newRow("a lead byte at the end stands alone")
        << QByteArray("a\x81") << QStringLiteral("0:1:a 1:1:\\x81");  // a lone lead byte
    QTest::newRow("a byte that does not decode")
        << QByteArray("\x80z") << QStringLiteral("0:1:\\x80 1:1:z");  // 0x80: no character
  }
  void cellLayout() {
    QFETCH(QByteArray, row);
    QFETCH(QString, cells);
    QStringList got;
    for (const CellText& c : layout_row(row.toStdString())) {
      got << QStringLiteral("%1:%2:%3")
                 .arg(c.column)
                 .arg(c.cells)
                 .arg(QString::fromStdString(c.text));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), cells);
  }
};

}  // namespace penmap::platform

// The program's own application object, which loads Qt's translations, in place of the one
// QTEST_MAIN would make.
int main(int argc, char** argv) {
  penmap::platform::QtApplication app(argc, argv);
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
  penmap::platform::QtRuntimeTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "qt_runtime_test.moc"

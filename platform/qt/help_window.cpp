/*
 * Lays out the Help dialog and picks its starting size from the text. The code page 932 input is
 * decoded once in the constructor: the whole text goes into the read-only view, the command into
 * commands_, and the copy buttons later read from those two. The widgets are children of the
 * dialog, which deletes them.
 */
#include "platform/qt/help_window.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "messages/desktop.h"
#include "platform/help_text.h"
#include "platform/qt/qt_text.h"

namespace penmap::platform {
namespace {

constexpr int kColumns = 80;    // half-width cells a line holds
constexpr int kMostLines = 40;  // shown at once; the rest scrolls

}  // namespace

HelpWindow::HelpWindow(QWidget* owner, std::string_view caption, std::string_view help)
    : QDialog(owner),
      text_(new QPlainTextEdit(this)),
      copy_commands_(new QPushButton(shown(messages::kHelpCopyCommands), this)),
      copy_all_(new QPushButton(shown(messages::kHelpCopyAll), this)),
      commands_(shown(copied_command(help))) {
  setObjectName(QStringLiteral("HELP"));
  setWindowTitle(shown(caption));
  setWindowModality(Qt::ApplicationModal);
  setSizeGripEnabled(true);

  text_->setObjectName(QStringLiteral("HELPTEXT"));
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Long lines wrap at the view's width, which is why the height below is counted in wrapped
  // lines.
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setPlainText(shown_lines(help));

  copy_commands_->setObjectName(QStringLiteral("COPYCOMMANDS"));
  // Without a command in the text there is nothing to copy.
  copy_commands_->setEnabled(!commands_.isEmpty());
  // Push buttons in a QDialog are auto-default unless told otherwise; with that off, Enter goes to
  // Close even when a copy button has the focus.
  copy_commands_->setAutoDefault(false);
  copy_all_->setObjectName(QStringLiteral("COPYALL"));
  copy_all_->setAutoDefault(false);
  auto* close = new QPushButton(shown(messages::kHelpClose), this);
  close->setObjectName(QStringLiteral("CLOSE"));
  close->setDefault(true);
  connect(copy_commands_, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(commands_); });
  connect(copy_all_, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(text_->toPlainText()); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy_commands_);
  buttons->addWidget(copy_all_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);

  // 80 cells wide and as high as the wrapped text (at most kMostLines), inside the screen.
  const QFontMetrics metrics(text_->font());
  // The space on both sides that the text cannot use: the view's border and the document's margin.
  const int frame =
      2 * text_->frameWidth() + 2 * static_cast<int>(text_->document()->documentMargin());
  const int text_width = kColumns * metrics.horizontalAdvance(QLatin1Char('0')) + frame +
                         text_->verticalScrollBar()->sizeHint().width();
  int lines = 0;
  for (const QString& line : text_->toPlainText().split(QLatin1Char('\n'))) {
    lines += std::max(1, (metrics.horizontalAdvance(line) + text_width - frame - 1) /
                             std::max(1, text_width - frame));
  }
  lines = std::clamp(lines, 1, kMostLines);
  // The user can shrink the view to 40 cells by three lines.
  text_->setMinimumSize(std::min(text_width, 40 * metrics.horizontalAdvance(QLatin1Char('0'))),
                        3 * metrics.lineSpacing());
  QSize wanted(text_width + layout->contentsMargins().left() + layout->contentsMargins().right(),
               lines * metrics.lineSpacing() + frame + layout->spacing() +
                   close->sizeHint().height() + layout->contentsMargins().top() +
                   layout->contentsMargins().bottom());
  const QScreen* on = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  // Width and height are cut separately to the available area; text that no longer fits is reached
  // by scrolling.
  if (on != nullptr) wanted = wanted.boundedTo(on->availableGeometry().size());
  resize(wanted);
}

}  // namespace penmap::platform

// The start of Qt: its platform, which needs a display, and its translations.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/qt_runtime.h"

namespace penmap::platform {
namespace {

struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};

// What Qt says while its platform starts. Held back: when the platform cannot start, Qt
// would end the process by abort() after several lines of advice; the user gets one line.
QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage>* g_held = nullptr;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void while_starting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    g_held->push_back({type, context.category ? context.category : "", text});
    return;
  }
  const std::string display = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
  if (display.empty() && wayland.empty()) {
    std::fputs(
        "penmap: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "penmap-headless runs without one\n",
        stderr);
  } else {
    // The platform's own reason, when it gave one, is its first warning.
    std::string reason;
    for (const HeldMessage& m : *g_held) {
      if (m.category.rfind("qt.qpa", 0) == 0) {
        reason = m.text.toStdString();
        break;
      }
    }
    std::fprintf(stderr,
                 "penmap: Qt's platform could not start (DISPLAY=%s WAYLAND_DISPLAY=%s%s%s); "
                 "penmap-headless runs without a display\n",
                 display.c_str(), wayland.c_str(), reason.empty() ? "" : ": ", reason.c_str());
  }
  std::fflush(stderr);
  std::_Exit(QtApplication::kNoDisplayStatus);
}

}  // namespace

QtApplication::QtApplication(int& argc, char** argv) {
  std::vector<HeldMessage> held;
  g_held = &held;
  g_previous = qInstallMessageHandler(while_starting);
  app_ = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_previous);
  g_held = nullptr;
  // Started: what was held back is said as it would have been.
  for (const HeldMessage& m : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
    if (g_previous) {
      g_previous(m.type, context, m.text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(m.text));
    }
  }

  // Qt's translations of its own texts, e.g. Debian's qt6-translations-l10n; without
  // them Qt's texts stay English. The program's own texts are not translated.
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QLocale::system(), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator_.get());
  }
}

QtApplication::~QtApplication() = default;

}  // namespace penmap::platform

// Shows the application's real window, section by section through its navigator, and writes a
// picture of each, in the light and in the dark appearance. Run by scripts/screenshots.sh under
// a virtual display with a fixture home; not part of the application.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/icon_registry.h"
#include "app/text_formats.h"
#include "app/vesk_palette.h"
#include "ui/screen_table.h"

namespace {

using morvantide::app::SidebarSection;

// Lets the window settle: posted events, deferred deletions and a few frames of animation.
void settle(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

QPalette darkPalette() {
  QPalette palette;
  const QColor window(36, 36, 40), base(28, 28, 31), text(232, 232, 235), button(48, 48, 53);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, button);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 146));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, button);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, QColor(70, 70, 76));
  palette.setColor(QPalette::Midlight, QColor(58, 58, 63));
  palette.setColor(QPalette::Mid, QColor(44, 44, 48));
  palette.setColor(QPalette::Dark, QColor(20, 20, 22));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(61, 110, 180));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(110, 160, 230));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(120, 120, 126));
  }
  return palette;
}

bool writeTour(morvantide::app::App& app, const QString& folder) {
  auto* window = app.mainWindow();
  QDir().mkpath(folder);
  int index = 0;
  for (const auto section : morvantide::allCases<SidebarSection>()) {
    window->navigator().go(section);
    settle(300);
    QString name = morvantide::app::toQString(morvantide::app::id(section)).toLower();
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString file = QStringLiteral("%1/%2-%3.png").arg(folder).arg(index++, 2, 10, QLatin1Char('0')).arg(name);
    if (!window->grab().save(file)) {
      std::fprintf(stderr, "Could not write %s\n", qPrintable(file));
      return false;
    }
  }
  window->navigator().go(SidebarSection::dashboard);
  settle(200);
  return window->grab().save(folder + QStringLiteral("/window.png"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> arguments{argv[0]};
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Morvantide"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/morvantide/com.brellowfield.morvantide.svg")));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  morvantide::app::IconRegistry::installFallbacks();
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QPalette light = QApplication::style()->standardPalette();

  morvantide::app::App app(morvantide::app::systemPlatformServices(arguments), morvantide::ui::screenTable());
  QApplication::setPalette(light);
  app.start();
  app.mainWindow()->resize(1280, 800);
  // The launch sequence (the Trash digest, the scheduled scan) has ended by the first picture.
  settle(2000);

  bool ok = writeTour(app, out + QStringLiteral("/light"));
  QApplication::setPalette(darkPalette());
  settle(300);
  ok = writeTour(app, out + QStringLiteral("/dark")) && ok;
  return ok ? 0 : 1;
}

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "app/font_warm_up.h"
#include "app/single_instance_guard.h"
#include "engine/cleaning/automation_scheduler.h"
#include "engine/common/location_profile.h"
#include "ui/screen_table.h"

int main(int argc, char** argv) {
  // The arguments exactly as the process received them: each is compared whole, so no option
  // parser may split or merge them first.
  const std::vector<std::string> arguments(argv, argv + argc);

  // Help, the version and a mistyped option are answered before the toolkit starts: no display is
  // needed, no window opens and no running instance is disturbed.
  if (const auto answer = morvantide::app::answerCommandLine(arguments)) {
    std::fputs(answer->text.c_str(), answer->toStandardError ? stderr : stdout);
    return answer->exitStatus;
  }

  // The fonts are prepared beside the toolkit's start and the application's, not after them; so is
  // this platform's table of places (where junk is kept, what is never touched), which the
  // platform's services read once the toolkit is up.
  morvantide::app::FontWarmUp fonts([] { (void)morvantide::engine::linuxLayout(); });
  QApplication application(argc, argv);
  fonts.toolkitStarted();
  morvantide::app::configureApplication();

  // A start by the automation schedule leaves a running instance as it is: the user may be at work
  // in its window. Any other later start hands its arguments to the running one, which shows what
  // they ask for.
  using HandOver = morvantide::app::SingleInstanceGuard::HandOver;
  QStringList handed;
  for (std::size_t i = 1; i < arguments.size(); ++i) handed << QString::fromLocal8Bit(arguments[i].c_str());
  morvantide::app::SingleInstanceGuard guard(morvantide::app::SingleInstanceGuard::defaultSocketPath());
  if (guard.handOverOrListen(morvantide::engine::AutomationScheduler::isScheduledStart(arguments) ? HandOver::leaveAsIs
                                                                                                 : HandOver::showWindow,
                             handed)) {
    fonts.finish();
    return 0;
  }

  morvantide::app::App app(morvantide::app::systemPlatformServices(arguments), morvantide::ui::screenTable());
  QObject::connect(&guard, &morvantide::app::SingleInstanceGuard::activationRequested, &app,
                   &morvantide::app::App::activate);
  app.start();
  // The window's text needed the fonts: they are ready by now.
  fonts.finish();
  return QApplication::exec();
}

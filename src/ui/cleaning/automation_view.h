#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/job_runner.h"
#include "app/kit/tool_screen_frame.h"
#include "app/screen_services.h"

class QCheckBox;
class QComboBox;

namespace morvantide::ui {

// The Automation screen: switches the schedule that starts Morvantide on and off, and picks how
// often it does ("autoScanIntervalDays", which the Settings window edits too). Whether the
// schedule is on is read back from the scheduler when the screen is built and after each request;
// the toggle shows what the scheduler reports, not what was asked, and takes no input while a
// switch is at work. The scheduler works off the
// GUI thread, one request at a time in the order they were made; a request made while another
// runs waits its turn, and a later one made meanwhile takes its place, so the schedule always
// ends as the user last chose, even when the screen is left before it got there.
class AutomationView final : public app::ToolScreenFrame {
  Q_OBJECT

 public:
  explicit AutomationView(const app::ScreenServices& services, QWidget* parent = nullptr);
  ~AutomationView() override;

 private:
  // What is asked of the scheduler.
  enum class Request { readState, enable, disable };
  // What a request left behind: its number, whether the schedule is on afterwards, and what
  // kept a switch from writing or removing the schedule's files.
  struct Outcome {
    std::uint64_t request;
    bool enabled;
    Request asked = Request::readState;
    std::optional<Error> failure;
  };
  struct Queue;
  struct Relay;

  // Hands `request` to the scheduler, after the one running, in place of one still waiting.
  std::uint64_t ask(Request request);
  void toggleSwitched(bool on);
  void frequencyPicked(int index);
  // The stored frequency changed, here or in the Settings window.
  void frequencyChanged();
  void received(const Outcome& outcome);
  // Shows the state: the toggle, whether it takes input, and the picker; showing acts on nothing.
  void showState();

  const app::ScreenServices services_;
  std::shared_ptr<Queue> queue_;
  // Forwards the settings' change notices to this screen while it exists.
  std::shared_ptr<Relay> relay_;
  int subscription_ = 0;
  app::JobHandle drain_;

  // Whether the schedule is on, as last read back.
  bool isEnabled_ = false;
  // Whether the user's last choice is "on": a new frequency is scheduled only then.
  bool wantsEnabled_ = false;
  std::uint64_t lastRequest_ = 0;
  // The last request that the toggle waits for: the first reading, then each switch. The toggle
  // takes no input until it has been answered.
  std::uint64_t lastSwitch_ = 0;
  // The last request answered.
  std::uint64_t answered_ = 0;
  QCheckBox* toggle_;
  QWidget* frequencyRow_;
  QComboBox* frequency_;
};

}  // namespace morvantide::ui

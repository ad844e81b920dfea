#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace morvantide::ui::testing {

// Holds up a worker at a known point: wait() blocks until the test calls release(); reached()
// tells the test that a worker is waiting (or has passed).
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool reached() {
    std::lock_guard lock(mutex_);
    return reached_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool reached_ = false;
};

// Clicks a check box on its indicator, as a user does.
inline void clickCheckBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

// The confirmation box open over `screen`; none when there is none.
inline QMessageBox* openConfirmation(QWidget* screen) {
  auto* box = screen->findChild<QMessageBox*>(QStringLiteral("confirmationDialog"));
  return box != nullptr && box->isVisible() ? box : nullptr;
}

// Clicks the confirmation's button `name` ("confirmButton" or "cancelButton").
inline void answer(QMessageBox* box, const char* name) {
  QTest::mouseClick(box->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
}

}  // namespace morvantide::ui::testing

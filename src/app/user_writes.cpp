/*
 * Tells the user about writes that failed. storeSetting writes a setting through the
 * DefaultsStore; on failure, tellSettingNotSaved builds the reason with fileNotWritten and
 * failureReason and shows it with tellWriteFailed as a warning that deletes itself.
 */
#include "app/user_writes.h"

#include <QMessageBox>

#include <cstring>

#include "app/kit/text_formats.h"

namespace morvantide::app {

QString failureReason(const Error& error) {
  // A nonzero errno gives the system's text for it, in the local encoding; code 0 falls back to
  // the error's own message.
  if (error.code != 0) return QString::fromLocal8Bit(std::strerror(error.code));
  return toQString(error.message);
}

QMessageBox* tellWriteFailed(QWidget* parent, const QString& title, const QString& why) {
  auto* box = new QMessageBox(parent);
  box->setObjectName(QStringLiteral("writeFailedMessage"));
  // The box deletes itself on close, so callers may drop the returned pointer.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(title);
  box->setText(title);
  box->setInformativeText(why);
  box->setStandardButtons(QMessageBox::Ok);
  // open() rather than exec(): the call returns at once, and the box is window-modal over its
  // parent.
  box->open();
  return box;
}

QString fileNotWritten(const std::filesystem::path& file, const Error& error) {
  return QStringLiteral("\u201c%1\u201d could not be written: %2.").arg(toQString(file.string()), failureReason(error));
}

void tellSettingNotSaved(QWidget* parent, const platform::DefaultsStore& defaults, const Error& error) {
  tellWriteFailed(parent, QStringLiteral("The setting could not be saved."),
                  fileNotWritten(defaults.file(), error) +
                      QStringLiteral(" The change holds until Morvantide quits."));
}

bool storeSetting(QWidget* parent, platform::DefaultsStore& defaults, std::string_view key,
                  platform::DefaultsValue value) {
  const auto status = defaults.set(key, std::move(value));
  if (!status) tellSettingNotSaved(parent, defaults, status.error());
  return status.ok();
}

}  // namespace morvantide::app

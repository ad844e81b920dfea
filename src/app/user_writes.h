#pragma once

#include <QString>

#include <filesystem>
#include <string_view>

#include "core/result.h"
#include "platform/defaults_store.h"

class QMessageBox;
class QWidget;

namespace morvantide::app {

// Why a write failed, in the system's words ("No space left on device", "Read-only file system").
QString failureReason(const Error& error);

// Tells the user that a write they asked for did not happen, in a warning opened window-modal over
// `parent` without waiting: `title` says what was not done, `why` the reason. Returns the box
// (object name "writeFailedMessage"), which deletes itself once closed.
QMessageBox* tellWriteFailed(QWidget* parent, const QString& title, const QString& why);

// "“FILE” could not be written: REASON."
QString fileNotWritten(const std::filesystem::path& file, const Error& error);

// Stores a setting the user changed. When the settings file cannot be written, the value still
// holds for this run and the user is told over `parent`. Returns whether it was saved.
bool storeSetting(QWidget* parent, platform::DefaultsStore& defaults, std::string_view key,
                  platform::DefaultsValue value);

// Tells the user over `parent` that a setting could not be saved to the settings file, and why.
void tellSettingNotSaved(QWidget* parent, const platform::DefaultsStore& defaults, const Error& error);

}  // namespace morvantide::app

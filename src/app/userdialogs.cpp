/*
 * Shows any standard exception from a command step in a critical box, using LibraryError's own
 * message when the exception is one.
 */
#include "userdialogs.h"

#include "libraryerror.h"

bool UserDialogs::guarded(QWidget *parent, const std::function<void()> &step) {
  try {
    step();
    return true;
  } catch (const std::exception &error) {
    const auto *libraryError = dynamic_cast<const LibraryError *>(&error);
    message(parent, QMessageBox::Critical,
            libraryError ? libraryError->message() : QString::fromUtf8(error.what()), QMessageBox::Ok);
  }
  return false;
}

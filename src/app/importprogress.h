#pragma once

#include <QString>

// The receiver of progress reports that the import's progress window implements. The tree
// rebuild shows it, hands it a report while it runs and an empty message when it is done.
class ImportProgress {
public:
  virtual ~ImportProgress() = default;
  // Shows the window without blocking.
  virtual void showProgress() = 0;
  // A message names the work and its item; an empty message hides the window.
  virtual void reportProgress(const QString &message, const QString &detail) = 0;

protected:
  ImportProgress() = default;
  Q_DISABLE_COPY_MOVE(ImportProgress)
};

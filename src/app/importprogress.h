#pragma once

#include <QString>

#include "importobserver.h"

// The receiver of progress reports that the import's progress window implements. The tree
// rebuild shows it, hands it reports while it runs and hides it when it is done.
class ImportProgress {
public:
  virtual ~ImportProgress() = default;
  // Shows the window without blocking.
  virtual void showProgress() = 0;
  // Shows what is being done: the kind of work, its item and a detail (see ProgressKind).
  virtual void reportProgress(ProgressKind kind, const QString &text, const QString &detail = QString()) = 0;
  // Hides the window.
  virtual void hideProgress() = 0;

protected:
  ImportProgress() = default;
  Q_DISABLE_COPY_MOVE(ImportProgress)
};

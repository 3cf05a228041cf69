#pragma once

#include <QObject>
#include <QUndoStack>

#include <functional>

#include "librarysnapshot.h"

class OidEntry;
class OidLibrary;

// Undo and redo for the commands that change the library. Each command runs through record()
// and becomes one step, kept as snapshots of the library before and after it; undo and redo put
// the library back into one of them and say so through restored(). The stack is clean while the
// library is in the state last saved or opened.
class LibraryHistory final : public QObject {
  Q_OBJECT

public:
  // How many steps are kept; older ones are forgotten.
  static constexpr int kStepLimit = 100;

  explicit LibraryHistory(OidLibrary &library, QObject *parent = nullptr);
  ~LibraryHistory() override;
  Q_DISABLE_COPY_MOVE(LibraryHistory)

  QUndoStack &stack() { return m_stack; }

  // Runs `change` and records what it did to the library as one step named `text`. The step is
  // about `subject` (an entry of the library before the change, or nullptr) and about the entry
  // that `change` returns (one of the library after it, or nullptr): undo selects the first
  // again, redo the second. A change that leaves the library as it was records nothing; returns
  // whether a step was recorded.
  bool record(const QString &text, const OidEntry *subject, const std::function<const OidEntry *()> &change);
  // Forgets every step: the library as it is now is where the history starts (a new or opened
  // document).
  void reset();

Q_SIGNALS:
  // Undo or redo has put the library into another state. `focus` is the position in it of the
  // entry the step is about, or -1. Entries that exist in both states keep their objects.
  void restored(int focus);

private:
  friend class LibraryStep;
  // Puts the library into `state`, reports it and returns the state as now held.
  LibrarySnapshot restore(const LibrarySnapshot &state, int focus);

  OidLibrary &m_library;
  QUndoStack m_stack;
  LibrarySnapshot m_current;  // the library's state after the last step, undo or redo
};

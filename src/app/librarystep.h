#pragma once

#include <QUndoCommand>

#include "librarysnapshot.h"

class LibraryHistory;

// One step of the library's history: the library before and after a command, and the position
// of the entry the step is about in each (-1 for none). Pushed after the command ran, so its
// first redo does nothing.
class LibraryStep final : public QUndoCommand {
public:
  struct State {
    LibrarySnapshot library;
    int focus = -1;
  };

  LibraryStep(LibraryHistory &history, const QString &text, State before, State after);
  Q_DISABLE_COPY_MOVE(LibraryStep)

  void undo() override;
  void redo() override;

private:
  LibraryHistory &m_history;
  State m_before;
  State m_after;
  bool m_done = true;
};

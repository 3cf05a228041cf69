#include "librarystep.h"

#include "libraryhistory.h"

LibraryStep::LibraryStep(LibraryHistory &history, const QString &text, State before, State after)
    : QUndoCommand(text), m_history(history), m_before(std::move(before)), m_after(std::move(after)) {}

void LibraryStep::undo() {
  // Kept as restored: its entries' objects are the ones the library holds now.
  m_before.library = m_history.restore(m_before.library, m_before.focus);
}

void LibraryStep::redo() {
  if (m_done) {
    m_done = false;  // the command itself did the work
    return;
  }
  m_after.library = m_history.restore(m_after.library, m_after.focus);
}

/*
 * Turns each library change into an undo step by taking snapshots of the library around a
 * callback, and puts snapshots back when those steps are undone or redone. m_current holds the
 * state after the latest record, reset, undo or redo (or construction) and is passed as the base
 * for the next snapshot. Steps are pushed already done, so the stack's first redo of each is a
 * no-op handled by the step itself.
 */
#include "libraryhistory.h"

#include "librarystep.h"
#include "oidlibrary.h"

LibraryHistory::LibraryHistory(OidLibrary &library, QObject *parent)
    : QObject(parent), m_library(library), m_current(LibrarySnapshot::take(library)) {
  m_stack.setUndoLimit(kStepLimit);
}

LibraryHistory::~LibraryHistory() = default;

bool LibraryHistory::record(const QString &text, const OidEntry *subject,
                            const std::function<const OidEntry *()> &change) {
  // Taken again rather than trusted: whatever changed the library since the last step belongs
  // to the state this step goes back to.
  const LibrarySnapshot before = LibrarySnapshot::take(m_library, m_current);
  const OidEntry *result = change();
  const LibrarySnapshot after = LibrarySnapshot::take(m_library, before);
  m_current = after;
  // The new state is kept in m_current before this check, so an unchanged library still refreshes
  // the base but pushes no step.
  if (after.sharesStateWith(before)) return false;
  m_stack.push(
      new LibraryStep(*this, text, {before, before.indexOf(subject)}, {after, after.indexOf(result)}));
  return true;
}

void LibraryHistory::reset() {
  m_stack.clear();
  m_current = LibrarySnapshot::take(m_library);
}

LibrarySnapshot LibraryHistory::restore(const LibrarySnapshot &state, int focus) {
  // The restored snapshot replaces m_current, so the next record starts from the state undo or
  // redo produced.
  m_current = state.restore(m_library, m_current);
  Q_EMIT restored(focus);
  return m_current;
}

/*
 * Drives the editor panel through its three modes and tracks whether the fields differ from what
 * was last shown or stored. show() fills or clears the EntryEditor and resets the edited flag.
 * store() writes the fields into an entry inside a LibraryHistory record, creating the entry first
 * when none is shown. settlePendingEdits() and confirmSelectionChange() ask the user before edits
 * would be lost. setShown() and setEdited() emit only on a real change, so listeners see each
 * transition once.
 */
#include "editorpanel.h"

#include <QStringList>

#include "entryeditor.h"
#include "librarydocument.h"
#include "libraryhistory.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "userdialogs.h"

EditorPanel::EditorPanel(EntryEditor &editor, LibraryDocument &document, UserDialogs &dialogs, QWidget *owner)
    : m_editor(editor), m_document(document), m_dialogs(dialogs), m_owner(owner) {
  // An edit taken back leaves nothing to apply.
  connect(&m_editor, &EntryEditor::edited, this, [this] { setEdited(m_editor.differsFromShown()); });
}

void EditorPanel::show(Mode mode, OidEntry *entry) {
  // Entry mode needs an entry; without one, the panel falls back to a blank new entry.
  if (mode == Mode::Entry && !entry) mode = Mode::NewEntry;
  if (mode == Mode::Entry) {
    m_editor.fill(*entry);
    // The lookup lines depend on the lookup name that fill() has just put into the editor, so this
    // call comes after it.
    showLookup();
  } else {
    m_editor.clear();
  }
  m_editor.setControlsEnabled(mode != Mode::Empty);
  setEdited(false);
  // setShown() comes last, so listeners of shownChanged() find the editor already filled and the
  // edited flag already cleared.
  setShown(mode, mode == Mode::Entry ? entry : nullptr);
}

void EditorPanel::showLookup() {
  QStringList lines;
  const QString name = m_editor.lookupName();
  if (!name.isEmpty()) m_document.library().fillWithLookup(lines, name);
  m_editor.setLookupLines(lines);
}

void EditorPanel::store() {
  // Captured before the step runs, because setShown() inside the step changes m_entry when a new
  // entry is added.
  OidEntry *const target = m_entry;  // none for a new entry
  const QString step = target ? QStringLiteral("Apply") : QStringLiteral("Add OID");
  // The lambda does the work of the recorded step and returns the entry it changed.
  m_document.history().record(step, target, [&]() -> const OidEntry * {
    OidEntry *entry = target;
    if (!entry) {
      // Added while its name is still empty, so it replaces no entry of the name it gets below.
      auto created = std::make_unique<OidEntry>();
      entry = created.get();
      m_document.library().add(std::move(created));
    }
    // Cleared before the fields are stored, so listeners of entryRenamed() already see the panel
    // as not edited.
    setEdited(false);
    const QString name = m_editor.composedName();
    m_editor.storeFields(*entry);
    m_editor.keepFieldsAsShown();
    // Only a changed name moves the panel to the entry and rebuilds the tree. composedName()
    // always holds two '|' separators, so it never matches the empty name of an entry just
    // created.
    if (name != entry->name) {
      entry->name = name;
      setShown(Mode::Entry, entry);
      Q_EMIT entryRenamed(entry);
    }
    return entry;
  });
  m_document.setChanged(true);
}

void EditorPanel::apply() {
  // With nothing shown there are no fields to store, and editsClosed() is not emitted either.
  if (m_mode == Mode::Empty) return;
  store();
  Q_EMIT editsClosed();
}

void EditorPanel::cancel() {
  // Showing the same mode and entry again refills the fields from the library (or clears them for
  // a new entry) and drops the edits.
  show(m_mode, m_entry);
  Q_EMIT editsClosed();
}

void EditorPanel::applyPendingEdits() {
  // A new entry is left alone here; only an entry of the library is applied.
  if (m_mode == Mode::Entry && m_edited) apply();
}

QMessageBox::StandardButton EditorPanel::askToApplyEdits() {
  return m_dialogs.message(m_owner, QMessageBox::Question,
                           QStringLiteral("Data was edited.\r\nApply the changes?"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

bool EditorPanel::settlePendingEdits() {
  // Without edits no question is asked, and the command goes on.
  if (!m_edited) return true;
  const QMessageBox::StandardButton answer = askToApplyEdits();
  if (answer == QMessageBox::Yes) {
    // A new entry is stored as Apply stores it.
    apply();
    return true;
  }
  // No lets the command go on with the edits dropped; Cancel returns false and stops it.
  return answer == QMessageBox::No;
}

bool EditorPanel::confirmSelectionChange() {
  if (!m_edited) return true;
  const QMessageBox::StandardButton answer = askToApplyEdits();
  if (answer == QMessageBox::No) return true;
  if (answer == QMessageBox::Yes) {
    // New entries are stored only by Apply; their edits stay pending.
    if (m_mode == Mode::Entry) store();
    m_document.setChanged(true);
  }
  // Yes and Cancel both return false, so the selection stays on the shown entry.
  return false;
}

void EditorPanel::letDiscardedEntryGo() {
  if (!m_entry) return;
  const OidLibrary &library = m_document.library();
  // A linear scan by pointer: the shown entry counts as kept only if the library still holds that
  // very object.
  for (int i = 0, n = library.count(); i < n; ++i) {
    if (library.entry(i) == m_entry) return;
  }
  // Empty mode clears the fields, so any unapplied edits go along with the entry.
  show(Mode::Empty);
}

void EditorPanel::setPartialActive(bool active) {
  if (active == m_partialActive) return;
  m_partialActive = active;
  Q_EMIT partialActiveChanged(active);
}

void EditorPanel::setShown(Mode mode, OidEntry *entry) {
  if (mode == m_mode && entry == m_entry) return;
  m_mode = mode;
  m_entry = entry;
  Q_EMIT shownChanged();
}

void EditorPanel::setEdited(bool edited) {
  if (edited == m_edited) return;
  m_edited = edited;
  Q_EMIT editedChanged(edited);
}

#pragma once

#include <QMessageBox>
#include <QObject>

class EntryEditor;
class LibraryDocument;
class OidEntry;
class QWidget;
class UserDialogs;

// The editor panel's state and the work on it. The panel (an EntryEditor) shows an entry of the
// library, a new entry that does not exist yet, or nothing; it may hold edits not applied yet;
// and while partial selection is on, the panel is out of use. Every change of this state is
// signalled, so that the window's commands and widgets follow it without watching the user's
// input. Showing an entry fills the editor; Apply writes the editor's fields into the library as
// one undo step. Before the panel's content goes, the user is asked about edits not applied yet
// ("Data was edited. / Apply the changes?"). The editor, the document and the dialogs must
// outlive the panel; questions open over `owner`.
class EditorPanel final : public QObject {
  Q_OBJECT

public:
  // What the panel shows: an entry of the library, a new entry, or nothing (its controls
  // disabled).
  enum class Mode { Entry, NewEntry, Empty };

  EditorPanel(EntryEditor &editor, LibraryDocument &document, UserDialogs &dialogs, QWidget *owner);
  Q_DISABLE_COPY_MOVE(EditorPanel)

  Mode mode() const { return m_mode; }
  // The entry shown, owned by the library; nullptr unless the mode is Entry.
  OidEntry *entry() const { return m_entry; }
  // Whether the user changed the panel's fields since they were filled or stored.
  bool isEdited() const { return m_edited; }
  // Whether partial selection is on (the panel is then disabled).
  bool isPartialActive() const { return m_partialActive; }

  // Fills the panel from `entry` with its lookup table (mode Entry; without an entry the mode
  // becomes NewEntry), or clears it to a new entry's defaults. Edits not applied are dropped.
  void show(Mode mode, OidEntry *entry = nullptr);
  // Apply: writes the fields into the shown entry, or into a new entry added to the library, as
  // one undo step ("Apply" or "Add OID"), and marks the document changed; then editsClosed().
  // When the entry's name changes, the panel shows it as an entry of the library and
  // entryRenamed() is emitted inside the step. Nothing happens while the panel shows nothing.
  void apply();
  // Cancel: shows the entry again as the library holds it; then editsClosed().
  void cancel();
  // Applies the edits of a shown entry of the library, if there are any (before a save under a
  // new name).
  void applyPendingEdits();
  // Before a command that empties the panel: asks about edits not applied. Yes applies them (a
  // new entry is stored), No drops them; false for Cancel, which stops the command.
  bool settlePendingEdits();
  // Before the tree's selection moves away from the shown entry: asks about edits not applied.
  // No lets the selection move; Yes stores an entry of the library (a new entry's edits stay
  // pending) and Cancel keeps them, and both keep the selection where it is.
  bool confirmSelectionChange();
  void setPartialActive(bool active);
  // After the library has discarded entries: the panel never keeps one, it shows nothing instead.
  void letDiscardedEntryGo();

Q_SIGNALS:
  // mode() or entry() changed.
  void shownChanged();
  // isEdited() turned to `edited`.
  void editedChanged(bool edited);
  // isPartialActive() turned to `active`.
  void partialActiveChanged(bool active);
  // The stored entry got a new name: the tree has to be rebuilt around it, within the undo step
  // that renamed it.
  void entryRenamed(const OidEntry *entry);
  // Apply or Cancel has ended the edits: the entry's node is to be selected again.
  void editsClosed();

private:
  void store();
  // "Data was edited. / Apply the changes?" with Yes, No and Cancel.
  QMessageBox::StandardButton askToApplyEdits();
  void setShown(Mode mode, OidEntry *entry);
  void setEdited(bool edited);
  void showLookup();

  EntryEditor &m_editor;
  LibraryDocument &m_document;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  Mode m_mode = Mode::Empty;
  OidEntry *m_entry = nullptr;
  bool m_edited = false;
  bool m_partialActive = false;
};

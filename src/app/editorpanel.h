#pragma once

#include <QObject>

class EntryEditor;
class LibraryDocument;
class OidEntry;

// The editor panel's state and the work on it. The panel (an EntryEditor) shows an entry of the
// library, a new entry that does not exist yet, or nothing; it may hold edits not applied yet;
// and while partial selection is on, the panel is out of use. Every change of this state is
// signalled, so that the window's commands and widgets follow it without watching the user's
// input. Showing an entry fills the editor; storing writes the editor's fields into the library
// as one undo step. The editor and the document must outlive the panel.
class EditorPanel final : public QObject {
  Q_OBJECT

public:
  // What the panel shows: an entry of the library, a new entry, or nothing (its controls
  // disabled).
  enum class Mode { Entry, NewEntry, Empty };

  EditorPanel(EntryEditor &editor, LibraryDocument &document, QObject *parent = nullptr);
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
  // Writes the fields into the shown entry, or into a new entry added to the library, as one
  // undo step ("Apply" or "Add OID"), and marks the document changed. Edits are then applied.
  // When the entry's name changes, the panel shows it as an entry of the library and
  // entryRenamed() is emitted inside the step.
  void store();
  void setPartialActive(bool active);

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

private:
  void setShown(Mode mode, OidEntry *entry);
  void setEdited(bool edited);
  void showLookup();

  EntryEditor &m_editor;
  LibraryDocument &m_document;
  Mode m_mode = Mode::Empty;
  OidEntry *m_entry = nullptr;
  bool m_edited = false;
  bool m_partialActive = false;
};

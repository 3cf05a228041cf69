#include "editorpanel.h"

#include <QStringList>

#include "entryeditor.h"
#include "librarydocument.h"
#include "libraryhistory.h"
#include "oidentry.h"
#include "oidlibrary.h"

EditorPanel::EditorPanel(EntryEditor &editor, LibraryDocument &document, QObject *parent)
    : QObject(parent), m_editor(editor), m_document(document) {
  connect(&m_editor, &EntryEditor::edited, this, [this] { setEdited(true); });
}

void EditorPanel::show(Mode mode, OidEntry *entry) {
  if (mode == Mode::Entry && !entry) mode = Mode::NewEntry;
  if (mode == Mode::Entry) {
    m_editor.fill(*entry);
    showLookup();
  } else {
    m_editor.clear();
  }
  m_editor.setControlsEnabled(mode != Mode::Empty);
  setEdited(false);
  setShown(mode, mode == Mode::Entry ? entry : nullptr);
}

void EditorPanel::showLookup() {
  QStringList lines;
  const QString name = m_editor.lookupName();
  if (!name.isEmpty()) m_document.library().fillWithLookup(lines, name);
  m_editor.setLookupLines(lines);
}

void EditorPanel::store() {
  if (m_mode == Mode::Empty) return;
  OidEntry *const target = m_entry;  // none for a new entry
  const QString step = target ? QStringLiteral("Apply") : QStringLiteral("Add OID");
  m_document.history().record(step, target, [&]() -> const OidEntry * {
    OidEntry *entry = target;
    if (!entry) {
      // Added while its name is still empty, so it replaces no entry of the name it gets below.
      entry = new OidEntry;
      m_document.library().add(entry);
    }
    setEdited(false);
    const QString name = m_editor.composedName();
    m_editor.storeFields(*entry);
    if (name != entry->name) {
      entry->name = name;
      setShown(Mode::Entry, entry);
      Q_EMIT entryRenamed(entry);
    }
    return entry;
  });
  m_document.setChanged(true);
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

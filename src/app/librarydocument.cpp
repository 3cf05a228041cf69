/*
 * Owns the edited library, a separate library for partial copies and the undo history, and runs
 * the file commands over them. The changed flag follows the history: setChanged(false) marks the
 * undo stack clean, and each later index change recomputes the flag from the stack, emitting
 * changedStateChanged only when it really flips. Every write runs the library's save inside the
 * dialogs' guarded call, and only a successful one moves the file name, the flag and the recent
 * files. File names and folders come from the chooser.
 */
#include "librarydocument.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

#include "filechooser.h"
#include "folderpath.h"
#include "libraryhistory.h"
#include "lookupstore.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "selectioncopy.h"
#include "userdialogs.h"

LibraryDocument::LibraryDocument(FileChooser &files, UserDialogs &dialogs, QWidget *owner)
    : m_files(files),
      m_dialogs(dialogs),
      m_owner(owner),
      m_library(std::make_unique<OidLibrary>()),
      m_partialLibrary(std::make_unique<OidLibrary>()),
      m_history(std::make_unique<LibraryHistory>(*m_library)) {
  // New steps, undo and redo all move the stack index, so the flag follows them without callers
  // setting it.
  connect(&m_history->stack(), &QUndoStack::indexChanged, this, &LibraryDocument::followHistory);
}

LibraryDocument::~LibraryDocument() = default;

void LibraryDocument::setChanged(bool changed) {
  // The history then counts from here: undo leads away from the saved state.
  if (!changed) m_history->stack().setClean();
  // setClean runs even when the flag was already false, so saving twice moves the clean point to
  // the present step.
  if (changed == m_changed) return;
  m_changed = changed;
  Q_EMIT changedStateChanged(changed);
}

void LibraryDocument::followHistory() {
  const bool changed = !m_history->stack().isClean();
  if (changed == m_changed) return;
  m_changed = changed;
  Q_EMIT changedStateChanged(changed);
}

int LibraryDocument::deleteEntries(const QString &name, bool wholeName,
                                   const std::function<bool(const OidEntry &)> &shown) {
  // One predicate serves both to find the undo subject and to remove, so both see the same
  // entries.
  const auto deleted = [&](const OidEntry &entry) {
    return (wholeName ? entry.name == name : entry.name.startsWith(name)) && (!shown || shown(entry));
  };
  const OidEntry *first = nullptr;  // selected again by undo
  // Stops at the first match in library order; with no match, first stays nullptr.
  for (int i = 0, n = m_library->count(); i < n && !first; ++i) {
    const OidEntry *entry = std::as_const(*m_library).entry(i);
    if (deleted(*entry)) first = entry;
  }
  const int before = m_library->count();
  // The change returns nullptr, so redo selects nothing. When nothing matched, record pushes no
  // step, yet the library is still marked changed.
  m_history->record(QStringLiteral("Delete OID"), first, [&] {
    m_library->removeIf(deleted);
    return nullptr;
  });
  setChanged(true);
  // Example: name "a|", wholeName false, entries "a|g|x", "a|g|y", "b|g|z": 3 before, 1 after,
  // returns 2.
  return before - m_library->count();
}

bool LibraryDocument::askToSave(const QString &secondLine) {
  if (!m_changed) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(m_owner, QMessageBox::Warning,
                        QStringLiteral("Your latest changes have not been saved yet.\n\r") + secondLine,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    save();
    // Save may fail or be abandoned (Save As without a chosen file); the flag then stays true and
    // the command stops.
    return !m_changed;
  }
  // No lets the command go on; the library stays changed until another one replaces it, since
  // the command may still be cancelled (a file dialog closed without a choice).
  return answer == QMessageBox::No;
}

void LibraryDocument::reset() {
  m_fileName.clear();
  m_library->clear();
  m_history->reset();
  setChanged(false);
  Q_EMIT fileNameChanged();
}

bool LibraryDocument::open(const QString &path) {
  m_library->clear();
  QString message;
  // The library is cleared before loading, so on a failed guarded call it holds only what was
  // read, while the file name and history stay as they were.
  if (!m_dialogs.guarded(m_owner, [&] { message = m_library->loadFile(path); })) return false;
  // A non-empty text from loadFile means the file was not taken; it is shown as information and
  // the open fails.
  if (!message.isEmpty()) {
    m_dialogs.message(m_owner, QMessageBox::Information, message, QMessageBox::Ok);
    return false;
  }
  m_fileName = path;
  // The history restarts on the new content, so undo cannot lead back into the previous file.
  m_history->reset();
  setChanged(false);
  Q_EMIT fileNameChanged();
  return true;
}

bool LibraryDocument::write(OidLibrary &library, const QString &path) {
  return m_dialogs.guarded(m_owner, [&] { library.saveToFile(path); });
}

bool LibraryDocument::save() {
  // Without a file name Save turns into Save As, dialog included.
  if (m_fileName.isEmpty()) return saveAs();
  Q_EMIT statusText(QStringLiteral("Saving..."));
  if (!write(*m_library, m_fileName)) {
    Q_EMIT saveEnded(false);
    return false;
  }
  setChanged(false);
  m_files.addRecentFile(m_fileName);
  Q_EMIT saveEnded(true);
  return true;
}

QString LibraryDocument::fileToSaveAs() {
  // The dialog starts with the library's own name; a file chosen that exists already is
  // replaced only when the user says so, otherwise the dialog comes back.
  QString prefill = m_fileName;
  for (;;) {
    const QString path =
        m_files.libraryToSave(QStringLiteral("Save Complete Library As"), m_files.libraryFolder(), prefill);
    // An empty path (dialog cancelled) or a file that does not exist yet ends the loop at once.
    if (path.isEmpty() || !QFileInfo::exists(path)) return path;
    const QMessageBox::StandardButton answer = m_dialogs.message(
        m_owner, QMessageBox::Warning,
        QDir::toNativeSeparators(path) + QStringLiteral("\r\nalready exists. Do you want to replace it?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes) return path;
    // Any answer other than Yes or No, such as closing the box, cancels the whole Save As.
    if (answer != QMessageBox::No) return QString();
    // The dialog reopens on the rejected path so the user can change it.
    prefill = path;
  }
}

bool LibraryDocument::saveAs() {
  Q_EMIT aboutToSaveAs();
  const QString path = fileToSaveAs();
  if (path.isEmpty()) return false;
  Q_EMIT statusText(QStringLiteral("Saving..."));
  // A failed save changes neither the file name nor the stored folder: a folder that cannot
  // be written (or read, as /proc/sys/) must not become the next dialog's start.
  if (!write(*m_library, path)) {
    Q_EMIT saveEnded(false);
    return false;
  }
  m_files.useLibraryFile(path);
  m_fileName = path;
  setChanged(false);
  m_files.addRecentFile(m_fileName);
  Q_EMIT fileNameChanged();
  Q_EMIT saveEnded(true);
  return true;
}

void LibraryDocument::saveForMonitor() {
  Q_EMIT aboutToSaveAs();
  const QString folder = m_files.monitorFolder() + QStringLiteral("volqlibs");
  QDir().mkpath(folder);
  // With a file name the copy goes under the same file name into the monitor folder; the
  // document's file, flag and recent list are left alone.
  if (!m_fileName.isEmpty()) {
    write(*m_library, folderpath::withTrailingSeparator(folder, EmptyFolder::Root, QDir::separator()) +
                          QFileInfo(m_fileName).fileName());
    return;
  }
  // Without one, the user picks a name, and only a successful write makes it the document's file,
  // unchanged.
  const QString path =
      m_files.libraryToSave(QStringLiteral("Save for Volq Network Monitor"), folder, QString());
  if (path.isEmpty()) return;
  if (!write(*m_library, path)) return;
  m_fileName = path;
  setChanged(false);
  m_files.addRecentFile(m_fileName);
  Q_EMIT fileNameChanged();
}

bool LibraryDocument::savePartial(const std::vector<OidEntry *> &entries) {
  // Example: partial folder plus "Partial " and "net.lib" gives "Partial net.lib"; with no file
  // name the proposal ends in "Partial ".
  const QString prefill =
      m_files.partialFolder() + QStringLiteral("Partial ") + QFileInfo(m_fileName).fileName();
  const QString path = m_files.libraryToSave(QStringLiteral("Save Partial Selection As"), QString(), prefill);
  if (path.isEmpty()) return false;
  // The selection goes into the separate partial library, so the main library and its history are
  // not touched.
  copyPartialSelection(*m_library, entries, *m_partialLibrary);
  if (!write(*m_partialLibrary, path)) return false;
  // Only a successful write updates the remembered partial file.
  m_files.usePartialFile(path);
  return true;
}

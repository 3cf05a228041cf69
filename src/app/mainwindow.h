#pragma once

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>
#include <memory>

#include "programfolder.h"

class EntryEditor;
class ImportProgress;
class LibraryTreeView;
class MibImportCommand;
class PartialSelectionBox;
class QAction;
class QLabel;
class SettingsStore;
class TOidData;
class TOidFile;
class TProgressForm;
class Tlogwindow;
class Tsearchdlg;
class UserDialogs;

// The main window: menus, the tree of the library's entries on the left, the entry editor on
// the right, the partial-selection box under the tree and a status bar. It keeps the document's
// state (the library, its file name, the changed flags, the shown entry) and wires the commands
// to the tree, the editor panel and the dialogs, which are classes of their own. Every question
// and file dialog goes through the UserDialogs it is given; settings through the SettingsStore.
class TForm1 final : public QMainWindow {
  Q_OBJECT

public:
  // What the editor panel shows: an entry of the library, a new entry that does not exist yet,
  // or nothing (disabled).
  enum class EditorMode { Entry, NewEntry, Empty };

  // Builds the window and runs FormCreate: reads the stored folders and opens commandLineFile
  // when it is not empty. settings and dialogs must outlive the window.
  TForm1(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs, QString commandLineFile,
         QWidget *parent = nullptr);
  ~TForm1() override;
  Q_DISABLE_COPY_MOVE(TForm1)

  // The program's title and version, and the caption prefix.
  const QString &aboutstring() const { return m_aboutstring; }
  const QString &captionstring() const { return m_captionstring; }

  // Document state, read by tests and by the commands of later features.
  TOidFile &oidlist() { return *m_oidlist; }
  const QString &filename() const { return m_filename; }
  bool listchanged() const { return m_listchanged; }
  void setListchanged(bool changed) { m_listchanged = changed; }
  bool entrychanged() const { return m_entrychanged; }
  TOidData *current() const { return m_current; }
  EditorMode editorMode() const { return m_mode; }
  bool partialActive() const { return m_partialActive; }
  const QString &volqpath() const { return m_volqpath; }
  const QString &mibpath() const { return m_mibpath; }
  const QString &oidpath() const { return m_oidpath; }
  const QString &partialFilepath() const { return m_partialFilepath; }
  QString statusText() const;

  LibraryTreeView *treeview() const { return m_tree; }
  EntryEditor *editorPanel() const { return m_editor; }
  PartialSelectionBox *partialBox() const { return m_partialBox; }

  // The import's progress window, once it exists; nullptr before.
  void setProgressWindow(ImportProgress *progress) { m_progress = progress; }

  // The windows of the import and the search, made hidden once the window is built.
  TProgressForm *progressForm() const { return m_progressForm; }
  Tlogwindow *logwindow() const { return m_logwindow; }
  Tsearchdlg *searchdlg() const { return m_searchdlg; }
  MibImportCommand &importCommand() { return *m_import; }
  bool importRunning() const { return m_importRunning; }
  // The node at which the last search stopped; invalid for none (also after every rebuild).
  QModelIndex findpos() const { return m_findpos; }

  void FormCreate();
  void FormDestroy();

  // Tree and editor panel.
  void RebuildTree();
  void ShowEntry(EditorMode mode, TOidData *entry = nullptr);
  void StoreEntry(TOidData *target);
  void MarkEntryChanged();
  void ShowLookup();
  void SelectCurrentNode();
  bool TreeviewChanging(const QModelIndex &from, const QModelIndex &to);
  void TreeviewChange(const QModelIndex &node);
  void TreeviewCheckBoxClick(const QModelIndex &node, bool checked);
  void ChangesApplyActionExecute();
  void ChangesCancelActionExecute();
  void Add1Click();
  void Delete1Click();
  void ActionList1Update();

  // File commands.
  bool AskToSave();
  bool FormCloseQuery();
  void NewOIDFile1Click();
  void Open1Click();
  void OpenLibraryFile(const QString &path);
  void Save1Click();
  void SaveAs1Click();
  void SaveToVOLQ1Click();

  // Partial selection.
  void POPrepareActionExecute();
  void POAllActionExecute();
  void PONoneActionExecute();
  void POCancelActionExecute();
  void POSaveActionExecute();
  void SetSubtreeCheck(const QModelIndex &node, bool checked);
  void UpdateCounterLabel();

  // Import.
  void MIB1Click();
  void ShowLog1Click();

  // Search and replace.
  void FindActionExecute();
  void FindNextActionExecute();
  void FindPreviousActionExecute();
  void Findreplace1Click();
  void SearchStep(bool forward);
  bool NodeMatches(const QModelIndex &node) const;
  void ReplaceInEntries();

  void Exit1Click();
  void Help2Click();
  void About1Click();

  void setStatusText(const QString &text);

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildWidgets();
  void buildActions();
  void createWindows();
  QAction *makeAction(const char *objectName, const QString &text, void (TForm1::*handler)());
  void setCaption();
  void scheduleUpdate();
  bool askToSave(const QString &secondLine);
  // Runs a command step and shows an error it raises in the standard error box; false then.
  bool guarded(const std::function<void()> &step);
  void writeLibrary(TOidFile &library, const QString &path);
  // Stores a folder under the program's own key.
  void storeFolder(const QString &valueName, const QString &folder);
  bool libraryHolds(const TOidData *entry) const;
  QString libraryFilter() const;

  ProgramFolder m_program;
  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  QString m_commandLineFile;
  ImportProgress *m_progress = nullptr;
  TProgressForm *m_progressForm = nullptr;
  Tlogwindow *m_logwindow = nullptr;
  Tsearchdlg *m_searchdlg = nullptr;
  std::unique_ptr<MibImportCommand> m_import;
  bool m_importRunning = false;
  QPersistentModelIndex m_findpos;

  QString m_aboutstring;
  QString m_captionstring;
  std::unique_ptr<TOidFile> m_oidlist;
  std::unique_ptr<TOidFile> m_partialoidlist;
  QString m_filename;
  bool m_listchanged = false;
  bool m_entrychanged = false;
  TOidData *m_current = nullptr;
  EditorMode m_mode = EditorMode::Empty;
  bool m_partialActive = false;
  QString m_partialFilepath;
  QString m_volqpath;
  QString m_mibpath;
  QString m_oidpath;

  LibraryTreeView *m_tree = nullptr;
  EntryEditor *m_editor = nullptr;
  PartialSelectionBox *m_partialBox = nullptr;
  QLabel *m_status = nullptr;
  bool m_updateScheduled = false;

  struct Actions {
    QAction *newFile, *open, *save, *saveAs, *saveToVolq, *partialPrepare, *menuSavePartial, *importMib,
        *showLog, *exit, *add, *remove, *find, *findNext, *findPrevious, *replace, *help, *about, *apply,
        *cancel, *partialAll, *partialNone, *partialCancel, *partialSave;
  } m_actions{};
};

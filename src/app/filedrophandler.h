#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

// Files dragged from a file manager onto a window: a library file (".vqlib") is opened, other
// files are imported as MIB files. The handler makes its window accept drops and reports what
// was dropped; the window runs the commands.
class FileDropHandler final : public QObject {
  Q_OBJECT

public:
  // What a drop holds: the first library file, if there is one (the drop then opens it and
  // nothing else), or else the files to import in the order given.
  struct DroppedFiles {
    QString library;
    QStringList mibFiles;
    bool isEmpty() const { return library.isEmpty() && mibFiles.isEmpty(); }
  };
  static DroppedFiles classify(const QMimeData &data);
  // Whether `path` names a library file (by its extension) rather than a MIB file.
  static bool isLibraryFile(const QString &path);

  // Watches `window`'s drag and drop events from now on.
  explicit FileDropHandler(QWidget &window);
  Q_DISABLE_COPY_MOVE(FileDropHandler)

  // Drops are refused while this is false (an import is running).
  void setEnabled(bool enabled) { m_enabled = enabled; }

Q_SIGNALS:
  void libraryDropped(const QString &path);
  void mibFilesDropped(const QStringList &paths);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool m_enabled = true;
};

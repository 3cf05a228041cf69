/*
 * Sorts the local files of a drag into one library file or a list of MIB files, and filters the
 * window's drag events so that a drop is taken only when that sorting finds something and the
 * handler is enabled. The matching signal is emitted later from the event loop.
 */
#include "filedrophandler.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDropHandler::DroppedFiles FileDropHandler::classify(const QMimeData &data) {
  DroppedFiles dropped;
  for (const QUrl &url : data.urls()) {
    // Links that are not local files are skipped, and so are folders and paths that no longer
    // exist.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile()) continue;
    // The first library file ends the scan and wins. MIB files gathered before it are dropped, so
    // a.mib, b.vqlib, c.mib yields only b.vqlib.
    if (isLibraryFile(path)) {
      dropped.library = path;
      dropped.mibFiles.clear();
      return dropped;
    }
    dropped.mibFiles.append(path);
  }
  return dropped;
}

bool FileDropHandler::isLibraryFile(const QString &path) {
  return QFileInfo(path).suffix().compare(QStringLiteral("vqlib"), Qt::CaseInsensitive) == 0;
}

FileDropHandler::FileDropHandler(QWidget &window) : QObject(&window) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

bool FileDropHandler::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto *drag = static_cast<QDropEvent *>(event);
      // Sorting runs on every move as well as on enter, so the cursor shows refusal while the
      // handler is disabled or when nothing usable is dragged.
      if (m_enabled && drag->mimeData() && !classify(*drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      // Returning true keeps drag events from reaching the window itself.
      return true;
    }
    case QEvent::Drop: {
      auto *drop = static_cast<QDropEvent *>(event);
      const DroppedFiles dropped =
          m_enabled && drop->mimeData() ? classify(*drop->mimeData()) : DroppedFiles();
      if (dropped.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // The commands ask questions and run dialogs: they start once the drag is over, not
      // inside the drag-and-drop loop of the file manager.
      QTimer::singleShot(0, this, [this, dropped] {
        // The lambda works on its own copy of the sorted files. A library drop never also signals
        // MIB files.
        if (!dropped.library.isEmpty()) {
          Q_EMIT libraryDropped(dropped.library);
        } else {
          Q_EMIT mibFilesDropped(dropped.mibFiles);
        }
      });
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

/*
 * Rebuilds the recent-libraries menu from a RecentFiles list on every refresh, with one numbered
 * action per path that emits fileChosen with that path. The menu only reads the list, so whoever
 * changes the list must call refresh to update the menu.
 */
#include "recentfilesmenu.h"

#include "recentfiles.h"

RecentFilesMenu::RecentFilesMenu(const RecentFiles &files, QWidget *parent)
    : QMenu(QStringLiteral("Re&cent Libraries"), parent), m_files(files) {
  setObjectName(QStringLiteral("recentFilesMenu"));
  menuAction()->setObjectName(QStringLiteral("recentFilesMenuAction"));
  refresh();
}

void RecentFilesMenu::refresh() {
  clear();
  const QStringList &paths = m_files.files();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const QString path = paths[i];
    QString text = path;
    // Doubled ampersands show as a literal '&' instead of turning the next letter into a mnemonic.
    text.replace(u'&', QStringLiteral("&&"));
    // Mnemonics 1 to 9, as desktop programs number their recent files.
    QAction *action = addAction(u'&' + QString::number(i + 1) + u' ' + text);
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] { Q_EMIT fileChosen(path); });
  }
  menuAction()->setEnabled(!paths.isEmpty());
}

#pragma once

#include <QObject>

class QWidget;

// Keeps keyboard and mouse input from reaching the program while an import runs: the windows
// still repaint, but a click or a shortcut could start New, Open or another import and free
// entries the import is writing. Input aimed at a modal dialog opened meanwhile (the parse-error
// dialog) passes. Input that queued up while the import ran is dropped when the guard is
// released, so it does not fire once the import is over.
class ImportInputGuard final : public QObject {
  Q_OBJECT

public:
  ImportInputGuard();
  ~ImportInputGuard() override;
  Q_DISABLE_COPY_MOVE(ImportInputGuard)

  // Lets input aimed at `window` (the progress window's Cancel) pass.
  void allow(QWidget *window) { m_allowed = window; }
  // Drops the queued input and stops guarding; the destructor does the same.
  void release();
  // User input events swallowed so far.
  int dropped() const { return m_dropped; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool m_active = true;
  QWidget *m_allowed = nullptr;
  int m_dropped = 0;
};

#pragma once

#include <QDialog>

class QLabel;

// "About Tolvane for Volq Network Monitor": a fixed-size white box with a banner, one label of
// simple HTML whose version placeholder "*version*" (in any letter case) is replaced by the
// program's title, and a "Close" button that is both default and cancel button.
class AboutBox final : public QDialog {
  Q_OBJECT

public:
  explicit AboutBox(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(AboutBox)

  // The label's HTML text; the placeholder is in it until setVersion runs.
  QString labelText() const;
  void setLabelText(const QString &html);
  // Replaces every "*version*", compared without regard to case, by the given text.
  void setVersion(const QString &aboutString);

protected:
  void showEvent(QShowEvent *event) override;

private:
  QLabel *m_label;
};

#pragma once

#include <QDialog>

#include "entrysearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog of "Find..." and "Replace...": the find text, the replace text (Replace only),
// the entry fields to search in and case sensitivity. One dialog serves the whole run, so its
// texts and check marks stay as the user left them.
class SearchDialog final : public QDialog {
  Q_OBJECT

public:
  explicit SearchDialog(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(SearchDialog)

  // "Search" with a "Find" button, the replace text hidden.
  void prepareFind();
  // "Replace" with a "Replace" button and the replace text.
  void prepareReplace();

  SearchOptions options() const;

  QLineEdit *findEdit() const { return m_find; }
  QLineEdit *replaceEdit() const { return m_replace; }
  QCheckBox *nameBox() const { return m_name; }
  QCheckBox *descriptionBox() const { return m_description; }
  QCheckBox *indicatorBox() const { return m_indicator; }
  QCheckBox *unitBox() const { return m_unit; }
  QCheckBox *oidBox() const { return m_oid; }
  QCheckBox *caseBox() const { return m_case; }
  QPushButton *okButton() const { return m_ok; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  QLineEdit *m_find;
  QLabel *m_replaceLabel;
  QLineEdit *m_replace;
  QCheckBox *m_name;
  QCheckBox *m_description;
  QCheckBox *m_indicator;
  QCheckBox *m_unit;
  QCheckBox *m_oid;
  QCheckBox *m_case;
  QPushButton *m_ok;
};

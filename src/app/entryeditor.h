#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class OidEntry;

// The editor panel on the right of the main window: one entry's fields in the boxes
// "Identification", "Source", "Value", "Description" and "Lookup", with "Apply" and "Cancel" at
// its bottom right. It holds widgets only; which entry it shows and whether edits are pending is
// the EditorPanel's state. Every change the user makes is reported through edited(); filling the
// controls from code is not. Enter in a one-line field asks for Apply through applyRequested().
// The panel starts at its design width and can be made wider or narrower beside the tree.
class EntryEditor final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDesignWidth = 409;
  // The lookup box widens to show its longest line up to this share of the panel.
  static constexpr double kLookupShare = 0.5;

  explicit EntryEditor(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(EntryEditor)

  // Fills the controls from an entry (the lookup box is filled separately, see setLookupLines).
  void fill(const OidEntry &entry);
  // Clears the controls to the defaults of a new entry.
  void clear();
  // Writes the controls into an entry: every shown field except the name and the lookup name.
  void storeFields(OidEntry &entry) const;
  // Whether the fields differ from what fill() or clear() put there, or keepFieldsAsShown()
  // kept: an edit taken back (Ctrl+Z, or typed back) is no edit.
  bool differsFromShown() const;
  // The fields as they are now count as shown (after they were stored).
  void keepFieldsAsShown();
  // Agent, "|", Group, "|", Name, as typed.
  QString composedName() const;

  // The lookup name of the shown entry (held in a hidden label, display state only).
  QString lookupName() const;
  void setLookupLines(const QStringList &lines);

  // Enables or disables every control and the lookup box (not the two buttons).
  void setControlsEnabled(bool enabled);
  void setButtonsEnabled(bool enabled);

  // Pre-fills Agent and Group as if typed (reported through edited()).
  void typeAgent(const QString &agent);
  void typeGroup(const QString &group);
  void focusAgent();

  QPushButton *applyButton() const { return m_apply; }
  QPushButton *cancelButton() const { return m_cancel; }

  QSize sizeHint() const override;

Q_SIGNALS:
  void edited();
  void applyRequested();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *buildIdentification();
  QWidget *buildSource();
  QWidget *buildValue();
  void connectEdits();
  void setFilling(bool filling) { m_filling = filling; }
  void fitLookupWidth();
  QStringList fieldValues() const;

  QLineEdit *m_agent;
  QLineEdit *m_group;
  QLineEdit *m_name;
  QComboBox *m_kind;
  QLineEdit *m_oid;
  QComboBox *m_type;
  QCheckBox *m_unsigned;
  QCheckBox *m_is64bit;
  QCheckBox *m_float;
  QCheckBox *m_getnext;
  QComboBox *m_unit;
  QLineEdit *m_units;
  QLineEdit *m_indicator;
  QLineEdit *m_scale;
  QComboBox *m_multiply;
  QPlainTextEdit *m_description;
  QPlainTextEdit *m_lookup;
  QLabel *m_lookupName;
  QPushButton *m_apply;
  QPushButton *m_cancel;
  QList<QWidget *> m_controls;
  QStringList m_shownValues;
  bool m_filling = false;
};

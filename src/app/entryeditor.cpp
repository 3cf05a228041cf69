/*
 * Builds the entry form (identification, source and value boxes, description and lookup texts, and
 * Apply and Cancel) and moves data between the form and an OidEntry. fill() and clear() set the
 * fields with m_filling on, so edited() fires only for the user's changes; afterwards they record
 * the field values as the shown state. differsFromShown() compares the current values against that
 * record. storeFields() maps combo indexes and check boxes back onto the entry, and the name is
 * composed separately from three fields. fitLookupWidth() widens the lookup box to its longest
 * line, up to a share of the editor's width.
 */
#include "entryeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

#include "entryname.h"
#include "oidentry.h"

namespace {

QLineEdit *lineEdit(const char *objectName) {
  auto *edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(objectName));
  return edit;
}

QComboBox *comboBox(const char *objectName, const QStringList &items) {
  auto *combo = new QComboBox;
  combo->setObjectName(QString::fromLatin1(objectName));
  combo->setEditable(false);  // the lists accept only their own items
  combo->addItems(items);
  return combo;
}

QCheckBox *checkBox(const char *objectName, const QString &text) {
  auto *box = new QCheckBox(text);
  box->setObjectName(QString::fromLatin1(objectName));
  return box;
}

// A field's label whose mnemonic (Alt+letter) moves the focus to the field.
QLabel *buddyLabel(const QString &text, QWidget *field) {
  auto *label = new QLabel(text);
  // A buddy takes effect only through a mnemonic in the text, such as "&Kind:". QFormLayout's
  // addRow sets buddies by itself, so only the grid layouts need this helper.
  label->setBuddy(field);
  return label;
}

// The description box shows line breaks as the platform does; the entry keeps them as CR LF.
QString descriptionForDisplay(QString text) {
  // CR LF is replaced first, so its CR does not become a second break: "a\r\nb" gives "a\nb", and
  // a lone "\r" still becomes "\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QString descriptionForEntry(QString text) {
  // The text box hands back "\n" only, so every break becomes CR LF again; an entry filled from
  // "a\rb" is stored as "a\r\nb".
  text.replace(u'\n', QStringLiteral("\r\n"));
  return text;
}

}  // namespace

EntryEditor::EntryEditor(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EntryEditor"));

  auto *description = new QGroupBox(QStringLiteral("&Description"));
  m_description = new QPlainTextEdit;
  m_description->setObjectName(QStringLiteral("DescriptionMemo"));
  // With the scroll bar always present, the text width does not change when the text grows past
  // the box.
  m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves the focus to the next control instead of inserting a tab character.
  m_description->setTabChangesFocus(true);
  (new QVBoxLayout(description))->addWidget(m_description);

  auto *lookup = new QGroupBox(QStringLiteral("Lookup"));
  m_lookup = new QPlainTextEdit;
  m_lookup->setObjectName(QStringLiteral("LookupMemo"));
  m_lookup->setReadOnly(true);
  // Always shown, so the scroll-bar width that fitLookupWidth() adds is always taken up.
  m_lookup->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_lookup->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_lookup->setTabChangesFocus(true);
  // Read-only and without a focus frame of its own: the mouse selects in it, Tab passes it by.
  m_lookup->setFocusPolicy(Qt::ClickFocus);
  QPalette grey = m_lookup->palette();
  // The lookup's background takes the editor's window colour, which sets it apart from the
  // editable description.
  grey.setColor(QPalette::Base, palette().color(QPalette::Window));
  m_lookup->setPalette(grey);
  m_lookupName = new QLabel;
  m_lookupName->setObjectName(QStringLiteral("LookupNameLabel"));
  // Never shown: it only holds the entry's lookup name for lookupName() to read.
  m_lookupName->setVisible(false);
  auto *lookupLayout = new QVBoxLayout(lookup);
  lookupLayout->addWidget(m_lookup);
  lookupLayout->addWidget(m_lookupName);

  auto *texts = new QHBoxLayout;
  // Description and lookup share the row 3 to 2, until fitLookupWidth() raises the lookup's
  // minimum width.
  texts->addWidget(description, 3);
  texts->addWidget(lookup, 2);

  m_apply = new QPushButton(QStringLiteral("Apply"));
  m_apply->setObjectName(QStringLiteral("ApplyButton"));
  m_cancel = new QPushButton(QStringLiteral("Cancel"));
  m_cancel->setObjectName(QStringLiteral("CancelButton"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_apply);
  buttons->addWidget(m_cancel);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buildIdentification());
  layout->addWidget(buildSource());
  layout->addWidget(buildValue());
  // The text row takes all spare height, while the boxes above keep their natural size.
  layout->addLayout(texts, 1);
  layout->addLayout(buttons);

  // The controls switched by setControlsEnabled(). Apply and Cancel are left out and follow
  // setButtonsEnabled() instead; the hidden lookup-name label is not listed.
  m_controls = {m_agent,     m_group,   m_name,     m_kind,        m_oid,   m_type,
                m_unsigned,  m_is64bit, m_float,    m_getnext,     m_unit,  m_units,
                m_indicator, m_scale,   m_multiply, m_description, m_lookup};
  // Connected before clear(), which emits nothing because m_filling is on, but still records the
  // defaults as the shown state.
  connectEdits();
  clear();
}

QWidget *EntryEditor::buildIdentification() {
  auto *box = new QGroupBox(QStringLiteral("Identification"));
  m_agent = lineEdit("AgentEdit");
  m_group = lineEdit("GroupEdit");
  m_name = lineEdit("NameEdit");
  auto *form = new QFormLayout(box);
  form->addRow(QStringLiteral("&Agent:"), m_agent);
  form->addRow(QStringLiteral("&Group:"), m_group);
  form->addRow(QStringLiteral("&Name:"), m_name);
  return box;
}

QWidget *EntryEditor::buildSource() {
  auto *box = new QGroupBox(QStringLiteral("Source"));
  m_kind = comboBox("KindCombo", {QStringLiteral("Single"), QStringLiteral("Table")});
  m_oid = lineEdit("OidEdit");
  m_type =
      comboBox("TypeCombo", {QStringLiteral("Gauge"), QStringLiteral("Delta"), QStringLiteral("String")});
  m_unsigned = checkBox("UnsignedCheck", QStringLiteral("unsigned"));
  m_is64bit = checkBox("Is64bitCheck", QStringLiteral("&64bit"));
  m_float = checkBox("FloatCheck", QStringLiteral("f&loat"));
  m_getnext = checkBox("GetnextCheck", QStringLiteral("Use GETNEXT instead of GET"));
  m_getnext->setVisible(false);  // carried with the entry, never offered

  auto *grid = new QGridLayout(box);
  grid->addWidget(buddyLabel(QStringLiteral("&Kind:"), m_kind), 0, 0);
  grid->addWidget(m_kind, 0, 1);
  grid->addWidget(buddyLabel(QStringLiteral("&OID:"), m_oid), 1, 0);
  // The OID field spans columns 1 to 3; only column 3 stretches, so the combos keep their natural
  // width.
  grid->addWidget(m_oid, 1, 1, 1, 3);
  grid->addWidget(buddyLabel(QStringLiteral("&Type:"), m_type), 2, 0);
  grid->addWidget(m_type, 2, 1);
  auto *flags = new QHBoxLayout;
  flags->addWidget(m_unsigned);
  flags->addWidget(m_is64bit);
  flags->addWidget(m_float);
  flags->addStretch(1);
  grid->addLayout(flags, 3, 1, 1, 3);
  grid->addWidget(m_getnext, 4, 1, 1, 3);
  grid->setColumnStretch(3, 1);
  return box;
}

QWidget *EntryEditor::buildValue() {
  auto *box = new QGroupBox(QStringLiteral("Value"));
  m_unit =
      comboBox("UnitCombo", {QStringLiteral("Bytes"), QStringLiteral("Percent"), QStringLiteral("Custom")});
  m_units = lineEdit("UnitsEdit");
  m_indicator = lineEdit("IndicatorEdit");
  m_scale = lineEdit("ScaleEdit");
  m_multiply = comboBox("MultiplyCombo", {QStringLiteral("Divide"), QStringLiteral("Multiply")});

  auto *grid = new QGridLayout(box);
  grid->addWidget(buddyLabel(QStringLiteral("&Unit:"), m_unit), 0, 0);
  grid->addWidget(m_unit, 0, 1);
  grid->addWidget(m_units, 0, 2);
  grid->addWidget(buddyLabel(QStringLiteral("&Indicator:"), m_indicator), 1, 0);
  grid->addWidget(m_indicator, 1, 1, 1, 2);
  grid->addWidget(buddyLabel(QStringLiteral("&Scale:"), m_scale), 2, 0);
  grid->addWidget(m_scale, 2, 1);
  grid->addWidget(m_multiply, 2, 2);
  grid->setColumnStretch(2, 1);
  return box;
}

void EntryEditor::connectEdits() {
  const auto report = [this] {
    // Changes made by fill() or clear() happen with m_filling set and are not reported.
    if (!m_filling) Q_EMIT edited();
  };
  for (QLineEdit *edit : {m_agent, m_group, m_name, m_oid, m_units, m_indicator, m_scale}) {
    connect(edit, &QLineEdit::textChanged, this, report);
    // Return in any line edit requests Apply through applyRequested, with no check of its own.
    connect(edit, &QLineEdit::returnPressed, this, &EntryEditor::applyRequested);
  }
  for (QComboBox *combo : {m_kind, m_type, m_unit, m_multiply}) {
    // currentIndexChanged also fires for changes made in code, which is why the m_filling guard
    // matters.
    connect(combo, &QComboBox::currentIndexChanged, this, report);
  }
  for (QCheckBox *box : {m_unsigned, m_is64bit, m_float, m_getnext}) {
    // clicked, not toggled: setChecked() in fill() or clear() emits no clicked, so only the user's
    // clicks are reported.
    connect(box, &QCheckBox::clicked, this, report);
  }
  // textChanged also fires for setPlainText() and clear(), so it relies on the m_filling guard
  // too.
  connect(m_description, &QPlainTextEdit::textChanged, this, report);
}

void EntryEditor::fill(const OidEntry &entry) {
  setFilling(true);
  // split() yields the three parts shown by the three name fields; storing joins the fields again
  // through composedName().
  const EntryName parts = EntryName::split(entry.name);
  m_agent->setText(parts.agent);
  m_group->setText(parts.group);
  m_name->setText(parts.leaf);
  // Combo indexes mirror the order of their item lists: Single is 0 and Table is 1.
  m_kind->setCurrentIndex(entry.kind == EntryKind::Table ? 1 : 0);
  m_oid->setText(entry.oid);
  switch (entry.valueMode) {
    case ValueMode::Absolute:
      m_type->setCurrentIndex(0);
      break;
    case ValueMode::Difference:
      m_type->setCurrentIndex(1);
      break;
    case ValueMode::String:
      m_type->setCurrentIndex(2);
      break;
    default:
      // Index -1 leaves the Type combo with no selection; storeFields() then keeps the entry's
      // value mode unchanged.
      m_type->setCurrentIndex(-1);
      break;  // traps have no item
  }
  m_unsigned->setChecked(entry.isUnsigned);
  m_is64bit->setChecked(entry.is64Bit);
  m_float->setChecked(entry.isFloat);
  m_getnext->setChecked(entry.useGetNext);
  // Index 0, Bytes, also covers any unit type other than Percent and Custom.
  m_unit->setCurrentIndex(entry.unitType == UnitType::Percent  ? 1
                          : entry.unitType == UnitType::Custom ? 2
                                                               : 0);
  m_units->setText(entry.units);
  m_indicator->setText(entry.indicator);
  m_scale->setText(entry.scale);
  m_multiply->setCurrentIndex(entry.scaleMultiply ? 1 : 0);
  m_description->setPlainText(descriptionForDisplay(entry.description));
  m_lookupName->setText(entry.lookupName);
  // The old lookup text is dropped; EditorPanel fills the lookup afterwards through
  // setLookupLines().
  m_lookup->clear();
  setFilling(false);
  // Recorded after filling ends, so the shown state is exactly what fill() put in.
  keepFieldsAsShown();
}

void EntryEditor::clear() {
  setFilling(true);
  for (QLineEdit *edit : {m_agent, m_group, m_name, m_oid, m_units, m_indicator}) edit->clear();
  // A new entry's defaults: scale 1, the first item of each list, and unsigned checked.
  m_scale->setText(QStringLiteral("1"));
  m_kind->setCurrentIndex(0);
  m_type->setCurrentIndex(0);
  m_unit->setCurrentIndex(0);
  m_multiply->setCurrentIndex(0);
  m_description->clear();
  m_lookup->clear();
  m_lookupName->clear();
  m_getnext->setChecked(false);
  m_unsigned->setChecked(true);
  m_float->setChecked(false);
  m_is64bit->setChecked(false);
  setFilling(false);
  keepFieldsAsShown();
}

// Every field the user edits, in a fixed order, with combos as indexes and checks as 0 or 1. The
// lookup text and lookup name are not included, so refilling the lookup never counts as an edit.
QStringList EntryEditor::fieldValues() const {
  QStringList values;
  for (const QLineEdit *edit : {m_agent, m_group, m_name, m_oid, m_units, m_indicator, m_scale})
    values << edit->text();
  for (const QComboBox *combo : {m_kind, m_type, m_unit, m_multiply})
    values << QString::number(combo->currentIndex());
  for (const QCheckBox *box : {m_unsigned, m_is64bit, m_float, m_getnext})
    values << QString::number(box->isChecked());
  values << m_description->toPlainText();
  return values;
}

void EntryEditor::keepFieldsAsShown() {
  m_shownValues = fieldValues();
}

// A change that the user types back to its old value makes the lists equal again, so it no longer
// counts as an edit.
bool EntryEditor::differsFromShown() const {
  return fieldValues() != m_shownValues;
}

void EntryEditor::storeFields(OidEntry &entry) const {
  // Any index other than 1 stores Direct.
  entry.kind = m_kind->currentIndex() == 1 ? EntryKind::Table : EntryKind::Direct;
  entry.oid = m_oid->text();
  switch (m_type->currentIndex()) {
    case 0:
      entry.valueMode = ValueMode::Absolute;
      break;
    case 1:
      entry.valueMode = ValueMode::Difference;
      break;
    case 2:
      entry.valueMode = ValueMode::String;
      break;
    default:
      break;  // no item selected (a trap entry): the value mode stays as it is
  }
  entry.useGetNext = m_getnext->isChecked();
  entry.isUnsigned = m_unsigned->isChecked();
  entry.isFloat = m_float->isChecked();
  entry.is64Bit = m_is64bit->isChecked();
  // Index 1 gives Percent, 2 gives Custom, and every other index gives Bytes.
  entry.unitType = m_unit->currentIndex() == 1   ? UnitType::Percent
                   : m_unit->currentIndex() == 2 ? UnitType::Custom
                                                 : UnitType::Bytes;
  entry.units = m_units->text();
  entry.indicator = m_indicator->text();
  entry.scale = m_scale->text();
  entry.scaleMultiply = m_multiply->currentIndex() == 1;
  entry.description = descriptionForEntry(m_description->toPlainText());
}

QString EntryEditor::composedName() const {
  // The result always holds two '|' separators, so it is never empty: three blank fields give
  // "||".
  return m_agent->text() + u'|' + m_group->text() + u'|' + m_name->text();
}

QString EntryEditor::lookupName() const {
  return m_lookupName->text();
}

void EntryEditor::setLookupLines(const QStringList &lines) {
  m_lookup->setPlainText(lines.join(u'\n'));
  // The lookup width is refitted each time its lines change.
  fitLookupWidth();
}

QSize EntryEditor::sizeHint() const {
  // The hinted width is fixed at kDesignWidth whatever the children ask for; only the height
  // follows the layout.
  return {kDesignWidth, QWidget::sizeHint().height()};
}

void EntryEditor::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The width limit depends on the editor's width, so every resize refits the lookup.
  fitLookupWidth();
}

void EntryEditor::fitLookupWidth() {
  // Labels such as "iso88024TokenBus(8)" are read whole; the description gives way for them.
  const QFontMetrics metrics = m_lookup->fontMetrics();
  int widest = 0;
  // Each text block is one line, because the lookup does not wrap.
  for (QTextBlock block = m_lookup->document()->begin(); block.isValid(); block = block.next())
    widest = std::max(widest, metrics.horizontalAdvance(block.text()));
  // Room around the text: both frame edges, the scroll bar that is always shown, the document
  // margin on each side, and one average character of slack.
  const int frame = 2 * m_lookup->frameWidth() + m_lookup->verticalScrollBar()->sizeHint().width() +
                    2 * int(m_lookup->document()->documentMargin()) + metrics.averageCharWidth();
  const int limit = int(width() * kLookupShare);
  // The minimum is the longest line plus the frame, capped at kLookupShare of the editor's width.
  // A 300 px line with 40 px of frame asks for 340 px when the limit is 400, and for 280 when the
  // limit is 280.
  m_lookup->setMinimumWidth(std::min(widest + frame, limit));
}

void EntryEditor::setControlsEnabled(bool enabled) {
  // Disabling leaves each control's content as it is.
  for (QWidget *control : m_controls) control->setEnabled(enabled);
}

void EntryEditor::setButtonsEnabled(bool enabled) {
  m_apply->setEnabled(enabled);
  m_cancel->setEnabled(enabled);
}

void EntryEditor::typeAgent(const QString &agent) {
  // setText() emits textChanged, so unless m_filling is on, this reports an edit just as typing
  // would.
  m_agent->setText(agent);
}
void EntryEditor::typeGroup(const QString &group) {
  m_group->setText(group);
}
void EntryEditor::focusAgent() {
  m_agent->setFocus(Qt::OtherFocusReason);
}

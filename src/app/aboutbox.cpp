/*
 * Builds a fixed-size About dialog with a painted gradient banner on top and a rich-text label and
 * one Close button below it. The label starts from a template that holds the placeholder
 * *version*; setVersion replaces that placeholder in whatever text the label currently holds.
 * setLabelText swaps the whole text and labelText reads it back. Each time the dialog is shown, it
 * centres itself on its screen.
 */
#include "aboutbox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;
constexpr int kBannerHeight = 72;

// Paints the title, left-aligned and inset 20 px, and a subtitle in the bottom-right corner, inset
// 16 and 10 px, over a diagonal gradient.
QPixmap banner() {
  QPixmap pixmap(kWidth, kBannerHeight);
  QPainter painter(&pixmap);
  QLinearGradient gradient(0, 0, kWidth, kBannerHeight);
  gradient.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
  gradient.setColorAt(1, QColor(0x3f, 0x8e, 0xc9));
  painter.fillRect(pixmap.rect(), gradient);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPointSize(20);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(pixmap.rect().adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Tolvane"));
  font.setPointSize(9);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(pixmap.rect().adjusted(0, 0, -16, -10), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("OID libraries from SNMP MIBs"));
  return pixmap;
}

const QString kDefaultText = QStringLiteral(
    "<b><font size=\"4\">*version*</font></b><br><br>"
    "Builds OID libraries for the Volq Network Monitor from SNMP MIB modules.<br>"
    "Copyright &copy; Quandrel. All rights reserved.<br><br>"
    "Support and updates: www.quandrel.com");

}  // namespace

AboutBox::AboutBox(QWidget *parent) : QDialog(parent), m_label(new QLabel) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Tolvane for Volq Network Monitor"));
  // A white Window palette with auto-fill makes the bottom margin and the body white, not the
  // style's default colour.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto *picture = new QLabel;
  picture->setPixmap(banner());
  m_label->setObjectName(QStringLiteral("AboutLabel"));
  m_label->setTextFormat(Qt::RichText);
  m_label->setWordWrap(true);
  m_label->setText(kDefaultText);

  auto *buttons = new QDialogButtonBox;
  // Because of the reject role, both the button and Escape end the dialog through reject.
  QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("AboutCloseButton"));
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->addWidget(picture);
  auto *body = new QVBoxLayout;
  body->setContentsMargins(20, 12, 20, 0);
  body->addWidget(m_label);
  body->addWidget(buttons);
  layout->addLayout(body);
  // The dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centred on the screen, not on the main window.
  if (const QScreen *screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

QString AboutBox::labelText() const {
  return m_label->text();
}

void AboutBox::setLabelText(const QString &html) {
  m_label->setText(html);
}

void AboutBox::setVersion(const QString &aboutString) {
  QString text = m_label->text();
  // Matches without regard to case and replaces every occurrence. Once the placeholder is gone, a
  // later call changes nothing unless setLabelText restores it.
  text.replace(QStringLiteral("*version*"), aboutString, Qt::CaseInsensitive);
  m_label->setText(text);
}

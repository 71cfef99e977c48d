/*
 * A small dialog with a rich-text label and an OK button, whose texts come from the data module
 * each time it is shown; OK, which is also the default button for Enter, closes it as accepted.
 */
#include "app/Tfrm_Abaout.h"

#include "core/Startup.h"
#include "core/TDM1.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using core::TXT;

Tfrm_Abaout::Tfrm_Abaout(core::TDM1& dm, QWidget* parent)
    : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frm_Abaout"));
    auto* layout = new QVBoxLayout(this);
    HTMLabel1 = new QLabel(this);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setAlignment(Qt::AlignCenter);
    HTMLabel1->setMinimumWidth(320);
    layout->addWidget(HTMLabel1);
    AdvGlowButton1 = new QPushButton(this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setDefault(true);
    layout->addWidget(AdvGlowButton1, 0, Qt::AlignHCenter);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
}

void Tfrm_Abaout::FormShow()
{
    HTMLabel1->setText(core::aboutHtml(dm_));
    AdvGlowButton1->setText(dm_.language.caption(TXT(210)));
    setWindowTitle(dm_.language.caption(TXT(259)));
}

void Tfrm_Abaout::AdvGlowButton1Click() { accept(); }

void Tfrm_Abaout::showEvent(QShowEvent* event)
{
    // The texts are set before the base class handles the event, so the dialog appears filled, and
    // a language changed since the last show is picked up.
    FormShow();
    QDialog::showEvent(event);
}

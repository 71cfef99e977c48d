/*
 * Shows the stored remote PLCs as a column of large buttons and hands the picked one to a
 * callback. FormShow copies the rows and makes one button per row, so a button's index is also its
 * row's index; ButtonGroup1ButtonClicked turns that index back into a row, closes the dialog and
 * then calls onChoice.
 */
#include "plc/Tfrm_REMXPLCler.h"

#include "plc/Tfrm_PLCler.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plc {

bool remxCellAccepted(RemxColumn column, const QString& text)
{
    switch (column) {
    case RemxColumn::Name:
    case RemxColumn::Password:
        return !text.isEmpty();
    case RemxColumn::Mac:
        // Only the length and the prefix count: 17 is six pairs plus five colons, so
        // kRemxDefaultMac with its question marks passes too.
        return text.size() == 17 && text.startsWith(QLatin1String("02:5A:3C:"));
    case RemxColumn::Notes:
        return true;
    }
    return false;
}

Tfrm_REMXPLCler::Tfrm_REMXPLCler(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_REMXPLCler"));
    resize(320, 420);
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    list_ = new QVBoxLayout(inner);
    // The stretch stays the last item; FormShow inserts before it, which keeps the buttons at the
    // top.
    list_->addStretch();
    scroll->setWidget(inner);
    layout->addWidget(scroll);
    AdvGlowButton1 = new QToolButton(this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(AdvGlowButton1, &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(AdvGlowButton1);
}

void Tfrm_REMXPLCler::FormShow(const std::vector<PlcList::Row>& rows, const QString& closeCaption)
{
    // Deleting a button also takes it out of the layout, leaving just the stretch.
    for (QToolButton* b : buttons_)
        delete b;
    buttons_.clear();
    rows_ = rows;
    AdvGlowButton1->setText(closeCaption);
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto* b = new QToolButton(this);
        b->setText(rows_[i].name + "\n" + rows_[i].mac);
        b->setIcon(plcIcon());
        b->setIconSize(QSize(48, 48));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFixedHeight(75);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, i] { ButtonGroup1ButtonClicked(int(i)); });
        list_->insertWidget(list_->count() - 1, b);
        buttons_.push_back(b);
    }
}

void Tfrm_REMXPLCler::ButtonGroup1ButtonClicked(int index)
{
    if (index < 0 || index >= entryCount())
        return;
    // A copy, so the callback's row stays valid even if rows_ is refilled meanwhile.
    const PlcList::Row chosen = rows_[size_t(index)];
    accept();
    if (onChoice)
        onChoice(chosen);
}

void Tfrm_REMXPLCler::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace plc

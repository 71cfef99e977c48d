/*
 * Lists controllers as a scrolling column of large buttons and reports the one clicked. Each entry
 * ties a controller's data to its button, and the button's click carries the entry's index to
 * onChoice. The close button, Esc and the window frame all pass through closeEvent, where onClose
 * is called.
 */
#include "plc/Tfrm_PLCler.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace plc {

// Draws everything in the coordinates of a 48 by 48 pixmap. The terminals start at x = 10, 15, ...
// 35 and the LEDs at 13, 22 and 31, all inside the housing that spans 6 to 42.
QIcon plcIcon()
{
    QPixmap pix(48, 48);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // The housing with its terminal rows, a status window and three LEDs.
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(214, 214, 206));
    p.drawRoundedRect(QRectF(6, 4, 36, 40), 3, 3);
    p.setBrush(QColor(90, 90, 90));
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(10 + i * 5, 6, 3, 4));
        p.drawRect(QRectF(10 + i * 5, 38, 3, 4));
    }
    p.setBrush(QColor(30, 60, 90));
    p.drawRect(QRectF(11, 14, 26, 10));
    const QColor leds[3] = {QColor(40, 200, 60), QColor(250, 190, 30), QColor(220, 40, 40)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(leds[i]);
        p.drawEllipse(QRectF(13 + i * 9, 28, 5, 5));
    }
    return QIcon(pix);
}

Tfrm_PLCler::Tfrm_PLCler(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frm_PLCler"));
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    list_ = new QVBoxLayout(inner);
    list_->setSpacing(2);
    // This stretch stays the last item and pushes the buttons to the top.
    list_->addStretch(1);
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    AdvGlowButton1 = new QToolButton(this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setText(QStringLiteral("Close"));
    layout->addWidget(AdvGlowButton1, 0, Qt::AlignRight);
    connect(AdvGlowButton1, &QToolButton::clicked, this, &QWidget::close);
}

// Deleting a button also removes it from the layout, so only the stretch is left and new entries
// count from 0 again.
void Tfrm_PLCler::clearEntries()
{
    for (Item& i : entries_)
        delete i.button;
    entries_.clear();
}

void Tfrm_PLCler::addEntry(const ZutPLCData& entry, const QString& caption, bool manual)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("plcButton%1").arg(entries_.size()));
    b->setText(caption);
    b->setIcon(plcIcon());
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedHeight(75);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Inserts just before the stretch: with three buttons the layout holds four items, so the new
    // one goes to position 3. The layout also makes the button a child of the scrolled widget.
    list_->insertWidget(list_->count() - 1, b);
    // The captured index stays right because entries are only appended or cleared all together;
    // removing a single one would shift those after it.
    const int index = int(entries_.size());
    connect(b, &QToolButton::clicked, this, [this, index] { ButtonGroup1ButtonClicked(index); });
    entries_.push_back(Item{entry, manual, b});
}

QStringList Tfrm_PLCler::listedIps() const
{
    QStringList ips;
    for (const Item& i : entries_)
        ips << i.data.IP;
    return ips;
}

void Tfrm_PLCler::ButtonGroup1ButtonClicked(int index)
{
    // An index outside the list, or a click while no onChoice is set, does nothing.
    if (index < 0 || index >= entryCount() || !onChoice)
        return;
    const Item item = entries_[size_t(index)];   // the choice may clear the entries
    onChoice(item.data, item.manual);
}

void Tfrm_PLCler::FormShow(const QString& closeCaption, const QString& closeHint)
{
    AdvGlowButton1->setText(closeCaption);
    AdvGlowButton1->setToolTip(closeHint);
}

void Tfrm_PLCler::FormKeyPress(int key)
{
    if (key == Qt::Key_Escape)
        close();
}

void Tfrm_PLCler::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Esc as a QDialog does, so the key is handled here; other
    // keys go to the base class.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(event->key());
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfrm_PLCler::closeEvent(QCloseEvent* event)
{
    // Runs on close() only; merely hiding the window does not reach it.
    if (onClose)
        onClose();
    QWidget::closeEvent(event);
}

} // namespace plc

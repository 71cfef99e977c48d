/*
 * Builds one rack panel row by row and turns clicks and slider moves into operand writes. Each
 * `add` method takes a frame from `row`, which advances the running height, and puts the operand's
 * number in the control's "tag" property. The handlers read that tag back, ask `allowed` whether a
 * simulation runs and pass area, element and text to `hooks.write`. Colours are more than
 * decoration here: the page recognises lamps and value labels by them when it binds the panel for
 * refreshing.
 */
#include "plc/TCPU73.h"

#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolTip>

namespace plc {

LedButton::LedButton(const QString& caption, QColor on, QColor off, QWidget* parent)
    : QAbstractButton(parent), on_(on), off_(off)
{
    setText(caption);
    setCheckable(true);
}

void LedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The lamp leaves 3 pixels above and below. At a height of 17 it is 11 across, and the caption
    // starts at 11 + 6 = 17.
    const int d = height() - 6;
    p.setPen(Qt::black);
    p.setBrush(isChecked() ? on_ : off_);
    p.drawEllipse(QRect(3, 3, d, d));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(rect().adjusted(d + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// A control without the property gives 0, which cannot be told from a real tag 0.
int tagOf(const QObject* control) { return control->property("tag").toInt(); }

namespace {

void fill(QWidget* w, QColor colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // Without this a child widget would not paint its own Window colour and the parent would show
    // through.
    w->setAutoFillBackground(true);
}

void fontColour(QLabel* l, QColor colour)
{
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
}

} // namespace

TCPU73::TCPU73(int k, int width, const QString& title, QWidget* parent) : QFrame(parent), position(k - 1)
{
    setObjectName(QStringLiteral("TCPU73_%1").arg(k));
    // Leaves 2 pixels between neighbours: at width 130, panel 1 covers 1 to 130 and panel 2 starts
    // at 133.
    setGeometry((k - 1) * width + 2 * k - 1, 1, width, 640);
    fill(this, QColor(255, 251, 240));
    CPUBaslik = new QLabel(title, this);
    CPUBaslik->setGeometry(0, 0, width, 15);
    CPUBaslik->setAlignment(Qt::AlignCenter);
    QFont f = CPUBaslik->font();
    f.setBold(true);
    CPUBaslik->setFont(f);
    fontColour(CPUBaslik, palette().color(QPalette::Highlight));
}

// Rows stack from 16, just below the title. Eight inputs, eight outputs and one analog row of each
// kind end at 16 + 16 x 33 + 2 x 39 = 622, inside the panel's 640. `DInput`, like the other
// control members, points at the latest one made.
QFrame* TCPU73::row(int height, QColor colour, int gap)
{
    DInput = new QFrame(this);
    DInput->setGeometry(0, y_, width(), height);
    fill(DInput, colour);
    y_ += height + gap;
    return DInput;
}

// Tells the user itself when nothing runs, so callers just return. They call `hooks.write`
// unchecked: whoever sets `simulating` must set `write` too.
bool TCPU73::allowed()
{
    if (hooks.simulating && hooks.simulating())
        return true;
    if (hooks.notRunning)
        hooks.notRunning();
    return false;
}

void TCPU73::addDigitalInput(int n, const QString& label)
{
    QFrame* r = row(31, QColor(192, 192, 192), 2);
    Dugme = new LedButton(QStringLiteral("IP%1").arg(n), kLime, QColor(0, 128, 0), r);
    Dugme->setObjectName(QStringLiteral("IP%1").arg(n));
    Dugme->setProperty("tag", n);
    Dugme->setGeometry(0, 0, width(), 17);
    // The lambda needs its own copy, because `Dugme` moves on to the next button.
    LedButton* b = Dugme;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { onDIclick1(b); });
    Baslik = new QLabel(label, r);
    Baslik->setGeometry(0, 17, width(), 12);
    Baslik->setAlignment(Qt::AlignCenter);
}

void TCPU73::addDigitalOutput(int n, const QString& label)
{
    QFrame* r = row(31, QColor(128, 128, 128), 2);
    // The on colour must stay `kRed`: the page takes it to mean area 3, and `kLime` area 4.
    Dugme = new LedButton(QStringLiteral("QP%1").arg(n), kRed, QColor(128, 0, 0), r);
    Dugme->setObjectName(QStringLiteral("QP%1").arg(n));
    Dugme->setProperty("tag", n);
    Dugme->setGeometry(0, 0, width(), 17);
    LedButton* b = Dugme;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { onDOclick1(b); });
    Baslik = new QLabel(label, r);
    Baslik->setGeometry(0, 17, width(), 12);
    Baslik->setAlignment(Qt::AlignCenter);
    fontColour(Baslik, QColor(255, 255, 0));
}

void TCPU73::addAnalogInput(int tag, int maximum, const QString& caption, bool module)
{
    QFrame* r = row(38, QColor(0, 0, 128), 1);
    Slider = new QSlider(Qt::Horizontal, r);
    Slider->setObjectName(QStringLiteral("slider%1").arg(tag));
    Slider->setTickPosition(QSlider::NoTicks);
    Slider->setRange(0, maximum);
    Slider->setProperty("tag", tag);
    Slider->setGeometry(0, 0, width(), 17);
    QSlider* s = Slider;
    // `sliderMoved` comes from dragging alone, so the tip does not pop up when code sets the
    // value.
    QObject::connect(s, &QSlider::sliderMoved, s, [s](int v) {
        QToolTip::showText(s->mapToGlobal(QPoint(s->width() / 2, -20)), QString::number(v), s);
    });
    if (module)
        QObject::connect(s, &QSlider::valueChanged, this, [this, s] { onTrackAnalogChange(s); });
    else
        QObject::connect(s, &QSlider::valueChanged, this, [this, s] { onTrackChange(s); });
    Baslik = new QLabel(caption, r);
    Baslik->setProperty("tag", tag);
    Baslik->setGeometry(0, 19, width(), 17);
    Baslik->setAlignment(Qt::AlignCenter);
    fontColour(Baslik, QColor(192, 192, 192));
}

void TCPU73::addAnalogOutput(int tag, const QString& caption)
{
    QFrame* r = row(38, QColor(0, 0, 128), 1);
    AnalogOut = new QLabel(QStringLiteral("00000"), r);
    AnalogOut->setObjectName(QStringLiteral("value%1").arg(tag));
    AnalogOut->setProperty("tag", tag);
    AnalogOut->setGeometry(0, 0, width(), 17);
    AnalogOut->setAlignment(Qt::AlignCenter);
    QFont f = AnalogOut->font();
    f.setBold(true);
    AnalogOut->setFont(f);
    // White text marks this label as the one whose value is refreshed; the grey caption below is
    // left alone.
    fontColour(AnalogOut, QColor(255, 255, 255));
    Baslik = new QLabel(caption, r);
    Baslik->setGeometry(0, 19, width(), 17);
    Baslik->setAlignment(Qt::AlignCenter);
    fontColour(Baslik, QColor(192, 192, 192));
}

void TCPU73::onDIclick1(LedButton* b)
{
    // A checkable button has already toggled when `clicked` arrives, so `isChecked` is the new
    // state to write.
    if (allowed())
        hooks.write(4, tagOf(b), b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCPU73::onDOclick1(LedButton* b)
{
    if (allowed())
        hooks.write(3, tagOf(b), b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCPU73::onTrackChange(QSlider* s)
{
    if (allowed())
        hooks.write(9, tagOf(s), QString::number(s->value()));
}

void TCPU73::onTrackAnalogChange(QSlider* s)
{
    // Module tags are shifted by 2000 to keep them apart from the CPU's: tag 2005 writes element 5
    // of area 1.
    if (allowed())
        hooks.write(1, tagOf(s) - 2000, QString::number(s->value()));
}

} // namespace plc

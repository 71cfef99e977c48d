/*
 * Builds a frameless window that stays on top with one rich-text label, fills it from the data
 * module and paints it at once, because the start-up does not return to the event loop.
 */
#include "app/TSplashScreen.h"

#include "core/Startup.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    HTMLabel1 = new QLabel(frame);
    HTMLabel1->setObjectName(QStringLiteral("HTMLabel1"));
    HTMLabel1->setTextFormat(Qt::RichText);
    HTMLabel1->setAlignment(Qt::AlignCenter);
    inner->addWidget(HTMLabel1);
    resize(420, 220);
}

void TSplashScreen::FormShow(core::TDM1& dm)
{
    HTMLabel1->setText(core::splashHtml(dm));
    repaintNow();
}

void TSplashScreen::repaintNow()
{
    if (!isVisible())
        return;
    repaint();
    // Lets the window system's events through but holds back user input, so no click is handled
    // halfway through the start-up.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

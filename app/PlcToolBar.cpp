/*
 * Creates a horizontal bar of PLC buttons, the actions behind them and the settings menu. The two
 * local helpers differ in ownership: actions belong to the widget passed in, buttons to the bar,
 * where they line up in the order of the calls. Run, stop and download get a default action, so
 * button and shortcut trigger the same command.
 */
#include "app/PlcToolBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

PlcToolBar::PlcToolBar(QWidget* parent)
{
    bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("plcToolBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto action = [parent](const char* name, const char* text) {
        auto* a = new QAction(QString::fromLatin1(text), parent);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto button = [this, layout](const char* name, const char* text) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        layout->addWidget(b);
        return b;
    };
    ActPLCStart = action("ActPLCStart", "Run");
    ActPLCStart->setShortcut(QKeySequence(Qt::Key_F5));
    ActStop = action("ActStop", "Stop");
    ActStop->setShortcut(QKeySequence(Qt::Key_F6));
    ActDownload = action("ActDownload", "Download");
    ActDownload->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    startButton = button("startButton", "Run");
    // setDefaultAction takes over the action's text and state and adds the action to the button.
    // That attachment to a widget is what makes the F5 shortcut work.
    startButton->setDefaultAction(ActPLCStart);
    stopButton = button("stopButton", "Stop");
    stopButton->setDefaultAction(ActStop);
    AdvGlowButton34 = button("AdvGlowButton34", "Clock");
    AdvGlowButton32 = button("AdvGlowButton32", "Compare");
    downloadButton = button("downloadButton", "Download");
    downloadButton->setDefaultAction(ActDownload);
    AdvGlowButton15 = button("AdvGlowButton15", "Link");
    AdvGlowButton15->setCheckable(true);
    AdvGlowButton26 = button("AdvGlowButton26", "Watch");
    AdvGlowButton27 = button("AdvGlowButton27", "PLC Settings");
    AdvGlowButton27->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu starts empty; the actions below are created for the parent, not inserted here.
    settingsMenu = new QMenu(AdvGlowButton27);
    settingsMenu->setObjectName(QStringLiteral("plcSettingsMenu"));
    ActNetWorkSifreSet = action("ActNetWorkSifreSet", "Network Password");
    ActPLCRst = action("ActPLCRst", "Reset PLC Memory");
    ActPLCIPAyar = action("ActPLCIPAyar", "IP Configuration");
    ActPLCConfig = action("ActPLCConfig", "Hardware Configuration");
    ActManip = action("ActManip", "Manual Address");
    AdvGlowButton27->setMenu(settingsMenu);
    AdvGlowButton36 = button("AdvGlowButton36", "Simulate");
    AdvGlowButton36->setCheckable(true);
    // Hidden until TForm1::setSimulationAvailable shows it together with the simulation tab.
    AdvGlowButton36->setVisible(false);
    layout->addStretch(1);
}

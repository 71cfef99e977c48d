#pragma once
// The splash window shown while the program starts: the version lines, centred.

#include <QWidget>

class QLabel;

namespace core { class TDM1; }

class TSplashScreen : public QWidget {
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    // The version lines, once the data module is connected.
    void FormShow(core::TDM1& dm);
    // Paints it now: no events are processed while the start-up runs.
    void repaintNow();

    QLabel* HTMLabel1 = nullptr;
};

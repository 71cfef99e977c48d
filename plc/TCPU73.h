#pragma once
// One rack position of the simulation page: a panel of rows with LED push buttons for the
// digital inputs (IP, lime when on) and outputs (QP, red), sliders for the analog inputs and
// value labels for the analog outputs. Every control that shows a value carries its operand
// in the property "tag": a button the element, a slider or label below 2000 SI[tag], from
// 2000 MI[tag - 2000].

#include <QAbstractButton>
#include <QColor>
#include <QFrame>

#include <functional>

class QLabel;
class QSlider;

namespace plc {

// A checkable push button with a lamp on its left in the on or off colour.
class LedButton : public QAbstractButton {
public:
    LedButton(const QString& caption, QColor on, QColor off, QWidget* parent);
    QColor onColour() const { return on_; }
    QColor offColour() const { return off_; }
    QSize sizeHint() const override { return {60, 17}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor on_, off_;
};

inline const QColor kLime{0, 255, 0};
inline const QColor kRed{255, 0, 0};

int tagOf(const QObject* control);

class TCPU73 : public QFrame {
public:
    // Position k from 1; the panel lies at left (k - 1) x width + 2k - 1, top 1, 640 high.
    TCPU73(int k, int width, const QString& title, QWidget* parent);

    // What a control does: the panel writes through these (set by the page).
    struct Hooks {
        std::function<bool()> simulating;
        std::function<void(int area, int element, const QString& text)> write;   // with PanelYaziliyor
        std::function<void()> notRunning;   // message 495
    } hooks;

    // The rows (each as wide as the panel, at the running y).
    void addDigitalInput(int n, const QString& label);
    void addDigitalOutput(int n, const QString& label);
    void addAnalogInput(int tag, int maximum, const QString& caption, bool module);
    void addAnalogOutput(int tag, const QString& caption);

    void onDIclick1(LedButton* button);
    void onDOclick1(LedButton* button);
    void onTrackChange(QSlider* slider);
    void onTrackAnalogChange(QSlider* slider);

    QLabel* CPUBaslik = nullptr;
    QFrame* DInput = nullptr;
    QLabel* Baslik = nullptr;
    QLabel* AnalogOut = nullptr;
    LedButton* Dugme = nullptr;
    QSlider* Slider = nullptr;
    int position = 0;   // rack position - 1

private:
    QFrame* row(int height, QColor colour, int gap);
    bool allowed();
    int y_ = 16;
};

} // namespace plc

#pragma once
// The about box: the program's version lines.

#include <QDialog>

class QLabel;
class QPushButton;

namespace core { class TDM1; }

class Tfrm_Abaout : public QDialog {
public:
    explicit Tfrm_Abaout(core::TDM1& dm, QWidget* parent = nullptr);

    void FormShow();             // the version lines, the OK caption and the window caption
    void AdvGlowButton1Click();  // OK

    QLabel* HTMLabel1 = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::TDM1& dm_;
};

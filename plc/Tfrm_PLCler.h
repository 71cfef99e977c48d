#pragma once
// The PLC picker: one full-width button per controller that answered discovery, below the
// manual entry, and a close button. A click chooses that controller (through onChoice);
// Esc closes the window, and closing it ends the discovery's listening.

#include "plc/Discovery.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace plc {

// Picture 21 of the main picture list: a controller with its LEDs, drawn by the program.
QIcon plcIcon();

class Tfrm_PLCler : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_PLCler(QWidget* parent = nullptr);

    void clearEntries();
    void addEntry(const ZutPLCData& entry, const QString& caption, bool manual);
    int entryCount() const { return int(entries_.size()); }
    const ZutPLCData& entry(int index) const { return entries_[size_t(index)].data; }
    QToolButton* button(int index) const { return entries_[size_t(index)].button; }
    QStringList listedIps() const;

    // A click on the button at `index`.
    void ButtonGroup1ButtonClicked(int index);
    // The close button's caption and hint.
    void FormShow(const QString& closeCaption, const QString& closeHint);
    void FormKeyPress(int key);

    QToolButton* AdvGlowButton1 = nullptr;   // close
    std::function<void(const ZutPLCData&, bool manual)> onChoice;
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Item {
        ZutPLCData data;
        bool manual = false;
        QToolButton* button = nullptr;
    };
    std::vector<Item> entries_;
    QVBoxLayout* list_ = nullptr;
};

} // namespace plc

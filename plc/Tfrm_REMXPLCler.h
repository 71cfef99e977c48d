#pragma once
// The remote PLC picker: one button per row of the PLC list, newest first, and a close button.
// A click chooses that PLC (through onChoice); Esc closes the window.
//
// The list's cell checks live here too: a name and a password may not be empty, a MAC is 17
// characters beginning "02:5A:3C:".

#include "plc/PlcList.h"

#include <QDialog>

#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace plc {

enum class RemxColumn { Name, Mac, Password, Notes };
// Whether the text may stand in that column.
bool remxCellAccepted(RemxColumn column, const QString& text);
inline constexpr const char* kRemxDefaultMac = "02:5A:3C:??:??:??";

class Tfrm_REMXPLCler : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_REMXPLCler(QWidget* parent = nullptr);

    // Fills the buttons from the rows (newest first as given); the close button's caption.
    void FormShow(const std::vector<PlcList::Row>& rows, const QString& closeCaption);
    int entryCount() const { return int(rows_.size()); }
    QToolButton* button(int index) const { return buttons_[size_t(index)]; }
    const PlcList::Row& row(int index) const { return rows_[size_t(index)]; }
    void ButtonGroup1ButtonClicked(int index);

    QToolButton* AdvGlowButton1 = nullptr;   // close
    std::function<void(const PlcList::Row&)> onChoice;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<PlcList::Row> rows_;
    std::vector<QToolButton*> buttons_;
    QVBoxLayout* list_ = nullptr;
};

} // namespace plc

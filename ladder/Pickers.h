#pragma once
// The three list pickers: the instruction picker TfrmKomutSec (the whole visible
// instruction list), the alternative picker TfrmAltKomutSec (the alternatives of one
// instruction) and the subprogram picker TForm3. Each is made once; a show goes through
// prepare() and exec(), and tests drive the grid's keys between prepare() and the result
// without a modal loop. The instruction pickers return a kid or -1, the subprogram picker
// the chosen row number as text or "-1".

#include "ladder/InstructionPalette.h"
#include "ladder/Replacement.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QTableWidget;
class QPushButton;

namespace core { class TDM1; }

namespace ladder {

class ImageLists;

// The type-ahead of an instruction picker: the characters typed within 400 ms of the first
// of a burst form one buffer, read as a row number (0 when it is not a number).
class PickerTypeAhead {
public:
    using Clock = std::function<qint64()>; // milliseconds
    static constexpr qint64 kBurstMs = 400;
    explicit PickerTypeAhead(Clock clock = {});
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // A character reached the grid: the row it asks for.
    int key(const QString& character);
    const QString& buffer() const { return buffer_; }

private:
    Clock clock_;
    QString buffer_;
    bool typing_ = false;
    qint64 burstStart_ = 0;
};

// The kids of an alternatives text: every piece that ends with ":" and is a number; the
// text after the last ":" is ignored.
std::vector<int> parseAlternatives(const QString& text);

// What the keyboard's Enter on an empty cell opens: the chosen kid, -1 when cancelled.
class InstructionPicker {
public:
    virtual ~InstructionPicker();
    virtual int pickInstruction() = 0;
};

// What the box parameter list opens for a subprogram call: rows (Layerindex, LayerAd);
// the chosen row number as text, "-1" when cancelled.
class SubprogramPicker {
public:
    virtual ~SubprogramPicker();
    virtual QString pickSubprogram(const std::vector<std::pair<int, QString>>& rows) = 0;
};

// The grid and the type-ahead the two instruction pickers share.
class InstructionGridDialog : public QDialog {
    Q_OBJECT
public:
    explicit InstructionGridDialog(QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    PickerTypeAhead& typeAhead() { return typeAhead_; }
    // The chosen kid; -1 until a pick.
    int result = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key, before the type-ahead sees it (Enter picks, Esc cancels).
    virtual void handleKey(int key) = 0;
    virtual void doubleClicked() {}
    void setRows(const std::vector<PickerRow>& rows, const ImageLists* pictures);
    // The kid of the selected row, or -1 (no row, an empty row).
    int selectedKid() const;
    // Widens the name column (and the list) to the longest name shown.
    void fitNames();

private:
    QTableWidget* grid_;
    PickerTypeAhead typeAhead_;
};

class TfrmKomutSec : public InstructionGridDialog, public InstructionPicker {
    Q_OBJECT
public:
    TfrmKomutSec(core::TDM1& dm, QWidget* parent = nullptr);
    // Rebuilds the rows (at every project load, after the palette): one per listed
    // instruction, no empty rows.
    void setPickerRows(const std::vector<PickerRow>& rows, const ImageLists* pictures);
    void prepare();
    int pickInstruction() override;

protected:
    void handleKey(int key) override;

private:
    core::TDM1& dm_;
};

class TfrmAltKomutSec : public InstructionGridDialog, public AlternativePicker {
    Q_OBJECT
public:
    TfrmAltKomutSec(core::TDM1& dm, const ImageLists* pictures, QWidget* parent = nullptr);
    // Input kid; output -1 and the rows of its alternatives.
    void prepare(int kid);
    int pickAlternative(int kid) override;
    // Appends the instruction whose kid the text is; nothing for another text or an
    // unknown kid.
    void komutekle(const QString& kidText);
    const QString& alternatives() const { return alternatives_; }

protected:
    void handleKey(int key) override;
    void doubleClicked() override;

private:
    core::TDM1& dm_;
    const ImageLists* pictures_;
    QString alternatives_;
    std::vector<PickerRow> rows_;
};

class TForm3 : public QDialog, public SubprogramPicker {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    void prepare(const std::vector<std::pair<int, QString>>& rows);
    QString pickSubprogram(const std::vector<std::pair<int, QString>>& rows) override;
    QTableWidget* grid() const { return grid_; }
    QString result = QStringLiteral("-1");
    void okClicked();
    void cancelClicked();
    void rowDoubleClicked(int row);

private:
    QTableWidget* grid_;
};

} // namespace ladder

#pragma once
// Find: every place where one operand (area and address) is used, in element parameters and
// inside the texts of the text-carrying instructions; the find dialog Tfrm_find and the
// find-results list AdvMesajlar below the canvas.

#include "platform/db/Database.h"

#include <QDialog>
#include <QString>
#include <QTableView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Language;
class TDM1;
}

namespace ladder {

// One listed hit: the seven columns of a result row.
struct FindHit {
    QString LayerAd;     // the subprogram's name
    int row = 0;         // ladder row number: Ky div 102 + 1
    QString hint;        // hint of the instruction's language text
    int Kx = 0;
    int Ky = 0;
    int Layerindex = 0;
};

struct FindOutcome {
    QString caption;                  // area + "[" + number + text 771 + parameter hits
    std::vector<FindHit> rows;        // listed hits: parameters, then texts, in storage order
    int parameterHits = 0;            // counted, listed or not
    int textHits = 0;
    std::optional<std::pair<int, int>> cursor;   // (Kx, Ky) of the cursor's new place
    bool found() const { return parameterHits + textHits > 0; }
};

// The search. Parameter hits: rows whose Opr is the area and whose AdresStr is the address
// read as a decimal number (0 when it is not one), written in decimal. Text hits: instruction
// texts (OPR '', ADRES 99999) that contain area + "[" + address as typed + "]", as plain text.
// A hit is listed when its element is on a canvas (0 <= Kx < 900), its subprogram exists and
// its instruction is visible and has a language text. The placeholder parameters of e-mail
// and C macro elements are no use of an operand and are left out. The cursor target is the
// first listed hit in subprogram `activeLayer` below `cursorTop`.
FindOutcome findOperand(core::TDM1& dm, const QString& area, const QString& address, int activeLayer, int cursorTop);

// The two queries of the search, run: the parameter rows of (area, number) and the
// instruction texts that contain `text`, each with its element (KTipID, Kx, Ky) and its
// subprogram (Layerindex, LayerAd), NULL where there is none, in storage order.
db::Query parameterHits(core::TDM1& dm, const QString& area, int number);
db::Query textHits(core::TDM1& dm, const QString& text);

// The find-results list: seven columns, the last four hidden; every cell is text. A view
// over a model of its own, so that thousands of hits are listed at once.
class FindResultsGrid : public QTableView {
public:
    explicit FindResultsGrid(QWidget* parent = nullptr);
    ~FindResultsGrid() override;

    // Header row only, headers 246/245/244, widths 82/100/170, columns 3 to 6 hidden.
    void MesajInit(const core::Language& language);
    // Adds one row; the list stays sorted by column 1 as numbers, rows of one number in the
    // order they were added.
    void MesajEkle(const QString& name, const QString& row, const QString& hint, const QString& kind,
                   const QString& Kx, const QString& Ky, const QString& Layerindex);
    // The list of a search: MesajInit, then the hits as rows marked "F", in the order a
    // MesajEkle of each would leave them (sorted by row number, ties in search order).
    void showHits(const core::Language& language, const std::vector<FindHit>& hits);

    int rowCount() const;
    QString text(int row, int column) const;
    QString headerText(int column) const;
    // The result of a row marked "F": (Layerindex, Kx, Ky); nullopt for any other row.
    struct Target {
        int Layerindex, Kx, Ky;
    };
    std::optional<Target> resultAt(int row) const;

private:
    class Model;
    Model* model_;
};

// The find dialog: created once; the area and the address are kept between shows.
class Tfrm_find : public QDialog {
public:
    Tfrm_find(core::TDM1& dm, QWidget* parent = nullptr);

    // The description of an operand (LadderEditor::DescVer); the address reaches it as a
    // number, 0 when the text is not one. Empty: no description.
    std::function<QString(const QString& area, const QString& address)> describe;

    // The search over the project database (see findOperand).
    static FindOutcome bul(core::TDM1& dm, const QString& area, const QString& address, int activeLayer, int cursorTop)
    {
        return findOperand(dm, area, address, activeLayer, cursorTop);
    }
    // Called with the dialog's area and address when Find or Enter in the address field runs
    // the search; the dialog then closes.
    std::function<void(const QString& area, const QString& address)> onFind;

    // Texts, the area list (first show only) and the description, as every show begins.
    void prepareShow();
    // prepareShow, then modal.
    int exec() override;
    void localise();

    QComboBox* areaBox = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* descriptionEdit = nullptr;
    QPushButton* findButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* areaLabel = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* descriptionLabel = nullptr;

    void refreshDescription();
    void runFind();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillAreas();
    core::TDM1& dm_;
};

// The OPRAD of every oprliste row in catalogue order.
QStringList operandAreaCodes(core::TDM1& dm);

} // namespace ladder

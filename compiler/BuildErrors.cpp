/*
 * Collects the errors of a build and turns them into grid rows, next to small helpers that clean
 * the layout table and compare lines. compilerhatagoster walks the list in order and follows each
 * error from its element to the layer and the instruction hint, leaving cells empty where a
 * look-up finds nothing.
 */
#include "compiler/BuildErrors.h"

#include "ladder/LadderGrid.h"

namespace compiler {

bool BuildErrorList::add(int kind, int KId, const QString& text)
{
    if (count() >= kCapacity)
        return false;
    entries_.push_back(Thata{kind, KId, text});
    return true;
}

void programduzelt(db::Database& project)
{
    project.exec(QStringLiteral("Delete from KontakLayout where KTipID=0"));
}

bool CompareBosluksuz(const QString& a, const QString& b)
{
    // So "if (a)" and "if ( a )" are equal, while a tab or a different letter case still counts.
    QString x = a;
    QString y = b;
    x.remove(QLatin1Char(' '));
    y.remove(QLatin1Char(' '));
    return x == y;
}

int ladderRowOf(int Ky)
{
    // With a pitch of 102 and an offset of 18, Ky 18 gives row 1 and Ky 120 gives row 2; integer
    // division keeps 119 in row 1.
    return (Ky - ladder::LabelOffset) / ladder::RowPitch + 1;
}

QString BuildErrorRow::column(int c) const
{
    switch (c) {
    case 0: return number;
    case 1: return subprogram;
    case 2: return row;
    case 3: return instruction;
    case 4: return message;
    case 5: return Kx;
    case 6: return Ky;
    case 7: return Layerindex;
    }
    return {};
}

QList<BuildErrorRow> compilerhatagoster(db::Database& project, db::Database& catalogue, const core::Language& language,
                                        const BuildErrorList& errors)
{
    QList<BuildErrorRow> rows;
    db::Query element(project, QStringLiteral("Select KTipID, Kx, Ky, KPageNo from KontakLayout where KId=?"));
    db::Query layer(project, QStringLiteral("Select LayerAd, Layerindex from Layerlist where KeyID=?"));
    db::Query instruction(catalogue, QStringLiteral("Select Adid from kntks where kid=?"));
    int number = 0;
    for (const Thata& e : errors.entries()) {
        BuildErrorRow r;
        r.number = QString::number(++number);
        r.message = e.text;
        // An element that is no longer in the table leaves a row with number and message only, so
        // the numbering has no gaps.
        element.open({e.KId});
        if (!element.eof()) {
            const db::Row& el = element.row();
            const int Ky = el.asInteger(QStringLiteral("Ky"));
            r.row = QString::number(ladderRowOf(Ky));
            r.Kx = QString::number(el.asInteger(QStringLiteral("Kx")));
            r.Ky = QString::number(Ky);
            layer.open({el.value(QStringLiteral("KPageNo"))});
            if (!layer.eof()) {
                r.subprogram = layer.row().asString(QStringLiteral("LayerAd"));
                r.Layerindex = QString::number(layer.row().asInteger(QStringLiteral("Layerindex")));
            }
            instruction.open({el.value(QStringLiteral("KTipID"))});
            // A missing instruction row and a null Adid both leave the hint empty.
            if (!instruction.eof() && !instruction.row().isNull(QStringLiteral("Adid")))
                r.instruction = language.hint(core::TextId{instruction.row().asInteger(QStringLiteral("Adid"))});
        }
        rows.append(r);
    }
    return rows;
}

} // namespace compiler

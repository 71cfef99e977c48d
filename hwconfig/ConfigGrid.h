#pragma once
// ConfigGrid: the one grid of the hardware window's pages. Row 0 is the header row, whose
// cells may be merged; the rows below hold the page's cells. Each page tells the grid which
// cells may be edited, which ones edit with a drop-down list, and what to do with an edit:
// the commit step validates and stores it and answers whether it was accepted; a refused
// edit leaves the cell as it was. A check-box column reports the user's clicks only, never
// the fills.

#include <QStringList>
#include <QTableWidget>

#include <functional>
#include <vector>

namespace hwconfig {

class ConfigGrid : public QTableWidget {
public:
    ConfigGrid(const QString& name, int columns, QWidget* parent = nullptr);

    // Replaces the header cells from column 0 on; cells beyond the list keep their texts.
    void setHeaders(const QStringList& texts);
    void mergeHeader(int first, int last);
    // The page's rows below the header: one list of cell texts per row.
    void setDataRows(const std::vector<QStringList>& rows);
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    // -1 no check box in that row's check column, 0 cleared, 1 ticked.
    void setCheck(int row, int state);
    int check(int row) const;

    std::function<bool(int row, int column)> canEdit;
    std::function<QStringList(int row, int column)> choices;       // non-empty: a drop-down list
    std::function<bool(int row, int column, const QString& value)> commit;
    int checkColumn = -1;
    std::function<void(int row, bool checked)> checkToggled;

    // Refreshes which cells are editable (after a fill or an edit).
    void updateFlags();

private:
    QTableWidgetItem* itemAt(int row, int column);
    bool filling_ = false;
};

} // namespace hwconfig

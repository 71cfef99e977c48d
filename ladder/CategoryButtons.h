#pragma once
// CategoryButtons: the instruction palette's widget. A vertical bar of collapsible
// categories, each a header button over a grid of checkable 32 x 32 buttons; all buttons
// form one exclusive group, so at most one is checked. Every button carries the record
// {kid, FB_tip} of its instruction; hints are tooltips.

#include "ladder/InstructionPalette.h"

#include <QScrollArea>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QIcon;
class QToolButton;
class QVBoxLayout;

namespace ladder {

class CategoryButtons : public QScrollArea {
public:
    inline static constexpr int ButtonSize = 32;
    inline static constexpr int Columns = 4;

    explicit CategoryButtons(QWidget* parent = nullptr);

    // Removes every category and its buttons.
    void clear();
    // Appends a category; returns its index.
    int addCategory(const QString& caption);
    QToolButton* addButton(int category, const QString& caption, const QString& hint, const QIcon& icon,
                           PaletteButtonData data);
    // Rebuilds the whole bar from the palette's categories with icons from `icons`.
    void setCategories(const std::vector<PaletteCategory>& categories, const std::vector<QPixmap>& icons);

    int categoryCount() const { return int(categories_.size()); }
    QString categoryCaption(int category) const;
    int buttonCount(int category) const;
    QToolButton* button(int category, int index) const;
    static PaletteButtonData dataOf(const QAbstractButton* button);

    bool isCollapsed(int category) const;
    void setCollapsed(int category, bool collapsed);

    QAbstractButton* checkedButton() const;
    // Unchecks the checked button.
    void clearSelection();

    // Called with the record of a clicked button.
    std::function<void(const PaletteButtonData&)> onButtonClicked;

private:
    struct Category {
        QToolButton* header = nullptr;
        QWidget* panel = nullptr;
        std::vector<QToolButton*> buttons;
    };

    QWidget* content_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::vector<Category> categories_;
};

} // namespace ladder

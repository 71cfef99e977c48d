/*
 * A scrolling palette of checkable icon buttons, grouped under headers that fold. Each category is
 * a header button plus a grid panel, stacked in one column above a stretch, and its index in
 * categories_ is the handle callers use. One exclusive button group spans the categories, so a
 * single button is checked in the whole palette. A click goes from the group to onButtonClicked
 * with the two numbers stored on the button.
 */
#include "ladder/CategoryButtons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QIcon>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ladder {

namespace {

// Names of the dynamic properties that carry a button's data; addButton() writes them and dataOf()
// reads them back, so both must use the same names.
const char* const kKidProperty = "kid";
const char* const kFbTipProperty = "FB_tip";

} // namespace

CategoryButtons::CategoryButtons(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("CategoryButtons1"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(1);
    // The stretch takes the spare height and keeps the categories at the top. It must stay the
    // last item, as addCategory() inserts in front of it.
    layout_->addStretch(1);
    setWidget(content_);
    // Room for the button columns and the scroll bar.
    setFixedWidth(Columns * (ButtonSize + 2) + 24 + verticalScrollBar()->sizeHint().width());
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    QObject::connect(group_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        // The callback is optional; without one a click only changes the checked button.
        if (onButtonClicked)
            onButtonClicked(dataOf(b));
    });
}

void CategoryButtons::clear()
{
    for (Category& c : categories_) {
        // The buttons leave the group while they still exist. They are children of the panel, so
        // deleting the panel deletes them along with its grid.
        for (QToolButton* b : c.buttons)
            group_->removeButton(b);
        delete c.header;
        delete c.panel;
    }
    categories_.clear();
}

int CategoryButtons::addCategory(const QString& caption)
{
    Category c;
    c.header = new QToolButton(content_);
    c.header->setText(caption);
    c.header->setCheckable(true);
    c.header->setChecked(true);
    c.header->setArrowType(Qt::DownArrow);
    c.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    c.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.header->setAutoRaise(true);
    c.panel = new QWidget(content_);
    auto* grid = new QGridLayout(c.panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int index = int(categories_.size());
    // Connected after setChecked(true) above, so that call cannot reach setCollapsed() before the
    // category is stored. The captured index stays right because categories are only appended, or
    // cleared together with their headers.
    QObject::connect(c.header, &QToolButton::toggled, this, [this, index](bool open) { setCollapsed(index, !open); });
    // Before the stretch at the end.
    layout_->insertWidget(layout_->count() - 1, c.header);
    // The count has grown by one, so the panel lands right below its header. In an empty palette
    // the header goes to position 0, the panel to 1, and the stretch ends at 2.
    layout_->insertWidget(layout_->count() - 1, c.panel);
    categories_.push_back(c);
    return index;
}

// Appends a button to an existing category; an index out of range throws from at(). The panel owns
// the button, so the returned pointer is good only until clear().
QToolButton* CategoryButtons::addButton(int category, const QString& caption, const QString& hint, const QIcon& icon,
                                        PaletteButtonData data)
{
    Category& c = categories_.at(size_t(category));
    auto* b = new QToolButton(c.panel);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(kIconSize);
    b->setFixedSize(ButtonSize, ButtonSize);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setProperty(kKidProperty, data.kid);
    b->setProperty(kFbTipProperty, data.FB_tip);
    const int i = int(c.buttons.size());
    // Fills the grid row by row. If Columns were 4, the button with index 5 would go to row 1,
    // column 1.
    static_cast<QGridLayout*>(c.panel->layout())->addWidget(b, i / Columns, i % Columns);
    group_->addButton(b);
    c.buttons.push_back(b);
    return b;
}

void CategoryButtons::setCategories(const std::vector<PaletteCategory>& categories, const std::vector<QPixmap>& icons)
{
    clear();
    for (const PaletteCategory& pc : categories) {
        const int c = addCategory(pc.caption);
        for (const PaletteButton& pb : pc.buttons) {
            // A negative or too large icon index gives a button without an icon. The sign is
            // tested first because a negative number cast to size_t would turn into a huge one.
            const bool hasIcon = pb.iconIndex >= 0 && size_t(pb.iconIndex) < icons.size();
            addButton(c, pb.caption, pb.hint, hasIcon ? QIcon(icons[size_t(pb.iconIndex)]) : QIcon(), pb.data);
        }
    }
}

QString CategoryButtons::categoryCaption(int category) const { return categories_.at(size_t(category)).header->text(); }

int CategoryButtons::buttonCount(int category) const { return int(categories_.at(size_t(category)).buttons.size()); }

QToolButton* CategoryButtons::button(int category, int index) const
{
    return categories_.at(size_t(category)).buttons.at(size_t(index));
}

// A button that lacks these properties yields 0 for both, as an invalid QVariant converts to 0.
PaletteButtonData CategoryButtons::dataOf(const QAbstractButton* button)
{
    return PaletteButtonData{button->property(kKidProperty).toInt(), button->property(kFbTipProperty).toInt()};
}

bool CategoryButtons::isCollapsed(int category) const { return !categories_.at(size_t(category)).header->isChecked(); }

// Reached from code and from a click on the header. When called from code with a new state,
// setChecked() emits toggled and enters this method once more; that inner call finds the header
// already set, so it goes no deeper.
void CategoryButtons::setCollapsed(int category, bool collapsed)
{
    Category& c = categories_.at(size_t(category));
    c.header->setChecked(!collapsed); // no signal when unchanged
    c.header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    c.panel->setVisible(!collapsed);
}

QAbstractButton* CategoryButtons::checkedButton() const { return group_->checkedButton(); }

// Unchecks the current button without running onButtonClicked, because setChecked() does not emit
// a click.
void CategoryButtons::clearSelection()
{
    QAbstractButton* checked = group_->checkedButton();
    if (!checked)
        return;
    // An exclusive group keeps one button checked; let go of that for a moment.
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
}

} // namespace ladder

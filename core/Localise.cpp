/*
 * Applies the current language to a tree of objects, using ids stored on them as dynamic
 * properties. The setters attach the ids when a window is built, and localise later visits the
 * root and its descendants. For each object localiseOne looks up the text and picks the setters by
 * widget class. Since the ids stay on the objects, localise can be run again after a language
 * change.
 */
#include "core/Localise.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace core {

namespace {

void localiseColumns(QAbstractItemView* view, const Language& language)
{
    const QVariantList ids = view->property(kColumnTextIdsProperty).toList();
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Stops at the shorter of the id list and the model's columns. With the ids 5, 0, 7 the middle
    // header keeps its text, because 0 means no id.
    for (int column = 0; column < ids.size() && column < model->columnCount(); ++column) {
        const int id = ids.at(column).toInt();
        if (id == 0)
            continue;
        const LangFade t = language.LangVer(id);
        if (!t.Caption.isEmpty())
            model->setHeaderData(column, Qt::Horizontal, t.Caption);
    }
}

// A tab page lies in the tab widget's stack; its tab takes the caption.
bool localiseTabPage(QWidget* page, const LangFade& t)
{
    // QTabWidget holds its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a plain stack fails the second cast and is left alone.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return false;
    const int index = tabs->indexOf(page);
    if (index < 0)
        return false;
    tabs->setTabText(index, t.Caption);
    return true;
}

void localiseOne(QObject* object, const Language& language)
{
    // Handled apart from the object's own text id, since a view may carry column ids without one.
    if (auto* view = qobject_cast<QAbstractItemView*>(object); view && view->property(kColumnTextIdsProperty).isValid())
        localiseColumns(view, language);
    // An object without the property yields 0, which ends the work here for most plain child
    // objects.
    const int id = textIdOf(object);
    if (id == 0)
        return;
    const LangFade t = language.LangVer(id);
    if (t.Caption.isEmpty() && t.Hint.isEmpty())
        return;
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(t.Caption);
        action->setToolTip(t.Hint);
        // Check boxes and radio buttons are also QAbstractButtons, so their branch must stand
        // before the general one. They take the caption and keep their tool tip.
        action->setStatusTip(t.Hint);
    } else if (qobject_cast<QCheckBox*>(object) || qobject_cast<QRadioButton*>(object)) {
        static_cast<QAbstractButton*>(object)->setText(t.Caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(t.Caption);
        button->setToolTip(t.Hint);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(t.Caption);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        localiseTabPage(widget, t);
    }
}

} // namespace

void setTextId(QObject* object, int id) { object->setProperty(kTextIdProperty, id); }

int textIdOf(const QObject* object) { return object->property(kTextIdProperty).toInt(); }

void setColumnTextIds(QObject* view, const QList<int>& ids)
{
    QVariantList list;
    for (int id : ids)
        list << id;
    view->setProperty(kColumnTextIdsProperty, list);
}

void localise(QObject* root, const Language& language)
{
    // findChildren does not return the root itself, so it is done separately.
    localiseOne(root, language);
    for (QObject* child : root->findChildren<QObject*>())
        localiseOne(child, language);
}

} // namespace core

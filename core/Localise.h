#pragma once
// Windows localise themselves from the text id that each control carries (a dynamic
// property): tab pages, buttons, menu actions, labels and check boxes take the text in the
// current language; a table view takes its column headers from one id per column. A control
// whose id has no text keeps the text it was built with.

#include "core/Language.h"

#include <QList>

class QObject;

namespace core {

inline constexpr const char* kTextIdProperty = "textId";
inline constexpr const char* kColumnTextIdsProperty = "columnTextIds";

void setTextId(QObject* object, int id);
int textIdOf(const QObject* object);
void setColumnTextIds(QObject* view, const QList<int>& ids);

// Walks `root` and every object below it in creation order.
void localise(QObject* root, const Language& language);

} // namespace core

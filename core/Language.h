#pragma once
// The language texts of the current language, and the switch to another language.
//
// The texts of one language are read once from the language database (table Lang, rows of
// LangID = DefLng) and kept in memory; LangVer answers from there, so any window, and the
// splash before the main window exists, can ask for a text.

#include "core/Texts.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace core {

class Language {
public:
    // Reads DefLng from the first GenelAyar row of the language database and loads the
    // texts of that language.
    void load(db::Database& lng);
    // Loads the texts of the given language.
    void select(db::Database& lng, int language);

    int current() const { return current_; }
    // Caption and hint of the text in the current language; both empty when it is missing.
    LangFade LangVer(int id) const;
    LangFade LangVer(TextId id) const { return LangVer(id.id); }
    QString caption(TextId id) const { return LangVer(id.id).Caption; }
    QString hint(TextId id) const { return LangVer(id.id).Hint; }

    // The names of the languages offered by the chooser, in stored order (LangID 1, 2, ...
    // is the position + 1).
    static QStringList languages(db::Database& lng);

    enum class Change { Unchanged, Changed, Refused };
    // Stores `language` as DefLng, first in the second language settings file, then in the
    // language database, and switches the texts at once. Unchanged when it is the current
    // language (nothing is written). Refused when the second settings file cannot be
    // written (nothing is stored). A missing second file throws db::Error.
    Change change(db::Database& lng, const QString& lng2Path, const QString& password, int language);

private:
    int current_ = 0;
    QHash<int, LangFade> texts_;
};

} // namespace core

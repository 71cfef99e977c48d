#pragma once
// Language texts are named in code only through TXT(id), e.g. TXT(515), so that every id the
// program uses can be checked against the shipped language database.

#include <QString>

namespace core {

struct TextId {
    int id = 0;
};

constexpr TextId TXT(int id) { return TextId{id}; }

// One language text: caption and hint in the current language.
struct LangFade {
    QString Caption;
    QString Hint;
};

} // namespace core

/*
 * Holds the small lookups over the Prompts enums that need no dialog: which answers a button set
 * offers, and a printable name for each value. ScriptedPrompts uses both to check scripted answers
 * and to word its failure descriptions.
 */
#include "platform/prompts/Prompts.h"

namespace platform {

Prompts::~Prompts() = default;

// Tells an answer that fits the question from one the user could not have given: for YesNo, Yes
// gives true and Cancel gives false.
bool offers(Prompts::Buttons buttons, Prompts::Answer answer)
{
    using A = Prompts::Answer;
    switch (buttons) {
    case Prompts::Buttons::Ok:
        return answer == A::Ok;
    case Prompts::Buttons::YesNo:
        return answer == A::Yes || answer == A::No;
    case Prompts::Buttons::YesNoCancel:
        return answer == A::Yes || answer == A::No || answer == A::Cancel;
    case Prompts::Buttons::OkCancel:
        return answer == A::Ok || answer == A::Cancel;
    }
    // Reached only by a value outside the enum, which offers nothing. The switch has no default,
    // so compilers can warn when a new button set is not handled.
    return false;
}

QString name(Prompts::Answer answer)
{
    switch (answer) {
    case Prompts::Answer::Ok: return QStringLiteral("Ok");
    case Prompts::Answer::Yes: return QStringLiteral("Yes");
    case Prompts::Answer::No: return QStringLiteral("No");
    case Prompts::Answer::Cancel: return QStringLiteral("Cancel");
    }
    // A value outside the enum still gives printable text, so building a failure description
    // cannot break on it.
    return QStringLiteral("?");
}

QString name(Prompts::Buttons buttons)
{
    switch (buttons) {
    case Prompts::Buttons::Ok: return QStringLiteral("Ok");
    case Prompts::Buttons::YesNo: return QStringLiteral("YesNo");
    case Prompts::Buttons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case Prompts::Buttons::OkCancel: return QStringLiteral("OkCancel");
    }
    return QStringLiteral("?");
}

QString name(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information: return QStringLiteral("Information");
    case Prompts::Icon::Warning: return QStringLiteral("Warning");
    case Prompts::Icon::Error: return QStringLiteral("Error");
    case Prompts::Icon::Question: return QStringLiteral("Question");
    }
    return QStringLiteral("?");
}

} // namespace platform

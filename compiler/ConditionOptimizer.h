#pragma once
// The condition optimiser of the generated program. Only the rung statements between the
// marker "//OptimiezeStart" and "//Sabit Bolum" are touched; everything else is copied as
// it stands.
//
// A rung statement as the statement generator writes it:
//   " "
//   "if " + condition
//   "{"          then-lines, indented
//   "}"
//   "else"
//   "{"          else-lines, indented
//   "};"
// Condition lines of statements are cleaned (ayikla). Consecutive statements with the same
// condition (blanks ignored) are merged into one if/else only when the merge cannot change
// what the program does: every statement of the group has the shape above with indented
// body lines and no declaration of its own at the body's top level, no statement of the
// group jumps away or runs a subprogram (goto, setjmp, longjmp, a call FBNUM<n>(...)), and no
// body line of an earlier statement of the group names an operand of the condition.

#include <QString>
#include <QStringList>

namespace compiler {

inline const QString kOptimizeStart = QStringLiteral("//OptimiezeStart");
inline const QString kConstantSection = QStringLiteral("//Sabit Bolum");
// The first then-line of a C macro's statement: the user's own text follows, which may write
// any operand through a pointer or a call, so the statement is never merged with another.
inline const QString kCMacroOpen = QStringLiteral("   if (1){");

// Blanks every pair of parentheses whose direct content is only blanks and nested pairs;
// the line keeps its length. A pair that follows a name (a call such as "f()") is kept.
QString ParantezTemizle(const QString& line);
// Removes every "&&( 1 )", then ParantezTemizle.
QString ayikla(const QString& line);
// The optimised text of a program text.
QStringList Coptimize(const QStringList& program);

} // namespace compiler

/*
 * Turns the elements of a rung layout into C text for the generated program. loadGeneratorElements
 * joins layout rows with the operand types of the catalogue; KosulCompile then walks one rung
 * expression and asks KontakCompile for condition text at each contact and for then and else lines
 * at the output. For both, KontakCompile resolves the operands, checks the constants and lets
 * compileKind write the code. Use of coils, timers and counters is remembered across rungs, so
 * reset has to separate one build from the next. Problems go to a shared error list while
 * compiling carries on.
 */
#include "compiler/ElementCodeGenerator.h"

#include "core/OperandAreas.h"

#include <algorithm>

namespace compiler {

namespace {

// The blanks matter: a contact written as "&&(_5_)" with this condition becomes "&&( 1 )", which
// is exactly the term the condition optimiser searches for and removes.
const QString kOne = QStringLiteral(" 1 ");

// Decodes as UTF-8 because some of the generated comment texts contain letters outside ASCII.
QString S(const char* text) { return QString::fromUtf8(text); }
QString N(qint64 n) { return QString::number(n); }

} // namespace

// Both ranges include their ends. A revision outside them, such as 400, belongs to neither family,
// so code that chooses by family needs a branch for that case too.
bool isOlderFamily(int revision) { return revision >= 271 && revision <= 300; }
bool isNewerFamily(int revision) { return revision >= 500 && revision <= 600; }

// The operand types are read first, because each parameter row copies its type's texts while it is
// loaded. The elements come next, since later rows are attached only to an element already in the
// table; rows of an unknown element are skipped.
QHash<int, GeneratorElement> loadGeneratorElements(db::Database& layout, db::Database& catalogue)
{
    QHash<int, OperandType> types;
    db::Query t(catalogue, QStringLiteral("SELECT KEYID, COnkod, CSonkod, OprEsk FROM oprliste"));
    t.open();
    for (const db::Row& row : t.rows())
        types.insert(row.value(QStringLiteral("KEYID")).toInt(),
                     OperandType{row.value(QStringLiteral("COnkod")).toString(),
                                 row.value(QStringLiteral("CSonkod")).toString(),
                                 row.value(QStringLiteral("OprEsk")).toString()});
    QHash<int, GeneratorElement> elements;
    db::Query e(layout, QStringLiteral("SELECT KId, KTipID FROM KontakLayout WHERE Kx BETWEEN 1 AND 899"));
    e.open();
    for (const db::Row& row : e.rows())
        elements.insert(row.value(QStringLiteral("KId")).toInt(),
                        GeneratorElement{row.value(QStringLiteral("KTipID")).toInt(), {}});
    // The descending order fixes the numbering used by the code generator: the row with the
    // highest KeyprmtId becomes P1. With rows 3, 2 and 1, P1 is row 3 and P3 is row 1. Changing
    // the sort would swap operands in every instruction.
    db::Query q(layout, QStringLiteral("SELECT KeyKontId, Opr, Oprid, AdresStr FROM KontakParList "
                                       "ORDER BY KeyKontId, KeyprmtId DESC"));
    q.open();
    for (const db::Row& row : q.rows()) {
        auto it = elements.find(row.value(QStringLiteral("KeyKontId")).toInt());
        if (it == elements.end())
            continue;
        TParametre p;
        p.Opr = row.value(QStringLiteral("Opr")).toString().left(10);
        p.Oprid = row.value(QStringLiteral("Oprid")).toInt();
        p.AdresStr = row.value(QStringLiteral("AdresStr")).toString();
        // An operand whose type is not in the catalogue is still appended, so the positions of the
        // others do not shift. Its hasOperandType stays unset, and prepare refuses it later unless
        // it is a constant.
        const auto type = types.constFind(p.Oprid);
        if (type != types.constEnd()) {
            p.COnkod = type->COnkod;
            p.CSonkod = type->CSonkod;
            p.OprEsk = type->OprEsk;
            p.hasOperandType = true;
        }
        it->params.append(p);
    }
    // The message variables of the serial message elements.
    db::Query v(layout, QStringLiteral("SELECT KeyprmtId, Opr, Oprid, AdresStr, Adres, KPageNo FROM KontakParList "
                                       "WHERE KeyKontId = 99999 ORDER BY KPageNo, rowid"));
    v.open();
    for (const db::Row& row : v.rows()) {
        // In these rows Adres holds the number of the owning element, not an operand address,
        // because KeyKontId is taken by the fixed value 99999.
        auto it = elements.find(row.value(QStringLiteral("Adres")).toInt());
        if (it == elements.end())
            continue;
        MessageVariable m;
        m.kind = row.value(QStringLiteral("KeyprmtId")).toInt();
        m.Opr = row.value(QStringLiteral("Opr")).toString();
        m.KPageNo = row.value(QStringLiteral("KPageNo")).toInt();
        m.operand.Opr = m.Opr.left(2);
        m.operand.Oprid = row.value(QStringLiteral("Oprid")).toInt();
        m.operand.AdresStr = row.value(QStringLiteral("AdresStr")).toString();
        const auto type = types.constFind(m.operand.Oprid);
        if (type != types.constEnd()) {
            m.operand.COnkod = type->COnkod;
            m.operand.CSonkod = type->CSonkod;
            m.operand.hasOperandType = true;
        }
        it->variables.append(m);
    }
    // Texts and formats of the text instructions.
    if (layout.hasTable(QStringLiteral("OPRDESCLISTE"))) {
        db::Query d(layout, QStringLiteral("SELECT OPRTIPID, ADRES, USED, DESCRIPTION, CPUMODEL, OPRID FROM OPRDESCLISTE "
                                           "WHERE COALESCE(OPR, '') = '' AND ADRES IN (99999, 99998) ORDER BY rowid"));
        d.open();
        for (const db::Row& row : d.rows()) {
            auto it = elements.find(row.value(QStringLiteral("OPRTIPID")).toInt());
            if (it == elements.end())
                continue;
            // The query admits two values of ADRES only, so the else branch handles 99998.
            // OPRTIPID carries the element number in both cases.
            if (row.value(QStringLiteral("ADRES")).toInt() == 99999)
                it->texts.append(InstructionText{row.value(QStringLiteral("USED")).toInt(),
                                                 row.value(QStringLiteral("DESCRIPTION")).toString()});
            else
                it->formats.append(MessageFormatRow{row.value(QStringLiteral("CPUMODEL")).toString(),
                                                    row.value(QStringLiteral("USED")).toInt(),
                                                    row.value(QStringLiteral("OPRID")).toInt(),
                                                    row.value(QStringLiteral("DESCRIPTION")).toString()});
        }
    }
    return elements;
}

ElementCodeGenerator::ElementCodeGenerator(BuildLists& lists, BuildFlags& flags, BuildErrorList& errors,
                                           const core::Language* language)
    : lists_(lists), flags_(flags), errors_(errors), language_(language)
{
}

// Clears the marks gathered during a build. Without this, a second build would report its first
// use of a coil, timer or counter as a double use. The loaded elements are not touched here.
void ElementCodeGenerator::reset()
{
    coilMB_.fill(false);
    coilQP_.fill(false);
    setResetMB_.fill(false);
    setResetQP_.fill(false);
    timerUsed_.fill(false);
    counterUsed_.fill(false);
    counterOperands_.fill(QString());
    instructions_ = InstructionState();
    timerLinesPending_ = false;
    statementVariable_ = 0;
}

// Gives an empty string both for a number outside the table and for a counter that no compiled
// instruction has used.
QString ElementCodeGenerator::counterOperand(int m) const
{
    return m >= 0 && m < kCounters ? counterOperands_[size_t(m)] : QString();
}

// Without a language object the entry is still recorded, with the prefix as its only text, so an
// error is not lost for want of a caption.
void ElementCodeGenerator::error(int kind, int KId, core::TextId text, const QString& prefix)
{
    errors_.add(kind, KId, prefix + (language_ ? language_->caption(text) : QString()));
}

// Resolves the parameter rows into operands, in the same order, so that ops[0] is P1. It stops at
// the first bad row with one error recorded; the caller must then drop the element, as ops may be
// only partly filled.
bool ElementCodeGenerator::prepare(int KId, const GeneratorElement& e, QList<Operand>& ops)
{
    if (e.params.size() > kMaxParameters) { // no instruction has that many boxes
        error(2, KId, core::TXT(603));
        return false;
    }
    for (const TParametre& p : e.params) {
        if (p.Opr == QLatin1String("??")) {
            error(2, KId, core::TXT(441));
            return false;
        }
        Operand o;
        o.area = p.Opr;
        if (p.Opr == QLatin1String("#")) {
            const std::optional<QString> c = core::plainConstant(p.AdresStr);
            if (!c) {
                error(2, KId, core::TXT(3605));
                return false;
            }
            o.constant = true;
            o.area = p.Opr;
            o.address = *c;
            // A negative constant is put in parentheses so that its sign cannot run into an
            // operator of the surrounding expression: "-5" becomes "(-5)". The address keeps the
            // bare number for the range checks.
            o.text = c->startsWith(QLatin1Char('-')) ? QLatin1Char('(') + *c + QLatin1Char(')') : *c;
        } else {
            // The area is the one of the operand type; a row whose area code names another
            // area is refused, so the address is checked against the area it is written to.
            const core::OperandArea* area = core::operandAreaById(p.Oprid);
            if (area && p.hasOperandType && p.Opr != QLatin1String(area->code)) {
                error(2, KId, core::TXT(5610), p.Opr + S("[") + p.AdresStr + S("]->"));
                return false;
            }
            const std::optional<QString> a = core::plainDecimalAddress(p.AdresStr);
            if (!a || !p.hasOperandType || !area || !core::addressInRange(QLatin1String(area->code), *a)) {
                error(2, KId, core::TXT(604));
                return false;
            }
            o.address = *a;
            o.area = QLatin1String(area->code);
            o.prefix = p.COnkod;
            o.suffix = p.CSonkod;
            o.esk = p.OprEsk;
            // The C text is the address between the two parts of the type: with prefix "MB[",
            // suffix "]" and address 5 it reads MB[5]. The parts are also kept singly, as loops
            // put their own index between them.
            o.text = o.prefix + o.address + o.suffix;
        }
        ops.append(o);
    }
    return true;
}

// Refuses a constant with a decimal point where the generated C needs an integer, such as a shift
// count or a loop limit. Operands that are not constants pass without a test.
bool ElementCodeGenerator::needInteger(int KId, const Operand& o)
{
    if (o.constant && o.address.contains(QLatin1Char('.'))) {
        error(2, KId, core::TXT(3606));
        return false;
    }
    return true;
}

namespace {

// What a constant of an element goes into.
enum class Into {
    Integer,   // C int arithmetic or a count: 32-bit signed
    Real,      // float arithmetic
    Written,   // written into the operand of `area` as it stands: that area's range
};

bool wholeText(const QString& plain) { return !plain.contains(QLatin1Char('.')); }

} // namespace

// Checks each constant against the place where its kind uses it. The list is not const because a
// large whole constant may get a new text here, so this has to run before compileKind reads the
// operands.
bool ElementCodeGenerator::checkConstants(int KId, int kind, QList<Operand>& P)
{
    // Gives an empty area for a position that does not exist, so a comparison with a missing
    // operand is treated as integer and the missing box itself is reported by compileKind.
    auto areaOf = [&](int n) { return n >= 1 && n <= P.size() ? P[n - 1].area : QString(); };
    auto realArea = [](const QString& area) { return area == QLatin1String("MF"); };
    // The context of constant n given the operand it meets: float when that is an MF.
    auto against = [&](int other) { return realArea(areaOf(other)) ? Into::Real : Into::Integer; };
    auto bad = [&](int n, core::TextId text) {
        error(2, KId, text, P[n - 1].address + S("->"));
        return false;
    };
    // One constant in its context.
    auto check = [&](int n, Into into, const QString& area = QString()) {
        // Positions beyond the list and operands that are not constants count as correct here; the
        // number of operands is tested separately in compileKind.
        if (n < 1 || n > P.size() || !P[n - 1].constant)
            return true;
        Operand& o = P[n - 1];
        const QString& v = o.address;
        const std::optional<core::ValueRange> range = core::valueRange(area);
        // An area without a known range, or with a real one, has no whole-number limits to compare
        // with, so the constant is checked as a float instead. After this line range is set
        // whenever into is still Written.
        if (into == Into::Written && (!range || range->real))
            into = Into::Real;
        switch (into) {
        case Into::Integer:
            if (wholeText(v) ? !core::constantFits(QStringLiteral("MI"), v) : !core::constantFits(QStringLiteral("MF"), v))
                return bad(n, core::TXT(3141));
            return true;
        // Example: 3000000000 does not fit a signed 32-bit integer, so its text becomes
        // "3000000000.0", and the negative one becomes "(-3000000000.0)". A smaller whole constant
        // such as 12 keeps its text.
        case Into::Real:
            if (!core::constantFits(QStringLiteral("MF"), v))
                return bad(n, core::TXT(3141));
            // Beyond 32 bits a whole constant would be an integer constant of another type
            // (or too large for any): written as a floating constant it keeps its value.
            if (wholeText(v) && !core::constantFits(QStringLiteral("MI"), v))
                o.text = (v.startsWith(QLatin1Char('-')) ? S("(") + v + S(".0)") : v + S(".0"));
            return true;
        case Into::Written: {
            // C would store only the whole part.
            if (!wholeText(v))
                return bad(n, core::TXT(5611));
            bool ok = false;
            // The comparison is made in double, which holds every 32-bit integer exactly, so a
            // value just past a limit is not rounded back inside.
            const double d = v.toDouble(&ok);
            if (!ok || d < double(range->lowest) || d > double(range->highest))
                return bad(n, core::TXT(3141));
            return true;
        }
        }
        return true;
    };
    auto nonNegative = [&](int n, core::TextId text) {
        if (n < 1 || n > P.size() || !P[n - 1].constant)
            return true;
        return P[n - 1].address.toDouble() < 0 ? bad(n, text) : true;
    };

    switch (kind) {
    case 8: case 9: case 10: case 11: case 12: case 13:
        // Each side is judged by the operand it is compared with, so the same number may be
        // checked as a float against an MF operand and as an integer against another one.
        return check(1, against(2)) && check(2, against(1));
    case 14:
        return check(1, against(2)) && check(2, against(1)) && check(3, against(1));
    case 4: case 15: case 16: case 17:
        // The result operand P3 decides: both inputs are checked as floats when it is an MF
        // operand and as integers otherwise.
        return check(1, against(3)) && check(2, against(3));
    case 22:
        return check(1, Into::Real);
    case 23:
        // P1 is the target here, so the constant P2 must fit the area of P1. A value like 2.5 is
        // refused for an integer area and accepted for a real one.
        return check(2, P.isEmpty() || P[0].constant ? Into::Integer : Into::Written, areaOf(1));
    case 29:
        return check(2, P.isEmpty() || P[0].constant ? Into::Integer : Into::Written, areaOf(1))
               && check(3, Into::Integer);
    // All operands take part in float arithmetic. For kind 43, P6 and P4 are the two x values, and
    // equal constants are refused because their difference is the divisor; values known only at
    // run time cannot be compared here.
    case 43: case 54:
        for (int n = 1; n <= P.size(); ++n)
            if (!check(n, Into::Real))
                return false;
        // The scaling divides by x1 - x2.
        if (kind == 43 && P.size() >= 6 && P[5].constant && P[3].constant
            && P[5].address.toDouble() == P[3].address.toDouble())
            return bad(6, core::TXT(5614));
        return true;
    case 71:
        // The code reaches the controller as one byte.
        if (!P.isEmpty() && P[0].constant) {
            bool ok = false;
            const int code = P[0].address.toInt(&ok, 10);
            if (!ok || code < 0 || code > 255)
                return bad(1, core::TXT(5613));
        }
        return true;
    case 30: case 31: case 32: {
        // The preset in ticks: value (P2) times time base (P1), into a 32-bit count.
        if (!nonNegative(1, core::TXT(3142)) || !nonNegative(2, core::TXT(3142)) || !check(1, Into::Integer)
            || !check(2, Into::Integer))
            return false;
        if (P.size() >= 2 && P[0].constant && P[1].constant) {
            // Example: a base of 10 and a value of 300000000 give 3000000000 ticks, above the
            // limit of 2147483647, so P2 is reported. The product is formed in double because an
            // int multiplication would overflow before the test.
            const double ticks = P[0].address.toDouble() * P[1].address.toDouble();
            if (ticks > double(INT32_MAX))
                return bad(2, core::TXT(3143));
        }
        return true;
    }
    case 77:
        return nonNegative(1, core::TXT(3142)) && nonNegative(2, core::TXT(3142)) && check(1, Into::Integer)
               && check(2, Into::Integer);
    // The preset P3 is compared with the count in P2, so its type follows P2, and a negative
    // preset is refused first with its own message.
    case 37: case 38:
        return nonNegative(3, core::TXT(3144)) && check(3, against(2));
    case 36:
        return true; // the subprogram number has its own check (602)
    default:
        // Counts, bit numbers, subprogram numbers and the rest: C int.
        for (int n = 1; n <= P.size(); ++n)
            if (!check(n, Into::Integer))
                return false;
        return true;
    }
}

// Compiles one element, as a condition with mode 0 or as an output with mode 1. A failure is
// recorded in the error list and gives an empty result, so the caller can go on with the rest of
// the rung.
tkosulsonuc ElementCodeGenerator::KontakCompile(int KId, int mode)
{
    tkosulsonuc r;
    if (KId == kAlwaysTrue) {
        r.condition = kOne;
        return r;
    }
    const auto it = elements_.constFind(KId);
    if (it == elements_.constEnd()) {
        error(2, KId, core::TXT(603));
        return r;
    }
    QList<Operand> P;
    const int kind = it->KTipID;
    // The e-mail and C macro elements have placeholder boxes only: their texts are theirs.
    if (kind != 72 && kind != 75 && !prepare(KId, *it, P))
        return r;
    if (kind == 3)
        r.condition = kOne;
    // Conditions are compiled once as conditions, outputs once as outputs: each element's
    // constants are checked once.
    static const QList<int> conditionKinds{1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 24, 25, 46};
    // Example: a comparison of kind 8 is checked in mode 0 and a timer of kind 30 in mode 1. When
    // the same timer appears as a contact, the check is skipped and its errors are not reported
    // twice.
    if ((mode == 1) != conditionKinds.contains(kind) && !checkConstants(KId, kind, P))
        return r;
    // A kind may have filled in a condition or some lines before it failed. Resetting the result
    // keeps such fragments out of the rung.
    if (!compileKind(KId, kind, mode, P, r)) {
        r = tkosulsonuc();
        return r;
    }
    return r;
}

// Records the use of a bit and reports conflicts. A normal coil writes its bit on both branches,
// so it tolerates no other writer; set, reset and toggle instructions may share a bit with each
// other, but not with a normal coil.
void ElementCodeGenerator::coilCheck(int KId, const Operand& o, bool normal)
{
    const bool mb = o.prefix == QLatin1String("MB[");
    const bool qp = o.prefix == QLatin1String("QP[");
    if (!mb && !qp)
        return;
    // The bound protects the indexing of the mark arrays below.
    const int n = o.address.toInt();
    if (n < 0 || n >= kCoilBits)
        return; // addresses are checked against the area before this
    auto& normalUse = mb ? coilMB_ : coilQP_;
    auto& setUse = mb ? setResetMB_ : setResetQP_;
    const QString area = (mb ? S("MB[") : S("QP[")) + o.address + S("]->");
    // Both orders are covered: a normal coil looks for earlier uses of either sort, and a set or
    // reset looks for an earlier normal coil. The mark is set even after an error, so a third use
    // is reported as well.
    if (normal) {
        if (normalUse[size_t(n)] || setUse[size_t(n)])
            error(2, KId, mb ? core::TXT(437) : core::TXT(438), area);
        normalUse[size_t(n)] = true;
    } else {
        if (normalUse[size_t(n)])
            error(2, KId, core::TXT(439), area);
        setUse[size_t(n)] = true;
    }
}

// The twelve lines of an on-delay (TimerBlokEkle3, kind 30) or off-delay and pulse timer
// (TimerBlokEkle, kinds 31 and 32): the count runs down while the timer is engaged.
void ElementCodeGenerator::TimerBlokEkle(const QString& n, bool done)
{
    // With a count of 3, three passes bring it to 0 and the fourth clears Teng and writes Tst: 1
    // for the on-delay, 0 for the other two. Clearing Teng stops further passes from writing Tst
    // again.
    const QString T = S("Teng[") + n + S("]"), C = S("Tcnt[") + n + S("]"), St = S("Tst[") + n + S("]");
    lists_.currentTimerLines << S("if (") + T + S(")") << S("{") << S("if (") + C + S(")") << S(" {") << C + S("--;")
                             << S(" }") << S(" else") << S(" {") << T + S("=0;") << St + (done ? S("=1;") : S("=0;"))
                             << S(" }") << S("}");
    timerLinesPending_ = true;
}

void ElementCodeGenerator::TimerBlokEkle3(const QString& n) { TimerBlokEkle(n, true); }

// The twenty lines of a cycle timer (kind 77): on and off phases in turn.
void ElementCodeGenerator::TimerBlokEkle2(const QString& n)
{
    // Example: with TOff 2 and TOn 3, starting from Tst 0 and Tcnt 0, the second pass sets Tst and
    // clears the count, and three passes later Tst falls again. The off phase therefore comes
    // first.
    const QString T = S("Teng[") + n + S("]"), C = S("Tcnt[") + n + S("]"), St = S("Tst[") + n + S("]");
    const QString On = S("TOn[") + n + S("]"), Off = S("TOff[") + n + S("]");
    lists_.currentTimerLines << S("if (") + T + S(")") << S("{") << C + S("++;") << S("if (") + St + S(")") << S(" {")
                             << S(" if (") + C + S(">=") + On + S(")") << S("  {") << S("  ") + St + S("=0;")
                             << S("  ") + C + S("=0;") << S("  }") << S(" }") << S(" else") << S(" {")
                             << S(" if (") + C + S(">=") + Off + S(")") << S("  {") << S("  ") + St + S("=1;")
                             << S("  ") + C + S("=0;") << S("  }") << S(" }") << S("}");
    timerLinesPending_ = true;
}

// The code of one kind. False: the element gives nothing (an error is recorded).
bool ElementCodeGenerator::compileKind(int KId, int kind, int mode, const QList<Operand>& P, tkosulsonuc& r)
{
    // Has to come before op, adr, pre and suf: they count from 1 and index the list without a
    // bounds check.
    auto need = [&](int count) {
        if (P.size() >= count)
            return true;
        error(2, KId, core::TXT(604));
        return false;
    };
    auto op = [&](int n) { return P[n - 1].text; };
    auto adr = [&](int n) { return P[n - 1].address; };
    auto pre = [&](int n) { return P[n - 1].prefix; };
    auto suf = [&](int n) { return P[n - 1].suffix; };
    const bool out = mode == 1;
    QStringList& th = r.thenLines;
    QStringList& el = r.elseLines;

    switch (kind) {
    // ---- contacts, comparisons, edges, bit test ------------------------------------------
    case 1:
    case 2:
        if (!need(1))
            return false;
        r.condition = (kind == 1 ? S("!") : QString()) + op(1);
        return true;
    case 3:
        return true;
    case 8: case 9: case 10: case 11: case 12: case 13: {
        if (!need(2))
            return false;
        // The table follows the order of kinds 8 to 13, so kind 10 picks ">". P2 is written on the
        // left: with P1 as A and P2 as B, kind 10 gives " (B>A) ".
        static const char* const ops[] = {"==", "!=", ">", "<", ">=", "<="};
        r.condition = S(" (") + op(2) + S(ops[kind - 8]) + op(1) + S(") ");
        return true;
    }
    case 14:
        if (!need(3))
            return false;
        // P2 is the upper limit and P3 the lower one, both included: with 20 and 10, the values 10
        // to 20 satisfy the condition.
        r.condition = S(" (") + op(1) + S("<=") + op(2) + S(") && (") + op(1) + S(">=") + op(3) + S(")");
        return true;
    case 24:
    case 25: {
        if (!need(1))
            return false;
        if (P[0].constant || P[0].esk.isEmpty()) {
            error(2, KId, core::TXT(604));
            return false;
        }
        // E is the remembered value of the same operand in its esk array. Kind 24 is true when the
        // operand is 1 and E is still 0, kind 25 in the opposite case. A type without such an
        // array cannot have an edge and was refused above.
        const QString E = P[0].esk + S("[") + adr(1) + S("]");
        r.condition = kind == 24 ? S("(") + op(1) + S(") && (!") + E + S(")") : S("(!") + op(1) + S(") && ") + E;
        // The line that refreshes the remembered value goes into endBlock and not into the
        // statement, since updating it next to the test would remove the difference that the test
        // looks for.
        const QString update = E + S("=") + op(1) + S(";");
        appendOnce(lists_.endBlock, {update});
        return true;
    }
    case 46:
        if (!need(2) || !needInteger(KId, P[0]))
            return false;
        r.condition = op(2) + S(" & (1<<") + op(1) + S(")");
        return true;

    // ---- coils ----------------------------------------------------------------------------
    case 26: case 27: case 6: case 7: case 33:
        if (!need(1))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        if (P[0].constant) {
            error(2, KId, core::TXT(604));
            return false;
        }
        // Kinds 26 and 27 write the bit on both branches, so it follows the rung. The set, reset
        // and toggle kinds have no else line and leave the bit alone while the condition is false.
        if (kind == 26 || kind == 27) {
            th << op(1) + (kind == 26 ? S("=1; ") : S("=0; "));
            el << op(1) + (kind == 26 ? S("=0; ") : S("=1; "));
        } else if (kind == 6) {
            th << op(1) + S("=1; ");
        } else if (kind == 33) {
            th << op(1) + S("^=1; ");
        } else if (pre(1) == QLatin1String("Tst[")) {
            // Resetting a timer bit clears its enable and its count too. With Tst alone cleared,
            // an engaged timer would go on counting and write the bit again.
            th << S("Teng[") + adr(1) + S("] =0; ") << S("Tst[") + adr(1) + S("] =0; ")
               << S("Tcnt[") + adr(1) + S("] =0; ");
        } else {
            th << op(1) + S("=0; ");
        }
        coilCheck(KId, P[0], kind == 26 || kind == 27);
        return true;

    // ---- arithmetic and moves -------------------------------------------------------------
    case 4: case 15: case 16:
        if (!need(3))
            return false;
        // P1 is the right-hand operand, which matters for the subtraction: kind 16 with P1 = 3 and
        // P2 = 10 stores 7 in P3.
        r.condition = kOne;
        if (out)
            th << op(3) + S("=") + op(2) + (kind == 4 ? S(" + ") : kind == 15 ? S(" * ") : S(" - ")) + op(1) + S(";");
        return true;
    case 17:
        if (!need(3))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // The generated test covers just the one assignment after it: a divisor of 0 skips the
        // division and leaves P3 at its old value.
        th << S("     if (") + op(1) + S(" != 0)");
        // For an MF result both sides are cast, since C would otherwise divide two integers first:
        // 7 / 2 would store 3 instead of 3.5.
        if (pre(3) == QLatin1String("MF["))
            th << op(3) + S("= ((float) ") + op(2) + S(" ) / ((float) ") + op(1) + S(") ;");
        else
            th << op(3) + S("= ") + op(2) + S(" / ") + op(1) + S(";");
        return true;
    case 18: case 19:
        if (!need(1))
            return false;
        r.condition = kOne;
        if (out)
            th << op(1) + (kind == 18 ? S("++;") : S("--;"));
        return true;
    case 22:
        if (!need(2))
            return false;
        r.condition = kOne;
        if (out)
            th << op(2) + S("= Karekok(") + op(1) + S(");");
        return true;
    case 23:
        if (!need(2))
            return false;
        r.condition = kOne;
        if (out)
            th << op(1) + S("= ") + op(2) + S(";");
        return true;
    case 20: case 21:
        if (!need(3) || !needInteger(KId, P[0]))
            return false;
        if (P[1].constant) {
            error(2, KId, core::TXT(604));
            return false;
        }
        if (kind == 21 && P[0].constant && P[0].address == QLatin1String("0")) {
            error(2, KId, core::TXT(3605)); // the average would divide by zero
            return false;
        }
        // The operands summed lie inside the area: a constant count is checked here, one from
        // an operand stops the loop at the area's end.
        if (P[0].constant && !blockEndInsideArea(KId, P[1], 0, P[0].address.toLongLong()))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // The loop index is the address itself: with address 10 and a count of 3 it sums operands
        // 10, 11 and 12 into P3, which is cleared first.
        th << op(3) + S("=0;")
           << S("for (int l =") + adr(2) + S("; l<(") + adr(2) + S(" + ") + op(1) + S(")")
                  + (P[0].constant ? QString() : S(" && l<=") + N(areaHighest(P[1]))) + S("; l++)")
           << S("{") << op(3) + S("+=") + pre(2) + S("l") + suf(2) + S(";") << S("}");
        // The average divides by the count's value; a count of 0 leaves the sum.
        if (kind == 21 && P[0].constant)
            th << op(3) + S(" /=") + adr(1) + S(";");
        else if (kind == 21)
            th << S("     if (") + op(1) + S(" != 0)") << S("     ") + op(3) + S(" /=") + op(1) + S(";");
        return true;
    case 28: case 29: {
        if (!need(3) || !needInteger(KId, P[2]))
            return false;
        if (P[0].constant || (kind == 28 && P[1].constant)) {
            error(2, KId, core::TXT(604));
            return false;
        }
        // A constant count must keep both blocks inside their areas; a count from an operand
        // is bounded at run time by what the areas hold.
        if (P[2].constant
            && (!blockEndInsideArea(KId, P[0], 0, P[2].address.toLongLong())
                || (kind == 28 && !blockEndInsideArea(KId, P[1], 0, P[2].address.toLongLong()))))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        QString bound;
        // Both blocks limit a copy, so the smaller room applies; a fill writes P1 only and reads
        // no second block. A constant count has been checked already and needs no extra test in
        // the loop.
        if (!P[2].constant)
            bound = S(" && l<") + N(kind == 28 ? std::min(roomFrom(P[0]), roomFrom(P[1])) : roomFrom(P[0]));
        th << S("for (int l =0; l<") + op(3) + bound + S(" ; l++)") << S("{");
        if (kind == 28)
            th << pre(1) + S("l+") + adr(1) + suf(1) + S("=") + pre(2) + S("l+") + adr(2) + suf(2) + S(";") << S("};");
        else
            th << pre(1) + S("l+") + adr(1) + suf(1) + S("=") + op(2) + S(";") << S("}");
        return true;
    }
    case 44: {
        if (!need(5) || !needInteger(KId, P[0]) || !needInteger(KId, P[2]) || !needInteger(KId, P[4]))
            return false;
        if (P[1].constant || P[3].constant) {
            error(2, KId, core::TXT(604));
            return false;
        }
        // With constant offsets and count both blocks are checked here; otherwise every
        // operand is checked against its area at run time before it is written.
        const bool fixed = P[0].constant && P[2].constant && P[4].constant;
        // The check takes the offset as well as the count, because the block starts at address
        // plus offset.
        if (fixed
            && (!blockEndInsideArea(KId, P[1], P[0].address.toLongLong(), P[4].address.toLongLong())
                || !blockEndInsideArea(KId, P[3], P[2].address.toLongLong(), P[4].address.toLongLong())))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // The index is address plus offset plus loop counter: address 100, offset 5 and l = 2
        // reach operand 107. P2 with offset P1 is the target, P4 with offset P3 the source.
        const QString to = adr(2) + S("+ ") + op(1) + S(" +l"), from = adr(4) + S("+ ") + op(3) + S(" +l");
        th << S("for (int l =0; l<") + op(5) + S("; l++)") << S("{");
        // The cast to unsigned lets one comparison cover both ends: a negative index turns into a
        // very large number and fails the test too. The generated "if" governs the single
        // assignment that follows, so nothing may be inserted between them.
        if (!fixed)
            th << S(" if ((unsigned)(") + to + S(") <= ") + N(areaHighest(P[1]))
                      + S("u && (unsigned)(") + from + S(") <= ") + N(areaHighest(P[3])) + S("u)");
        th << pre(2) + to + suf(2) + S("=") + pre(4) + from + suf(4) + S(";") << S("}");
        return true;
    }

    // ---- bit operations, shifts, rotations ------------------------------------------------
    case 47: case 48: case 49:
        if (!need(2) || !needInteger(KId, P[0]))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        if (kind == 48)
            th << op(2) + S("&= ~(1<<") + op(1) + S(");");
        else
            th << op(2) + S("|=1<<") + op(1) + S(";");
        // Only kind 49 has an else line: its bit follows the condition, while kinds 47 and 48
        // change the bit when the condition is true and otherwise leave it.
        if (kind == 49)
            el << op(2) + S("&= ~(1<<") + op(1) + S(");");
        return true;
    case 50: case 51: case 52: case 53: {
        // The rotations put "16-n" in parentheses: the same value, and no -Wparentheses.
        if (!need(3) || !needInteger(KId, P[0]) || !needInteger(KId, P[1]))
            return false;
        const bool left = kind == 50 || kind == 52;
        // The condition reads the last bit to leave a 16-bit word. For a shift by 3 that is bit 13
        // to the left (16-3) and bit 2 to the right (3-1). It reads the source P2, not the result
        // P3.
        r.condition = left ? op(2) + S(" & (1<<(16-") + op(1) + S("))") : op(2) + S(" & (1<<(") + op(1) + S("-1))");
        if (!out)
            return true;
        if (kind == 50)
            th << op(3) + S("=") + op(2) + S("<< ") + op(1) + S(";");
        else if (kind == 51)
            th << op(3) + S("=") + op(2) + S(">> ") + op(1) + S(";");
        else if (kind == 52)
            th << op(3) + S("=(") + op(2) + S(" << ") + op(1) + S(") | (") + op(2) + S(" >> (16-") + op(1) + S("));");
        else
            th << op(3) + S("=(") + op(2) + S(" >> ") + op(1) + S(") | (") + op(2) + S(" << (16-") + op(1) + S("));");
        return true;
    }

    // ---- scaling and band control ---------------------------------------------------------
    case 43: {
        if (!need(6))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // Multiplying by 1.0 makes the divisor floating, so the slope is not cut to a whole
        // number. The line runs through the points (P4, P3) and (P6, P5): with (0, 0) and (100,
        // 10) the slope is 0.1, and an input P2 of 50 stores 5 in P1.
        const QString X1 = S("(") + op(6) + S("* 1.0)");
        th << S(" {//lineer") << S("float linm = (") + op(5) + S(" - ") + op(3) + S(") / ( ") + X1 + S(" - ") + op(4) + S(");")
           << S("float linc = ") + op(5) + S(" - ") + X1 + S(" * linm;")
           << op(1) + S("= linm * ") + op(2) + S(" +  linc ;") << S(" }//lineerson");
        return true;
    }
    case 54: {
        if (!need(7))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // The running number keeps the generated variable names apart when one statement contains
        // this code more than once.
        const QString n = QString::number(++statementVariable_);
        // The limit falls from P5 at P7 = 0 to P4 at P7 = 100. With P5 = 20, P4 = 10 and P7 = 50
        // it is 15; a band P3 of 2 then sets P1 while P6 is below 13 and P2 while P6 is above 17.
        // The lower threshold is held at 0 or more.
        const QString V = S("FloatConttrolInput_") + n, M = S("flm_") + n, C = S("flc_") + n;
        // Float arithmetic for the slope, and every line indented so that the optimiser
        // never takes an inner "if", "{", "}" or "else" for a statement's own.
        th << S(" {// float işlemi") << S(" float ") + V + S(";")
           << S(" float ") + M + S("= ((float)") + op(5) + S(" - ") + op(4) + S(") / ( 0 - 100);")
           << S(" float ") + C + S("= ") + op(5) + S(" - 0 * ") + M + S(" ;")
           << S(" ") + V + S(" = ") + M + S(" * ") + op(7) + S(" +  ") + C + S(" ;")
           << S(" float altsnr=") + V + S(" - ") + op(3) + S(";") << S(" if (altsnr<0) altsnr=0;")
           << S(" if (") + op(6) + S(" < altsnr)") << S(" {") << S(" ") + op(1) + S(" =1;") << S(" }") << S(" else")
           << S(" {") << S(" ") + op(1) + S(" =0;") << S(" };")
           << S(" if (") + op(6) + S(" > (") + V + S(" + ") + op(3) + S("))") << S(" {") << S(" ") + op(2) + S(" =1;")
           << S(" }") << S(" else") << S(" {") << S(" ") + op(2) + S(" =0;") << S(" }") << S(" }// float işlemi end");
        return true;
    }

    // ---- timers and counters --------------------------------------------------------------
    case 30: case 31: case 32: case 77: {
        if (!need(3))
            return false;
        if (P[2].constant || P[2].prefix != QLatin1String("Tst[")) {
            error(2, KId, core::TXT(604));
            return false;
        }
        const QString n = adr(3);
        // The number indexes timerUsed_ below, so it has to be inside the table before the output
        // part is reached.
        const int t = n.toInt();
        if (t < 0 || t >= kTimers) {
            error(2, KId, core::TXT(604));
            return false;
        }
        // As a contact, a timer is simply its done bit.
        r.condition = S(" Tst[") + n + S("] ");
        if (!out)
            return true;
        const QString preset = op(2) + S("*") + op(1);
        if (kind == 30) {
            // The count is loaded only when the timer is neither running nor finished. Without
            // that test each run of the rung would reload the preset and the delay would never end
            // while the input stays on.
            th << S(" if ((!Teng[") + n + S("]) && (!Tst[") + n + S("]))") << S(" {") << S(" Teng[") + n + S("]=1;")
               << S(" Tcnt[") + n + S("]=") + preset + S(";") << S(" }");
            // Losing the input at any moment clears both bits, so the next start begins with a
            // full preset.
            el << S(" Tst[") + n + S("]=0;") << S(" Teng[") + n + S("]=0;");
        } else if (kind == 31) {
            th << S(" Tst[") + n + S("]=1;") << S(" Teng[") + n + S("]=0;");
            // The off-delay counts in the else branch. It starts only while Tst is still 1, and
            // the timer lines clear Tst at the end, so the delay does not start again until the
            // input has been on.
            el << S(" if ((!Teng[") + n + S("]) && (Tst[") + n + S("]))") << S(" {") << S(" Teng[") + n + S("]=1;")
               << S(" Tcnt[") + n + S("]=") + preset + S(";") << S(" }");
        } else if (kind == 32) {
            // The pulse has no else lines: it reloads the preset on each run with a true
            // condition, and the time therefore counts from the last such run, even after the
            // input has gone.
            th << S(" {") << S(" Teng[") + n + S("]=1;") << S(" Tst[") + n + S("]=1;")
               << S(" Tcnt[") + n + S("]=") + preset + S(";") << S(" }");
        } else {
            // The cycle timer stores two limits instead of one product: P2 is the on time and P1
            // the off time. Its count is not loaded here, because the timer lines count upward
            // from 0.
            th << S("   TOn[") + n + S("]=") + op(2) + S(";") << S("  TOff[") + n + S("]=") + op(1) + S(";")
               << S("  Teng[") + n + S("]=1;");
            el << S("  Teng[") + n + S("]=0;") << S("  Tst[") + n + S("]=0;") << S("  Tcnt[") + n + S("]=0;");
        }
        if (kind == 77)
            TimerBlokEkle2(n);
        else if (kind == 30)
            TimerBlokEkle3(n);
        else
            TimerBlokEkle(n);
        // A second instruction on the same timer would drive the same enable, count and done bit.
        // It is reported with the timer's number, but its code is still produced.
        if (timerUsed_[size_t(t)])
            error(2, KId, core::TXT(436), S("TV[") + n + S("]->"));
        timerUsed_[size_t(t)] = true;
        return true;
    }
    case 37: case 38: {
        if (!need(3))
            return false;
        if (P[0].constant || P[1].constant) {
            error(2, KId, core::TXT(604));
            return false;
        }
        const QString m = adr(1);
        const int c = m.toInt();
        if (c < 0 || c >= kCounters) {
            error(2, KId, core::TXT(604));
            return false;
        }
        r.condition = S(" CN[") + m + S("] ");
        if (!out)
            return true;
        // Ceng remembers that this input has been counted, so one long input counts once; the else
        // line releases it. CN is rewritten at each count and is 1 only on equality: counting up
        // to a preset of 3 sets it at the third pulse and clears it at the fourth.
        th << S(" if (!Ceng[") + m + S("])") << S(" {") << S(" ") + op(2) + (kind == 37 ? S("++;") : S("--;"))
           << S(" Ceng[") + m + S("]=1;") << S(" if (") + op(2) + S("==") + op(3) + S(")") << S("  {")
           << S("  CN[") + m + S("]=1; ") << S("  }") << S("  else") << S("  {") << S("  CN[") + m + S("]=0; ")
           << S("  };") << S(" };");
        el << S(" Ceng[") + m + S("]=0;");
        if (counterUsed_[size_t(c)])
            error(1, KId, core::TXT(428), S("CN[") + m + S("]->"));
        counterUsed_[size_t(c)] = true;
        // Keeps the text of the count operand for counterOperand. When two instructions use the
        // same counter, the later one replaces the entry.
        counterOperands_[size_t(c)] = op(2);
        return true;
    }

    // ---- subprogram call ------------------------------------------------------------------
    case 36: {
        if (!need(1))
            return false;
        r.condition = kOne;
        if (!out)
            return true;
        // Revision 777 lies outside both ranges and takes the older family's form of the call.
        const bool older = isOlderFamily(flags_.revision) || flags_.revision == 777;
        const bool newer = isNewerFamily(flags_.revision);
        if (!older && !newer) {
            noFamilyCode(KId);
            return true;
        }
        // A call inside a subprogram is reported but returns true: the condition stays and the
        // output is left without lines. Returning false would make KontakCompile empty the whole
        // result.
        if (flags_.inSubprogram) {
            error(2, KId, core::TXT(601));
            return true;
        }
        if (!needInteger(KId, P[0]))
            return false;
        bool ok = false;
        // The number must also index subprogramUsed, hence the two upper limits. With a subprogram
        // count of 3, the numbers 1 and 2 are accepted.
        const int n = P[0].address.toInt(&ok, 10);
        // 0 is the main page and never gets a section, so it is refused as well.
        if (!ok || n < 1 || n >= subprogramCount_ || n >= int(flags_.subprogramUsed.size())) {
            error(2, KId, core::TXT(602));
            return true;
        }
        const QString num = QString::number(n);
        // In the older form setjmp returns 0 at first, so the goto is taken. A later longjmp to
        // buf makes it return a nonzero value, and execution continues behind the goto. The newer
        // family uses an ordinary function call.
        if (older)
            th << S("      if(!setjmp(buf))") << S("        goto FBNUM") + num + S(";");
        else
            th << S("        FBNUM") + num + S("(0);");
        flags_.subprogramUsed[size_t(n)] = true;
        return true;
    }

    default:
        // An empty optional means that compileInstruction does not know the kind; a value is its
        // own success or failure and is passed on unchanged.
        if (const std::optional<bool> done = compileInstruction(KId, kind, mode, P, r))
            return *done;
        // A kind without code would leave an empty condition or a missing output: an error
        // naming the element, never a silent gap in the program.
        error(2, KId, core::TXT(603));
        return false;
    }
}

// Compiles one rung. Contacts stand in the expression as a number between underscores, the output
// as a number after a colon, and other characters are copied: in "(_12_&&_15_):20" elements 12 and
// 15 give the condition and 20 the output. A bare "()" adds no statement.
void ElementCodeGenerator::KosulCompile(const QString& expression)
{
    if (expression == QLatin1String("()"))
        return;
    statementVariable_ = 0;

    // Collects the condition. When nothing but "()" is left, as in "():20", it is replaced by
    // "(1)" so that the output is driven unconditionally; C does not accept an empty condition.
    QString text;
    tkosulsonuc output;
    bool driven = false;
    const int length = int(expression.size());
    for (int i = 0; i < length; ++i) {
        const QChar ch = expression[i];
        if (ch == QLatin1Char('_')) {
            // An underscore without a partner ends the scan, and the rest of the expression is
            // copied into the condition as it stands.
            const int close = int(expression.indexOf(QLatin1Char('_'), i + 1));
            if (close < 0) {
                text += expression.mid(i);
                break;
            }
            bool ok = false;
            // Text between the underscores that is not a decimal number is reported under element
            // 0, as there is no element to name, and adds nothing to the condition.
            const int KId = expression.mid(i + 1, close - i - 1).toInt(&ok, 10);
            const tkosulsonuc c = ok ? KontakCompile(KId, 0) : tkosulsonuc();
            if (!ok)
                error(2, 0, core::TXT(603));
            text += c.condition;
            lists_.preRung << c.preLines;
            // The loop's own increment then steps past the closing underscore, so it is not taken
            // for the start of another contact.
            i = close;
        } else if (ch == QLatin1Char(':')) {
            bool ok = false;
            // All text after the colon is taken as the number of one output, so the scan ends
            // here.
            const int KId = expression.mid(i + 1).trimmed().toInt(&ok, 10);
            if (ok)
                output = KontakCompile(KId, 1);
            else
                error(2, 0, core::TXT(603));
            driven = true;
            break;
        } else {
            text += ch;
        }
    }
    Q_UNUSED(driven);
    if (text == QLatin1String("()"))
        text = QStringLiteral("(1)");
    lists_.statements << QStringLiteral(" ") << QStringLiteral("if ") + text << output.thenLines << QStringLiteral("}")
                      << output.elseLines << QStringLiteral("};");
    // compileKind leaves timer lines in a holding list while the rung is compiled. They move to
    // timerList here and the holding list is emptied; otherwise the next timer rung would add them
    // a second time and the count would run twice per pass.
    if (timerLinesPending_) {
        flags_.timersUsed = true;
        lists_.timerList << lists_.currentTimerLines;
        lists_.currentTimerLines.clear();
        timerLinesPending_ = false;
    }
}

} // namespace compiler

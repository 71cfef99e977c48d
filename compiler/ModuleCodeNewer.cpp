// The module map of the newer controllers (revisions 500 to 600): a constant array of 32-bit
// words that the firmware reads through get_module_map_info. Per module with a layout a
// header (type enumerator, entry count) and its entries in slot order; modules without a
// layout are left out and the ones behind them move up. The input filter lines of the
// digital modules go into the start-up code.

#include "compiler/ModuleCode.h"
#include "compiler/ModuleRows.h"

#include <array>

namespace compiler {

using namespace modules;

namespace {

// Together these bounds accept whatever fits a 32-bit word, read as signed or as unsigned.
constexpr qint64 kI32Min = -2147483647LL - 1;
constexpr qint64 kU32 = 4294967295LL;

QString K(qint64 v) { return QString::number(v); }
QString key(int v) { return QString::number(v); }

// Every entry ends in a comma; the array stays valid because a final 0 is written after the last
// one.
QString entry(const char* macro, int n) { return QLatin1String(macro) + QLatin1Char('(') + K(n) + QStringLiteral("),"); }
QString cval(qint64 v) { return QStringLiteral("CVal(") + K(v) + QStringLiteral("),"); }
const QString kDmy = QStringLiteral("DMY_Addr(),");
const QString kSeparator = QStringLiteral("//") + QString(63, QLatin1Char('-'));

// The digital layouts: per line the macro of its entries ("" for DMY_Addr), and how many
// of the line's eight or sixteen points are real.
struct DigitalLayout {
    int model;
    const char* type;
    // Must equal points times the number of lines that are not null, since it is written to the
    // header as the entry count: kind 30 has two lines of 16 and so 32.
    int count;
    int points;            // points per line
    int real;              // real points of a line (the rest are DMY_Addr)
    // A null pointer means no line at all, while an empty string means a full line of DMY_Addr.
    // Mixing them up would shift the entries behind and contradict the count.
    std::array<const char*, 3> lines;
    bool inputs;           // filter lines into the start-up code
};

// Looked up by model, so the order of the rows does not matter. Kind 41 has only four real points,
// but still fills lines of eight.
constexpr std::array<DigitalLayout, 7> kDigital{{
    {29, "KTA_TYPE_KTA31T", 16, 16, 16, {"QP_Addr", nullptr, nullptr}, false},
    {30, "KTA_TYPE_KTA31I", 32, 16, 16, {"IP_Addr", "IPFil_Addr", nullptr}, true},
    {5, "KTA_TYPE_KTA52R", 24, 8, 8, {"IP_Addr", "QP_Addr", "IPFil_Addr"}, true},
    {24, "KTA_TYPE_KTA52T", 24, 8, 8, {"IP_Addr", "QP_Addr", "IPFil_Addr"}, true},
    {42, "LPR_TYPE_93T", 24, 8, 8, {"", "QP_Addr", ""}, false},
    {41, "LPR_TYPE_94R", 24, 8, 4, {"IP_Addr", "QP_Addr", "IPFil_Addr"}, true},
    {40, "LPR_TYPE_95I", 24, 8, 8, {"IP_Addr", "", "IPFil_Addr"}, true},
}};

// Appends the layouts to the two lists, one call per module in slot order. An entry's meaning
// comes from its position, so a missing value is filled with DMY_Addr or CVal(0) and not dropped.
// The lists and the reader are held by reference and must outlive the object.
class NewerMap {
public:
    NewerMap(QStringList& out, QStringList& init, ModuleReader& reader) : out_(out), init_(init), r_(reader) {}

    void digital(const DigitalLayout& d, int s)
    {
        out_ << QLatin1String(d.type) + QStringLiteral(",\t") + K(d.count) + QLatin1Char(',');
        for (const char* macro : d.lines) {
            if (!macro)
                continue;
            QString line;
            // Point numbers follow the slot: point 3 of slot 2 is entry 35. An empty macro or a
            // point beyond the real ones gives the filler.
            for (int k = 0; k < d.points; ++k)
                line += (*macro && k < d.real) ? entry(macro, 16 * s + k) : kDmy;
            out_ << line;
        }
        out_ << kSeparator;
        // Only real points get a start value, under the same number as in the map: kind 41 in slot
        // 3 sets IPfil[48] to IPfil[51].
        if (d.inputs)
            for (int k = 0; k < d.real; ++k)
                init_ << QStringLiteral("IPfil[") + K(16 * s + k) + QStringLiteral("]=") +
                             K(r_.newerInputFilter(16 * s + k)) + QLatin1Char(';');
    }

    // CVal of a field of row `k`; CVal(0) when the row is missing.
    QString value(const ModuleRows& rows, const QString& k, Field f, qint64 lo = kI32Min, qint64 hi = kU32)
    {
        return cval(r_.number(rows, k, f, lo, hi, 0));
    }
    // An address entry from ADRES of row `k`; DMY_Addr when the row is missing.
    QString address(const ModuleRows& rows, const QString& k, const char* macro, const char* area)
    {
        const std::optional<int> a = r_.address(rows, k, QLatin1String(area));
        return a ? entry(macro, *a) : kDmy;
    }

    // Two channels, interleaved entry by entry: six numbers, the mask and four addresses make the
    // 11 of the header. Both kinds use the same row groups, 10 and 16, but in opposite order, so a
    // and b carry the whole difference.
    void loadCell(int model, int s)
    {
        const ModuleRows rows = r_.rows(model == 25 ? QStringLiteral("5") : QStringLiteral("6"), s);
        // Group of the first and of the second channel position.
        const int a = model == 25 ? 10 : 16;
        const int b = model == 25 ? 16 : 10;
        out_ << QLatin1String(model == 25 ? "KTA_TYPE_KTA47L" : "KTA_TYPE_KTA46L") + QStringLiteral(",\t11,");
        out_ << value(rows, key(a + 3), Field::Adres) << value(rows, key(b + 3), Field::Adres)
             << value(rows, key(a + 1), Field::Adres) << value(rows, key(b + 1), Field::Adres)
             << value(rows, key(a + 2), Field::Adres) << value(rows, key(b + 2), Field::Adres);
        // Bit 0 stands for the first position and bit 1 for the second, so both on gives 3. The
        // numbers above are written even for a channel that is off; only its addresses become
        // DMY_Addr.
        const int mask = (r_.on(rows, key(a)) ? 1 : 0) + (r_.on(rows, key(b)) ? 2 : 0);
        out_ << cval(mask);
        out_ << ((mask & 1) ? address(rows, key(a + 4), "MI_Addr", "MI") : kDmy)
             << ((mask & 2) ? address(rows, key(b + 4), "MI_Addr", "MI") : kDmy)
             << ((mask & 1) ? address(rows, key(a + 5), "MI_Addr", "MI") : kDmy)
             << ((mask & 2) ? address(rows, key(b + 5), "MI_Addr", "MI") : kDmy);
    }

    // Both kinds fill the same 72 entries laid out for four channels: 16 single settings, 16
    // parameters and 40 addresses. Any change to a loop has to keep that sum in step with the
    // header.
    void universal(int model, int s)
    {
        const ModuleRows rows = r_.rows(model == 28 ? QStringLiteral("7") : QStringLiteral("8"), s);
        const int channels = model == 28 ? 4 : 2;
        // The empty braces matter: a two-channel module leaves channels 2 and 3 at false, and
        // their entries become DMY_Addr. The two flags are read from different rows and do not
        // depend on each other.
        std::array<bool, 4> on{}, pid{};
        for (int c = 0; c < channels; ++c) {
            on[c] = r_.inUse(rows, key(60 + c));
            pid[c] = r_.on(rows, key(100 * (6 + c)));
        }
        // Row j of channel c's block: channel 1 with j = 13 is row 713.
        auto p = [](int c, int j) { return key(100 * (6 + c) + j); };
        out_ << QLatin1String(model == 28 ? "KTA_TYPE_KTA63U" : "KTA_TYPE_KTA62U") + QStringLiteral(",\t72,");
        for (int c = 0; c < 4; ++c)
            out_ << (on[c] ? value(rows, key(60 + c), Field::Oprtipid, 1, 12) : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (on[c] ? value(rows, key(60 + c), Field::Poweron) : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (on[c] ? QStringLiteral("CVal(1),") : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (pid[c] ? value(rows, p(c, 13), Field::Adres) : kDmy);
        // Here all four values of a channel stand together, with row 8 last, unlike the loops
        // before it, which write one setting for all channels.
        for (int c = 0; c < 4; ++c)
            for (int j : {9, 10, 11, 8})
                out_ << (pid[c] ? value(rows, p(c, j), Field::Adres) : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (on[c] ? address(rows, key(60 + c), "MI_Addr", "MI") : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (on[c] ? address(rows, key(70 + c), "MB_Addr", "MB") : kDmy);
        for (int c = 0; c < 4; ++c)
            out_ << (pid[c] ? address(rows, p(c, 1), "MB_Addr", "MB") : kDmy);
        for (int c = 0; c < 4; ++c) {
            for (int j : {2, 3, 4})
                out_ << (pid[c] ? address(rows, p(c, j), "MF_Addr", "MF") : kDmy);
            out_ << (pid[c] ? address(rows, p(c, 5), "MI_Addr", "MI") : kDmy);
        }
        // The loops are nested the other way round from the block above: one row number across all
        // four channels, then the next.
        for (int j : {6, 7, 12})
            for (int c = 0; c < 4; ++c)
                out_ << (pid[c] ? address(rows, p(c, j), "MI_Addr", "MI") : kDmy);
    }

    // All three kinds fill 32 entries: 6 types, 4 filters, 6 pairs of scaling rows and 10
    // addresses. The model must be 20, 21 or 22, as it indexes the type names.
    void analog(int model, int s)
    {
        const ModuleRows rows = r_.rows(QStringLiteral("2"), s);
        static const char* const types[] = {"KTA_TYPE_KTA75A", "KTA_TYPE_KTA73A", "KTA_TYPE_KTA74A"};
        out_ << QLatin1String(types[model - 20]) + QStringLiteral(",\t32,");
        // The order is fixed: rows 53 down to 50, then 55 and 54. Types are counted from 0, so 22
        // becomes 2, and a missing row gives 0 through the default of 20.
        for (int c : {3, 2, 1, 0, 5, 4})
            out_ << cval(r_.number(rows, key(50 + c), Field::Oprtipid, 20, 22, 20) - 20);
        for (int c : {3, 2, 1, 0})
            out_ << value(rows, key(50 + c), Field::Poweron, 0, kU32);
        // Two entries per row, from rows 59 down to 56, then 61 and 60, matching the channel order
        // above.
        for (int c : {3, 2, 1, 0, 5, 4})
            out_ << value(rows, key(56 + c), Field::Oprtipid, 0, kU32) << value(rows, key(56 + c), Field::Adres, 0, kU32);
        // Kind 21 has no inputs; eight fillers take the place of the four MI and four MB addresses
        // so that the two output entries stay in position.
        if (model == 21) {
            for (int i = 0; i < 8; ++i)
                out_ << kDmy;
        } else {
            for (int c : {3, 2, 1, 0})
                out_ << address(rows, key(50 + c), "MI_Addr", "MI");
            for (int c : {3, 2, 1, 0})
                out_ << address(rows, key(70 + c), "MB_Addr", "MB");
        }
        for (int c : {5, 4})
            out_ << (model == 22 ? kDmy : address(rows, key(50 + c), "MI_Addr", "MI"));
    }

private:
    QStringList& out_;
    QStringList& init_;
    ModuleReader& r_;
};

} // namespace

// Collects map and filters in local lists and writes them out at the end. The emitted text opens
// app_proc and does not close it, so the code added to mainCode next becomes the body of that
// function.
void ModulCompile5_NewCPU(QStringList& mainCode, QStringList& initCode, db::Database& project, BuildErrorList& errors,
                          const core::Language* language)
{
    ModuleReader reader(project, errors, language);
    const QList<RackRow> rack = reader.rack();
    QStringList map;
    QStringList filters;
    NewerMap m(map, filters, reader);
    reader.checkRack(rack);
    // After a refused rack the map holds only the closing 0, and the reported size is 0.
    if (!reader.failed())
        for (int s = 1; s < rack.size(); ++s) {
            // The slot number is passed on, not the position in the map, so a module that is left
            // out does not change the addresses of those behind it.
            const int model = rack[s].model;
            const auto d = std::find_if(kDigital.begin(), kDigital.end(), [&](const DigitalLayout& l) { return l.model == model; });
            if (d != kDigital.end())
                m.digital(*d, s);
            else if (model == 25 || model == 27)
                m.loadCell(model, s);
            else if (model == 28 || model == 43)
                m.universal(model, s);
            else if (model >= 20 && model <= 22)
                m.analog(model, s);
            // Other models have no layout in this family's map and are left out.
        }
    // The final 0 ends the list after the last comma and is taken off again in the size handed to
    // the firmware.
    mainCode << QStringLiteral("static const U32 ModuleMap[]={") << map << QStringLiteral("0};") << QStringLiteral("U8 cl_v1ms;")
             << QStringLiteral("void get_module_map_info(U32 *addr, U32 *size){")
             << QStringLiteral("*addr = (U32)ModuleMap;")
             << QStringLiteral("*size = (sizeof(ModuleMap)/sizeof(ModuleMap[0]))-1;}")
             << QStringLiteral("int app_proc(void){") << QStringLiteral(" I32 params[20];");
    initCode << filters;
}

} // namespace compiler

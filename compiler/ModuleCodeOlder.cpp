// Expansion module code of the controllers with firmware revisions 271 to 300: the frame
// declarations and the map block of every module, in slot order. The bus runtime that
// follows them is in ModuleCodeBus.cpp.

#include "compiler/ModuleCode.h"
#include "compiler/ModuleCodeOlder.h"
#include "compiler/ModuleRows.h"

#include <array>

namespace compiler {

using namespace modules;

namespace {

// Generates C code that allocates one byte block per expansion module and fills it with settings
// and operand addresses. ModulCompile4 makes two passes over the rack: the first maps each model
// and revision to a Kind and collects the frame tables, the second calls the map function of the
// model. Those functions read rows through ModuleReader and mostly write through MapWriter at
// fixed byte offsets. The offsets must stay within the map size given in kindOf, because the
// allocation uses that number. A fault in the first pass ends the work before any text is written.
QString N(qint64 v) { return QString::number(v); }
QString K(int v) { return QString::number(v); }

constexpr qint64 kU16 = 65535;
constexpr qint64 kU32 = 4294967295LL;
constexpr qint64 kI32Min = -2147483647LL - 1;

// The kinds the frame serves, with what the first pass collects of them.
struct Kind {
    olderbus::Family family;
    int id1, id2;   // bus identifier pair
    int message;    // message bytes
    // Becomes the allocation size of the block. It has to cover the last field written: the load
    // cell map ends with a pointer at 44, hence 48, and the analog map with one at 86, hence 90.
    int map;        // map bytes
    // Apart from the digital kinds this is the map size divided by the field width: 48/4 is 12,
    // 180/4 and 90/2 are 45, 340/4 is 85. Resizing a map means changing both numbers.
    int codes;      // the highest request code the map answers (0: any)
};

// Yields nothing both for an unknown model and for an unsupported revision. The caller asks
// knownModel first, so that an empty result here can be reported as a revision fault.
std::optional<Kind> kindOf(int model, int revision)
{
    using F = olderbus::Family;
    switch (model) {
    case 29: return Kind{F::Outputs16, 0, 15, 6, 3, 0}; // answered whatever it requests
    case 30: return Kind{F::Inputs16, 0, 16, 6, 19, 19};
    case 5: return Kind{F::Digital8, 0, 1, 5, 11, 11};
    case 24: return Kind{F::Digital8, 0, 3, 5, 11, 11};
    case 25: return Kind{F::LoadCell, 0, 10, 8, 48, 12};
    case 27: return Kind{F::LoadCell, 0, 12, 8, 48, 12};
    case 20: return Kind{F::Analog, 0, 5, 6, 90, 45};
    case 21: return Kind{F::Analog, 0, 6, 6, 90, 45};
    case 22: return Kind{F::Analog, 0, 7, 6, 90, 45};
    // The revision decides the family here: 0 gives a 180-byte map without the extra PID tables, 1
    // the full 340-byte map. The second pass has to choose its map function by the same revision.
    case 23:
        if (revision == 0)
            return Kind{F::Thermocouple, 0, 8, 8, 180, 45};
        if (revision == 1)
            return Kind{F::Pid, 0, 9, 9, 340, 85};
        return std::nullopt;
    case 26:
        if (revision == 0)
            return Kind{F::Pid, 0, 11, 9, 340, 85};
        return std::nullopt;
    // Accepted with whatever revision the rows hold, unlike models 23, 26 and 43.
    case 28: return Kind{F::Universal, 0, 14, 9, 340, 85};
    case 43:
        if (revision == 1)
            return Kind{F::Universal, 0, 17, 9, 340, 85};
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The class of the settings rows of a model; empty for the digital kinds.
QString classOf(int model)
{
    switch (model) {
    case 20: case 21: case 22: return QStringLiteral("2");
    case 23: return QStringLiteral("3");
    case 26: return QStringLiteral("4");
    case 25: return QStringLiteral("5");
    case 27: return QStringLiteral("6");
    case 28: return QStringLiteral("7");
    case 43: return QStringLiteral("8");
    default: return {};
    }
}

// Must list the same models as the cases of kindOf; one that is missing here is reported as
// unknown before kindOf is asked.
bool knownModel(int model)
{
    static constexpr std::array<int, 13> models{29, 30, 5, 24, 25, 27, 20, 21, 22, 23, 26, 28, 43};
    return std::find(models.begin(), models.end(), model) != models.end();
}

class MapWriter {
public:
    // Here n is the zero-based index into ModulMap, one less than the slot number. The list and
    // the reader are held by reference and must outlive the writer.
    MapWriter(QStringList& out, ModuleReader& reader, int n) : out_(out), r_(reader), n_(n) {}

    // Builds the left side of an assignment. ModulMap[n] is a char pointer, so the offset counts
    // bytes whatever the type: uint16_t at 14 of module 0 gives *(uint16_t*)&ModulMap[0][14].
    QString head(const char* type, int offset) const
    {
        return QStringLiteral(" *(") + QLatin1String(type) + QStringLiteral("*)&ModulMap[") + K(n_) +
               QStringLiteral("][") + K(offset) + QStringLiteral("]");
    }
    void line(const QString& l) { out_ << l; }
    // Does no range check; the callers bound the value through the reader before it gets here.
    void u16(int offset, qint64 v) { out_ << head("uint16_t", offset) + QStringLiteral(" = ") + N(v) + QLatin1Char(';'); }
    // The eq text only varies the blanks around the equals sign and has no effect on the generated
    // program.
    void u32(int offset, qint64 v, const char* eq = " = ")
    {
        out_ << head("uint32_t", offset) + QLatin1String(eq) + N(v) + QLatin1Char(';');
    }
    // Stores the address of an operand, not its content, so the generated program can reach the
    // operand through the map at run time.
    void pointer(int offset, const std::optional<std::pair<QString, int>>& operand, const char* eq = " = ")
    {
        out_ << head("uint32_t", offset) + QLatin1String(eq) + pointerText(operand) + QLatin1Char(';');
    }
    // Operand MI with number 120 becomes (uint32_t)&MI[120]; without an operand the dummy pointer
    // text is used, so the field is still assigned.
    static QString pointerText(const std::optional<std::pair<QString, int>>& operand)
    {
        if (!operand)
            return QLatin1String(kDummyPointer);
        return QStringLiteral("(uint32_t)&") + operand->first + QLatin1Char('[') + K(operand->second) + QLatin1Char(']');
    }
    // Fixes the area in advance and adds its name to the number, giving the same pair that
    // pointer() takes from reader.operand().
    std::optional<std::pair<QString, int>> at(const ModuleRows& rows, const QString& key, const char* area)
    {
        const std::optional<int> a = r_.address(rows, key, QLatin1String(area));
        if (!a)
            return std::nullopt;
        return std::make_pair(QLatin1String(area), *a);
    }
    int n() const { return n_; }

private:
    QStringList& out_;
    ModuleReader& r_;
    int n_;
};

QString key(int v) { return QString::number(v); }

void digitalMap(QStringList& out, ModuleReader& reader, int model, int n)
{
    const int s = n + 1;
    // The output module has no settings, so its slot number as a 16-bit word is all that is
    // written, outside any SB[0] condition.
    if (model == 29) {
        out << QStringLiteral(" *(uint16_t*)&ModulMap[") + K(n) + QStringLiteral("][0] = ") + K(s) + QLatin1Char(';');
        return;
    }
    const int inputs = model == 30 ? 16 : 8;
    // The slot number stands before the SB[0] block and is therefore assigned on every run of the
    // generated code, while the filters wait for SB[0].
    out << QStringLiteral(" ModulMap[") + K(n) + QStringLiteral("][0] = ") + K(s) + QLatin1Char(';');
    out << QStringLiteral("\tif (SB[0])") << QStringLiteral("\t{");
    // Filters are single bytes behind the slot number. In slot 2, input 3 is point 35 and goes to
    // ModulMap[1][4].
    for (int k = 0; k < inputs; ++k)
        out << QStringLiteral("ModulMap[") + K(n) + QStringLiteral("][") + K(k + 1) + QStringLiteral("]=") +
                   K(reader.olderInputFilter(s * 16 + k)) + QLatin1Char(';');
    if (model == 30)
        out << QStringLiteral("ModulMap[") + K(n) + QStringLiteral("][17]=0;");
    out << QStringLiteral("\t}");
}

void loadCellMap(QStringList& out, ModuleReader& reader, int model, int n)
{
    const int s = n + 1;
    const ModuleRows rows = reader.rows(classOf(model), s);
    MapWriter w(out, reader, n);
    // Deliberately ends before the closing bracket of the module index; each use continues with
    // the bracket and the byte offset.
    const QString P = QStringLiteral(" *(uint32_t*)&ModulMap[") + K(n);
    out << QStringLiteral("\tif (SB[0])") << QStringLiteral("\t{");
    out << QStringLiteral("  *(uint32_t*)&ModulMap[") + K(n) + QStringLiteral("][0] = ") + K(s) + QLatin1Char(';');
    // Position A, then B; the one-channel module's channel travels in B.
    const int groupA = model == 25 ? 10 : 16;
    const int groupB = model == 25 ? 16 : 10;
    struct Pos { int group, load, sens, filter, reading, status; bool a; };
    // A has to come before B: A assigns the whole word at 28, and B then sets or clears just bit 1
    // in it. In the other order A would wipe out what B had written.
    for (const Pos& p : {Pos{groupA, 12, 20, 4, 32, 40, true}, Pos{groupB, 16, 24, 8, 36, 44, false}}) {
        if (reader.on(rows, key(p.group))) {
            w.u32(p.load, reader.number(rows, key(p.group + 1), Field::Adres, 0, kU32, 0));
            w.u32(p.sens, reader.number(rows, key(p.group + 2), Field::Adres, 0, kU32, 0));
            w.u32(p.filter, reader.number(rows, key(p.group + 3), Field::Adres, 0, kU32, 0));
            w.pointer(p.reading, w.at(rows, key(p.group + 4), "MI"));
            w.pointer(p.status, w.at(rows, key(p.group + 5), "MI"));
            out << P + (p.a ? QStringLiteral("][28] =0x1 ;") : QStringLiteral("][28] |=0x2 ;"));
        } else {
            // A switched-off position is still filled in completely, with 1 rather than 0 in the
            // second field and dummy pointers, so no field keeps what the allocated memory held
            // before.
            out << P + QStringLiteral("][") + K(p.load) + QStringLiteral("] =0; ");
            out << P + QStringLiteral("][") + K(p.sens) + QStringLiteral("] =1; ");
            out << P + QStringLiteral("][") + K(p.filter) + QStringLiteral("] =0;");
            w.pointer(p.reading, std::nullopt);
            w.pointer(p.status, std::nullopt);
            out << P + (p.a ? QStringLiteral("][28] =0 ;") : QStringLiteral("][28] &=0xFFFFFFFD ;"));
        }
    }
    out << QStringLiteral("\t}");
}

void analogMap(QStringList& out, ModuleReader& reader, int model, int n)
{
    const int s = n + 1;
    const ModuleRows rows = reader.rows(QStringLiteral("2"), s);
    MapWriter w(out, reader, n);
    // Model 21 has no inputs and model 22 no outputs. The fields of the absent side are written as
    // 0 or as dummy pointers, so the three models share one set of offsets.
    const bool inputs = model != 21;
    const bool outputs = model != 22;
    const QString P = QStringLiteral(" *(uint16_t*)&ModulMap[") + K(n) + QStringLiteral("][");
    auto zero = [&](int offset, bool twoBlanks = false) {
        out << P + K(offset) + (twoBlanks ? QStringLiteral("] =  0;") : QStringLiteral("] = 0;"));
    };
    // Codes 20 to 22 become 0 to 2; the fallback 20 becomes 0.
    auto type = [&](int c) { return reader.number(rows, key(50 + c), Field::Oprtipid, 20, 22, 20) - 20; };
    out << QStringLiteral("\tif (SB[0])") << QStringLiteral("\t{");
    // Fields up to offset 44 are 16 bits wide, which is why the numbers below are limited to 65535
    // where the newer map allows 32 bits.
    w.u16(0, s);
    // Inputs 3..0, then outputs 1..0.
    for (int i = 0; i < 4; ++i) {
        // Channels are stored in descending order: offset 2 takes row 53 and offset 8 row 50.
        if (inputs)
            w.u16(2 + 2 * i, type(3 - i));
        else
            zero(2 + 2 * i);
    }
    for (int i = 0; i < 2; ++i) {
        if (outputs)
            w.u16(10 + 2 * i, type(5 - i));
        else
            zero(10 + 2 * i);
    }
    for (int i = 0; i < 4; ++i) {
        if (inputs)
            w.u16(14 + 2 * i, reader.number(rows, key(53 - i), Field::Poweron, 0, kU16, 0));
        else
            zero(14 + 2 * i);
    }
    for (int i = 0; i < 4; ++i) {
        if (inputs) {
            // Each input has two neighbouring words, taken from two columns of one row: row 59
            // fills 22 and 24, row 56 fills 34 and 36.
            w.u16(22 + 4 * i, reader.number(rows, key(59 - i), Field::Oprtipid, 0, kU16, 0));
            w.u16(24 + 4 * i, reader.number(rows, key(59 - i), Field::Adres, 0, kU16, 0));
        } else {
            zero(22 + 4 * i, true);
            zero(24 + 4 * i, true);
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (outputs) {
            w.u16(38 + 4 * i, reader.number(rows, key(61 - i), Field::Oprtipid, 0, kU16, 0));
            w.u16(40 + 4 * i, reader.number(rows, key(61 - i), Field::Adres, 0, kU16, 0));
        } else {
            zero(38 + 4 * i);
            zero(40 + 4 * i);
        }
    }
    // Pointers take four bytes. The outputs sit at 66 and 70, behind the inputs at 50 to 62,
    // although they are written first.
    for (int i = 0; i < 2; ++i)
        w.pointer(66 + 4 * i, outputs ? reader.operand(rows, key(55 - i)) : std::nullopt);
    for (int i = 0; i < 4; ++i)
        w.pointer(50 + 4 * i, inputs ? reader.operand(rows, key(53 - i)) : std::nullopt);
    for (int i = 0; i < 4; ++i) {
        const int c = 3 - i;
        std::optional<std::pair<QString, int>> alarm;
        // The MB operand counts only for an input whose stored code is 22, that is type 2. Other
        // inputs get the dummy pointer even if row 70 + c names an operand.
        if (inputs && rows.has(key(50 + c)) && type(c) == 2)
            alarm = w.at(rows, key(70 + c), "MB");
        w.pointer(74 + 4 * i, alarm);
    }
    out << (model == 22 ? QStringLiteral("  }") : QStringLiteral("\t}"));
}

// The PID channel state of one channel.
struct Channel {
    bool inUse = false;
    bool pid = false;
};

// Each channel owns a block of a hundred keys from 600 on: channel 2, row 3 is key 803. Row 0 is
// the switch that turns PID on.
QString pidKey(int c, int j) { return key(100 * (6 + c) + j); }

// Packs two operands into one word: bit 0 of the MB operand moves to bit 16, and the low 16 bits
// of the MI operand stay below it. If either operand is missing the whole word is 0. The returned
// text already carries its semicolon.
QString commandWord(ModuleReader& reader, const ModuleRows& rows, int c, bool pid)
{
    if (!pid)
        return QStringLiteral("0;");
    const std::optional<int> a1 = reader.address(rows, pidKey(c, 1), QStringLiteral("MB"));
    const std::optional<int> a2 = reader.address(rows, pidKey(c, 6), QStringLiteral("MI"));
    if (!a1 || !a2)
        return QStringLiteral("0;");
    return QStringLiteral("((MB[") + K(*a1) + QStringLiteral("] & 1) << 16) | (MI[") + K(*a2) + QStringLiteral("] & 0xFFFF);");
}

// The PID settings written while SB[1]: the three gains and the set value of each channel,
// then the command words from `commandOffset` on.
void pidSettings(QStringList& out, MapWriter& w, ModuleReader& reader, const ModuleRows& rows,
                 const std::array<Channel, 4>& ch, int commandOffset)
{
    // Unlike the SB[0] blocks, which store settings and addresses, this one copies the current
    // contents of MF and MI operands into the map.
    out << QStringLiteral("\tif (SB[1])") << QStringLiteral("\t{");
    for (int c = 0; c < 4; ++c) {
        for (int j = 0; j < 3; ++j) {
            const std::optional<int> a = ch[c].pid ? reader.address(rows, pidKey(c, 2 + j), QStringLiteral("MF")) : std::nullopt;
            // A channel takes 16 bytes from 36 on, three floats and one integer: channel 1 has its
            // gains at 52, 56 and 60 and its set value at 64. Without PID or without an operand
            // the field becomes 0.
            out << w.head("float", 36 + 16 * c + 4 * j) + QStringLiteral(" = ") +
                       (a ? QStringLiteral("MF[") + K(*a) + QStringLiteral("];") : QStringLiteral("0;"));
        }
        const std::optional<int> a = ch[c].pid ? reader.address(rows, pidKey(c, 5), QStringLiteral("MI")) : std::nullopt;
        out << w.head("int32_t", 48 + 16 * c) + QStringLiteral(" = ") +
                   (a ? QStringLiteral("MI[") + K(*a) + QStringLiteral("];") : QStringLiteral("0;"));
    }
    // Four words that must not overlap other fields. The thermocouple map has room at 100, right
    // behind the settings that end at 99; the PID map keeps its row 13 values there and passes
    // 180.
    for (int c = 0; c < 4; ++c)
        out << w.head("int32_t", commandOffset + 4 * c) + QStringLiteral(" = ") + commandWord(reader, rows, c, ch[c].pid);
    out << QStringLiteral("\t}");
}

void thermocoupleMap(QStringList& out, ModuleReader& reader, int n)
{
    const int s = n + 1;
    const ModuleRows rows = reader.rows(QStringLiteral("3"), s);
    MapWriter w(out, reader, n);
    std::array<Channel, 4> ch;
    for (int c = 0; c < 4; ++c)
        ch[c].pid = reader.on(rows, pidKey(c, 0));
    for (int c = 0; c < 4; ++c)
        ch[c].inUse = reader.inUse(rows, key(60 + c));
    out << QStringLiteral("\tif (SB[0])") << QStringLiteral("\t{");
    w.u32(0, s);
    // Codes 20 to 27 become 1 to 8. The fallback 255 turns into 236 after the subtraction, the
    // same number an unused channel gets directly.
    for (int c = 0; c < 4; ++c)
        w.u32(4 + 4 * c, ch[c].inUse ? reader.number(rows, key(60 + c), Field::Oprtipid, 20, 27, 255) - 19 : 236);
    // Read without regard to use, so an unused channel whose row exists still passes its value on.
    for (int c = 0; c < 4; ++c)
        w.u32(20 + 4 * c, reader.number(rows, key(60 + c), Field::Poweron, 0, kU32, 0));
    // The pointer tables are not written in offset order, so take the offsets and not the sequence
    // of loops when looking for free space: they fill 116 to 179.
    for (int c = 0; c < 4; ++c)
        w.pointer(148 + 4 * c, ch[c].inUse ? w.at(rows, key(70 + c), "MB") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(116 + 4 * c, ch[c].pid ? w.at(rows, pidKey(c, 7), "MI") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(132 + 4 * c, ch[c].inUse ? w.at(rows, key(60 + c), "MI") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(164 + 4 * c, ch[c].pid ? w.at(rows, pidKey(c, 1), "MB") : std::nullopt);
    out << QStringLiteral("\t}");
    pidSettings(out, w, reader, rows, ch, 100);
}

// Thermocouple and PT modules with PID (type = code - 19), the universal modules (type as
// stored); the two-channel universal module has channels 2 and 3 never in use.
void pidMap(QStringList& out, ModuleReader& reader, int model, int n)
{
    const int s = n + 1;
    const ModuleRows rows = reader.rows(classOf(model), s);
    MapWriter w(out, reader, n);
    // Only the first two channels of model 43 are read. The other two keep the false defaults of
    // Channel, which leads the loops over four channels to write zeros and dummy pointers for
    // them.
    const int channels = model == 43 ? 2 : 4;
    const bool universal = model == 28 || model == 43;
    std::array<Channel, 4> ch;
    for (int c = 0; c < channels; ++c)
        ch[c].pid = reader.on(rows, pidKey(c, 0));
    for (int c = 0; c < channels; ++c)
        ch[c].inUse = reader.inUse(rows, key(60 + c));
    // Channel 3's entries taken from a row carry two blanks after the equals sign.
    auto eq = [](int c) { return c == 3 ? " =  " : " = "; };
    // Takes a number from the channel's PID row, signed or unsigned 32 bits, or writes 0 when PID
    // is off.
    auto value = [&](int offset, int c, int j) {
        if (ch[c].pid)
            w.u32(offset, reader.number(rows, pidKey(c, j), Field::Adres, kI32Min, kU32, 0), eq(c));
        else
            w.u32(offset, 0);
    };
    out << QStringLiteral("\tif (SB[0])") << QStringLiteral("\t{");
    w.u32(0, s);
    for (int c = 0; c < 4; ++c) {
        // The starting value marks an unused channel and equals the fallback of its model group:
        // 255 for the universal modules, which store the type unshifted, and 255 - 19 = 236 for
        // the others.
        qint64 type = universal ? 255 : 236;
        if (c < channels && ch[c].inUse) {
            if (universal)
                type = reader.number(rows, key(60 + c), Field::Oprtipid, 1, 12, 255);
            else
                type = reader.number(rows, key(60 + c), Field::Oprtipid, 20, model == 26 ? 21 : 27, 255) - 19;
        }
        w.u32(4 + 4 * c, type);
    }
    // Channels that the two-channel module lacks get 10 here, not 0; a missing row of an existing
    // channel gives 0.
    for (int c = 0; c < 4; ++c)
        w.u32(20 + 4 * c, c < channels ? reader.number(rows, key(60 + c), Field::Poweron, 0, kU32, 0) : 10);
    for (int c = 0; c < 4; ++c)
        w.pointer(212 + 4 * c, ch[c].inUse ? w.at(rows, key(70 + c), "MB") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(276 + 4 * c, ch[c].pid ? w.at(rows, pidKey(c, 7), "MI") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(244 + 4 * c, ch[c].inUse ? w.at(rows, key(60 + c), "MI") : std::nullopt);
    for (int c = 0; c < 4; ++c)
        w.pointer(228 + 4 * c, ch[c].pid ? w.at(rows, pidKey(c, 1), "MB") : std::nullopt);
    // These comment strings go into the generated source, where they need a line of their own like
    // the other list elements.
    out << QStringLiteral("//kp ki kd pointerlar");
    // Stores the addresses of the same MF operands whose contents pidSettings copies from 36 on.
    // Channels are 12 bytes apart, so the last pointer is at 292 + 36 + 8 = 336 and ends the
    // 340-byte map.
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 3; ++j)
            w.pointer(292 + 12 * c + 4 * j, ch[c].pid ? w.at(rows, pidKey(c, 2 + j), "MF") : std::nullopt);
    out << QStringLiteral("//Sertlik tipleri");
    // Rows 9, 10, 11 and 8 of a channel form one 16-byte group from 116 on, in that order, though
    // the loops write them row by row. For channel 1 they lie at 132, 136, 140 and 144.
    for (int c = 0; c < 4; ++c)
        value(128 + 16 * c, c, 8);
    out << QStringLiteral("//AutoTune Basarim Yuzdesi");
    for (int c = 0; c < 4; ++c)
        value(116 + 16 * c, c, 9);
    out << QStringLiteral("//AutoTune ststus register atama");
    for (int c = 0; c < 4; ++c)
        w.pointer(260 + 4 * c, ch[c].pid ? w.at(rows, pidKey(c, 12), "MI") : std::nullopt, ch[c].pid ? eq(c) : " = ");
    out << QStringLiteral("//AutoTune Ayar cikis Yuzdesi");
    for (int c = 0; c < 4; ++c)
        value(120 + 16 * c, c, 10);
    out << QStringLiteral("//AutoTune Limit sicaklik");
    for (int c = 0; c < 4; ++c)
        value(124 + 16 * c, c, 11);
    out << QStringLiteral("//PID YON");
    for (int c = 0; c < 4; ++c)
        value(100 + 4 * c, c, 13);
    out << QStringLiteral("\t}");
    pidSettings(out, w, reader, rows, ch, 180);
}

} // namespace

void ModulCompile4(QStringList& mainCode, db::Database& project, BuildErrorList& errors, const core::Language* language)
{
    ModuleReader reader(project, errors, language);
    const QList<RackRow> rack = reader.rack();
    // With nothing behind index 0 there is no module to serve, and a single assignment replaces
    // the frame and the runtime.
    if (rack.size() < 2) {
        mainCode << QStringLiteral(" SI[55] = 5;");
        return;
    }
    reader.checkRack(rack);
    if (reader.failed())
        return;

    // First pass: the frame.
    olderbus::Frame frame;
    QStringList ids, sizes, starts, zeros, codes;
    QList<int> mapBytes;
    int start = 0, size = 0, idCount = 0;
    // Faulty modules are skipped with continue instead of ending the loop, so one build reports
    // the faults of the whole rack.
    for (int i = 1; i < rack.size(); ++i) {
        const int model = rack[i].model;
        if (!knownModel(model)) {
            reader.fault(kTextUnknownModule, i, {}, QString::number(model));
            continue;
        }
        // Grows by four per module while only two identifiers are appended, so the count runs into
        // the padding: three modules give 12 with six real entries.
        idCount += 4;
        // Models outside the list below have no revision row read and go to kindOf with 0.
        int revision = 0;
        if (model == 23 || model == 26 || model == 28 || model == 43)
            revision = reader.revision(reader.rows(classOf(model), i));
        const std::optional<Kind> k = kindOf(model, revision);
        if (!k) {
            reader.fault(kTextUnknownRevision, i, QStringLiteral("100"), QString::number(revision));
            continue;
        }
        frame.families.insert(k->family);
        ids << N(k->id1) << N(k->id2);
        sizes << N(k->message);
        // The start is the sum of the message sizes before this module: sizes 6, 5 and 8 give
        // starts 0, 6 and 11 and a frame size of 19.
        starts << N(start);
        zeros << QStringLiteral("0");
        codes << N(k->codes);
        start += k->message;
        size += k->message;
        mapBytes << k->map;
    }
    // The lists above hold one element per slot only if no module was skipped, and mapBytes[n]
    // below depends on that; so faults have to end the work here.
    if (reader.failed())
        return;
    const int modules = int(rack.size()) - 1;
    // Fills the table up to 32 entries, which covers the count of four per module for up to eight
    // modules.
    while (ids.size() < 32)
        ids << QStringLiteral("99") << QStringLiteral("99");

    mainCode << QStringLiteral(" #define EXPANSION_COUNT\t\t\t") + N(modules)
             << QStringLiteral(" const int EXP_MSG_SIZES[] = {") + sizes.join(QLatin1Char(',')) + QStringLiteral("};")
             << QStringLiteral(" const int EXP_MSG_START[] = {") + starts.join(QLatin1Char(',')) + QStringLiteral("};")
             << QStringLiteral(" const int EXP_MAP_CODES[] = {") + codes.join(QLatin1Char(',')) + QStringLiteral("};")
             << QStringLiteral(" #define EXPANSION_FRAME_SIZE\t") + N(size)
             << QStringLiteral(" #define EXPANSION_ID_COUNT\t\t\t") + N(idCount)
             << QStringLiteral("\tconst uint8_t ids[] = {") + ids.join(QLatin1Char(',')) + QStringLiteral("};")
             << QStringLiteral("\tchar** ModulMap = VORN_ALLOC(EXPANSION_COUNT * sizeof(char*));");
    // The blocks have to be allocated before the map code below, which writes through ModulMap[n].
    for (int n = 0; n < modules; ++n)
        mainCode << QStringLiteral("\tModulMap[") + N(n) + QStringLiteral("] = VORN_ALLOC(") + N(mapBytes[n]) + QStringLiteral(");");

    // Per-slot pass: the map blocks.
    for (int n = 0; n < modules; ++n) {
        const int model = rack[n + 1].model;
        switch (model) {
        case 29: case 30: case 5: case 24: digitalMap(mainCode, reader, model, n); break;
        case 25: case 27: loadCellMap(mainCode, reader, model, n); break;
        case 20: case 21: case 22: analogMap(mainCode, reader, model, n); break;
        case 23:
            // Reads the revision again, since the first pass does not keep it. The result is used
            // without a test because revisions other than 0 and 1 have already been reported as
            // faults there.
            if (kindOf(23, reader.revision(reader.rows(QStringLiteral("3"), n + 1)))->family == olderbus::Family::Thermocouple)
                thermocoupleMap(mainCode, reader, n);
            else
                pidMap(mainCode, reader, model, n);
            break;
        // Reached by models 26, 28 and 43; unknown models were reported in the first pass.
        default: pidMap(mainCode, reader, model, n); break;
        }
    }
    // One 0 per module, in the same order as the size and start tables. The runtime text goes last
    // because it follows the declarations and map blocks it belongs to.
    frame.zeroList = zeros.join(QLatin1Char(','));
    mainCode << olderbus::runtime(frame);
}

} // namespace compiler

/*
 * Reads and updates the rows of Projeliste and turns them into HTML. Rows are only updated here,
 * neither inserted nor deleted, so entering a project overwrites an existing slot. enter() lets
 * slotFor() choose that slot from the order entries() gives, then writes it by number, while
 * updateProject() finds its row by path. The HTML functions work on slots already read and do not
 * touch the catalogue; each link carries the slot number, which slot() can turn back into a
 * project.
 */
#include "core/RecentList.h"

#include <QFileInfo>
#include <QLocale>

namespace core {

namespace {

RecentSlot slotOf(const db::Row& r)
{
    return RecentSlot{r.asInteger(QStringLiteral("No")),      r.asString(QStringLiteral("ProjeAd")),
                      r.asString(QStringLiteral("Path")),     r.asString(QStringLiteral("Yazan")),
                      r.asDateTime(QStringLiteral("SonOpenTarih")), r.asDateTime(QStringLiteral("RevTarih"))};
}

} // namespace

std::vector<RecentSlot> RecentList::entries()
{
    // ISO date texts sort in time order; slots never opened (NULL) sort last.
    db::Query q(catalogue_, QStringLiteral("SELECT * FROM Projeliste ORDER BY SonOpenTarih IS NULL, SonOpenTarih DESC, rowid"));
    q.open();
    std::vector<RecentSlot> out;
    for (const db::Row& r : q.rows())
        out.push_back(slotOf(r));
    return out;
}

std::optional<RecentSlot> RecentList::slot(int no)
{
    // Should two rows share a number, the lowest rowid wins; enter() and touch() pick their row
    // the same way, so all three agree on it.
    db::Query q(catalogue_, QStringLiteral("SELECT * FROM Projeliste WHERE No = ? ORDER BY rowid LIMIT 1"));
    q.open({no});
    if (q.eof())
        return std::nullopt;
    return slotOf(q.row());
}

// Example: slots 1, 2 and 3 were opened on Monday, Wednesday and Tuesday, so entries() gives 2, 3,
// 1 and a new path goes into slot 1. Since 0 means "no slots", no usable slot may carry that
// number.
int RecentList::slotFor(const QString& path)
{
    const std::vector<RecentSlot> all = entries();
    if (all.empty())
        return 0;
    // The path must match exactly, letter case included; the same file under another spelling
    // takes a second slot.
    for (const RecentSlot& s : all)
        if (!s.Path.isEmpty() && s.Path == path)
            return s.No;
    // A slot never used is the least recent of all; the lowest number is taken first.
    for (const RecentSlot& s : all)
        if (s.Path.isEmpty() && !s.SonOpenTarih.isValid())
            return s.No;
    return all.back().No;
}

void RecentList::enter(const QString& path, const QString& author, const QDateTime& revised, const QDateTime& now)
{
    const int no = slotFor(path);
    if (no == 0)
        return;
    // Only the last suffix is cut from the name: "pump.v2.vrp" is entered as "pump.v2". An invalid
    // revision date is stored as NULL.
    catalogue_.exec(QStringLiteral("UPDATE Projeliste SET Path = ?, SonOpenTarih = ?, ProjeAd = ?, Yazan = ?, RevTarih = ? "
                                   "WHERE rowid = (SELECT rowid FROM Projeliste WHERE No = ? ORDER BY rowid LIMIT 1)"),
                    {path, now, QFileInfo(path).completeBaseName(), author,
                     revised.isValid() ? QVariant(revised) : QVariant(), no});
}

void RecentList::touch(int no, const QDateTime& now)
{
    catalogue_.exec(QStringLiteral("UPDATE Projeliste SET SonOpenTarih = ? "
                                   "WHERE rowid = (SELECT rowid FROM Projeliste WHERE No = ? ORDER BY rowid LIMIT 1)"),
                    {now, no});
}

bool RecentList::updateProject(const QString& path, const QString& name, const QString& author, const QDateTime& revised)
{
    // An empty path would otherwise match an unused slot whose Path is an empty text.
    if (path.isEmpty())
        return false;
    catalogue_.exec(QStringLiteral("UPDATE Projeliste SET ProjeAd = ?, Yazan = ?, RevTarih = ? "
                                   "WHERE rowid = (SELECT rowid FROM Projeliste WHERE Path = ? ORDER BY rowid LIMIT 1)"),
                    {name, author, revised.isValid() ? QVariant(revised) : QVariant(), path});
    return catalogue_.changes() > 0;
}

QString recentDateText(const QDateTime& t)
{
    return t.isValid() ? QLocale(QLocale::English).toString(t, QStringLiteral("dd MMM yyyy hh:mm:ss")) : QString();
}

QString recentListHtml(const std::vector<RecentSlot>& entries, const Language& language)
{
    QString html = QStringLiteral("<p align=\"center\"><b><font color=\"#800000\">%1</font></b></p>")
                       .arg(language.caption(TXT(171)).toHtmlEscaped());
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    const QString pathLabel = language.caption(TXT(172)).toHtmlEscaped();
    const QString authorLabel = language.caption(TXT(173)).toHtmlEscaped();
    const QString dateLabel = language.caption(TXT(174)).toHtmlEscaped();
    // Both values go in with one arg call, so a "%2" inside a path is not taken for a marker.
    auto line = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td width=\"25\"></td><td width=\"75\">%1</td><td>: %2</td></tr>").arg(label, value);
    };
    for (const RecentSlot& s : entries) {
        html += QStringLiteral("<tr><td colspan=\"3\"><a href=\"%1\"><b>%2</b></a></td></tr>")
                    .arg(s.No)
                    .arg(s.ProjeAd.toHtmlEscaped());
        html += line(pathLabel, s.Path.toHtmlEscaped());
        html += line(authorLabel, s.Yazan.toHtmlEscaped());
        html += line(dateLabel, recentDateText(s.RevTarih).toHtmlEscaped());
        html += QStringLiteral("<tr><td colspan=\"3\">&nbsp;</td></tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

} // namespace core

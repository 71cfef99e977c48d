#pragma once
// Whether a control or a grid column shows its whole text: the text's width in the control's
// font, with the margins the style draws around it, against the control's width.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

namespace testsupport {

inline void expectButtonFits(const QAbstractButton* b)
{
    const int text = QFontMetrics(b->font()).horizontalAdvance(b->text());
    EXPECT_GT(b->width(), text) << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
}

// Every visible column of the view: its header caption and every cell's text.
inline void expectColumnsFit(const QTableView* v)
{
    const QHeaderView* h = v->horizontalHeader();
    const int headerMargin = v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int cellMargin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    const QFontMetrics headerFont(h->font()), cellFont(v->font());
    const QAbstractItemModel* m = v->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (v->isColumnHidden(c))
            continue;
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(v->columnWidth(c), headerFont.horizontalAdvance(caption) + 2 * headerMargin)
            << v->objectName().toStdString() << " column " << c << " \"" << caption.toStdString() << "\"";
        EXPECT_GE(v->columnWidth(c), h->sectionSizeHint(c)) << v->objectName().toStdString() << " column " << c;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (v->rowSpan(r, c) > 1 || v->columnSpan(r, c) > 1)
                continue;
            const QString text = m->index(r, c).data().toString();
            EXPECT_GE(v->columnWidth(c), cellFont.horizontalAdvance(text) + 2 * cellMargin)
                << v->objectName().toStdString() << " row " << r << " column " << c << " \"" << text.toStdString() << "\"";
        }
    }
}

} // namespace testsupport

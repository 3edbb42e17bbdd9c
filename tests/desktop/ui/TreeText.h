#pragma once

// Whether a tree view shows the text of a cell whole.

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace qv::test {

namespace detail {
struct ItemOptions : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};
} // namespace detail

/// Why the text of `index` does not show whole in `view`, not even after
/// scrolling sideways (or, with `asScrolled`, as the view is scrolled now);
/// empty when it does. Measured as the style lays the cell out: its text
/// room beside the icon, inside the padding. With `shownLength`, a longer
/// text need only show that many characters and an ellipsis.
inline QString textCut(QTreeView *view, const QModelIndex &index, bool asScrolled = false, int shownLength = -1)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.decorationSize = QSize(16, 16);
    detail::ItemOptions().initStyleOption(&option, index);
    option.rect = view->visualRect(index);
    QStyle *style = view->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics metrics(option.font);
    QString shown = option.text;
    if (shownLength >= 0 && shown.size() > shownLength) {
        const QString start = shown.left(shownLength) + QChar(0x2026);
        if (metrics.horizontalAdvance(start) < metrics.horizontalAdvance(shown))
            shown = start;
    }
    const int needed = metrics.horizontalAdvance(shown) + 2 * margin;
    const QScrollBar *sideways = view->horizontalScrollBar();
    const int left = text.left() + (asScrolled ? 0 : sideways->value());
    const int reach = view->viewport()->width() + (asScrolled ? 0 : sideways->maximum());
    if (text.width() < needed)
        return QStringLiteral("\"%1\" has %2 of %3 pixels").arg(shown).arg(text.width()).arg(needed);
    if (left < 0 || left + needed > reach)
        return QStringLiteral("\"%1\" at %2..%3 beyond %4").arg(shown).arg(left).arg(left + needed).arg(reach);
    return {};
}

/// The cells of `column` in the rows shown (expanded) whose text does not
/// show whole, with the reason; only texts up to `longest` characters, each
/// (with `shownLength`) up to that many characters before an ellipsis.
inline QStringList textsCut(QTreeView *view, int column, int longest, int shownLength = -1)
{
    QStringList cut;
    const QAbstractItemModel *model = view->model();
    for (QModelIndex row = model->index(0, 0); row.isValid(); row = view->indexBelow(row)) {
        const QModelIndex cell = row.siblingAtColumn(column);
        if (cell.data().toString().size() > longest)
            continue;
        if (const QString why = textCut(view, cell, false, shownLength); !why.isEmpty())
            cut << why;
    }
    return cut;
}

} // namespace qv::test

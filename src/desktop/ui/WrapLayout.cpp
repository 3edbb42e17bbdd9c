/*
 * Places items in lines and begins a new line where the next item no longer fits, as text wraps.
 * arrange() does the work for two callers: heightForWidth() only measures with it, setGeometry()
 * also moves the items. setGeometry() keeps the height it arrived at, and minimumSize() reports it
 * to the parent layout. Items that are empty in Qt's sense, such as those of hidden widgets, count
 * neither for sizes nor for lines.
 */
#include "desktop/ui/WrapLayout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace qv::ui {

namespace {

// The size hint, cut to the maximum, but never below the minimum: hint 120 and maximum 100 give
// 100, and a minimum of 110 would then make it 110.
int preferredWidth(const QLayoutItem *item)
{
    const int lowest = item->minimumSize().width();
    return std::max(lowest, std::min(item->sizeHint().width(), item->maximumSize().width()));
}

bool expandsSideways(const QLayoutItem *item)
{
    return item->expandingDirections() & Qt::Horizontal;
}

int neededHeight(const QLayoutItem *item, int width)
{
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // The upper bound is raised to the minimum where needed, since std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp(height, item->minimumSize().height(),
                      std::max(item->minimumSize().height(), item->maximumSize().height()));
}

} // namespace

WrapLayout::WrapLayout(int horizontalSpacing, int verticalSpacing)
    : m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
}

// The layout owns its items. Deleting the item of a widget leaves the widget itself, which belongs
// to its parent.
WrapLayout::~WrapLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int WrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    // Qt walks a layout by counting up until it gets null, so an index past the end is a normal
    // call.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // From here on the caller owns the item.
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations WrapLayout::expandingDirections() const
{
    Qt::Orientations directions;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            directions |= item->expandingDirections();
    }
    return directions;
}

int WrapLayout::heightForWidth(int width) const
{
    // The height of 0 has no effect, as measuring uses only the width and the top edge.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const
{
    const QSize lowest = itemsMinimum();
    return {lowest.width(), std::max(lowest.height(), m_heightAtWidth)};
}

QSize WrapLayout::itemsMinimum() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// The size with everything on one line: widths 80, 100 and 60 with gaps of 8 give 256, plus the
// margins.
QSize WrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int itemWidth = preferredWidth(item);
        width += itemWidth;
        height = std::max(height, neededHeight(item, itemWidth));
        ++shown;
    }
    width += std::max(shown - 1, 0) * m_horizontalSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    // The lines at this width are the least height the row can take: a
    // parent short of room takes it from elsewhere rather than lay its next
    // row over them. A width below the minimum is a placeholder given
    // before the parent was laid out, and its many lines would make the
    // window ask for a height it does not need.
    if (rect.width() >= itemsMinimum().width() && height != m_heightAtWidth) {
        // Stored before update(), so that the layout pass it asks for finds the same height at the
        // same width and the exchange ends.
        m_heightAtWidth = height;
        update();
    }
}

// Returns the height of all lines with the margins. Measuring and placing share every step up to
// the line height, so heightForWidth() promises what setGeometry() uses.
int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int width = std::max(area.width(), 0);
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();

    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }

    int y = area.top();
    qsizetype first = 0;
    while (first < shown.size()) {
        // As many items as fit at their preferred widths; at least one.
        qsizetype end = first + 1;
        // The first item is taken untested, so each round moves on even if it is too wide. In a
        // width of 200 with gaps of 8, items of 80 and 100 use 188; one of 60 would make 256 and
        // starts the next line.
        int used = preferredWidth(shown.at(first));
        while (end < shown.size() && used + m_horizontalSpacing + preferredWidth(shown.at(end)) <= width) {
            used += m_horizontalSpacing + preferredWidth(shown.at(end));
            ++end;
        }

        // Fixed items keep their widths; the expanding ones share the rest,
        // each within its preferred and its maximum width.
        QList<int> widths(end - first, 0);
        QList<qsizetype> sharing;
        int spare = width - int(end - first - 1) * m_horizontalSpacing;
        for (qsizetype i = first; i < end; ++i) {
            QLayoutItem *item = shown.at(i);
            if (expandsSideways(item)) {
                sharing.append(i - first);
            } else {
                widths[i - first] = std::min(preferredWidth(item), width);
                spare -= widths.at(i - first);
            }
        }
        bool settled = false;
        // An item whose range excludes the equal share gets a fixed width and leaves, which
        // changes the share for the others, so the check starts over. With 292 to share and
        // preferred widths of 200 and 50, the share is 146: the first item takes 200, the second
        // the remaining 92. Each repeat removes an item, so the loop ends.
        while (!sharing.isEmpty() && !settled) {
            settled = true;
            const int share = spare / int(sharing.size());
            for (qsizetype k = 0; k < sharing.size(); ++k) {
                const QLayoutItem *item = shown.at(first + sharing.at(k));
                const int lowest = preferredWidth(item);
                const int highest = item->maximumSize().width();
                if (lowest <= share && highest >= share)
                    continue;
                // Alone on its line, an item may be narrowed to the line.
                widths[sharing.at(k)] = lowest > share ? std::min(lowest, spare) : highest;
                spare -= widths.at(sharing.at(k));
                sharing.removeAt(k);
                settled = false;
                break;
            }
        }
        // Dividing anew by the items still left loses no pixel to rounding: 100 among three gives
        // 33, 33 and 34.
        for (qsizetype k = 0; k < sharing.size(); ++k) {
            const int share = spare / int(sharing.size() - k);
            widths[sharing.at(k)] = share;
            spare -= share;
        }

        // Only now, since the height of a wrapping item depends on its final width.
        int lineHeight = 0;
        for (qsizetype i = first; i < end; ++i)
            lineHeight = std::max(lineHeight, neededHeight(shown.at(i), widths.at(i - first)));

        if (apply) {
            int x = area.left();
            for (qsizetype i = first; i < end; ++i) {
                QLayoutItem *item = shown.at(i);
                const int itemWidth = widths.at(i - first);
                const int itemHeight = std::min(lineHeight, item->maximumSize().height());
                // Centred in the line: an item of at most 24 in a line of 40 starts 8 lower.
                const QRect place(x, y + (lineHeight - itemHeight) / 2, itemWidth, itemHeight);
                // Positions are counted from the left and mirrored for right-to-left: in an area
                // 300 wide, an item 80 wide at 0 lands at 220.
                item->setGeometry(QStyle::visualRect(direction, area, place));
                x += itemWidth + m_horizontalSpacing;
            }
        }
        y += lineHeight;
        first = end;
        if (first < shown.size())
            y += m_verticalSpacing;
    }
    return y - area.top() + margins.top() + margins.bottom();
}

} // namespace qv::ui

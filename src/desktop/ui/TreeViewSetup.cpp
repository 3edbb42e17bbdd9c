#include "desktop/ui/TreeViewSetup.h"

#include "desktop/HierarchyTree.h"
#include "desktop/ui/FolderTreeModel.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <optional>
#include <vector>

namespace qv::ui {

namespace {

constexpr int kFolderColumn = 0;
constexpr int kCounterpartColumn = 2;
// A folder name shows at least this many characters at any depth.
constexpr int kShownNameLength = 10;
// A counterpart shows at least this many characters before it elides: its
// arrow, a space and six of the name.
constexpr int kShownCounterpartLength = 8;

// While measuring, sizes each folder cell for the first characters of its
// name only, so that the widest row is the deepest one reached rather than
// the one with the longest name. The cell around the text is measured
// through the style once per pass; the rows then cost a text width each.
class FolderNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setMeasuring(bool measuring)
    {
        m_measuring = measuring;
        m_around = QSize();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_measuring)
            return QStyledItemDelegate::sizeHint(option, index);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (!m_around.isValid()) {
            QStyleOptionViewItem item = option;
            initStyleOption(&item, index);
            const QSize whole = QStyledItemDelegate::sizeHint(option, index);
            m_around = QSize(whole.width() - QFontMetrics(item.font).horizontalAdvance(item.text), whole.height());
            // Matched folders are drawn at a medium weight: measure all so.
            QFont medium = item.font;
            medium.setWeight(QFont::Medium);
            m_metrics.emplace(medium);
        }
        return QSize(m_around.width() + m_metrics->horizontalAdvance(name.left(kShownNameLength)), m_around.height());
    }

private:
    bool m_measuring = false;
    mutable QSize m_around;
    mutable std::optional<QFontMetrics> m_metrics;
};

// The folder column gets the room, in this order: the first characters of
// every name, at the depth of its row (measured over the rows the tree
// measures for a column fitting its contents: those on screen and up to a
// thousand around them); the counterpart column its title and the first
// characters of a counterpart; the whole names on screen; the counterparts
// on screen as wide as they are (or as the user made the column), within
// bounds; then whatever is left. The columns fitting their contents keep
// their width. When the first parts do not fit, the columns grow wider than
// the pane and the tree scrolls sideways: no column is squeezed below them.
class FolderColumns : public QObject {
public:
    explicit FolderColumns(QTreeView *view)
        : QObject(view)
        , m_view(view)
        , m_header(view->header())
        , m_names(new FolderNameDelegate(this))
    {
        view->setItemDelegateForColumn(kFolderColumn, m_names);
        m_header->installEventFilter(this);
        connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (m_adjusting || column == kFolderColumn)
                return;
            // A column fitting its contents resizes while the header lays
            // out its sections, which would undo a resize made here at once.
            // Only a drag of the handle tells what the user wants; the header
            // also replays earlier sizes of its own after a reset.
            if (column != kCounterpartColumn) {
                fitSoon();
            } else if (QGuiApplication::mouseButtons() != Qt::NoButton) {
                m_userCounterpartWidth = size;
                // Dragged narrower than its title: it springs back.
                if (size < m_counterpartLeast)
                    fitSoon();
            }
        });
        connect(view, &QTreeView::expanded, this, &FolderColumns::fitSoon);
        connect(view, &QTreeView::collapsed, this, &FolderColumns::fitSoon);
        if (QAbstractItemModel *model = view->model()) {
            connect(model, &QAbstractItemModel::modelReset, this, &FolderColumns::fitSoon);
            connect(model, &QAbstractItemModel::layoutChanged, this, &FolderColumns::fitSoon);
        }
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fitSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    }

    int depthOf(QModelIndex index) const
    {
        int depth = m_view->rootIsDecorated() ? 1 : 0;
        for (index = index.parent(); index.isValid(); index = index.parent())
            ++depth;
        return depth;
    }

    struct OnScreen {
        int folder = 0;           // the widest folder cell, indentation included
        int counterpart = 0;      // the widest counterpart cell
        int counterpartStart = 0; // the widest start of one before an ellipsis
    };

    OnScreen widestOnScreen() const
    {
        OnScreen widest;
        const QFontMetrics metrics = m_view->fontMetrics();
        const int bottom = m_view->viewport()->height();
        for (QModelIndex row = m_view->indexAt(QPoint(0, 0)); row.isValid() && m_view->visualRect(row).top() < bottom;
             row = m_view->indexBelow(row)) {
            widest.folder =
                std::max(widest.folder, m_view->indentation() * depthOf(row) + m_view->sizeHintForIndex(row).width());
            const QModelIndex counterpart = row.siblingAtColumn(kCounterpartColumn);
            const QString text = counterpart.data(Qt::DisplayRole).toString();
            const int whole = m_view->sizeHintForIndex(counterpart).width();
            widest.counterpart = std::max(widest.counterpart, whole);
            if (text.size() > kShownCounterpartLength) {
                const int start = whole - metrics.horizontalAdvance(text)
                                  + metrics.horizontalAdvance(text.left(kShownCounterpartLength) + QChar(0x2026));
                widest.counterpartStart = std::max(widest.counterpartStart, std::min(whole, start));
            } else {
                widest.counterpartStart = std::max(widest.counterpartStart, whole);
            }
        }
        return widest;
    }

    void fit()
    {
        m_pending = false;
        const int em = m_header->fontMetrics().averageCharWidth();
        int others = 0;
        for (const int column : {1, 3, 4})
            others += m_header->isSectionHidden(column) ? 0 : m_header->sectionSize(column);

        // The tree's own override is protected; the base class's is public.
        m_names->setMeasuring(true);
        const int firstCharacters = std::max(
            static_cast<const QAbstractItemView *>(m_view)->sizeHintForColumn(kFolderColumn), kShownNameLength * em);
        m_names->setMeasuring(false);
        const OnScreen onScreen = widestOnScreen();
        // The column's title whole, and the start of every counterpart.
        m_counterpartLeast = std::max(m_header->sectionSizeHint(kCounterpartColumn), onScreen.counterpartStart);
        const int counterpartWanted =
            std::max(m_counterpartLeast,
                     m_userCounterpartWidth > 0 ? m_userCounterpartWidth : std::min(onScreen.counterpart, 40 * em));

        int folder = firstCharacters;
        int counterpart = m_counterpartLeast;
        int rest = m_header->width() - others - folder - counterpart;
        const auto give = [&rest](int &width, int wanted) {
            const int more = std::clamp(wanted - width, 0, std::max(rest, 0));
            width += more;
            rest -= more;
        };
        give(folder, onScreen.folder);
        give(counterpart, counterpartWanted);
        folder += std::max(rest, 0);

        const QScopedValueRollback<bool> adjusting(m_adjusting, true);
        if (m_header->sectionSize(kCounterpartColumn) != counterpart)
            m_header->resizeSection(kCounterpartColumn, counterpart);
        if (m_header->sectionSize(kFolderColumn) != folder)
            m_header->resizeSection(kFolderColumn, folder);
    }

    QTreeView *m_view;
    QHeaderView *m_header;
    FolderNameDelegate *m_names;
    int m_userCounterpartWidth = 0;
    int m_counterpartLeast = 0;
    bool m_adjusting = false;
    bool m_pending = false;
};

// A rebuilt tree has no current row, and Qt makes its first row current
// when the keyboard focus arrives; the trees pass a new current row to the
// controller as the user's choice. The focus sets that row here first,
// unannounced, so only a click or a key press chooses a folder.
class QuietFocusRow : public QObject {
public:
    explicit QuietFocusRow(QTreeView *view)
        : QObject(view)
        , m_view(view)
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn || static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            return false;
        QItemSelectionModel *selection = m_view->selectionModel();
        const QModelIndex first = m_view->model() ? m_view->model()->index(0, 0) : QModelIndex();
        if (selection && first.isValid() && !selection->currentIndex().isValid()) {
            const QSignalBlocker blocker(selection);
            selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            m_view->viewport()->update();
        }
        return false;
    }

private:
    QTreeView *m_view;
};

void showNameOf(QTreeView *view, const QModelIndex &row)
{
    if (!row.isValid())
        return;
    const QModelIndex cell = row.siblingAtColumn(kFolderColumn);
    // The cell begins after the indentation; the name is as wide as the
    // cell lets it be.
    const QRect rect = view->visualRect(cell);
    const int name = std::min(rect.width(), view->sizeHintForIndex(cell).width());
    if (rect.left() >= 0 && rect.left() + name <= view->viewport()->width())
        return;
    // Columns widened a moment ago reach the scroll bar only with the
    // view's next layout: the range they make is set here already, as that
    // layout will set it.
    QScrollBar *sideways = view->horizontalScrollBar();
    const int wide = view->header()->length() - view->viewport()->width();
    if (sideways->maximum() < wide)
        sideways->setRange(0, wide);
    // The branch mark before the name stays in view too.
    sideways->setValue(sideways->value() + rect.left() - view->indentation());
}

} // namespace

void setupFolderTreeView(QTreeView *view)
{
    view->setAlternatingRowColors(true);
    view->setUniformRowHeights(true);
    view->setAnimated(true);
    view->setExpandsOnDoubleClick(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    // Sized by FolderColumns, never by a drag, as a stretching column is.
    header->setSectionResizeMode(kFolderColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(kCounterpartColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    new FolderColumns(view);
    new QuietFocusRow(view);
    // Deep in a tree wider than its pane, a row made current shows its
    // name rather than its indentation. After the view's own scrolling to
    // the row, which keeps the start of the column in view.
    QObject::connect(
        view->selectionModel(), &QItemSelectionModel::currentChanged, view, [view](const QModelIndex &current) {
            QMetaObject::invokeMethod(
                view, [view, row = QPersistentModelIndex(current)] { showNameOf(view, row); }, Qt::QueuedConnection);
        });
}

// With a stack of its own: matched branches can be deeper than the call
// stack allows.
void expandMatchedBranches(QTreeView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    std::vector<QModelIndex> pending{model->index(0, 0)};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int status = index.data(FolderTreeModel::StatusRole).toInt();
        if (status != int(HierarchyNodeStatus::containsMatches) && index.parent().isValid())
            continue;
        view->expand(index);
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, index));
    }
}

} // namespace qv::ui

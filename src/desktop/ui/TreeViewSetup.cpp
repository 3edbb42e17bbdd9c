#include "desktop/ui/TreeViewSetup.h"

#include "desktop/HierarchyTree.h"
#include "desktop/ui/FolderTreeModel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace qv::ui {

namespace {

constexpr int kCounterpartColumn = 2;
constexpr int kCounterpartWidth = 150;

// The folder column stretches into what the others leave, which in a
// narrow pane is nothing. The counterpart column (elided anyway) gives up
// width first, down to a floor, and takes it back when the pane widens,
// up to the width the user last gave it.
class NarrowPaneColumns : public QObject {
public:
    explicit NarrowPaneColumns(QHeaderView *header)
        : QObject(header)
        , m_header(header)
    {
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
            if (m_adjusting || column == 0)
                return;
            // Only a drag of the handle tells what the user wants; the header
            // also replays earlier sizes of its own after a reset.
            // A column fitting its contents resizes while the header lays out
            // its sections, which would undo a resize made here at once.
            if (column != kCounterpartColumn)
                QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
            else if (QGuiApplication::mouseButtons() != Qt::NoButton)
                m_wanted = size;
        });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        const int em = m_header->fontMetrics().averageCharWidth();
        int others = 0;
        for (const int column : {1, 3, 4})
            others += m_header->isSectionHidden(column) ? 0 : m_header->sectionSize(column);
        const int room = m_header->width() - others - 24 * em;
        const int width = std::max(6 * em, std::min(room, m_wanted));
        if (width == m_header->sectionSize(kCounterpartColumn))
            return;
        const QScopedValueRollback<bool> adjusting(m_adjusting, true);
        m_header->resizeSection(kCounterpartColumn, width);
    }

    QHeaderView *m_header;
    int m_wanted = kCounterpartWidth;
    bool m_adjusting = false;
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

} // namespace

void setupFolderTreeView(QTreeView *view)
{
    view->setAlternatingRowColors(true);
    view->setUniformRowHeights(true);
    view->setAnimated(true);
    view->setExpandsOnDoubleClick(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    header->resizeSection(kCounterpartColumn, kCounterpartWidth);
    new NarrowPaneColumns(header);
    new QuietFocusRow(view);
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

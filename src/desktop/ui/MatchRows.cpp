/*
 * Ties the rows of a view to the controller's selected match. selectMatchFromListItem() carries a
 * row to the controller, while showSelectedRow() carries the selection to the view with its
 * signals blocked, so that showing a match is not taken for choosing it.
 */
#include "desktop/ui/MatchRows.h"

#include "desktop/AnalyzerController.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QSignalBlocker>

namespace qv::ui {

namespace {

// As an event filter it runs before the view's own focus handling, which then finds a current row
// and picks none. Returning false lets the event go on to the view.
class FocusCurrentRowGuard : public QObject {
public:
    explicit FocusCurrentRowGuard(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason && !m_view->currentIndex().isValid()
            && m_view->model()) {
            const QModelIndex first = m_view->model()->index(0, 0);
            if (first.isValid()) {
                const QSignalBlocker blocker(m_view);
                // NoUpdate makes the row current without highlighting it as selected.
                m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            }
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

void selectMatchFromListItem(AnalyzerController *controller, const QModelIndex &current)
{
    if (!controller || !current.isValid())
        return;
    const QString idText = current.siblingAtColumn(0).data(Qt::UserRole).toString();
    if (!idText.isEmpty())
        controller->setSelectedMatchId(QUuid::fromString(idText));
}

void showSelectedRow(QAbstractItemView *view, const QModelIndex &row)
{
    const QSignalBlocker blocker(view);
    if (!row.isValid()) {
        view->selectionModel()->clear();
        return;
    }
    if (view->currentIndex() != row || !view->selectionModel()->isSelected(row))
        view->setCurrentIndex(row);
}

void showFromFirstRow(QAbstractItemView *view, const std::function<void()> &showCurrent)
{
    view->scrollToTop();
    const bool autoScroll = view->hasAutoScroll();
    // With auto scroll on, a visible view scrolls to a row that becomes current. The former
    // setting is put back afterwards.
    view->setAutoScroll(false);
    showCurrent();
    view->setAutoScroll(autoScroll);
}

void keepSelectionOnFocus(QAbstractItemView *view)
{
    view->installEventFilter(new FocusCurrentRowGuard(view));
}

} // namespace qv::ui

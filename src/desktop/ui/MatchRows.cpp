#include "desktop/ui/MatchRows.h"

#include "desktop/AnalyzerController.h"
#include "desktop/OneLineText.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QSignalBlocker>
#include <QStringList>

#include <cmath>

namespace qv::ui {

namespace {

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
            && static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason
            && !m_view->currentIndex().isValid() && m_view->model()) {
            const QModelIndex first = m_view->model()->index(0, 0);
            if (first.isValid()) {
                const QSignalBlocker blocker(m_view);
                m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            }
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

QString plannedActionShortLabel(int action)
{
    switch (action) {
    case static_cast<int>(PlannedAction::keepADeleteB):
        return QStringLiteral("Delete B");
    case static_cast<int>(PlannedAction::keepBDeleteA):
        return QStringLiteral("Delete A");
    case static_cast<int>(PlannedAction::syncAtoB):
        return QStringLiteral("Update B");
    case static_cast<int>(PlannedAction::syncBtoA):
        return QStringLiteral("Update A");
    default:
        return QStringLiteral("None");
    }
}

QString matchKindText(int category)
{
    switch (category) {
    case static_cast<int>(MatchCategory::exactDuplicate):
        return QStringLiteral("Duplicate");
    case static_cast<int>(MatchCategory::sourceBIsSuperset):
        return QStringLiteral("B has +files");
    case static_cast<int>(MatchCategory::sourceAIsSuperset):
        return QStringLiteral("A has +files");
    default:
        return QStringLiteral("Diverged");
    }
}

QString matchPairText(const FolderMatch &match)
{
    return oneLineText(match.folderA.name) + QStringLiteral(" \u27F7 ") + oneLineText(match.folderB.name);
}

QString similarityText(double score)
{
    // A score read from a hand-edited session may be anything; llround is
    // only defined for values that fit.
    const double percent = score * 100.0;
    const long long whole = std::isfinite(percent) && std::fabs(percent) < 1e15 ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(whole);
}

namespace {

QString escapedToolTip(const QStringList &lines)
{
    QStringList escaped;
    for (const QString &line : lines)
        escaped << oneLineText(line).toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>") + escaped.join(QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}

} // namespace

QString matchPathsToolTip(const FolderMatch &match)
{
    return escapedToolTip({QStringLiteral("Folder A: ") + match.folderA.path,
                           QStringLiteral("Folder B: ") + match.folderB.path});
}

QString folderPathToolTip(const FolderNode &folder)
{
    return escapedToolTip({folder.path});
}

QString matchIdText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces);
}

void selectMatchFromIdText(AnalyzerController *controller, const QString &idText)
{
    if (!controller || idText.isEmpty())
        return;
    controller->setSelectedMatchId(QUuid::fromString(idText));
}

void selectMatchFromListItem(AnalyzerController *controller, const QModelIndex &current)
{
    if (!current.isValid())
        return;
    selectMatchFromIdText(controller, current.siblingAtColumn(0).data(Qt::UserRole).toString());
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
    view->setAutoScroll(false);
    showCurrent();
    view->setAutoScroll(autoScroll);
}

void keepSelectionOnFocus(QAbstractItemView *view)
{
    view->installEventFilter(new FocusCurrentRowGuard(view));
}

} // namespace qv::ui

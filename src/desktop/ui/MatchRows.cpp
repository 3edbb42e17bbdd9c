#include "desktop/ui/MatchRows.h"

#include "desktop/AnalyzerController.h"
#include "desktop/Theme.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QListWidget>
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
    return match.folderA.name + QStringLiteral(" \u27F7 ") + match.folderB.name;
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
        escaped << line.toHtmlEscaped();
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

QListWidgetItem *addMatchRow(QListWidget *list, const FolderMatch &match, const QString &text, int iconSize)
{
    const int category = static_cast<int>(match.category);
    auto *item = new QListWidgetItem(text, list);
    item->setIcon(hig::symbolIcon(hig::categorySymbol(category), hig::categoryColor(category), iconSize));
    item->setData(Qt::UserRole, matchIdText(match.id));
    item->setToolTip(matchPathsToolTip(match));
    item->setSizeHint(QSize(0, 48));
    return item;
}

void selectMatchFromIdText(AnalyzerController *controller, const QString &idText)
{
    if (!controller || idText.isEmpty())
        return;
    controller->setSelectedMatchId(QUuid::fromString(idText));
}

void selectMatchFromListItem(AnalyzerController *controller, QListWidgetItem *current)
{
    if (!current)
        return;
    selectMatchFromIdText(controller, current->data(Qt::UserRole).toString());
}

void showSelectedRow(QListWidget *list, const QUuid &selectedId)
{
    const QString idText = selectedId.isNull() ? QString() : matchIdText(selectedId);
    const QSignalBlocker blocker(list);
    QListWidgetItem *current = list->currentItem();
    if (current && !idText.isEmpty() && current->data(Qt::UserRole).toString() == idText)
        return;
    for (int row = 0; !idText.isEmpty() && row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == idText) {
            list->setCurrentRow(row);
            return;
        }
    }
    list->selectionModel()->clear();
}

void keepSelectionOnFocus(QAbstractItemView *view)
{
    view->installEventFilter(new FocusCurrentRowGuard(view));
}

} // namespace qv::ui

#include "desktop/ui/MatchRows.h"

#include "desktop/AnalyzerController.h"

#include <QListWidgetItem>

#include <cmath>

namespace qv::ui {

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

QString similarityText(double score)
{
    // A score read from a hand-edited session may be anything; llround is
    // only defined for values that fit.
    const double percent = score * 100.0;
    const long long whole = std::isfinite(percent) && std::fabs(percent) < 1e15 ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(whole);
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

void selectMatchFromListItem(AnalyzerController *controller, QListWidgetItem *current)
{
    if (!current)
        return;
    selectMatchFromIdText(controller, current->data(Qt::UserRole).toString());
}

} // namespace qv::ui

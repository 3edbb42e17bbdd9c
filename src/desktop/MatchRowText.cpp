/*
 * Turns a match's folders, category, planned action and score into the strings its row displays.
 * The integer codes go through switches whose default also catches unknown values, so a label
 * comes back for every int. Folder names and paths pass through oneLineText, and the tool tips
 * then escape them as well.
 */
#include "desktop/MatchRowText.h"

#include "desktop/OneLineText.h"
#include "engine/types/AnalysisTypes.h"
#include "results/ResultVocabulary.h"

#include <QStringList>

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

QString matchPairText(const FolderMatch &match)
{
    return oneLineText(match.folderA.name) + QStringLiteral(" \u27F7 ") + oneLineText(match.folderB.name);
}

QString similarityText(double score)
{
    // A score read from a hand-edited session may be anything; llround is
    // only defined for values that fit.
    const double percent = score * 100.0;
    // The range test is made on the percent, after the multiplication: NaN, infinity and sizes
    // from 1e15 up show as 0%. Other scores are not clamped, so 1.5 gives 150%.
    const long long whole = std::isfinite(percent) && std::fabs(percent) < 1e15 ? std::llround(percent) : 0;
    return QStringLiteral("%1%").arg(whole);
}

namespace {

QString escapedToolTip(const QStringList &lines)
{
    QStringList escaped;
    // Line breaks inside a path become visible marks here, which leaves the tags added by the join
    // as the only real breaks.
    for (const QString &line : lines)
        escaped << oneLineText(line).toHtmlEscaped();
    return QStringLiteral("<p style='white-space:pre'>") + escaped.join(QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}

} // namespace

QString matchPathsToolTip(const FolderMatch &match)
{
    return escapedToolTip(
        {QStringLiteral("Folder A: ") + match.folderA.path, QStringLiteral("Folder B: ") + match.folderB.path});
}

QString folderPathToolTip(const FolderNode &folder)
{
    return escapedToolTip({folder.path});
}

// A null id gives the braced all-zero form, not an empty text.
QString matchIdText(const QUuid &id)
{
    return id.toString(QUuid::WithBraces);
}

} // namespace qv::ui

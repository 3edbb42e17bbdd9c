/*
 * Translates the enumerations of an analysis to the texts used in stored data and back, and gives
 * the display label of a category. Each enumeration has one list of texts, and an entry's position
 * in it is the number of its value. The two templates do the work in both directions, and the
 * public functions merely choose the list and the fallback. The order of a list therefore has to
 * follow its enumeration, and changing a text makes data stored with the old one read as the
 * fallback.
 */
#include "results/ResultVocabulary.h"

#include <QStringList>

namespace qv {

namespace {

// Texts indexed by the enumeration's number; `fallback` is used for writing
// out-of-range numbers and for reading unknown texts.
template<typename Enum> QString textOf(Enum value, const QStringList &texts, Enum fallback)
{
    // The range is tested because an enumeration can hold a number without a name. With five
    // action texts, 3 gives "syncAtoB", while 7 gives the text of the fallback. The fallback
    // itself is not tested and has to lie within the list.
    const int index = static_cast<int>(value);
    if (index >= 0 && index < texts.size())
        return texts.at(index);
    return texts.at(static_cast<int>(fallback));
}

// The reverse of textOf: the position found becomes the value, so "syncAtoB" at position 3 becomes
// PlannedAction 3.
template<typename Enum> Enum valueOf(const QString &text, const QStringList &texts, Enum fallback)
{
    const int index = texts.indexOf(text);
    return index < 0 ? fallback : static_cast<Enum>(index);
}

// This list and those below are built at the first call and live until the program ends, so the
// returned reference stays valid.
const QStringList &scopeTexts()
{
    static const QStringList texts = {QStringLiteral("crossVolume"), QStringLiteral("internalA"),
                                      QStringLiteral("internalB")};
    return texts;
}

const QStringList &statusTexts()
{
    static const QStringList texts = {QStringLiteral("identical"), QStringLiteral("modified"),
                                      QStringLiteral("onlyInA"), QStringLiteral("onlyInB")};
    return texts;
}

// The positions match the numbers 0 to 4 of PlannedAction; a new action goes at the end of both.
const QStringList &actionTexts()
{
    static const QStringList texts = {QStringLiteral("noAction"), QStringLiteral("keepADeleteB"),
                                      QStringLiteral("keepBDeleteA"), QStringLiteral("syncAtoB"),
                                      QStringLiteral("syncBtoA")};
    return texts;
}

const QStringList &modeTexts()
{
    static const QStringList texts = {QStringLiteral("dualVolume"), QStringLiteral("singleVolume")};
    return texts;
}

} // namespace

const QStringList &matchCategoryTexts()
{
    static const QStringList texts = {QStringLiteral("exactDuplicate"), QStringLiteral("sourceBIsSuperset"),
                                      QStringLiteral("sourceAIsSuperset"), QStringLiteral("diverged")};
    return texts;
}

QString matchCategoryToString(MatchCategory category)
{
    return textOf(category, matchCategoryTexts(), MatchCategory::diverged);
}

MatchCategory matchCategoryFromString(const QString &text)
{
    return valueOf(text, matchCategoryTexts(), MatchCategory::diverged);
}

QString matchScopeToString(MatchScope scope)
{
    return textOf(scope, scopeTexts(), MatchScope::crossVolume);
}

MatchScope matchScopeFromString(const QString &text)
{
    return valueOf(text, scopeTexts(), MatchScope::crossVolume);
}

QString fileStatusToString(FileStatus status)
{
    return textOf(status, statusTexts(), FileStatus::identical);
}

FileStatus fileStatusFromString(const QString &text)
{
    return valueOf(text, statusTexts(), FileStatus::identical);
}

// With noAction as the fallback in both directions, an unknown action stages nothing.
QString plannedActionToString(PlannedAction action)
{
    return textOf(action, actionTexts(), PlannedAction::noAction);
}

PlannedAction plannedActionFromString(const QString &text)
{
    return valueOf(text, actionTexts(), PlannedAction::noAction);
}

QString analysisModeToString(AnalysisMode mode)
{
    return textOf(mode, modeTexts(), AnalysisMode::dualVolume);
}

AnalysisMode analysisModeFromString(const QString &text)
{
    return valueOf(text, modeTexts(), AnalysisMode::dualVolume);
}

// These texts are for people and are not read back, unlike those above, so they may be reworded
// without touching stored data.
QString matchTypeLabel(MatchCategory category, AnalysisMode mode)
{
    const bool single = mode == AnalysisMode::singleVolume;
    // There is no default label, so a compiler can warn about a category left out. Diverged and
    // numbers without a name both reach the last return.
    switch (category) {
    case MatchCategory::exactDuplicate:
        return QStringLiteral("Exact Duplicate");
    case MatchCategory::sourceBIsSuperset:
        return single ? QStringLiteral("Folder B More Up-to-Date") : QStringLiteral("Drive B More Up-to-Date");
    case MatchCategory::sourceAIsSuperset:
        return single ? QStringLiteral("Folder A More Up-to-Date") : QStringLiteral("Drive A More Up-to-Date");
    case MatchCategory::diverged:
        break;
    }
    return QStringLiteral("Diverged / Modified");
}

} // namespace qv

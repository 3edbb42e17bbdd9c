/*
 * Checks that the result enumerations and their texts convert into each other, and that a match
 * gets the right label for its category and mode. One table, allTexts(), feeds both directions:
 * write_data() turns it into number-to-text rows and read_data() into text-to-number rows, while
 * writeText() and readValue() pick the function under test by the row's kind. Qt Test runs a _data
 * slot first and then calls the slot of the same name once per row. Input outside the table has to
 * end at a fixed fallback rather than fail.
 */
#include "results/ResultVocabulary.h"

#include <QTest>

using namespace qv;

class TestResultVocabulary : public QObject {
    Q_OBJECT

private slots:
    void write_data();
    void write();
    void read_data();
    void read();
    void matchTypeLabels_data();
    void matchTypeLabels();
};

// Each row names an enumeration, a number and its text; the text functions
// are chosen by the enumeration's name.
namespace {

QString writeText(const QString &kind, int value)
{
    if (kind == QLatin1String("category"))
        return matchCategoryToString(static_cast<MatchCategory>(value));
    if (kind == QLatin1String("scope"))
        return matchScopeToString(static_cast<MatchScope>(value));
    if (kind == QLatin1String("status"))
        return fileStatusToString(static_cast<FileStatus>(value));
    if (kind == QLatin1String("action"))
        return plannedActionToString(static_cast<PlannedAction>(value));
    // Mode is the branch without a check: a kind that is none of the four above also lands here,
    // so a misspelt kind in a row would test the analysis mode.
    return analysisModeToString(static_cast<AnalysisMode>(value));
}

int readValue(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("category"))
        return int(matchCategoryFromString(text));
    if (kind == QLatin1String("scope"))
        return int(matchScopeFromString(text));
    if (kind == QLatin1String("status"))
        return int(fileStatusFromString(text));
    if (kind == QLatin1String("action"))
        return int(plannedActionFromString(text));
    return int(analysisModeFromString(text));
}

// A text's place in the list is its enumeration number, so the order must follow the enumeration:
// "diverged" at index 3 stands for category 3. fallback is an index into the same list and serves
// both ways, as the text expected for an unknown number and as the number expected for an unknown
// text.
struct Texts {
    const char *kind;
    QStringList texts;
    int fallback;
};

const QList<Texts> &allTexts()
{
    static const QList<Texts> texts = {
        {"category", {"exactDuplicate", "sourceBIsSuperset", "sourceAIsSuperset", "diverged"}, 3},
        {"scope", {"crossVolume", "internalA", "internalB"}, 0},
        {"status", {"identical", "modified", "onlyInA", "onlyInB"}, 0},
        {"action", {"noAction", "keepADeleteB", "keepBDeleteA", "syncAtoB", "syncBtoA"}, 0},
        {"mode", {"dualVolume", "singleVolume"}, 0},
    };
    return texts;
}

} // namespace

void TestResultVocabulary::write_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    for (const Texts &t : allTexts()) {
        for (int i = 0; i < t.texts.size(); ++i)
            QTest::addRow("%s %d", t.kind, i) << QString::fromLatin1(t.kind) << i << t.texts.at(i);
        const QString fallback = t.texts.at(t.fallback);
        // The list's size is the first number without a text, such as 4 for category, which must
        // give "diverged". The cast matches the int column, because Qt Test checks a value's type
        // against its column.
        QTest::addRow("%s out of range", t.kind) << QString::fromLatin1(t.kind) << int(t.texts.size()) << fallback;
        QTest::addRow("%s far out of range", t.kind) << QString::fromLatin1(t.kind) << 9 << fallback;
        QTest::addRow("%s negative", t.kind) << QString::fromLatin1(t.kind) << -1 << fallback;
    }
    QTest::newRow("action 7") << "action" << 7 << "noAction";
}

void TestResultVocabulary::write()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(writeText(kind, value), text);
}

void TestResultVocabulary::read_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    for (const Texts &t : allTexts()) {
        for (int i = 0; i < t.texts.size(); ++i)
            QTest::addRow("%s %d", t.kind, i) << QString::fromLatin1(t.kind) << t.texts.at(i) << i;
        QTest::addRow("%s empty", t.kind) << QString::fromLatin1(t.kind) << QString() << t.fallback;
        QTest::addRow("%s unknown", t.kind) << QString::fromLatin1(t.kind) << QStringLiteral("whatever") << t.fallback;
        // The text at index 1 is never the fallback, which is 0 or 3, so a reader that trimmed the
        // space would return 1 and fail the row.
        QTest::addRow("%s padded", t.kind)
            << QString::fromLatin1(t.kind) << t.texts.at(1) + QLatin1Char(' ') << t.fallback;
    }
    // The texts in these rows match an entry but for case, and that entry is not the fallback:
    // "ExactDuplicate" read without regard to case would give 0 instead of 3.
    QTest::newRow("category first letter case") << "category"
                                                << "ExactDuplicate" << 3;
    QTest::newRow("scope case") << "scope"
                                << "internala" << 0;
    QTest::newRow("action case") << "action"
                                 << "SyncAtoB" << 0;
    QTest::newRow("mode case") << "mode"
                               << "SingleVolume" << 0;
}

void TestResultVocabulary::read()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(readValue(kind, text), value);
}

void TestResultVocabulary::matchTypeLabels_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("label");
    QTest::newRow("exact dual") << 0 << 0 << "Exact Duplicate";
    QTest::newRow("exact single") << 0 << 1 << "Exact Duplicate";
    QTest::newRow("B superset dual") << 1 << 0 << "Drive B More Up-to-Date";
    QTest::newRow("B superset single") << 1 << 1 << "Folder B More Up-to-Date";
    QTest::newRow("A superset dual") << 2 << 0 << "Drive A More Up-to-Date";
    QTest::newRow("A superset single") << 2 << 1 << "Folder A More Up-to-Date";
    QTest::newRow("diverged dual") << 3 << 0 << "Diverged / Modified";
    QTest::newRow("diverged single") << 3 << 1 << "Diverged / Modified";
    // The last two rows use numbers beyond the enumerations: category 8 gets the diverged label,
    // and mode 5 the "Drive" wording of mode 0, not "Folder".
    QTest::newRow("unknown category") << 8 << 1 << "Diverged / Modified";
    QTest::newRow("unknown mode is dual") << 1 << 5 << "Drive B More Up-to-Date";
}

void TestResultVocabulary::matchTypeLabels()
{
    QFETCH(int, category);
    QFETCH(int, mode);
    QFETCH(QString, label);
    QCOMPARE(matchTypeLabel(static_cast<MatchCategory>(category), static_cast<AnalysisMode>(mode)), label);
}

QTEST_GUILESS_MAIN(TestResultVocabulary)
#include "tst_result_vocabulary.moc"

#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"

#include <QTest>

using namespace qv::ui;

// Runs without any application object: the theme must answer its fixed
// fallbacks and never try to paint.
class TestThemeFallbacks : public QObject {
    Q_OBJECT

private slots:
    void answersFallbacksWithoutAnApplication()
    {
        QVERIFY(!QCoreApplication::instance());
        QVERIFY(!hig::isDark());
        QCOMPARE(hig::labelColor(), QColor(29, 29, 31));
        QColor secondary(29, 29, 31);
        secondary.setAlphaF(0.58);
        QCOMPARE(hig::secondaryLabelColor(), secondary);
        QCOMPARE(hig::accent(), QColor(0, 120, 212));
        QCOMPARE(hig::systemGreen(), QColor(40, 167, 69));
        QCOMPARE(hig::smallFont().pointSize(), 10);
        QCOMPARE(hig::monoFont(0).pointSize(), 10);
        QCOMPARE(hig::boldFont(3).weight(), QFont::Bold);
        // The default font has no point size yet; it is not made 2 points.
        QCOMPARE(hig::boldFont(3).pointSize(), QFont().pointSize());
        QVERIFY(hig::pillStyleSheet(QColor(255, 0, 0), true).contains(QStringLiteral("#ff0000")));
        hig::applyAppStyleSheet(nullptr);
    }

    void iconsAreNullWithoutAGuiApplication()
    {
        QVERIFY(hig::symbolIcon(3, Qt::black, 16).isNull());
        QVERIFY(hig::symbolIcon(27, Qt::black, 16).isNull());
    }
};

QTEST_APPLESS_MAIN(TestThemeFallbacks)
#include "tst_theme_fallbacks.moc"

/*
 * Checks the wording, order and plain-text format of the labels on the welcome page, and that the
 * page can shrink enough for the smallest main window. The page is built without being shown, as
 * both checks need only its child labels and its layout.
 */
#include "desktop/ui/WelcomeWidget.h"
#include "engine/platform/Platform.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace qv::ui;

class TestWelcomeWidget : public QObject {
    Q_OBJECT

private slots:
    void showsTheTextsInOrder()
    {
        WelcomeWidget page;
        QStringList texts;
        for (const QLabel *label : page.findChildren<QLabel *>()) {
            // Labels that hold a picture have no wording to compare.
            if (!label->pixmap().isNull())
                continue;
            texts << label->text();
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // The lists must agree in length and order, so an added label fails the test too. The
        // hardware line is asked for at run time because it depends on the machine.
        const QStringList expected{
            QStringLiteral("Quorvel"),
            QStringLiteral("Compare external drives or backup folders to detect duplicate trees, out-of-date "
                           "supersets, and diverged copies — even across renamed or moved paths."),
            QStringLiteral("Exact Duplicates"),
            QStringLiteral("Hardware-accelerated Merkle SHA-256 fingerprints match identical folder trees "
                           "regardless of root name or mount point."),
            QStringLiteral("Superset Detection"),
            QStringLiteral("Identifies which drive holds the newer, more complete copy when extra files have "
                           "been added over time."),
            QStringLiteral("Maximal Subtree Pruning"),
            QStringLiteral("Suppresses noisy child-folder alerts when a parent directory already matches, "
                           "keeping triage clean."),
            qv::platform::hardwareProfile().summaryLine(),
            QStringLiteral("Select or drag folders above and click \"Run Analyzer\" (Ctrl+R), or open a saved "
                           ".quorvelscan session."),
        };
        QCOMPARE(texts, expected);
    }

    void fitsTheSmallestWindow()
    {
        // The main window's minimum size is 960 by 680, of which the bar and
        // the status bar take about 150 pixels.
        WelcomeWidget page;
        const QSize minimum = page.minimumSizeHint();
        // The height limit is 680 less the 150 for the bars, which is 530. The message prints the
        // size actually needed.
        QVERIFY2(minimum.width() <= 960 && minimum.height() <= 530,
                 qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
    }
};

QTEST_MAIN(TestWelcomeWidget)
#include "tst_welcome_widget.moc"

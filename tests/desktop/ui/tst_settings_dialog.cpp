/*
 * Drives the settings dialog through its real widgets and checks two directions: what a given
 * AnalyzerSettings looks like on screen, and what currentSettings() hands back after edits and
 * button or key presses. The helpers build and compare settings and find widgets by their visible
 * text, so captions are part of what is tested. The tests share no state, as every dialog is a
 * local built from its own settings. Two tests take their rows from the function of the same name
 * with the suffix _data.
 */
#include "desktop/theme/Theme.h"
#include "desktop/ui/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <limits>

using qv::AnalyzerSettings;
using qv::ui::SettingsDialog;

// Makes the struct known to the meta-type system, through which addColumn and QFETCH store a table
// value and check its type.
Q_DECLARE_METATYPE(qv::AnalyzerSettings)

namespace {

// The flag defaults equal those of AnalyzerSettings{}, as the "defaults" row verifies, so most
// rows spell out just the three numbers.
AnalyzerSettings settings(int files, qint64 bytes, double similarity, bool hidden = true, bool sample = false,
                          bool parallel = true)
{
    AnalyzerSettings s;
    s.minFilesThreshold = files;
    s.minSizeBytesThreshold = bytes;
    s.similarityThreshold = similarity;
    s.ignoreHiddenAndSystemFiles = hidden;
    s.enableSampleHashing = sample;
    s.parallelDistinctVolumes = parallel;
    return s;
}

// A failing QCOMPARE returns from this helper and not from the calling test: the failure is
// recorded, but the caller runs on. Doubles are compared with a small relative tolerance, so 68
// percent turned back into a fraction may differ from 0.68 in its last bits. A new field in
// AnalyzerSettings needs a line here, or its loss goes unnoticed.
void compareSettings(const AnalyzerSettings &actual, const AnalyzerSettings &expected)
{
    QCOMPARE(actual.minFilesThreshold, expected.minFilesThreshold);
    QCOMPARE(actual.minSizeBytesThreshold, expected.minSizeBytesThreshold);
    QCOMPARE(actual.similarityThreshold, expected.similarityThreshold);
    QCOMPARE(actual.ignoreHiddenAndSystemFiles, expected.ignoreHiddenAndSystemFiles);
    QCOMPARE(actual.enableSampleHashing, expected.enableSampleHashing);
    QCOMPARE(actual.parallelDistinctVolumes, expected.parallelDistinctVolumes);
}

// The text must match in full. The result is null when no button carries it, so a reworded caption
// has to be changed in the tests as well.
QPushButton *button(QWidget &dialog, const QString &text)
{
    for (QPushButton *candidate : dialog.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// A prefix is enough, which leaves the rest of a long caption free to change. It must stay unique
// among the boxes, since the first match wins.
QCheckBox *checkBox(QWidget &dialog, const QString &startsWith)
{
    for (QCheckBox *candidate : dialog.findChildren<QCheckBox *>()) {
        if (candidate->text().startsWith(startsWith))
            return candidate;
    }
    return nullptr;
}

// Finds the similarity readout by its trailing percent sign. This holds as long as no earlier
// label ends with one too.
QLabel *percentLabel(QWidget &dialog)
{
    for (QLabel *candidate : dialog.findChildren<QLabel *>()) {
        if (candidate->text().endsWith(QLatin1Char('%')))
            return candidate;
    }
    return nullptr;
}

QLabel *labelStartingWith(QWidget &dialog, const QString &start)
{
    for (QLabel *candidate : dialog.findChildren<QLabel *>()) {
        if (candidate->text().startsWith(start))
            return candidate;
    }
    return nullptr;
}

} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the settings to load, the three texts to be shown and the settings to be
    // returned. The last differ from the first wherever a value has to be coerced.
    void loadsCoercesAndReturns_data()
    {
        QTest::addColumn<AnalyzerSettings>("given");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<AnalyzerSettings>("returned");
        const double nan = std::numeric_limits<double>::quiet_NaN();

        QTest::newRow("defaults") << AnalyzerSettings{} << "2 files"
                                  << "1 KB"
                                  << "50%" << settings(2, 1024, 0.5, true, false, true);
        QTest::newRow("round trip") << settings(7, 102400, 0.8, false, true, false) << "7 files"
                                    << "100 KB"
                                    << "80%" << settings(7, 102400, 0.8, false, true, false);
        QTest::newRow("any size") << settings(2, 0, 0.5) << "2 files"
                                  << "Any size"
                                  << "50%" << settings(2, 0, 0.5);
        QTest::newRow("10 MB") << settings(50, 10485760, 0.95) << "50 files"
                               << "10 MB"
                               << "95%" << settings(50, 10485760, 0.95);
        // The size is picked from a fixed list, and 4096 bytes is not on it. The dialog falls back
        // to 1 KB and returns 1024, so the loaded value is not kept behind the display.
        QTest::newRow("unknown size shows 1 KB") << settings(2, 4096, 0.5) << "2 files"
                                                 << "1 KB"
                                                 << "50%" << settings(2, 1024, 0.5);
        QTest::newRow("negative size") << settings(2, -1, 0.5) << "2 files"
                                       << "1 KB"
                                       << "50%" << settings(2, 1024, 0.5);
        // The range for files is 1 to 50: 0 becomes 1 here and 999 becomes 50 in the next row. The
        // suffix does not change with the number, hence "1 files".
        QTest::newRow("files below range") << settings(0, 1024, 0.5) << "1 files"
                                           << "1 KB"
                                           << "50%" << settings(1, 1024, 0.5);
        QTest::newRow("files above range") << settings(999, 1024, 0.5) << "50 files"
                                           << "1 KB"
                                           << "50%" << settings(50, 1024, 0.5);
        QTest::newRow("similarity above range") << settings(2, 1024, 0.97) << "2 files"
                                                << "1 KB"
                                                << "95%" << settings(2, 1024, 0.95);
        // 0.125 is 12.5 percent, which lies under the lower end of 20, so the label shows 20% and
        // 0.2 comes back.
        QTest::newRow("12.5 rounds up then clamps") << settings(2, 1024, 0.125) << "2 files"
                                                    << "1 KB"
                                                    << "20%" << settings(2, 1024, 0.2);
        QTest::newRow("55.5 rounds half up") << settings(2, 1024, 0.555) << "2 files"
                                             << "1 KB"
                                             << "56%" << settings(2, 1024, 0.56);
        // Loading does not snap to the 5-point step of the arrow keys: 63 stays 63.
        QTest::newRow("off-step value kept") << settings(2, 1024, 0.63) << "2 files"
                                             << "1 KB"
                                             << "63%" << settings(2, 1024, 0.63);
        // As a percentage this is 1e302, far beyond int. The limit of 95 has to be applied while
        // the value is still a double, because converting such a number to int is undefined.
        QTest::newRow("huge similarity") << settings(2, 1024, 1e300) << "2 files"
                                         << "1 KB"
                                         << "95%" << settings(2, 1024, 0.95);
        // NaN compares false with everything, so a plain range check lets it through. It needs a
        // case of its own, and the expected result is the default of 50%.
        QTest::newRow("not a number") << settings(2, 1024, nan) << "2 files"
                                      << "1 KB"
                                      << "50%" << settings(2, 1024, 0.5);
    }

    void loadsCoercesAndReturns()
    {
        QFETCH(AnalyzerSettings, given);
        QFETCH(QString, files);
        QFETCH(QString, size);
        QFETCH(QString, percent);
        QFETCH(AnalyzerSettings, returned);

        SettingsDialog dialog(given);
        dialog.show();
        QCOMPARE(dialog.findChild<QSpinBox *>()->text(), files);
        QCOMPARE(dialog.findChild<QComboBox *>()->currentText(), size);
        QVERIFY(percentLabel(dialog));
        QCOMPARE(percentLabel(dialog)->text(), percent);
        // The flags are compared with the given settings because they pass through without
        // coercion.
        QCOMPARE(checkBox(dialog, QStringLiteral("Ignore Hidden"))->isChecked(), given.ignoreHiddenAndSystemFiles);
        QCOMPARE(checkBox(dialog, QStringLiteral("Enable Head/Tail"))->isChecked(), given.enableSampleHashing);
        QCOMPARE(checkBox(dialog, QStringLiteral("Scan distinct"))->isChecked(), given.parallelDistinctVolumes);

        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::mouseClick(button(dialog, QStringLiteral("Done")), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // Read after the dialog has closed: accepting hides it, but the widgets and their values
        // must last until the caller has fetched them.
        compareSettings(dialog.currentSettings(), returned);
    }

    void editsReachCurrentSettings()
    {
        SettingsDialog dialog(AnalyzerSettings{});
        dialog.show();
        auto *spin = dialog.findChild<QSpinBox *>();
        // With the old 2 selected, the typed digits replace it instead of being joined to it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("12"));
        auto *combo = dialog.findChild<QComboBox *>();
        combo->setCurrentIndex(combo->findText(QStringLiteral("1 MB")));
        auto *slider = dialog.findChild<QSlider *>();
        slider->setValue(63); // a drag lands on any value, not only on steps
        QCOMPARE(percentLabel(dialog)->text(), QStringLiteral("63%"));
        // One key step adds 5 to the present value, 63 to 68, and does not move to the next
        // multiple of 5.
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(percentLabel(dialog)->text(), QStringLiteral("68%"));
        for (const QString &box :
             {QStringLiteral("Ignore Hidden"), QStringLiteral("Enable Head/Tail"), QStringLiteral("Scan distinct")}) {
            QCheckBox *check = checkBox(dialog, box);
            // The click goes near the left edge, onto the indicator. The default spot is the
            // centre of the widget, which can lie beyond the caption in a wide box, where a click
            // does not toggle.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
        }
        QTest::mouseClick(button(dialog, QStringLiteral("Done")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        compareSettings(dialog.currentSettings(), settings(12, 1048576, 0.68, false, true, false));
    }

    void resetRestoresDefaultsAndCancelRejects()
    {
        // All six fields start away from their defaults, so a field that the reset forgets shows
        // up in the comparison.
        SettingsDialog dialog(settings(9, 0, 0.9, false, true, false));
        dialog.show();
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::mouseClick(button(dialog, QStringLiteral("Reset to Defaults")), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // Reset changes the values and leaves the dialog open; finished must wait for Cancel
        // below.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(percentLabel(dialog)->text(), QStringLiteral("50%"));
        compareSettings(dialog.currentSettings(), AnalyzerSettings{});

        QTest::mouseClick(button(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void keysAcceptAndReject_data()
    {
        // Key and result travel as int, a type the table knows without a declaration; the key is
        // cast back before use.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter means Done") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("Escape means Cancel") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void keysAcceptAndReject()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        SettingsDialog dialog(AnalyzerSettings{});
        dialog.show();
        // A widget gets keyboard focus only in an active window, so this wait comes before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *spin = dialog.findChild<QSpinBox *>();
        spin->setFocus();
        QSignalSpy finished(&dialog, &QDialog::finished);
        // The key is sent to the spin box, not to the dialog. The editor must let Return and
        // Escape pass on to its parent, or the dialog would not finish.
        QTest::keyClick(spin, Qt::Key(key));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), result);
    }

    void texts()
    {
        SettingsDialog dialog(AnalyzerSettings{});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Analysis Settings"));
        QVERIFY(dialog.isModal());
        // Equal minimum and maximum mean a fixed width.
        QCOMPARE(dialog.minimumWidth(), dialog.maximumWidth());
        QVERIFY(dialog.minimumWidth() >= 480);
        QCOMPARE(checkBox(dialog, QStringLiteral("Enable Head/Tail"))->toolTip(),
                 QStringLiteral("Detects files that have the same byte size but different content."));
        QCOMPARE(checkBox(dialog, QStringLiteral("Scan distinct"))->toolTip(),
                 QStringLiteral("Uses OS volume IDs to scan two external drives in parallel while "
                                "avoiding HDD head thrashing on a single drive."));
        QVERIFY(button(dialog, QStringLiteral("Done"))->isDefault());
        // A property that was not set reads as an invalid QVariant, which toBool() turns into
        // false.
        QVERIFY(button(dialog, QStringLiteral("Done"))->property("higPrimary").toBool());
    }

    void fixedWidthCutsNoCheckBoxText()
    {
        SettingsDialog dialog(AnalyzerSettings{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The user cannot widen the dialog, so every caption must fit from the start. Widths are
        // final only after the layout has run, hence the wait for exposure; sizeHint() is the
        // width the whole caption needs.
        for (QCheckBox *check : dialog.findChildren<QCheckBox *>())
            QVERIFY2(check->width() >= check->sizeHint().width(), qPrintable(check->text()));
    }

    void platformCardShowsTheProfileAsPlainText()
    {
        SettingsDialog dialog(AnalyzerSettings{});
        QLabel *details = labelStartingWith(dialog, QStringLiteral("OS: "));
        QVERIFY(details);
        // Profile texts come from the system and are never read as markup.
        QCOMPARE(details->textFormat(), Qt::PlainText);
        const QStringList lines = details->text().split(QLatin1Char('\n'));
        // The count is checked first because it ends the test on failure, before at() can reach
        // past the end of a shorter list.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.at(0).contains(QStringLiteral("  \u00B7  CPU: ")));
        QVERIFY(lines.at(0).endsWith(QStringLiteral(" threads)")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Crypto: ")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Filesystem: ")));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("UI: ")));
        // HexArgb writes the colour as #AARRGGBB. The shorter default form would drop the alpha
        // value and draw a translucent colour as opaque.
        QCOMPARE(details->styleSheet(),
                 QStringLiteral("color: %1;").arg(qv::ui::hig::secondaryLabelColor().name(QColor::HexArgb)));
        QVERIFY(details->parentWidget()->property("higCard").toBool());
    }
};

// Creates the QApplication that widgets need and runs the slots. As the Q_OBJECT class is defined
// in a .cpp file, the .moc file must be included after it.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"

/*
 * Checks how WrapLayout breaks a row of widgets into lines, shares out spare width and reports its
 * sizes. Compact words are turned into boxes on a host widget, the layout is given a rectangle,
 * and the resulting box geometries are compared with expected ones. Most cases set the geometry
 * directly on a host that is never shown, so they need no event loop; the minimum height case
 * shows its host and waits for the layout to react.
 */
#include "desktop/ui/WrapLayout.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using qv::ui::WrapLayout;

namespace {

/// A widget of a given preferred size, which is also its least.
class Box : public QWidget {
public:
    Box(QSize hint, QWidget *parent)
        : QWidget(parent)
        , m_hint(hint)
    {
    }

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

/// Items from compact words: "60" a box 60 wide and 20 high that keeps its
/// width, "e40" one that expands from a preferred 40, "e40<50" one that
/// expands up to 50, "-60" a hidden box. Spacing 10 across, 6 down.
WrapLayout *fill(QWidget &host, const QStringList &items)
{
    // Created without a parent; setLayout() at the end hands it to the host, which then owns it
    // along with the boxes.
    auto *layout = new WrapLayout(10, 6);
    layout->setContentsMargins(0, 0, 0, 0);
    // Taken by value because the prefix is stripped from the word below.
    for (QString word : items) {
        const bool hidden = word.startsWith(QLatin1Char('-'));
        const bool expanding = word.startsWith(QLatin1Char('e'));
        if (hidden || expanding)
            word.remove(0, 1);
        // "40<50" splits into a preferred 40 and a maximum 50; without "<" the list has one entry
        // and no maximum is set.
        const QStringList bounds = word.split(QLatin1Char('<'));
        auto *box = new Box(QSize(bounds.first().toInt(), 20), &host);
        // The fixed vertical policy keeps a box at its 20 pixels, so the expected heights depend
        // on the line breaks alone.
        box->setSizePolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
        if (bounds.size() > 1)
            box->setMaximumWidth(bounds.last().toInt());
        box->setVisible(!hidden);
        layout->addWidget(box);
    }
    host.setLayout(layout);
    return layout;
}

// Shown items as "x,y wxh".
QStringList places(const WrapLayout &layout)
{
    QStringList out;
    for (int i = 0; i < layout.count(); ++i) {
        const QWidget *box = layout.itemAt(i)->widget();
        // Asked relative to the parent: the host is usually not shown, so isVisible() would be
        // false for every box and the list would come out empty.
        if (box->isVisibleTo(box->parentWidget())) {
            const QRect r = box->geometry();
            out << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
    }
    return out;
}

} // namespace

class TestWrapLayout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with arrangement() by the _data suffix and runs that once per row; the
    // column names and types must match its QFETCH lines.
    void arrangement_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("height");

        QTest::newRow("one line when wide")
            << QStringList{"60", "60", "60"} << 300 << QStringList{"0,0 60x20", "70,0 60x20", "140,0 60x20"} << 20;
        // 60 + 10 + 60 = 130, with no spacing counted after the last box.
        QTest::newRow("exact fit stays on one line")
            << QStringList{"60", "60"} << 130 << QStringList{"0,0 60x20", "70,0 60x20"} << 20;
        // Three boxes need 200, one more than given; the second line starts at 20 + 6 = 26.
        QTest::newRow("what does not fit goes below")
            << QStringList{"60", "60", "60"} << 199 << QStringList{"0,0 60x20", "70,0 60x20", "0,26 60x20"} << 46;
        QTest::newRow("one a line") << QStringList{"60", "60", "60"} << 100
                                    << QStringList{"0,0 60x20", "0,26 60x20", "0,52 60x20"} << 72;
        // 300 less two boxes of 60 and two gaps of 10 leaves 160.
        QTest::newRow("expanding takes the rest")
            << QStringList{"60", "e40", "60"} << 300 << QStringList{"0,0 60x20", "70,0 160x20", "240,0 60x20"} << 20;
        // The 300 left after the gap is halved, whatever the preferred widths of 40 and 100.
        QTest::newRow("expanding share equally")
            << QStringList{"e40", "e100"} << 310 << QStringList{"0,0 150x20", "160,0 150x20"} << 20;
        // An equal share would be 150; the first box holds on to its 200 and the second gets the
        // remaining 100.
        QTest::newRow("share never below preferred")
            << QStringList{"e200", "e40"} << 310 << QStringList{"0,0 200x20", "210,0 100x20"} << 20;
        // The first box stops at 50 and what it cannot use goes to the other: 310 - 10 - 50 = 250.
        QTest::newRow("share never above maximum")
            << QStringList{"e40<50", "e40"} << 310 << QStringList{"0,0 50x20", "60,0 250x20"} << 20;
        // Lines break by preferred width: 60 + 10 + 100 = 170 exceeds 150, so the expanding box
        // moves down and then fills its line.
        QTest::newRow("expanding on a line of its own")
            << QStringList{"60", "e100"} << 150 << QStringList{"0,0 60x20", "0,26 150x20"} << 46;
        // A box wider than the whole line is cut to the line's width, even below its own minimum,
        // rather than sticking out.
        QTest::newRow("too wide alone: narrowed")
            << QStringList{"200", "e300"} << 120 << QStringList{"0,0 120x20", "0,26 120x20"} << 46;
        // Fits only if the hidden box adds neither its width nor a second gap.
        QTest::newRow("hidden takes no room")
            << QStringList{"60", "-500", "60"} << 130 << QStringList{"0,0 60x20", "70,0 60x20"} << 20;
    }

    void arrangement()
    {
        QFETCH(QStringList, items);
        QFETCH(int, width);
        QFETCH(QStringList, expected);
        QFETCH(int, height);

        QWidget host;
        WrapLayout *layout = fill(host, items);
        QCOMPARE(layout->heightForWidth(width), height);
        layout->setGeometry(QRect(0, 0, width, height));
        QCOMPARE(places(*layout), expected);
    }

    void sizes()
    {
        QWidget host;
        WrapLayout *layout = fill(host, {"60", "e40", "-500", "90"});
        layout->setContentsMargins(4, 3, 4, 3);
        // One line at preferred widths; as narrow as the widest item.
        QCOMPARE(layout->sizeHint(), QSize(4 + 60 + 10 + 40 + 10 + 90 + 4, 3 + 20 + 3));
        // No geometry has been set yet, so the height is that of a single line.
        QCOMPARE(layout->minimumSize(), QSize(4 + 90 + 4, 3 + 20 + 3));
        // Inside the margins 90 remain, and 60 + 10 + 40 is already too wide, so each shown box
        // has its own line.
        QCOMPARE(layout->heightForWidth(4 + 90 + 4), 3 + 3 * 20 + 2 * 6 + 3);
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->expandingDirections(), Qt::Horizontal);
    }

    void lineHeightAndCentring()
    {
        QWidget host;
        auto *layout = new WrapLayout(10, 6);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *small = new Box(QSize(60, 20), &host);
        small->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *tall = new Box(QSize(60, 40), &host);
        tall->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *growing = new Box(QSize(60, 10), &host);
        // Unlike the other two, this box may grow in height, so it is stretched from 10 to the
        // line's 40 instead of being centred.
        growing->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        for (QWidget *box : {small, tall, growing})
            layout->addWidget(box);
        host.setLayout(layout);
        layout->setGeometry(QRect(0, 0, 300, 40));
        QCOMPARE(layout->heightForWidth(300), 40);
        // Centred in the line set by the tallest box: (40 - 20) / 2 = 10.
        QCOMPARE(small->geometry(), QRect(0, 10, 60, 20));
        QCOMPARE(tall->geometry(), QRect(70, 0, 60, 40));
        QCOMPARE(growing->geometry(), QRect(140, 0, 60, 40));
    }

    void rightToLeftMirrors()
    {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        WrapLayout *layout = fill(host, {"60", "60", "60"});
        layout->setGeometry(QRect(0, 0, 130, 46));
        // Lines fill from the right edge: the first box sits at 130 - 60 = 70, and the wrapped
        // third starts again from there.
        QCOMPARE(places(*layout), (QStringList{"70,0 60x20", "0,0 60x20", "70,26 60x20"}));
    }

    // A parent short of room must not lay the next row over the lines, so
    // the minimum height follows the width the row was given; a placeholder
    // width below the minimum, before the parent's first layout, does not
    // count.
    void minimumHeightFollowsWidth()
    {
        QWidget host;
        WrapLayout *layout = fill(host, {"60", "60", "60"});
        // 40 is narrower than the widest box, so it counts as a placeholder and the minimum stays
        // one line high.
        layout->setGeometry(QRect(0, 0, 40, 20));
        QCOMPARE(layout->minimumSize(), QSize(60, 20));

        // At 100 no two boxes fit side by side (130 needed), which gives three lines.
        host.resize(100, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_COMPARE(layout->minimumSize(), QSize(60, 3 * 20 + 2 * 6));
        QTRY_COMPARE(host.minimumSizeHint().height(), 3 * 20 + 2 * 6);
        // Widening must also bring the minimum back down to one line, or the host would keep
        // asking for the old height.
        host.resize(300, 200);
        QTRY_COMPARE(host.minimumSizeHint().height(), 20);
    }
};

int main(int argc, char *argv[])
{
    // Must run before QApplication is constructed, as that is when the platform plugin is chosen.
    // A platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWrapLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wrap_layout.moc"

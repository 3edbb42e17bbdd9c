/*
 * Exercises one folder card widget on its own: it hands the card paths, synthetic drag events and
 * mouse events, then reads back labels, tool tip, style sheet and signals. A temporary tree made
 * in initTestCase supplies real folders, because a drop counts only when it names an existing
 * directory. A function ending in _data fills a table, and the function of the same name runs once
 * for every row of it. Drag payloads and drop results are compared as encoded bytes, so that
 * folder names that are not valid UTF-8 are covered too.
 */
#include "desktop/ui/ElidedLabel.h"
#include "desktop/ui/FolderDropCard.h"
#include "engine/platform/Platform.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace qv::ui;

namespace {

// "Fotos-Übersicht" in Latin-1: a folder name that is not valid UTF-8.
const QByteArray kLatin1Name("Fotos-\xDC"
                             "bersicht",
                             15);

// One dragged item, as a file manager names it in its text/uri-list.
QByteArray uriOf(const QByteArray &pathBytes)
{
    return "file://" + pathBytes.toPercentEncoding("/");
}

// The caller owns the result and must keep it alive while events use it, because Qt's drag events
// store only the raw pointer.
std::unique_ptr<QMimeData> uriList(const QList<QByteArray> &uris)
{
    auto mime = std::make_unique<QMimeData>();
    QByteArray text;
    // Each entry of a text/uri-list ends in CR LF, the last one included.
    for (const QByteArray &uri : uris)
        text += uri + "\r\n";
    mime->setData(QStringLiteral("text/uri-list"), text);
    return mime;
}

// Reads the full text rather than text(), which may hold a shortened form with an ellipsis. The
// label must exist under the given object name.
QString labelText(const FolderDropCard &card, const char *name)
{
    return card.findChild<ElidedLabel *>(QString::fromLatin1(name))->fullText();
}

// What a tool tip shows once its rich text is rendered.
QString shownToolTip(const QString &toolTip)
{
    // Rendering undoes the HTML escaping, so the result can be compared with the raw path. An
    // empty tip renders to an empty string.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

} // namespace

// The test functions build their own card, so the only state they share is the folder tree and its
// encoded root path, which initTestCase must set up first.
class TestFolderDropCard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Kept as bytes because kLatin1Name is appended to it, and that name has no plain UTF-8
        // form to go through.
        m_rootBytes = qv::platform::encodeFileName(m_root.path());
        QVERIFY(qv::test::makeTree(m_root.path(), {"Photos/a.jpg=10", "Music/b.mp3=10", "notes.txt=4"}));
        // mkdir takes the bytes as they are, so the folder on disk gets exactly the name that the
        // drag rows refer to.
        QCOMPARE(::mkdir((m_rootBytes + '/' + kLatin1Name).constData(), 0755), 0);
    }

    // Runs before m_root is destroyed. rmdir removes only an empty folder, so no test may leave
    // anything inside this one.
    void cleanupTestCase()
    {
        // QDir cannot remove a name that is not valid UTF-8.
        ::rmdir((m_rootBytes + '/' + kLatin1Name).constData());
    }

    void showsPathOrPrompts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownPath");

        // An empty path brings up the two prompts instead of a name and a path.
        QTest::newRow("empty") << QString() << "Drop folder or click Choose…"
                               << "No folder selected";
        QTest::newRow("folder") << "/media/backup/Photos"
                                << "Photos"
                                << "/media/backup/Photos";
        // "/" has no last component to use as a name, so the whole path stands in for it.
        QTest::newRow("root has no file name") << "/"
                                               << "/"
                                               << "/";
        // The tags and the two spaces in a row would both change if this text were rendered as
        // HTML without escaping.
        QTest::newRow("markup in the name") << "/mnt/<b>bold  & <i>"
                                            << "<b>bold  & <i>"
                                            << "/mnt/<b>bold  & <i>";
    }

    void showsPathOrPrompts()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, shownPath);

        FolderDropCard card(QStringLiteral("SOURCE A"), QColor(155, 81, 224));
        // Starting from another path proves that the row's path replaces an earlier one. In the
        // "empty" row it proves that clearing the path brings the prompts back.
        card.setPath(QStringLiteral("/somewhere/else"));
        card.setPath(path);
        QCOMPARE(labelText(card, "nameLabel"), name);
        QCOMPARE(labelText(card, "pathLabel"), shownPath);
        for (const QLabel *label : card.findChildren<QLabel *>()) {
            // Labels with a pixmap carry no text and are skipped. The others must be plain text,
            // since QLabel's default format would guess rich text from a name such as "<b>bold".
            if (label->pixmap().isNull())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(shownToolTip(card.toolTip()), path);
        // The rendered comparison above would also pass for a tip made of empty markup, so the raw
        // tip is checked as well.
        QCOMPARE(card.toolTip().isEmpty(), path.isEmpty());
    }

    void longPathIsElidedInTheMiddle()
    {
        // 14 + 60 + 13 = 87 characters, far more than a card 300 pixels wide can show on one line.
        const QString path =
            QStringLiteral("/media/backup/") + QString(60, QLatin1Char('x')) + QStringLiteral("/Holiday 2019");
        FolderDropCard card(QStringLiteral("SOURCE A"), QColor(155, 81, 224));
        card.resize(300, card.sizeHint().height());
        card.show();
        card.setPath(path);
        // Elision depends on the width the layout gives the label, so the window has to be up
        // before the text is examined.
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        const auto *pathLabel = card.findChild<ElidedLabel *>(QStringLiteral("pathLabel"));
        QVERIFY(pathLabel->isElided());
        QVERIFY(pathLabel->text().startsWith(QStringLiteral("/media/")));
        // The ellipsis must stand right before the last component: the folder's own name stays
        // whole and the run of x before it is cut.
        QVERIFY2(pathLabel->text().endsWith(QStringLiteral("…/Holiday 2019")), qPrintable(pathLabel->text()));
        QCOMPARE(shownToolTip(pathLabel->toolTip()), path);
        // The minimum width must not grow with the text, or a long path would force the whole
        // window wider.
        QVERIFY(card.minimumSizeHint().width() < 300);
    }

    void dragAndDrop_data()
    {
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QByteArray>("expected"); // path bytes, empty when refused

        const QByteArray root = qv::platform::encodeFileName(m_root.path());
        const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QTest::newRow("one folder") << QList<QByteArray>{uriOf(root + "/Photos")} << all << Qt::KeyboardModifiers()
                                    << root + "/Photos";
        // The reported path loses the slash at its end, so the same folder gives the same path in
        // both of these rows.
        QTest::newRow("folder with trailing slash")
            << QList<QByteArray>{uriOf(root + "/Photos/")} << all << Qt::KeyboardModifiers() << root + "/Photos";
        QTest::newRow("a file") << QList<QByteArray>{uriOf(root + "/notes.txt")} << all << Qt::KeyboardModifiers()
                                << QByteArray();
        // The first entry that is a folder wins: the file is passed over, Music is taken and
        // Photos is ignored.
        QTest::newRow("file then two folders")
            << QList<QByteArray>{uriOf(root + "/notes.txt"), uriOf(root + "/Music"), uriOf(root + "/Photos")} << all
            << Qt::KeyboardModifiers() << root + "/Music";
        QTest::newRow("web link and missing folder")
            << QList<QByteArray>{"https://example.org/Photos", uriOf(root + "/gone")} << all << Qt::KeyboardModifiers()
            << QByteArray();
        QTest::newRow("another host") << QList<QByteArray>{"file://fileserver" + uriOf(root + "/Photos").mid(7)} << all
                                      << Qt::KeyboardModifiers() << QByteArray();
        QTest::newRow("name not valid UTF-8") << QList<QByteArray>{uriOf(root + '/' + kLatin1Name)} << all
                                              << Qt::KeyboardModifiers() << root + '/' + kLatin1Name;
        // With Shift held Qt proposes a move. The card must still answer with a copy, which the
        // source offers as well.
        QTest::newRow("move proposed is taken as copy") << QList<QByteArray>{uriOf(root + "/Photos")} << all
                                                        << Qt::KeyboardModifiers(Qt::ShiftModifier) << root + "/Photos";
        // Without a copy action on offer there is nothing the card may accept, although the folder
        // itself is fine.
        QTest::newRow("move only is refused")
            << QList<QByteArray>{uriOf(root + "/Photos")} << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers()
            << QByteArray();
    }

    void dragAndDrop()
    {
        QFETCH(QList<QByteArray>, items);
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QByteArray, expected);

        FolderDropCard card(QStringLiteral("SOURCE B"), QColor(0, 122, 255));
        QSignalSpy dropped(&card, &FolderDropCard::pathDropped);
        const QString restingLook = card.styleSheet();
        // Both events below point into this object, so it has to outlive them.
        const auto mime = uriList(items);

        QDragEnterEvent enter(QPoint(10, 10), offered, mime.get(), Qt::LeftButton, modifiers);
        // sendEvent calls the handler directly and returns when it is done, so the result can be
        // checked without waiting.
        QApplication::sendEvent(&card, &enter);
        QCOMPARE(enter.isAccepted(), !expected.isEmpty());
        if (expected.isEmpty()) {
            // A refused drag must not light up the card.
            QCOMPARE(card.styleSheet(), restingLook);
        } else {
            // The highlight uses the accent colour passed to the constructor: QColor(0, 122, 255)
            // is 00, 7a, ff in hex.
            QVERIFY(card.styleSheet().contains(QStringLiteral("2px dashed #007aff")));
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
        }

        // Sent even when the enter event was refused, so the drop handler has to reject unusable
        // items by itself.
        QDropEvent drop(QPointF(10, 10), offered, mime.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&card, &drop);
        QCOMPARE(card.styleSheet(), restingLook);
        QCOMPARE(drop.isAccepted(), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(dropped.count(), 0);
            return;
        }
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(dropped.count(), 1);
        const QString path = dropped.at(0).at(0).toString();
        // The signal carries a QString, so it is encoded again: the bytes must equal those on
        // disk, also for the Latin-1 name.
        QCOMPARE(qv::platform::encodeFileName(path), expected);
        QVERIFY(qv::platform::isDirectory(path));
    }

    void dragLeaveRestoresTheLook()
    {
        FolderDropCard card(QStringLiteral("SOURCE A"), QColor(155, 81, 224));
        const QString restingLook = card.styleSheet();
        // Makes sure the look recorded for the comparisons is a real resting border and not an
        // empty style sheet.
        QVERIFY(restingLook.contains(QStringLiteral("1px solid rgba(")));
        const auto mime = uriList({uriOf(m_rootBytes + "/Photos")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&card, &enter);
        // Without this step the final comparison would also pass for a card that never changes its
        // look.
        QVERIFY(card.styleSheet() != restingLook);
        QDragLeaveEvent leave;
        QApplication::sendEvent(&card, &leave);
        QCOMPARE(card.styleSheet(), restingLook);
    }

    void browseRequests()
    {
        FolderDropCard card(QStringLiteral("SOURCE A"), QColor(155, 81, 224));
        QSignalSpy browse(&card, &FolderDropCard::browseRequested);
        QTest::mouseClick(card.chooseButton(), Qt::LeftButton);
        // The point lies near the corner, on the card itself. The single presses that are part of
        // a double click must not add requests of their own.
        QTest::mouseDClick(&card, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(browse.count(), 2);

        // The state of the button governs the whole card: once it is disabled, a double click on
        // the card asks for nothing either and the count stays at 2.
        card.chooseButton()->setEnabled(false);
        QTest::mouseDClick(&card, Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(browse.count(), 2);
    }

private:
    // Deletes the tree when the test object is destroyed.
    QTemporaryDir m_root;
    QByteArray m_rootBytes;
};

QTEST_MAIN(TestFolderDropCard)
#include "tst_folder_drop_card.moc"

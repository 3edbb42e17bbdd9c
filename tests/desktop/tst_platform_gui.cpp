/*
 * Tests the desktop helpers of qv::platform: the accent colour, the dark title bar, and showing an
 * item in the file manager. Reveals are observed from two sides: a QObject on a second bus
 * connection collects the URIs of ShowItems calls, and a shell script named xdg-open, put first on
 * PATH, writes its arguments to a log. main() must settle the session bus and read the accent
 * colour before it builds the QApplication. Both records are emptied before each test, so what a
 * test reads there comes from its own reveals.
 */
#include "desktop/PrivateSessionBus.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformGui.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Set when the tests run on a session bus of their own (see main).
bool g_privateBus = false;
// Filled in main() ahead of the QApplication, because a test slot runs too late to see that state.
QColor g_accentBeforeApplication;

constexpr const char *kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char *kFileManagerPath = "/org/freedesktop/FileManager1";

} // namespace

/// Answers ShowItems as a desktop's file manager would, from a bus
/// connection of its own.
class StandInFileManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    bool fail = false;
    QStringList shown;

public slots:
    // Exported under this name and signature, so both must stay as callers on the bus expect them.
    // The URIs are recorded even when the call is then answered with an error, which lets a test
    // tell a refused call from one that never arrived.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
        if (fail)
            sendErrorReply(QDBusError::Failed, QStringLiteral("no window"));
    }
};

class TestPlatformGui : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void accentColorBeforeApplication();
    void accentColorFollowsPalette();
    void darkTitleBarNeverFails();
    void fileManagerName();
    void revealShowsItemThroughFileManager();
    void revealFallsBackToXdgOpen_data();
    void revealFallsBackToXdgOpen();
    void revealIgnoresUnusablePaths();

private:
    QString makeFolder(const QByteArray &name);
    QStringList openedByXdgOpen() const;
    void requirePrivateBus();
    void registerFileManager();
    void unregisterFileManager();

    QTemporaryDir m_dir;
    QString m_log;
    StandInFileManager m_fileManager;
    bool m_registered = false;
};

void TestPlatformGui::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A stand-in xdg-open first on PATH records what it was asked to open.
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    m_log = m_dir.filePath(QStringLiteral("xdg-open.log"));
    QFile script(bin + QStringLiteral("/xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Writes one line per argument, because printf repeats its format, and appends, so two
    // launches leave two lines instead of the last one.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(m_log) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                  | QFile::ReadGroup | QFile::ExeOther | QFile::ReadOther));
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
}

// Leaves the temporary folder before deleting it, since revealIgnoresUnusablePaths() makes it the
// current directory.
void TestPlatformGui::cleanupTestCase()
{
    // QTemporaryDir cannot remove names that are not valid UTF-8.
    QDir::setCurrent(QDir::rootPath());
    QVERIFY(qv::test::removeDeepTree(m_dir.path()));
}

// Runs before every data row as well, so the two rows of revealFallsBackToXdgOpen() do not see
// each other's log.
void TestPlatformGui::init()
{
    QFile::remove(m_log);
    m_fileManager.fail = false;
    m_fileManager.shown.clear();
}

// Runs after a failed test too, so the service name is not still owned when the next one expects
// no file manager.
void TestPlatformGui::cleanup()
{
    unregisterFileManager();
}

// Calls mkdir() with raw bytes, because a name such as "Fotos \xff%" is not valid UTF-8 and must
// reach the disk unchanged. The folder above it has to exist already. A folder that is already
// there counts as success, as both fallback rows ask for "parent"; other failures give an empty
// string.
QString TestPlatformGui::makeFolder(const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        return {};
    return qv::platform::decodeFileName(path);
}

// A log that does not exist yet reads as an empty list, so the waiting comparisons can poll this
// before the script has run.
QStringList TestPlatformGui::openedByXdgOpen() const
{
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestPlatformGui::requirePrivateBus()
{
    if (!g_privateBus)
        QSKIP("needs dbus-run-session for a private session bus");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestPlatformGui::registerFileManager()
{
    QDBusConnection own = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    QVERIFY(own.isConnected());
    // The object goes up before the service name, so a caller that finds the name also finds the
    // object.
    QVERIFY(own.registerObject(QString::fromLatin1(kFileManagerPath), &m_fileManager, QDBusConnection::ExportAllSlots));
    QVERIFY(own.registerService(QString::fromLatin1(kFileManagerService)));
    m_registered = true;
}

void TestPlatformGui::unregisterFileManager()
{
    if (!m_registered)
        return;
    // Looks up the connection opened under this name. It stays open, and a later connectToBus()
    // with the same name returns it again.
    QDBusConnection own(QStringLiteral("stand-in"));
    own.unregisterService(QString::fromLatin1(kFileManagerService));
    own.unregisterObject(QString::fromLatin1(kFileManagerPath));
    m_registered = false;
}

void TestPlatformGui::accentColorBeforeApplication()
{
    QCOMPARE(g_accentBeforeApplication, QColor(0, 120, 212));
    QCOMPARE(g_accentBeforeApplication.alpha(), 255);
}

void TestPlatformGui::accentColorFollowsPalette()
{
    // The palette is shared by the whole application, so it is kept here and put back at the end.
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Highlight, QColor(200, 40, 90));
    QApplication::setPalette(palette);
    QCOMPARE(qv::platform::accentColor(), QColor(200, 40, 90));
    QApplication::setPalette(before);
}

void TestPlatformGui::darkTitleBarNeverFails()
{
    qv::platform::applyDarkTitleBar(nullptr);

    QWidget window;
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    window.setPalette(dark);
    qv::platform::applyDarkTitleBar(&window);
    // Asking must not create a native window behind the caller's back.
    QVERIFY(!window.testAttribute(Qt::WA_WState_Created));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The same call again, this time with a native window behind the widget.
    qv::platform::applyDarkTitleBar(&window);
    QVERIFY(window.isVisible());
}

void TestPlatformGui::fileManagerName()
{
    QCOMPARE(qv::platform::fileManagerName(), QStringLiteral("File Manager"));
}

void TestPlatformGui::revealShowsItemThroughFileManager()
{
    requirePrivateBus();
    registerFileManager();
    // The URI is spelled from the name's bytes, not from a re-encoded text.
    const QString folder = makeFolder(QByteArray("Fotos \xff%", 8));
    QVERIFY(!folder.isEmpty());
    const QString base = QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded);

    qv::platform::revealInFileManager(folder);
    QTRY_COMPARE_WITH_TIMEOUT(m_fileManager.shown, QStringList{base + QStringLiteral("/Fotos%20%FF%25")}, 10000);

    // A second reveal with the file manager gone falls back; the log then
    // holds only that one, so the first one did not fall back as well.
    unregisterFileManager();
    const QString other = makeFolder("other");
    qv::platform::revealInFileManager(other);
    // The fallback opens the folder that holds the item, hence the base and not "other" itself.
    QTRY_COMPARE_WITH_TIMEOUT(openedByXdgOpen(), QStringList{base}, 10000);
    QCOMPARE(m_fileManager.shown.size(), 1);
}

void TestPlatformGui::revealFallsBackToXdgOpen_data()
{
    QTest::addColumn<bool>("withFileManager");
    QTest::newRow("no file manager on the bus") << false;
    QTest::newRow("file manager answers with an error") << true;
}

void TestPlatformGui::revealFallsBackToXdgOpen()
{
    QFETCH(bool, withFileManager);
    requirePrivateBus();
    if (withFileManager) {
        registerFileManager();
        m_fileManager.fail = true;
    }
    QVERIFY(!makeFolder("parent").isEmpty());
    const QString folder = makeFolder(QByteArray("parent/d\xe9j\xe0 vu", 14));
    QVERIFY(!folder.isEmpty());
    const QString parent = QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded) + QStringLiteral("/parent");

    // With the slash at the end, cutting at the last separator would yield the item itself; the
    // expected result is still "parent".
    qv::platform::revealInFileManager(folder + QStringLiteral("/"));
    QTRY_COMPARE_WITH_TIMEOUT(openedByXdgOpen(), QStringList{parent}, 10000);
    QCOMPARE(m_fileManager.shown.size(), withFileManager ? 1 : 0);
}

void TestPlatformGui::revealIgnoresUnusablePaths()
{
    requirePrivateBus();
    const QString base = QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded);
    // Makes the relative "here" name a folder that exists, so it has to be ignored for being
    // relative, not for being missing.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QVERIFY(!makeFolder("here").isEmpty());

    qv::platform::revealInFileManager(QString());
    qv::platform::revealInFileManager(QStringLiteral("here"));
    qv::platform::revealInFileManager(m_dir.filePath(QStringLiteral("missing")));
    // Only the last, usable one reaches xdg-open.
    qv::platform::revealInFileManager(m_dir.filePath(QStringLiteral("here")));
    QTRY_COMPARE_WITH_TIMEOUT(openedByXdgOpen(), QStringList{base}, 10000);
}

int main(int argc, char *argv[])
{
    g_privateBus = qv::test::onPrivateSessionBus(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Has to stay above the QApplication, or accentColorBeforeApplication() would check a colour
    // read with an application present.
    g_accentBeforeApplication = qv::platform::accentColor();
    QApplication app(argc, argv);
    TestPlatformGui test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform_gui.moc"

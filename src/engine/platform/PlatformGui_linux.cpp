#include "engine/platform/PlatformGui.h"

#include "engine/platform/Platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QStringList>

namespace qv::platform {

namespace {

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Detached and without a shell; the URI keeps the argument free of bytes
// that the process launcher would re-encode.
void openParentFolder(const QString &path)
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(fileUriOf(parentOf(path)))});
}

} // namespace

QColor accentColor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::Highlight);
    return QColor(0, 120, 212);
}

void applyDarkTitleBar(QWidget *)
{
    // The window manager decorates windows with its own theme; there is no
    // per-window switch to set from here.
}

void revealInFileManager(const QString &path)
{
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return;
    const QString folder = QDir::cleanPath(path);
    if (!pathExists(folder))
        return;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParentFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(fileUriOf(folder))} << QString();
    // An absent name that cannot be activated answers with an error at once.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *finished) {
        if (finished->isError())
            openParentFolder(folder);
        finished->deleteLater();
    });
}

QString fileManagerName()
{
    return QStringLiteral("File Manager");
}

} // namespace qv::platform

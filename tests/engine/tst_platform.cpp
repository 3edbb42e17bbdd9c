/*
 * Runs the engine's platform functions against the real Linux file system and compares the results
 * with fixed values. A test that needs files builds a small tree in its own temporary folder, uses
 * raw system calls for what plain file writing cannot make (links, fifos, sockets, odd modes,
 * names that are not UTF-8), then checks both the returned values and what is left on disk.
 * Listings go through one helper that sorts them, so they can be compared as whole lists. Some
 * tests change state outside their folder, such as the working folder, a mount or a thread's
 * priority. They undo it with scope guards or confine it to a thread of their own.
 */
#include "engine/Fingerprint.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ReadOnlyFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qv;
using platform::RawDirEntry;

namespace {

// Gathers a whole enumeration into a list. On failure it still returns whatever was delivered
// before, so a caller that must tell an empty folder from a failed listing has to pass ok.
QList<RawDirEntry> list(const QString &path, bool skipHidden = false, bool *ok = nullptr)
{
    QList<RawDirEntry> entries;
    // Stays false throughout, so a listing made here can end early only through an error.
    const std::atomic<bool> cancel{false};
    const bool listed = platform::enumerateDirectory(path, skipHidden, cancel,
                                                     [&](RawDirEntry &&entry) { entries.append(std::move(entry)); });
    if (ok)
        *ok = listed;
    // The order in which a directory yields its entries is up to the file system. Sorting by name
    // lets tests compare against literal lists.
    std::sort(entries.begin(), entries.end(),
              [](const RawDirEntry &a, const RawDirEntry &b) { return a.name < b.name; });
    return entries;
}

QStringList names(const QList<RawDirEntry> &entries)
{
    QStringList out;
    for (const RawDirEntry &entry : entries)
        out << entry.name;
    return out;
}

// Returns a pointer into the given list, valid only while that list lives unchanged, so callers
// must keep the list in a variable. The result is null for an absent name; tests compare the full
// set of names before they dereference it.
const RawDirEntry *find(const QList<RawDirEntry> &entries, const QString &name)
{
    for (const RawDirEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Sets access and modification time to the same whole second. Negative seconds lie before 1970,
// and a symbolic link would be stamped itself instead of its target.
bool setModified(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Linux keeps the nice value per thread, and PRIO_PROCESS accepts a thread id, so this reads the
// calling thread alone. A lower value means a higher priority.
int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace

// Qt Test finds the private slots by name and runs them in order of declaration, with initTestCase
// first. A slot ending in _data is not a test: it fills the table for the slot of the same name,
// which then runs once per row.
class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    // Later tests expect literal texts such as "1,023 bytes" and "No such file or directory", so
    // the locale has to be settled before the first of them runs.
    void initTestCase() { test::pinLocale(); }

    // The flag tells whether strict UTF-8 decoding rejects part of the bytes. Such names are legal
    // on Linux, where a file name is any run of bytes without a slash or NUL.
    void namesRoundTripByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("undecodable");
        QTest::newRow("ascii") << QByteArray("plain.txt") << false;
        QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << false;
        // In UTF-16 this character is a surrogate pair, D83D DE00. It is ordinary text and must
        // not be mistaken for an escaped byte.
        QTest::newRow("four-byte utf-8") << QByteArray("\xF0\x9F\x98\x80.jpg") << false;
        QTest::newRow("latin-1") << QByteArray("caf\xE9") << true;
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << true;
        QTest::newRow("truncated sequence") << QByteArray("x\xE2\x82") << true;
        // These two bytes are a forbidden long form of "/" (0x2F). Decoding them to a slash would
        // turn one name into a path.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << true;
        // Read loosely, these bytes give 0xDC80, the very code unit that stands for the escaped
        // byte 0x80. Accepting them would let two different names decode to one string, so the
        // three bytes have to be escaped one by one.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80") << true;
        // The bytes work out to 0x110000, one past the last Unicode code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << true;
        QTest::newRow("all high bytes") << QByteArray("\xFF\xFE\xF5") << true;
        // Gives D83D DE00 DCE9: a real pair followed by an escape. The encoder has to consume the
        // pair as a unit and turn just the last code unit back into a byte.
        QTest::newRow("escape next to a pair") << QByteArray("\xF0\x9F\x98\x80\xE9") << true;
    }

    void namesRoundTripByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, undecodable);
        const QString name = platform::decodeFileName(bytes);
        // The round trip has to hold for broken names too. A decoder that put U+FFFD in place of
        // bad bytes would lose them and fail here.
        QCOMPARE(platform::encodeFileName(name), bytes);
        QCOMPARE(platform::containsUndecodableBytes(name), undecodable);
        // For valid UTF-8 the decoder must agree with Qt's own, so ordinary names look the same
        // everywhere in the program.
        if (!undecodable)
            QCOMPARE(name, QString::fromUtf8(bytes));
    }

    void latin1NamesDecodeToEscapes()
    {
        // An undecodable byte b becomes the lone low surrogate 0xDC00 + b, here 0xDC00 + 0xE9 =
        // 0xDCE9. Valid text never contains one, so the escape is unambiguous.
        QCOMPARE(platform::decodeFileName(QByteArray("caf\xE9")), QStringLiteral("caf") + QChar(0xDCE9));
        // A lone high surrogate is not an escape and has no byte to return to, so it is written as
        // U+FFFD, which is EF BF BD in UTF-8.
        QCOMPARE(platform::encodeFileName(QChar(0xD800) + QStringLiteral("x")), QByteArray("\xEF\xBF\xBDx"));
    }

    void listingGivesEntriesAndPaths_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("no trailing slash") << "";
        QTest::newRow("trailing slash") << "/";
    }

    void listingGivesEntriesAndPaths()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        // In the tree notation "name=42" makes a file of 42 bytes and a trailing slash makes an
        // empty folder.
        QVERIFY(test::makeTree(dir.path(), {"file.bin=42", "sub/inner.txt=1", ".hidden=3", ".dotdir/"}));
        QVERIFY(setModified(dir.filePath("file.bin"), 1234567890));
        // Stamped after the tree is complete, because creating an entry in a folder moves that
        // folder's modification time.
        QVERIFY(setModified(dir.filePath("sub"), 1500000000));

        bool ok = false;
        const QList<RawDirEntry> entries = list(dir.path() + suffix, false, &ok);
        QVERIFY(ok);
        // "." and ".." must not be reported. The dot sorts before letters, which puts the hidden
        // names first.
        QCOMPARE(names(entries), (QStringList{".dotdir", ".hidden", "file.bin", "sub"}));

        const RawDirEntry *file = find(entries, "file.bin");
        // There is exactly one slash before the name in both rows, including the one where the
        // listed path already ends in a slash.
        QCOMPARE(file->fullPath, dir.path() + "/file.bin");
        QVERIFY(!file->isDir && !file->isReparsePoint && !file->isHidden && !file->treatAsFile);
        QCOMPARE(file->size, 42);
        QCOMPARE(file->modifiedMsecs, std::optional<qint64>(1234567890000));

        const RawDirEntry *sub = find(entries, "sub");
        QVERIFY(sub->isDir);
        // A folder reports 0, not the size its own directory data takes up on disk.
        QCOMPARE(sub->size, 0);
        QCOMPARE(sub->modifiedMsecs, std::optional<qint64>(1500000000000));
        QVERIFY(find(entries, ".hidden")->isHidden);
        QVERIFY(find(entries, ".dotdir")->isHidden && find(entries, ".dotdir")->isDir);

        QCOMPARE(names(list(dir.path() + suffix, true)), (QStringList{"file.bin", "sub"}));
    }

    // A stamp one day before the epoch is clamped to 0. The value is still present, which keeps it
    // distinct from an unknown time.
    void timesBefore1970AreZero()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"old.txt=1"}));
        QVERIFY(setModified(dir.filePath("old.txt"), -86400));
        QCOMPARE(list(dir.path()).first().modifiedMsecs, std::optional<qint64>(0));
    }

    // The root path is itself a slash, so joining with another one would give "//bin" in place of
    // "/bin".
    void rootListingHasNoDoubledSlash()
    {
        for (const RawDirEntry &entry : list(QStringLiteral("/")))
            QCOMPARE(entry.fullPath, QStringLiteral("/") + entry.name);
    }

    void linksAndSpecialFiles()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"target/x=1"}));
        const QByteArray base = QFile::encodeName(dir.path());
        // Link texts are resolved from the folder that holds the link, so "target" is the sibling
        // folder and "missing" leads nowhere.
        QCOMPARE(::symlink("target", (base + "/dirlink").constData()), 0);
        QCOMPARE(::symlink("missing", (base + "/dangling").constData()), 0);
        QCOMPARE(::mkfifo((base + "/fifo").constData(), 0644), 0);

        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(sock >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = base + "/sock";
        // sun_path is a small fixed array. The strict comparison leaves room for the closing NUL,
        // which comes from the zeroed struct, and a long temporary path fails here instead of
        // overrunning the array.
        QVERIFY(socketPath.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // Binding creates the socket's entry in the folder. It outlives the descriptor and goes
        // away with the temporary tree.
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

        const QList<RawDirEntry> entries = list(dir.path());
        ::close(sock);
        QCOMPARE(names(entries), (QStringList{"dangling", "dirlink", "fifo", "sock", "target"}));
        // Links are reported as links, not followed: the one to a folder does not count as a
        // folder, and the dangling one is listed without failing the enumeration.
        for (const QString name : {"dangling", "dirlink"}) {
            const RawDirEntry *link = find(entries, name);
            QVERIFY2(link->isReparsePoint && !link->isDir, qPrintable(name));
        }
        for (const QString name : {"fifo", "sock"}) {
            const RawDirEntry *special = find(entries, name);
            QVERIFY2(!special->isReparsePoint && !special->isDir && special->size == 0, qPrintable(name));
        }
        // A plain blocking open of a fifo for reading waits for a writer. None ever comes here, so
        // the class must refuse without waiting or the test would hang.
        QVERIFY(!platform::ReadOnlyFile(dir.filePath("fifo")).isOpen());
    }

    void failedListings_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file.txt";
        QTest::newRow("a fifo") << "fifo";
        QTest::newRow("empty path") << "";
    }

    // ok starts true, the opposite of what is expected, so a helper that failed to set it would be
    // noticed.
    void failedListings()
    {
        QFETCH(QString, entry);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"file.txt=1"}));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644), 0);
        bool ok = true;
        // Joining an empty entry to the folder would name the folder itself, which lists fine. The
        // empty row therefore passes a null string.
        const QList<RawDirEntry> entries = list(entry.isEmpty() ? QString() : dir.filePath(entry), false, &ok);
        QVERIFY(!ok);
        QVERIFY(entries.isEmpty());
    }

    // No entries together with success is the counterpart to the failed listings, which also
    // deliver nothing but report false.
    void emptyFolderListsTrue()
    {
        QTemporaryDir dir;
        bool ok = false;
        QVERIFY(list(dir.path(), false, &ok).isEmpty());
        QVERIFY(ok);
    }

    void unreadableFolderFailsToList()
    {
        QTemporaryDir dir;
        // A temporary folder is created for its owner alone. Opening it up lets the unprivileged
        // identity reach the two subfolders, so that a failure comes from their own modes.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(test::makeTree(dir.path(), {"locked/a.txt=1", "noexec/b.txt=1"}));
        const QByteArray locked = QFile::encodeName(dir.filePath("locked"));
        const QByteArray noexec = QFile::encodeName(dir.filePath("noexec"));
        QCOMPARE(::chmod(locked.constData(), 0), 0);
        // Names readable, entries not examinable: not a complete listing.
        QCOMPARE(::chmod(noexec.constData(), 0444), 0);
        bool lockedOk = true;
        bool noexecOk = true;
        // Root ignores permission bits, so the listings have to run under an identity to which the
        // modes apply.
        const bool ran = test::runWithUnprivilegedFileAccess([&] {
            list(dir.filePath("locked"), false, &lockedOk);
            list(dir.filePath("noexec"), false, &noexecOk);
        });
        ::chmod(locked.constData(), 0755);
        ::chmod(noexec.constData(), 0755);
        // Both modes are restored before this point. A skip or a failed check returns at once, and
        // the temporary folder must still be removable then.
        if (!ran)
            QSKIP("cannot take an unprivileged file-system identity here");
        QVERIFY(!lockedOk);
        QVERIFY(!noexecOk);
    }

    void cancelStopsTheListing()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"a=1", "b=1", "c=1"}));
        // With the flag already set, the visitor must not be called at all, and a cancelled
        // listing returns false like a failed one.
        std::atomic<bool> cancel{true};
        int visits = 0;
        QVERIFY(!platform::enumerateDirectory(dir.path(), false, cancel, [&](RawDirEntry &&) { ++visits; }));
        QCOMPARE(visits, 0);

        cancel = false;
        // The visitor raises the flag during its first call. Three entries exist, so one visit
        // shows that the flag is looked at between entries and not just once per listing.
        QVERIFY(!platform::enumerateDirectory(dir.path(), false, cancel, [&](RawDirEntry &&) {
            ++visits;
            cancel = true;
        }));
        QCOMPARE(visits, 1);
    }

    void undecodableNamesAreReachable()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        // Removal has to work on raw bytes, because Qt's own file names cannot carry these. The
        // guard is declared after the temporary folder and so runs before that folder's
        // destructor.
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
        QVERIFY(test::writeFileBytes(base + "/caf\xE9", 5, 'a'));
        // Differs from the previous name in one undecodable byte. With replacement characters both
        // would collapse into one name; the different size and fill show later which file was
        // really opened.
        QVERIFY(test::writeFileBytes(base + "/caf\xE8", 6, 'b'));
        QCOMPARE(::mkdir((base + "/d\xFF").constData(), 0755), 0);
        QVERIFY(test::writeFileBytes(base + "/d\xFF/in\x80", 2, 'c'));

        const QList<RawDirEntry> entries = list(dir.path());
        QCOMPARE(entries.size(), 3);
        QSet<QByteArray> raw;
        for (const RawDirEntry &entry : entries) {
            QVERIFY(platform::containsUndecodableBytes(entry.name));
            raw.insert(platform::encodeFileName(entry.name));
            QVERIFY(platform::pathExists(entry.fullPath));
        }
        // Encoding the listed names must give back the exact bytes on disk, with no two entries
        // merged.
        QCOMPARE(raw, (QSet<QByteArray>{"caf\xE9", "caf\xE8", "d\xFF"}));

        const QString folder = dir.path() + "/" + platform::decodeFileName(QByteArray("d\xFF"));
        QVERIFY(platform::isDirectory(folder));
        const QList<RawDirEntry> inner = list(folder);
        QCOMPARE(inner.size(), 1);
        QCOMPARE(inner.first().size, 2);
        QCOMPARE(platform::canonicalPath(inner.first().fullPath),
                 platform::canonicalPath(dir.path()) + "/" + platform::decodeFileName(QByteArray("d\xFF/in\x80")));

        platform::ReadOnlyFile file(dir.path() + "/" + platform::decodeFileName(QByteArray("caf\xE8")));
        QVERIFY(file.isOpen());
        char buffer[16];
        QCOMPARE(file.read(buffer, sizeof buffer), 6);
        QCOMPARE(QByteArray(buffer, 6), QByteArray("bbbbbb"));
        // A name holding a genuine U+FFFD is a different name, and must not match the files whose
        // bytes could not be decoded.
        QVERIFY(!platform::pathExists(dir.path() + "/caf\uFFFD"));
    }

    // Linux refuses a single path argument of more than 4096 bytes. The folders here nest past
    // 9000, in segments of 200 letters, so the functions cannot pass the whole path to one system
    // call.
    void pathsBeyondTheLimitAreReachable()
    {
        QTemporaryDir dir;
        const QString segment(200, QLatin1Char('L'));
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.filePath(segment)); });
        const QString deepest = test::makeDeepFolders(dir.path(), segment, 9000);
        QVERIFY(!deepest.isEmpty());
        QVERIFY(test::writeDeepFile(deepest + "/deep.bin", 20000, 'd'));
        QVERIFY(QFile::encodeName(deepest).size() > 9000);

        QVERIFY(platform::isDirectory(deepest));
        QVERIFY(platform::pathExists(deepest + "/deep.bin"));
        QVERIFY(!platform::isDirectory(deepest + "/deep.bin"));
        QVERIFY(!platform::pathExists(deepest + "/nothing"));

        bool ok = false;
        const QList<RawDirEntry> entries = list(deepest, false, &ok);
        QVERIFY(ok);
        QCOMPARE(names(entries), QStringList{"deep.bin"});
        QCOMPARE(entries.first().size, 20000);

        const QString shortCopy = dir.filePath("short.bin");
        QVERIFY(test::writeFile(shortCopy, 20000, 'd'));
        // The hash takes a path too, so a short copy with equal content shows that the depth does
        // not change the result.
        QCOMPARE(computeSampleHash(deepest + "/deep.bin", 20000), computeSampleHash(shortCopy, 20000));
        // Two empty results also compare equal, so the comparison above proves nothing unless a
        // hash was really computed.
        QVERIFY(computeSampleHash(deepest + "/deep.bin", 20000).has_value());

        // The temporary folder may itself lie behind a link, so expected paths are built from its
        // canonical form plus the part below it.
        const QString canonicalRoot = platform::canonicalPath(dir.path());
        const QString tail = deepest.mid(dir.path().size());
        QCOMPARE(platform::canonicalPath(deepest), canonicalRoot + tail);
        // Going up one level drops the last segment: 200 letters and their slash, 201 characters.
        QCOMPARE(platform::canonicalPath(deepest + "/../."), canonicalRoot + tail.left(tail.size() - 201));
        QCOMPARE(platform::canonicalPath(deepest + "/missing"), QString());
        QVERIFY(platform::isSameVolume(deepest, dir.path()));
    }

    void canonicalPathResolvesLinks()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"real/file.txt=1"}));
        const QString root = platform::canonicalPath(dir.path());
        QVERIFY(!root.isEmpty());
        QCOMPARE(::symlink("real", QFile::encodeName(dir.filePath("link")).constData()), 0);
        // The link is replaced by its target in the result, while a path that does not exist gives
        // an empty string instead of a cleaned guess.
        QCOMPARE(platform::canonicalPath(dir.filePath("link/file.txt")), root + "/real/file.txt");
        QCOMPARE(platform::canonicalPath(dir.filePath("real/../real/./file.txt")), root + "/real/file.txt");
        QCOMPARE(platform::canonicalPath(dir.filePath("missing")), QString());
        QCOMPARE(platform::canonicalPath(QString()), QString());
    }

    void identityFollowsLinksAndTellsFoldersApart()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"real/file.txt=1", "other/file.txt=1"}));
        QCOMPARE(::symlink("real", QFile::encodeName(dir.filePath("link")).constData()), 0);
        const auto real = platform::fileIdentity(dir.filePath("real"));
        // Checked before the comparisons below, since two missing identities would also compare
        // equal.
        QVERIFY(real.has_value());
        QCOMPARE(platform::fileIdentity(dir.filePath("link")), real);
        QCOMPARE(platform::fileIdentity(dir.filePath("other/../real/.")), real);
        // Both folders hold a file of the same name and size, so the identity must come from the
        // folder itself and not from its content.
        QVERIFY(platform::fileIdentity(dir.filePath("other")) != real);
        QVERIFY(!platform::fileIdentity(dir.filePath("missing")).has_value());
        QVERIFY(!platform::fileIdentity(QString()).has_value());
    }

    void placesOnTheFileSystem()
    {
        QTemporaryDir dir;
        // The space in the second name is deliberate input for the mount below: the kernel's mount
        // listing writes a space as \040, so a reader of it has to undo that to match the path.
        QVERIFY(test::makeTree(dir.path(), {"real/sub/f=1", "in ner/"}));
        const QString real = platform::canonicalPath(dir.filePath("real"));
        const auto top = platform::MountTable().placeOf(real);
        QVERIFY(top.has_value());
        // Only the end is compared. The place is counted from the root of the file system, so its
        // beginning depends on where the temporary folder's file system is mounted.
        QVERIFY(top->path.endsWith(QLatin1String("/real")));
        QCOMPARE(platform::MountTable().placeOf(real + "/sub"),
                 (platform::FileSystemPlace{top->device, top->path + "/sub"}));
        QVERIFY(platform::MountTable().placeOf(QStringLiteral("/")).has_value());
        // A relative path has no place, even though a folder of that name exists under the
        // temporary one.
        QVERIFY(!platform::MountTable().placeOf(QStringLiteral("real/sub")).has_value());

        // A bind mount shows the place of its source, whatever its own path.
        const QString inner = platform::canonicalPath(dir.filePath("in ner"));
        // Mounting needs root, and even root may be refused, for instance in a container. The
        // checks above have already run by then, so skipping gives up the bind mount part alone.
        if (::geteuid() != 0 || test::runProcess("mount", {"--bind", real + "/sub", inner}).exitCode != 0)
            QSKIP("cannot make a bind mount here");
        // Unmounts before the temporary folder is removed, since a folder in use as a mount point
        // cannot be deleted.
        const auto unmount = qScopeGuard([&] { test::runProcess("umount", {inner}); });
        // Created after the mount so that the new entry can be in it. The lookups must then lead
        // back to "real/sub", on the same device.
        const platform::MountTable mounts;
        QCOMPARE(mounts.placeOf(inner), (platform::FileSystemPlace{top->device, top->path + "/sub"}));
        QCOMPARE(mounts.placeOf(inner + "/f"), (platform::FileSystemPlace{top->device, top->path + "/sub/f"}));
    }

    void nulNamesNothing()
    {
        // The system would see only the part before the NUL, here an existing
        // folder or file: every operation must refuse the whole path instead.
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"folder/inner.txt=3", "file.txt=4"}));
        const QString nul(QChar(0));
        const QString folder = dir.filePath("folder") + nul;
        const QString file = dir.filePath("file.txt") + nul + "/x";
        // The NUL comes at the end, in the middle, and after a file. Cut at the NUL, the three
        // would name the folder, the folder again and the file, all of which exist.
        for (const QString &path : {folder, dir.filePath("folder") + nul + "/inner.txt", file}) {
            QVERIFY(!platform::pathExists(path));
            QVERIFY(!platform::isDirectory(path));
            QCOMPARE(platform::pathStatus(path).kind, platform::PathKind::missing);
            QVERIFY(!platform::fileIdentity(path).has_value());
            QCOMPARE(platform::canonicalPath(path), QString());
            QVERIFY(!platform::ReadOnlyFile(path).isOpen());
            QByteArray bytes;
            QString error;
            QVERIFY(!platform::readWholeFile(path, &bytes, &error));
            // The reason is the same text as for an absent path, so callers need no separate case
            // for a NUL.
            QCOMPARE(error, QStringLiteral("No such file or directory"));
            QVERIFY(!platform::replaceFile(path, "new", &error));
            QVERIFY(!platform::removeFile(path, &error));
            QVERIFY(!platform::makeDirectories(path + "/sub"));
        }
        int visits = 0;
        const std::atomic<bool> cancel{false};
        QVERIFY(!platform::enumerateDirectory(folder, false, cancel, [&](RawDirEntry &&) { ++visits; }));
        QCOMPARE(visits, 0);
        // Cut at the NUL, this would create "new". The folder listing below would show it.
        QVERIFY(!platform::makeDirectories(dir.filePath("new") + nul + "/sub"));

        // The file still holds its four original bytes, so neither the replacing nor the removing
        // call reached it through the shortened path.
        QCOMPARE(test::readFile(dir.filePath("file.txt")), QByteArray(4, 'x'));
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 (QStringList{"file.txt", "folder"}));
        QCOMPARE(QDir(dir.filePath("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList{"inner.txt"});
    }

    void pathStatusTellsKinds()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"folder/", "file.txt=7"}));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644), 0);
        QCOMPARE(::symlink("file.txt", QFile::encodeName(dir.filePath("link")).constData()), 0);
        const auto kindOf = [&](const char *name) { return platform::pathStatus(dir.filePath(name)).kind; };
        QCOMPARE(kindOf("folder"), platform::PathKind::directory);
        QCOMPARE(kindOf("file.txt"), platform::PathKind::regularFile);
        // Status follows the link: 7 is the size of the target, while the link itself would report
        // 8, the length of the text "file.txt".
        QCOMPARE(platform::pathStatus(dir.filePath("link")).size, 7);
        QCOMPARE(kindOf("fifo"), platform::PathKind::other);
        QCOMPARE(kindOf("missing"), platform::PathKind::missing);
        QCOMPARE(platform::pathStatus(QString()).kind, platform::PathKind::missing);
    }

    // The rows separate the system's own error texts from "Not a regular file.", which is given
    // for a fifo because the system has no such error for it.
    void readWholeFileRefusesAllButFiles_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("fifo") << "fifo"
                              << "Not a regular file.";
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("below a file") << "file.txt/x"
                                      << "Not a directory";
    }

    void readWholeFileRefusesAllButFiles()
    {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"folder/", "file.txt=7"}));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644), 0);
        // The earlier content must survive a failed read, so the buffer may be filled only once
        // the read has succeeded. The successful read then replaces it instead of appending.
        QByteArray bytes = "before";
        QString reason;
        QVERIFY(!platform::readWholeFile(dir.filePath(entry), &bytes, &reason));
        QCOMPARE(reason, error);
        QCOMPARE(bytes, QByteArray("before"));
        QVERIFY(platform::readWholeFile(dir.filePath("file.txt"), &bytes, &reason));
        QCOMPARE(bytes, QByteArray(7, 'x'));
    }

    void replaceFileIsWholeOrNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("fifo") << "fifo"
                              << "Not a regular file.";
        QTest::newRow("missing parent") << "none/new.txt"
                                        << "No such file or directory";
        QTest::newRow("below a file") << "file.txt/new.txt"
                                      << "Not a directory";
        // A trailing slash asks for a folder, so the request is refused although "file.txt" exists
        // and could be replaced without the slash.
        QTest::newRow("trailing slash") << "file.txt/"
                                        << "Is a directory";
    }

    void replaceFileIsWholeOrNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"folder/", "file.txt=7"}));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0644), 0);
        QString reason;
        QVERIFY(!platform::replaceFile(dir.filePath(entry), "new", &reason));
        QCOMPARE(reason, error);
        // A failed replacement must leave no helper file behind. QDir lists a fifo only when
        // System is given, hence the extra flag.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
                 (QStringList{"fifo", "file.txt", "folder"}));
        // A helper file could also have been left inside the folder that was named as the target.
        QVERIFY(QDir(dir.filePath("folder")).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
        QCOMPARE(test::readFile(dir.filePath("file.txt")), QByteArray(7, 'x'));
    }

    void replaceFileKeepsModeAndFollowsLinks()
    {
        QTemporaryDir dir;
        QVERIFY(test::makeTree(dir.path(), {"file.txt=7"}));
        const QByteArray file = QFile::encodeName(dir.filePath("file.txt"));
        // An uncommon mode on purpose: a newly created file would hardly get 0640 by default, so
        // finding it later shows that the mode was carried over.
        QCOMPARE(::chmod(file.constData(), 0640), 0);
        QCOMPARE(::symlink("file.txt", QFile::encodeName(dir.filePath("link")).constData()), 0);

        QVERIFY(platform::replaceFile(dir.filePath("link"), "through the link"));
        QCOMPARE(test::readFile(dir.filePath("file.txt")), QByteArray("through the link"));
        // The new content must land in the target. Renaming a new file over the given path would
        // have put a regular file where the link was.
        QVERIFY(QFileInfo(dir.filePath("link")).isSymLink());
        struct stat st;
        QCOMPARE(::stat(file.constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions together with the set-id
        // and sticky bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0640));

        // No file exists here yet and the content is empty: the call must still create a regular
        // file.
        QVERIFY(platform::replaceFile(dir.filePath("new.txt"), QByteArray()));
        QCOMPARE(platform::pathStatus(dir.filePath("new.txt")).kind, platform::PathKind::regularFile);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 (QStringList{"file.txt", "link", "new.txt"}));
    }

    void fileOperationsKeepUndecodableBytes()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
        const QString odd = dir.path() + "/" + platform::decodeFileName(QByteArray("d\xFF"));
        QVERIFY(platform::makeDirectories(odd + "/sub" + platform::decodeFileName(QByteArray("\xE9")) + "/deeper"));
        struct stat st;
        // Checks with the raw bytes and a plain system call, because a check through the platform
        // functions would hide an error that their encoding and decoding share.
        QCOMPARE(::stat((base + "/d\xFF/sub\xE9/deeper").constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QVERIFY(platform::replaceFile(odd + "/f" + platform::decodeFileName(QByteArray("\x80")), "bytes"));
        QCOMPARE(test::readFileBytes(base + "/d\xFF/f\x80"), QByteArray("bytes"));
        QCOMPARE(platform::pathStatus(odd + "/f" + platform::decodeFileName(QByteArray("\x80"))).size, 5);
        QByteArray bytes;
        QVERIFY(platform::readWholeFile(odd + "/f" + platform::decodeFileName(QByteArray("\x80")), &bytes));
        QCOMPARE(bytes, QByteArray("bytes"));
        QVERIFY(platform::removeFile(odd + "/f" + platform::decodeFileName(QByteArray("\x80"))));
        QVERIFY(!platform::pathExists(odd + "/f" + platform::decodeFileName(QByteArray("\x80"))));
        QString error;
        // Removing a file must not take a folder with it, and this folder still has content.
        QVERIFY(!platform::removeFile(odd, &error));
        QCOMPARE(error, QStringLiteral("Is a directory"));
    }

    void workingFolderKeepsItsBytes()
    {
        QTemporaryDir dir;
        const QByteArray raw = QFile::encodeName(dir.path()) + "/w\xFF\xFE";
        QCOMPARE(::mkdir(raw.constData(), 0755), 0);
        // Declared before the guard that changes back, so it runs after it: the process leaves the
        // folder first and the tree is deleted then.
        const auto cleanup = qScopeGuard([&] { test::removeDeepTree(dir.path()); });
        const QString previous = platform::currentDirectory();
        QVERIFY(!previous.isEmpty());
        QCOMPARE(::chdir(raw.constData()), 0);
        const auto back = qScopeGuard([&] { QCOMPARE(::chdir(platform::encodeFileName(previous).constData()), 0); });

        // The kernel reports the working folder with links resolved, so the expected value is
        // resolved as well. The buffer is allocated by realpath and has to be freed.
        char *resolved = ::realpath(".", nullptr);
        QVERIFY(resolved);
        const QString here = platform::decodeFileName(QByteArray(resolved));
        ::free(resolved);
        QCOMPARE(platform::currentDirectory(), here);
        QCOMPARE(platform::absolutePath("."), here);
        // "a/.." cancels out, the doubled slash shrinks to one and the last slash is dropped,
        // which leaves "b/c" below the working folder.
        QCOMPARE(platform::absolutePath("a/../b//c/"), here + "/b/c");
        QCOMPARE(platform::absolutePath("/x/./y/.."), QStringLiteral("/x"));
        // An empty path stays empty. Turning it into the working folder would make a missing value
        // name a real place.
        QCOMPARE(platform::absolutePath(QString()), QString());
        // A path that names nothing keeps its parts: cleaning would drop the NUL.
        const QString nul(QChar(0));
        // Cleaned, this would become "t/B" below the working folder, a path that could well exist.
        QCOMPARE(platform::absolutePath("t/A" + nul + "/../B"), here + "/t/A" + nul + "/../B");
        QCOMPARE(platform::absolutePath("/x" + nul + "/../y"), "/x" + nul + "/../y");
        QVERIFY(platform::isDirectory("."));
        QVERIFY(platform::isDirectory(platform::absolutePath(".")));
    }

    void sameVolume_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("same folder") << "" << true;
        // When the path cannot be examined the answer is true, the same as for one volume.
        QTest::newRow("missing path") << "/nonexistent/quorvel" << true;
        QTest::newRow("proc") << "/proc" << false;
    }

    void sameVolume()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir dir;
        // An empty cell stands for the temporary folder itself, whose path is not known when the
        // table is filled.
        QCOMPARE(platform::isSameVolume(dir.path(), other.isEmpty() ? dir.path() : other), same);
    }

    void byteSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 bytes";
        // The last value below one KiB is still written in bytes, with a thousands separator.
        QTest::newRow("bytes") << qint64(1023) << "1,023 bytes";
        QTest::newRow("kibibytes") << qint64(1536) << "1.5 KiB";
        QTest::newRow("mebibyte") << qint64(1048576) << "1.0 MiB";
        // The unit follows the magnitude and the sign is kept: 1536 / 1024 = 1.5.
        QTest::newRow("negative") << qint64(-1536) << "-1.5 KiB";
    }

    void byteSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(platform::formatByteSize(bytes), text);
    }

    // With 4 performance cores out of 8 the line speaks of cores and adds "(4P)". Equal counts, or
    // 0 for an unknown count, fall back to the plain thread count.
    void summaryLine_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("performance");
        QTest::addColumn<QString>("line");
        QTest::newRow("all alike") << 8 << 8 << u"Debian (x86_64) · 8 threads · C · F"_qs;
        QTest::newRow("fewer performance cores") << 8 << 4 << u"Debian (x86_64) · 8 cores (4P) · C · F"_qs;
        QTest::newRow("no core count") << 8 << 0 << u"Debian (x86_64) · 8 threads · C · F"_qs;
    }

    void summaryLine()
    {
        QFETCH(int, threads);
        QFETCH(int, performance);
        QFETCH(QString, line);
        // The fields are filled in order of declaration. The last one, "U", does not appear in the
        // expected line.
        platform::HardwareProfile profile{"Debian", "x86_64", threads, performance, "C", "F", "U"};
        QCOMPARE(profile.summaryLine(), line);
    }

    void hardwareProfileNamesThisPlatform()
    {
        const platform::HardwareProfile profile = platform::hardwareProfile();
        QVERIFY(!profile.osName.isEmpty());
        QCOMPARE(profile.cpuArchitecture, QSysInfo::currentCpuArchitecture());
        QVERIFY(profile.logicalThreads >= 1);
        // On this platform both counts are equal, so the summary takes the form with "threads".
        QCOMPARE(profile.performanceCores, profile.logicalThreads);
        QCOMPARE(profile.cryptoBackend, QStringLiteral("OpenSSL SHA-256"));
        QCOMPARE(profile.filesystemBackend, QStringLiteral("Linux getdents64 + statx"));
        QCOMPARE(profile.uiIntegration, QStringLiteral("Window-Manager Title Bar & FileManager1/xdg-open Reveal"));
        // Three separators mean four parts, so none was left out.
        QCOMPARE(profile.summaryLine().count(u" · "_qs), 3);
    }

    void threadPriorityIsRaisedOnce()
    {
        int before = 0;
        int afterFirst = 0;
        int afterSecond = 0;
        // The change is made in a thread of its own, as an ordinary user may be unable to lower
        // the priority again. The thread just records values, and they are compared after the
        // join, when no one writes them any more.
        std::thread worker([&] {
            before = threadNice();
            platform::raiseCurrentThreadPriority();
            afterFirst = threadNice();
            platform::raiseCurrentThreadPriority();
            afterSecond = threadNice();
        });
        worker.join();
        // Root may always lower the nice value, so the step is exactly one. Others may be refused,
        // and then the value simply stays as it was.
        if (::geteuid() == 0)
            QCOMPARE(afterFirst, before - 1);
        else
            QVERIFY(afterFirst <= before);
        // A second call must not add another step, or threads that are used repeatedly would climb
        // each time.
        QCOMPARE(afterSecond, afterFirst);
        // The worker inherited its nice value from this thread, so an unchanged value here shows
        // that the raise did not spread to the rest of the process.
        QCOMPARE(threadNice(), before);
    }
};

// Generates main with a core application, so no display is needed. The class is defined in a
// source file, so its generated meta-object code has to be included after it.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"

/*
 * Tests the helpers that keep app files private: whole-file replacement, guarded reads, private
 * directory creation and the lock that lets one app at a time use a store. Each test builds its
 * layout inside a fresh QTemporaryDir and may plant an ordinary or hostile object at the name: a
 * link, FIFO, directory, foreign-owned file or full disk. It then calls one helper and checks the
 * outcome, the contents, the mode as lstat sees it and the directory listing. Rows that need to
 * give a file to another user need root and skip otherwise.
 */
#include "platform/PrivateFile.h"
#include "platform/linux/storage/PrivateDirectory.h"
#include "platform/linux/storage/StoreLock.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = velk::PrivateFileRead::Outcome;

// The uid that root-only rows chown files and directories to, so that they belong to a user other
// than the one running the test.
const uid_t otherUser = 65534;

// The POSIX calls below need the path in the local 8-bit file-name encoding, not as a QString.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// lstat rather than stat, so a link reports its own mode and not its target's; the mask keeps
// permission, setuid, setgid and sticky bits, e.g. 0100644 & 07777 gives 0644, and -1 means
// nothing is at the name.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(native(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// An unreadable file and an empty one both give an empty array, so callers compare only against
// non-empty expected contents.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// Hidden and system entries are listed so that dot-named temporaries, FIFOs and links all count
// when a test expects a single entry.
QStringList entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    // The file starts at 0644, so finding 0600 afterwards shows the replacement sets the mode
    // rather than keeping the old one; the listing shows no temporary file is left behind.
    void replacementIsWholeAndPrivate() {
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chmod(native(path).constData(), 0644) == 0);

        QVERIFY(velk::replaceFileAtomically(path, "new contents"));
        QCOMPARE(contentsOf(path), QByteArray("new contents"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(entries(dir.path()), QStringList{"state"});
    }

    // The name is a link to another file: the replacement must put a regular file in the link's
    // place and leave the target's bytes alone.
    void replacementTakesTheLinksPlaceNotItsTargets() {
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QVERIFY(writeFile(target, "target's own"));
        QVERIFY(QFile::link(target, dir.filePath("state")));

        QVERIFY(velk::replaceFileAtomically(dir.filePath("state"), "new"));
        QCOMPARE(contentsOf(target), QByteArray("target's own"));
        QVERIFY(!QFileInfo(dir.filePath("state")).isSymLink());
        QCOMPARE(contentsOf(dir.filePath("state")), QByteArray("new"));
    }

    // A full disk: the new bytes cannot all be written. The earlier file stays exactly as it was.
    void failedReplacementLeavesTheEarlierFile_data() {
        QTest::addColumn<int>("limit");
        QTest::newRow("nothing fits") << 0;
        QTest::newRow("a page fits") << 4096;
        QTest::newRow("all but the last byte fits") << 99'999;
    }
    void failedReplacementLeavesTheEarlierFile() {
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        // Written before any limit applies, so this replacement is expected to succeed.
        QVERIFY(velk::replaceFileAtomically(path, "earlier state"));
        // Starts true so the later check passes only if the limited call really returned false.
        bool replaced = true;
        {
            // The inner block ends the limit object's life right after the one replacement, so the
            // reads and listing below run without it.
            const velk::test::FileSizeLimit full{rlim_t(limit)};
            replaced = velk::replaceFileAtomically(path, QByteArray(100'000, 'x'));
        }
        QVERIFY(!replaced);
        QCOMPARE(contentsOf(path), QByteArray("earlier state"));
        // A failed replacement must also leave no partial temporary beside the file.
        QCOMPARE(entries(dir.path()), QStringList{"state"});
    }

    void replacementInAMissingDirectoryFails() {
        QTemporaryDir dir;
        // The "gone" directory is never created, so there is nowhere for the file or any temporary
        // to go.
        QVERIFY(!velk::replaceFileAtomically(dir.filePath("gone/state"), "x"));
    }

    // Only a regular file of this user's is read; nothing at the name is no file at all.
    void readTakesOnlyARegularFileOfThisUsers_data() {
        // The planted name picks one of the setup branches in the test below; "nothing" matches no
        // branch and leaves the name empty.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<Outcome>("expected");
        QTest::newRow("regular file") << "file" << Outcome::read;
        QTest::newRow("nothing") << "nothing" << Outcome::missing;
        QTest::newRow("link to a regular file") << "link" << Outcome::refused;
        // Opening a FIFO for reading with no writer blocks, so this row would hang unless the read
        // refuses it without a plain open.
        QTest::newRow("FIFO without a writer") << "fifo" << Outcome::refused;
        QTest::newRow("directory") << "directory" << Outcome::refused;
        QTest::newRow("another user's file") << "other user" << Outcome::refused;
    }
    void readTakesOnlyARegularFileOfThisUsers() {
        QFETCH(QString, planted);
        QFETCH(Outcome, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("state");
        // The target is written in every row, so in the link row the link leads to a regular file
        // with the same contents and only the link itself can cause the refusal.
        QVERIFY(writeFile(dir.filePath("target"), "contents"));
        if (planted == "file") {
            QVERIFY(writeFile(path, "contents"));
        } else if (planted == "link") {
            QVERIFY(QFile::link(dir.filePath("target"), path));
        } else if (planted == "fifo") {
            QVERIFY(::mkfifo(native(path).constData(), 0600) == 0);
        } else if (planted == "directory") {
            QVERIFY(QDir().mkdir(path));
        } else if (planted == "other user") {
            QVERIFY(writeFile(path, "contents"));
            // The file is written before the skip, but chown to another uid needs root.
            if (::geteuid() != 0)
                QSKIP("only the administrator can give a file to another user");
            QVERIFY(::chown(native(path).constData(), otherUser, otherUser) == 0);
        }
        const velk::PrivateFileRead read = velk::readPrivateFile(path);
        QCOMPARE(read.outcome, expected);
        // Any outcome other than read must come with empty contents.
        QCOMPARE(read.contents, expected == Outcome::read ? QByteArray("contents") : QByteArray());
    }

    void privateDirectoryIsMadeAndChecked_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing, with a missing parent") << "nothing" << true;
        QTest::newRow("own directory open to all") << "open directory" << true;
        QTest::newRow("link to an own directory") << "link" << false;
        QTest::newRow("regular file") << "file" << false;
        QTest::newRow("another user's directory") << "other user" << false;
    }
    void privateDirectoryIsMadeAndChecked() {
        QFETCH(QString, planted);
        QFETCH(bool, usable);
        QTemporaryDir dir;
        const QString path = dir.filePath("parent/private");
        const QString target = dir.filePath("target");
        // The parent is always made first; the "nothing" row then removes it, so the helper must
        // create the missing parent as well as the directory.
        QVERIFY(QDir().mkpath(dir.filePath("parent")));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(::chmod(native(target).constData(), 0755) == 0);
        if (planted == "nothing") {
            QVERIFY(QDir(dir.filePath("parent")).removeRecursively());
        } else if (planted == "open directory") {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(::chmod(native(path).constData(), 0777) == 0);
        } else if (planted == "link") {
            QVERIFY(QFile::link(target, path));
        } else if (planted == "file") {
            QVERIFY(writeFile(path, ""));
        } else if (planted == "other user") {
            QVERIFY(QDir().mkdir(path));
            if (::geteuid() != 0)
                QSKIP("only the administrator can give a directory to another user");
            QVERIFY(::chown(native(path).constData(), otherUser, otherUser) == 0);
            // 0700 matches the wanted mode, so a refusal here can come only from ownership.
            QVERIFY(::chmod(native(path).constData(), 0700) == 0);
        }
        QCOMPARE(velk::ensurePrivateDirectory(path), usable);
        if (usable)
            QCOMPARE(modeOf(path), 0700);
        QCOMPARE(modeOf(target), 0755); // never reached through the link
        // A trailing slash makes no difference.
        QCOMPARE(velk::ensurePrivateDirectory(path + "/"), usable);
    }

    // A second lock on the same store is refused while the first lives; once the first is
    // destroyed at the closing brace, the store can be locked again.
    void oneAppPerStoreFile() {
        QTemporaryDir dir;
        const QString store = dir.filePath("config/state.ini");
        {
            const velk::StoreLock first(store);
            QCOMPARE(first.outcome(), velk::StoreLock::Outcome::acquired);
            // The temporary lock is destroyed at the end of this statement, so it does not hold
            // the store afterwards.
            QCOMPARE(velk::StoreLock(store).outcome(), velk::StoreLock::Outcome::heldElsewhere);
            // Another store, as a test or a screenshot uses, is not held.
            QCOMPARE(velk::StoreLock(dir.filePath("other/state.ini")).outcome(),
                     velk::StoreLock::Outcome::acquired);
        }
        QCOMPARE(velk::StoreLock(store).outcome(), velk::StoreLock::Outcome::acquired);
    }

    // Something planted at the lock's name would let two apps run on one store: it is replaced by
    // a lock file of this user's, and the second app is stopped as before.
    void plantedLockNameIsReplacedByTheLock_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("empty directory") << "directory";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nothing") << "dangling link";
        QTest::newRow("another user's file") << "other user";
    }
    void plantedLockNameIsReplacedByTheLock() {
        QFETCH(QString, planted);
        QTemporaryDir dir;
        const QString store = dir.filePath("config/state.ini");
        // The lock file sits beside the store, named as the store plus ".lock".
        const QString lock = store + ".lock";
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkpath(dir.filePath("config")));
        QVERIFY(writeFile(target, "target's own"));
        if (planted == "fifo") {
            QVERIFY(::mkfifo(native(lock).constData(), 0600) == 0);
        } else if (planted == "directory") {
            QVERIFY(QDir().mkdir(lock));
        } else if (planted == "link") {
            QVERIFY(QFile::link(target, lock));
        } else if (planted == "dangling link") {
            QVERIFY(QFile::link(dir.filePath("nothing"), lock));
        } else {
            QVERIFY(writeFile(lock, ""));
            if (::geteuid() != 0)
                QSKIP("only the administrator can give a file to another user");
            QVERIFY(::chown(native(lock).constData(), otherUser, otherUser) == 0);
        }

        // The first lock stays alive for the rest of the test, so the second attempt must see it
        // as held.
        const velk::StoreLock first(store);
        QCOMPARE(first.outcome(), velk::StoreLock::Outcome::acquired);
        QCOMPARE(velk::StoreLock(store).outcome(), velk::StoreLock::Outcome::heldElsewhere);
        struct stat info {};
        // lstat looks at the lock name itself: it must now be a regular file owned by the
        // effective uid with mode 0600.
        QVERIFY(::lstat(native(lock).constData(), &info) == 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_uid, ::geteuid());
        QCOMPARE(modeOf(lock), 0600);
        // Neither replacing the link nor replacing the dangling link may write to or create the
        // file it pointed at.
        QCOMPARE(contentsOf(target), QByteArray("target's own"));
        QVERIFY(!QFileInfo::exists(dir.filePath("nothing")));
    }

    // Where no lock can be taken, the lock says why instead of letting the app start.
    void lockThatCannotBeTakenSaysWhy_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("failure");
        QTest::newRow("directory with contents at the lock's name")
            << "full directory"
            << "/config/state.ini.lock: " + qt_error_string(EISDIR);
        QTest::newRow("store directory through a link") << "linked directory"
                                                        << "/config is not a folder of this user's alone";
    }
    void lockThatCannotBeTakenSaysWhy() {
        QFETCH(QString, planted);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString store = dir.filePath("config/state.ini");
        if (planted == "full directory") {
            // mkpath leaves a non-empty directory at the lock's name, which is expected to make
            // the lock unavailable and report EISDIR.
            QVERIFY(QDir().mkpath(store + ".lock/inside"));
        } else {
            QVERIFY(QDir().mkdir(dir.filePath("target")));
            // "config" is a link to a real directory, so the store directory is reached through a
            // link and is refused as not private.
            QVERIFY(QFile::link(dir.filePath("target"), dir.filePath("config")));
        }
        const velk::StoreLock lock(store);
        QCOMPARE(lock.outcome(), velk::StoreLock::Outcome::unavailable);
        QCOMPARE(lock.failure(), dir.path() + failure);
        // In the full-directory row, the planted directory and its contents must survive the
        // failed lock; the other row passes trivially.
        QVERIFY(QFileInfo(store + ".lock/inside").isDir() || planted != "full directory");
    }

    // A save killed half-way leaves its temporary file; the next app to hold the lock removes
    // every such file, and nothing else. While another app holds it, they may be its saves.
    void leftoversOfCutSavesGoOnceTheLockIsHeld() {
        QTemporaryDir dir;
        const QString directory = dir.filePath("config");
        const QString store = directory + "/state.ini";
        QVERIFY(velk::ensurePrivateDirectory(directory));
        QVERIFY(velk::replaceFileAtomically(store, "saved"));
        // Each leftover is the store name with a leading dot, another dot and a suffix of one to
        // thirteen lowercase letters or digits; each name in others breaks that in one way: an
        // empty suffix, capitals, fourteen characters, a hyphen, another store, no leading dot, or
        // a different pattern.
        const QStringList leftovers{".state.ini.0", ".state.ini.k3j2h1x9q0a7b", ".state.ini.3w5e7r9t1y"};
        const QStringList others{".state.ini.",        ".state.ini.ABC", ".state.ini.k3j2h1x9q0a7bc",
                                 ".state.ini.a-b",     ".other.ini.abc", "state.ini.abc",
                                 ".earlier-Xy12Ab.ini"};
        for (const QString& name : leftovers + others)
            QVERIFY(writeFile(directory + "/" + name, "cut"));

        {
            const velk::StoreLock running(store);
            QCOMPARE(running.outcome(), velk::StoreLock::Outcome::acquired);
            // Written after the lock was taken, so the sweep on acquiring has already run; a
            // refused second lock must not remove it.
            QVERIFY(writeFile(directory + "/.state.ini.inflight", "being saved"));
            QCOMPARE(velk::StoreLock(store).outcome(), velk::StoreLock::Outcome::heldElsewhere);
            QVERIFY(QFileInfo::exists(directory + "/.state.ini.inflight"));
        }

        // The lock file stays after release, and the in-flight file survives because no one has
        // acquired the lock since it was written.
        QStringList expected = others + QStringList{"state.ini", "state.ini.lock", ".state.ini.inflight"};
        QStringList found = entries(directory);
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
        QCOMPARE(contentsOf(store), QByteArray("saved"));
        // The next start takes the one the earlier app left.
        QCOMPARE(velk::StoreLock(store).outcome(), velk::StoreLock::Outcome::acquired);
        // The fresh lock's sweep removes the in-flight file, because its name matches the leftover
        // pattern.
        QVERIFY(!QFileInfo::exists(directory + "/.state.ini.inflight"));
    }
};

VELK_TEST_MAIN(TestPrivateFiles)
#include "TestPrivateFiles.moc"

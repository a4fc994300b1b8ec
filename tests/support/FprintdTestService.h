#pragma once

#include "DBusTestBus.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

namespace velk::test {

// fprintd for one test: the real daemon, started on demand by a private system bus as the
// machine's bus would start it, with libfprint's virtual reader, polkit played by
// python-dbusmock's template (allowing fprintd's actions until told otherwise), and the prints
// kept in a folder of the test's own. The reader is touched by lines written to its socket:
// "SCAN <finger>" a finger, "RETRY 0" a scan to repeat, "ERROR <code>" a failure of the reader,
// "UNPLUG" the reader pulled out. The socket listens only while a client has claimed the reader.
// Everything ends with the object, fprintd too (it leaves with its bus).
class FprintdTestService : public QObject {
    Q_OBJECT

public:
    enum class Reader { virtualReader, none };

    // The one reader's object path.
    static const QString readerPath;
    // Real answers come within a second; the bound keeps a loaded machine from failing a test.
    static constexpr int answerWithinMs = 20'000;

    explicit FprintdTestService(Reader reader = Reader::virtualReader);
    ~FprintdTestService() override;

    // The bus, polkit and fprintd's activation are in place.
    bool isValid() const { return m_valid; }
    DBusTestBus& bus() { return m_bus; }
    // A connection of its own, for the code under test.
    QDBusConnection connection() { return m_bus.connection(); }

    // Enrols `finger` of the calling user (this machine's user, as for the app) through fprintd
    // itself: claim, enrolment with one scan per stage, release.
    bool enrol(const QString& finger);
    // Waits until a verification or an enrolment asks the reader for a finger.
    bool waitForFingerNeeded(int timeoutMs = answerWithinMs);
    // Writes `command` to the reader and waits until the reader has taken it.
    bool touchReader(const QByteArray& command);
    // Polkit allows fprintd's actions, or refuses every one (an app outside the active session).
    bool setAuthorised(bool authorised);
    // Another client claims the reader, or releases it again.
    bool claimReader();
    bool releaseReader();
    // fprintd runs now.
    bool running();
    // Ends fprintd's process at once, without a word (as when it crashes), and waits until its
    // name has left the bus. The bus starts it again when next asked.
    bool killDaemon();
    // The readers fprintd lists now; it is started when it does not run.
    QStringList readers();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    void enrollStatus(const QString& result, bool done);

private:
    QDBusMessage callReader(const QString& method, const QVariantList& arguments = {});

    QTemporaryDir m_dir;
    DBusTestBus m_bus{DBusTestBus::Kind::system};
    QDBusConnection m_client{QString()};
    DBusMock* m_polkit = nullptr;
    bool m_valid = false;
    bool m_fingerNeeded = false;
    QStringList m_enrollStatuses;
};

} // namespace velk::test

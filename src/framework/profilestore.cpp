/*
 * Keeps one settings profile as an INI-style file at <config root>/<company>/<profile>.conf. Reads
 * go through Load, which fills m_file once. Writes update m_file at once and queue the change in
 * m_pending. Flush merges that queue into a fresh read of the file under a lock file, so changes
 * made meanwhile by another run survive. If CIniFile refuses the file, m_bIgnored is set: defaults
 * are returned, writes are dropped and the file is never overwritten. Flush also runs on
 * destruction and before the profile name changes.
 */
#include "framework/profilestore.h"

#include "framework/filename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A function-local static, so every store shares one root. Empty means the platform's generic
// config location (see CompanyFolder).
QString& ConfigRoot() {
    static QString root;
    return root;
}
} // namespace

CProfileStore::CProfileStore(const QString& company, const QString& profileName)
    : m_company(company), m_profileName(profileName) {}

// Pending writes reach disk here if nothing flushed them earlier.
CProfileStore::~CProfileStore() {
    Flush();
}

// Flush comes first so queued writes go to the old profile's file; the reset then makes the next
// read load the new one.
void CProfileStore::SetProfileName(const QString& profileName) {
    Flush();
    m_profileName = profileName;
    m_bLoaded = false;
    m_bIgnored = false;
    m_file = CIniFile();
}

// Affects the next FileName call of every store: one already loaded keeps the values it read but
// flushes to the new root.
void CProfileStore::SetConfigRoot(const QString& dir) {
    ConfigRoot() = dir;
}

QString CProfileStore::CompanyFolder() const {
    QString root = ConfigRoot();
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return root + QLatin1Char('/') + m_company;
}

QString CProfileStore::FileName() const {
    return CompanyFolder() + QLatin1Char('/') + m_profileName + QStringLiteral(".conf");
}

void CProfileStore::Load() const {
    if (m_bLoaded)
        return;
    // Set before loading, so a missing or refused file is tried only once per profile.
    m_bLoaded = true;
    QString why;
    if (m_file.Load(FileName(), &why) == CIniFile::LoadResult::Refused) {
        m_bIgnored = true;
        std::fprintf(stderr, "zorvek: %s is not used and is left as it is: %s; defaults apply.\n",
                     qPrintable(QDir::toNativeSeparators(FileName())), qPrintable(why));
    }
}

bool CProfileStore::IsIgnored() const {
    Load();
    return m_bIgnored;
}

int CProfileStore::GetProfileInt(const QString& section, const QString& key, int nDefault) const {
    Load();
    const std::optional<QString> v = m_file.Value(section, key);
    if (!v)
        return nDefault;
    bool ok = false;
    // Example: "  42 " gives 42, "4294967295" passes through the casts as -1, and "abc" gives
    // nDefault.
    const long long n = v->trimmed().toLongLong(&ok, 10);
    if (!ok)
        return nDefault;
    return static_cast<int>(static_cast<unsigned int>(n)); // stored as a 32-bit value
}

QString CProfileStore::GetProfileString(const QString& section, const QString& key,
                                        const QString& strDefault) const {
    Load();
    return m_file.Value(section, key).value_or(strDefault);
}

void CProfileStore::WriteProfileInt(const QString& section, const QString& key, int nValue) {
    Set(section, key, QString::number(nValue));
}

void CProfileStore::WriteProfileString(const QString& section, const QString& key,
                                       const QString& value) {
    Set(section, key, value);
}

void CProfileStore::Set(const QString& section, const QString& key, const QString& value) {
    // The observer is told before the ignored check, so it also hears of writes that are then
    // dropped.
    if (m_writeObserver)
        m_writeObserver(section, key);
    Load();
    if (m_bIgnored)
        return;
    m_file.SetValue(section, key, value);
    // m_file answers reads at once; m_pending keeps the change to replay on the file as it stands
    // at Flush time.
    m_pending.push_back({section, key, value});
}

void CProfileStore::Flush() {
    if (m_pending.empty() || m_bIgnored)
        return;
    const QString file = FileName();
    // The recent files and the search histories are the user's own business.
    const QByteArray folder = FileNameToBytes(CompanyFolder());
    struct stat st {};
    if (!QDir().mkpath(CompanyFolder()) || ::stat(folder.constData(), &st) != 0)
        return;
    // Only a folder owned by this user is tightened, e.g. mode 0755 becomes 0700.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(folder.constData(), st.st_mode & 0700);
    // Another run of the program may have written its own changes since this one read the file.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.lock();
    CIniFile current;
    QString why;
    // A file refused on re-read stops all further writing and drops the queue, leaving the file as
    // it is.
    if (current.Load(file, &why) == CIniFile::LoadResult::Refused) {
        m_bIgnored = true;
        m_pending.clear();
        return;
    }
    // Replayed in order, so of two writes to one key the later wins.
    for (const Write& w : m_pending)
        current.SetValue(w.section, w.key, w.value);
    m_pending.clear();
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return; // failed writes of settings are passed over
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(current.Text());
    out.commit();
    // Reads now see the merged content, other runs' changes included.
    m_file = std::move(current);
}

void CProfileStore::RemoveProfile() {
    // Cleared first so the destructor's Flush does not write the file again.
    m_pending.clear();
    const QString file = FileName();
    struct stat st {};
    // Only the profile's own file: never a folder or a device that happens to bear its name.
    if (lstat(FileNameToBytes(file).constData(), &st) == 0 &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        QFile::remove(file);
    QDir().rmdir(CompanyFolder()); // only when empty
    m_bLoaded = false;
    m_bIgnored = false;
    m_file = CIniFile();
}

/*
 * Finds and loads an entry point of one of the app's modules. resolveModuleEntry gets the paths to
 * try from moduleCandidates and skips any that do not exist. It vets each remaining file with
 * moduleFileProblem, which reads the ELF headers through elfExtent and compares the extent they
 * claim with the file's size. Only a file that passes is loaded with QLibrary, and the failures of
 * every candidate are gathered into one error text.
 */
#include "ModuleEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <limits>
#include <optional>

namespace velk {

namespace {

// Compares canonical paths, so links and ".." are resolved first. A path that does not exist
// canonicalizes to empty and is never within. The added "/" keeps "/a/build2" from counting as
// inside "/a/build".
bool isWithin(const QString& path, const QString& directory) {
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(directory).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && (inner == outer || inner.startsWith(outer + u'/'));
}

// The end of what the ELF headers at the start of `file` say it holds; empty when it is no ELF
// file of this machine's class or its headers are themselves cut.
template <typename Header, typename ProgramHeader> std::optional<quint64> elfExtent(QFile& file) {
    Header header{};
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_type != ET_DYN || header.e_phentsize != sizeof(ProgramHeader))
        return std::nullopt;
    // The end of the program header table: e_phoff 64 and 9 headers of 56 bytes give 64 + 504 =
    // 568. The section header table, when there is one, may reach further.
    quint64 end = header.e_phoff + quint64(header.e_phnum) * sizeof(ProgramHeader);
    if (header.e_shoff != 0)
        end = std::max<quint64>(end, header.e_shoff + quint64(header.e_shnum) * header.e_shentsize);
    // A table that cannot be reached still yields the end computed so far, which lies past the
    // file's bytes, so the caller reports the file cut short.
    if (!file.seek(qint64(header.e_phoff)))
        return end;
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) != qint64(sizeof segment))
            return end;
        // A segment whose end would wrap past 2^64 gives the largest extent, which no file size
        // reaches.
        if (segment.p_offset > std::numeric_limits<quint64>::max() - segment.p_filesz)
            return std::numeric_limits<quint64>::max();
        end = std::max<quint64>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

} // namespace

QString moduleFileProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    static_assert(sizeof(void*) == 8, "the module check reads 64-bit ELF files");
    const std::optional<quint64> extent = elfExtent<Elf64_Ehdr, Elf64_Phdr>(file);
    if (!extent)
        return path + QStringLiteral(" is not a shared library of this machine");
    const auto size = quint64(file.size());
    if (size < *extent)
        return QStringLiteral("%1 is cut short (%2 bytes of %3)")
            .arg(path, QString::number(size), QString::number(*extent));
    return {};
}

QStringList moduleCandidates(const QString& builtPath, const QString& buildDirectory,
                             const QString& programDirectory, const QString& moduleFolder) {
    QStringList candidates;
    // The built path is tried only by a program run from inside the build tree, and then before
    // the installed one.
    if (isWithin(programDirectory, buildDirectory))
        candidates.append(builtPath);
    const QString installed = QDir::cleanPath(
        QDir(programDirectory).filePath(moduleFolder + u'/' + QFileInfo(builtPath).fileName()));
    // The installed path can equal the built path when the program runs from the build tree's own
    // module layout; it is then listed once.
    if (!candidates.contains(installed))
        candidates.append(installed);
    return candidates;
}

QFunctionPointer resolveModuleEntry(const QString& builtPath, const char* symbol, QString* error) {
    const QStringList candidates =
        moduleCandidates(builtPath, QStringLiteral(VELK_BUILD_DIRECTORY),
                         QCoreApplication::applicationDirPath(), QStringLiteral(VELK_MODULE_FOLDER));
    QStringList failures;
    for (const QString& candidate : candidates) {
        if (!QFile::exists(candidate))
            continue;
        // Checked before loading because the loader maps a cut file and faults on its missing
        // pages rather than failing with an error.
        if (const QString problem = moduleFileProblem(candidate); !problem.isEmpty()) {
            failures.append(problem);
            continue;
        }
        // Never unloaded: what it made may live until the app ends.
        auto* library = new QLibrary(candidate);
        if (const QFunctionPointer entry = library->resolve(symbol))
            return entry;
        // The next candidate is then tried; only a library that yielded no entry is deleted.
        failures.append(candidate + QStringLiteral(": ") + library->errorString());
        delete library;
    }
    // "not found" appears only when no candidate existed; otherwise every problem is listed, in
    // candidate order.
    if (error)
        *error = failures.isEmpty() ? QStringLiteral("%1 not found").arg(QFileInfo(builtPath).fileName())
                                    : failures.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace velk

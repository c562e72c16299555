#pragma once
// Files replaced in one step: a new file is written aside, beside its target, and put
// in the target's place by a single rename, so that the target is at every moment
// either the old file whole or the new one whole, also when the process is killed
// or the machine stops while it saves. Nothing deletes the old file first.
//
// Usable on any thread; two writers of one target each have a working file of their
// own and the last rename wins.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace velmora {

// A working file for a target. The writer writes the new file at path() (it may
// truncate and rewrite it, by its own library's means), then calls commit(). An
// AtomicFile dropped without a commit (an error, a stop) removes its working file
// and leaves the target as it was.
class AtomicFile {
public:
    // Reserves an empty working file "<folder>/.<name>.<pid>.<random>.part" (the name
    // as workNameStem gives it) in the
    // folder of target (of the file it leads to, when target is a symbolic link), so
    // that the rename stays within one file system. IOError when the folder takes no
    // new file, or when target is a device, pipe or socket.
    explicit AtomicFile(const QString &target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Where the new file is written.
    const QString &path() const { return work_; }
    // The path it replaces, as given.
    const QString &target() const { return target_; }
    bool committed() const { return committed_; }

    // Puts the working file in place of the target (replaceFile). IOError when it
    // cannot: the working file is removed and the target is as it was.
    void commit();
    // Removes the working file now; the target stays as it was.
    void discard();

private:
    QString target_, work_;
    bool committed_ = false;
};

// Puts the complete file from in place of to, which need not exist, by one rename
// (both in one file system): from's bytes are flushed to the disk first, it takes the
// permission bits of the file it replaces (a read-only target is replaced as well,
// and stays read-only), and the folder is synced after the rename. A symbolic link
// to is replaced where it points. IOError when it cannot (to is a folder, a device, a
// pipe or a socket, the folder refuses the rename): from is removed and to is left as it was.
void replaceFile(const QString &from, const QString &to);

// Replaces target by a file of the given bytes through an AtomicFile. IOError (with
// the reason) when it cannot; the old file then stays as it was.
void writeFileAtomically(const QString &target, QByteArrayView bytes);

// Writes bytes to the file at path (made or emptied first) straight through the
// system, so that a failure is known with its cause: 0, or the errno of the first step
// that failed (ENOSPC for a write that takes nothing).
int writeWholeFile(const QString &path, QByteArrayView bytes);

// The part of a file name (its UTF-8 bytes) that begins the name of its working
// file: the name itself, or, for a name too long to take the working file's
// additions within the 255 bytes a file system gives a name, its first 224 bytes,
// cut where a character begins. A legal name of 233 bytes and more (78 Chinese
// characters) made a working name too long, and its save failed with "File name too
// long".
QByteArray workNameStem(const QByteArray &fileName);

// Flushes the bytes of a file to the disk. IOError when it cannot. A writer on a
// worker thread calls it before the file is put in place on the GUI thread, so that
// replaceFile's own flush finds nothing left to do there.
void syncFile(const QString &path);

} // namespace velmora

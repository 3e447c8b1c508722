// Saving over a file without losing it, exposing it or changing what the folder knows of it.
#pragma once

#include "db/DbExport.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kt::save {

/// What tells one file from another and a file from its later self: device and inode, size
/// and modification time.
struct KT_DB_EXPORT FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;

  /// The identity of the file at `path` (a symbolic link followed); exists false when there
  /// is none.
  static FileIdentity of(const std::string& path);
  /// The identity of the file open as `fd`; exists false when fstat fails.
  static FileIdentity of(int fd);
  /// Same device and inode: the same file, whatever the names.
  bool sameFile(const FileIdentity& o) const {
    return exists && o.exists && device == o.device && inode == o.inode;
  }
  /// The same file, and not changed since (size and modification time).
  bool unchangedSince(const FileIdentity& o) const {
    return sameFile(o) && size == o.size && mtimeNs == o.mtimeNs;
  }
  /// "device:inode:size:mtime", and back; parse of anything else gives exists false.
  std::string text() const;
  static FileIdentity parse(const std::string& text);
};

/// The file a save to `path` replaces: a symbolic link is followed to the file it names (the
/// link stays a link); a path that does not exist yet is returned as it is.
KT_DB_EXPORT std::string saveTarget(const std::string& path);

/// Raises OdError(eFileWriteError) naming `target` when it must not be replaced: a read-only
/// file (no write permission, for root too), a folder, or a folder where no file can be
/// made. (Other names of a hard-linked file keep the old contents: the save is a rename;
/// see linkCount.)
KT_DB_EXPORT void checkReplaceable(const std::string& target);

/// A new temporary file beside `target` (".NAME.ktsave-HOST-PID-RANDOM.tmp"), open for
/// writing, with the target's mode, owner and group (new targets: 0666 less the umask).
/// Temporaries of any file of the folder left by processes of this host that no longer run
/// are removed first. Raises OdError(eFileWriteError) with the system's reason; a file whose
/// owner or group cannot be kept is refused rather than saved as someone else's.
struct KT_DB_EXPORT TempFile {
  int fd = -1;
  std::string path;
};
KT_DB_EXPORT TempFile createTempBeside(const std::string& target);

/// From now on SIGINT, SIGTERM and SIGHUP first remove every temporary file this process
/// made with createTempBeside (those already renamed are gone by then), then end the process
/// as the signal would. For programs that save: an interrupted run leaves nothing behind.
KT_DB_EXPORT void removeTemporariesOnSignals();

/// A temporary file beside `target` (as createTempBeside) holding `bytes`, written and synced;
/// its path. Raises OdError(eFileWriteError) with the system's reason ("No space left on
/// device") and leaves no file then.
KT_DB_EXPORT std::string writeTempBeside(const std::string& target, std::string_view bytes);

/// Puts `temp` in the place of `target`. When `expected` exists, the target must still be
/// that file, unchanged, just before the rename; else nothing is replaced. The folder is
/// synced afterwards. Raises OdError(eFileWriteError) naming the target and the reason; the
/// temporary file is removed on every failure.
KT_DB_EXPORT
void replaceWith(const std::string& temp, const std::string& target,
                 const FileIdentity& expected);

/// Temporaries made from now on are named after process `owner`, not this one: a worker
/// whose files its parent puts in place hands them to the parent, so that they count as
/// stale only once the parent is gone.
KT_DB_EXPORT void handTemporariesTo(long owner);

/// Removes the temporaries that runs killed while saving left in the folder (their process
/// of this host is gone), as the next save into the folder does.
KT_DB_EXPORT void removeStaleTemporaries(const std::string& folder);

/// Removes every temporary file this process made with createTempBeside and has not put in
/// place: for a program that gives up (out of memory) and must leave nothing behind.
KT_DB_EXPORT void removeTemporaries();

/// Where an output goes. A name of one of this process's descriptors ("/dev/stdout",
/// "/dev/stderr", "/dev/fd/N", "/proc/self/fd/N", or a link to one) is written to that
/// descriptor, and what is no regular file once links are followed (a device, a FIFO, a
/// socket) is written in place: replacing either by a new file would put a regular file
/// where /dev/null was. A regular file, or a path with nothing there yet, is replaced
/// whole, written beside it and renamed over it (saveTarget, replaceWith).
struct KT_DB_EXPORT OutputPlace {
  bool inPlace = false;
  int fd = -1;       // in place: the descriptor of this process the path names, else -1
  std::string path;  // in place: the path to open; replaced: the file to replace
};
KT_DB_EXPORT OutputPlace outputPlace(const std::string& path);

/// Opens an output written in place for writing: a duplicate of its descriptor, or its path
/// (never created, never truncated). Raises OdError(eFileWriteError) naming the path with
/// the system's reason.
KT_DB_EXPORT int openInPlace(const OutputPlace& place);

/// Writes all of `bytes` to `fd`. Raises OdError(eFileWriteError) naming `shown` with the
/// system's reason ("Broken pipe", "No space left on device").
KT_DB_EXPORT void writeAll(int fd, std::string_view bytes, const std::string& shown);

/// How many names (hard links) the file at `path` has (links followed); 0 when none.
KT_DB_EXPORT unsigned linkCount(const std::string& path);

/// An advisory lock (flock) on a file, so that two programs honouring it cannot interleave
/// their read-change-write of it: it is held from before the file is read until what
/// replaces it is in place. Released when destroyed, or when the process ends.
class KT_DB_EXPORT FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Locks the file at `path` (a symbolic link followed), the one that has that name once
  /// the lock is held: one that a program replaced while the lock was being taken is let
  /// go and its successor locked. Another process's lock is not waited for: raises
  /// OdError(eFileLocked) "PATH: is being changed by another program (it holds the file's
  /// lock); ..." Raises OdError(eFileAccessErr) with the system's reason when the file
  /// cannot be opened.
  static FileLock take(const std::string& path);
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

/// True when the two files hold the same bytes (false when either cannot be read).
KT_DB_EXPORT bool sameContent(const std::string& a, const std::string& b);

}  // namespace kt::save

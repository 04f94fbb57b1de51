// Output files that never clobber: a new screenshot or recording is written
// where nobody sees it and replaces its final name in one step, only once it
// is complete.
//
// - The name is checked before anything is written: a symlink is followed to
//   the name it leads to (which is the one replaced, the link stays);
//   anything there that is not a regular file (a device, a FIFO, a
//   directory, a socket) is refused, and so are a name the file system cannot
//   hold, a directory the program may not write in, a file that a sticky
//   directory keeps from being replaced, and a write-protected file (one the
//   user may not write to; root may write to any).
// - The new content goes into an unnamed file (O_TMPFILE) in the final
//   name's directory, which vanishes with the process however it ends, even
//   by SIGKILL; where the file system has no unnamed files, into a hidden
//   name beside it (".NAME.XXXXXX"), which only its owner may read until
//   it is complete.
// - Commit gives it the replaced file's owner and group (where the process
//   may: root, or a group the user is in; else it stays the user's) and
//   permission bits (a new file gets 0666 less the umask), and puts it in
//   place under the final name with one rename, in the directory found when
//   it was made (a path swapped meanwhile does not move it). Discard drops
//   it: the old file stays as it was.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vimba {

// Where a new file for a name goes, as found by CheckOutputTarget.
struct OutputTarget {
  std::string path;       // the final name, symlinks followed
  std::string directory;  // the directory that holds it
  bool exists = false;    // a regular file has that name now
};

// Which file a name has, and its state: a write, a change of its
// permissions or owner, or another file put in its place changes the stamp.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {}, changed {};
};
FileStamp StampOf(const struct stat& info);
bool operator==(const FileStamp& a, const FileStamp& b);

// Finds and checks the final name of `path` without writing anything. False
// with a reason (one short phrase) when no new file could replace it.
bool CheckOutputTarget(const std::string& path, OutputTarget& target, std::string& error);

// True when `a` and `b` lead to the same final name (symlinks followed, the
// directories by their real paths).
bool SameOutputTarget(const std::string& a, const std::string& b);

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // discards a file not committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks `path` and makes the hidden file for it, empty. `unnamed` false
  // makes it under a hidden name even where unnamed files exist (for tests).
  // False with a reason.
  bool Create(const std::string& path, std::string& error, bool unnamed = true);

  // The hidden file, open for writing; -1 before Create and after the end.
  int Descriptor() const { return fd_; }

  // Bytes written so far.
  std::uint64_t Size() const;

  // True when a file had the final name when this one was made.
  bool ReplacesAFile() const { return target_.exists; }

  // Makes Commit put the file in place only while the final name still has
  // the file `seen` stamps (or, for a stamp of no file, still has none), as
  // checked just before the rename: a file another program changed since it
  // was read is not overwritten.
  void ReplaceOnlyIf(const FileStamp& seen) { expected_ = seen; }

  // Writes the file to the disk and puts it in place of the final name.
  // False with a reason; the hidden file is then discarded.
  bool Commit(std::string& error);

  // True when the last Commit failed because the final name no longer had
  // the file ReplaceOnlyIf named.
  bool TargetChanged() const { return targetChanged_; }

  // Drops the hidden file; the final name keeps what it had. Nothing when
  // there is none.
  void Discard();

 private:
  OutputTarget target_;
  int directory_ = -1;  // target_.directory, opened when the file is made
  int fd_ = -1;
  std::string hidden_;  // the hidden name in that directory, while the file has one
  std::optional<FileStamp> expected_;
  bool targetChanged_ = false;
};

// Checks that a file can be made for `path` (CheckOutputTarget, and a hidden
// file is made in its directory and dropped again). False with a reason.
bool CheckOutputFile(const std::string& path, std::string& error);

}  // namespace vimba

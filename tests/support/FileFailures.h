#pragma once

// Places where writing a file fails, made on an ordinary machine; all but SmallVolume without
// root's help.
#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Files may grow to `bytes` only while it lives: a write past that fails (EFBIG) as it would on
// a full disk, and the process is not signalled for it meanwhile.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool ok_ = false;
};

// While it lives, the calling thread obeys file modes even when it runs as root: the
// capabilities that override them are taken out of its effective set (and put back after).
// Without root it changes nothing, and nothing needs changing.
class FileModesObeyed {
  public:
    FileModesObeyed() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        restore_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FileModesObeyed() {
        if (restore_) syscall(SYS_capset, &header_, saved_);
    }
    FileModesObeyed(const FileModesObeyed&) = delete;
    FileModesObeyed& operator=(const FileModesObeyed&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool restore_ = false;
};

// A small file system of its own (a tmpfs of `bytes`) while it lives, for a disk that is really
// full. Mounting needs root (or a user's mount namespace); without it Ok() is false.
class SmallVolume {
  public:
    explicit SmallVolume(unsigned long bytes) {
        char folder[] = "/tmp/kelvaro-volume-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        path_ = folder;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        ok_ = mount("kelvaro-test", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallVolume() {
        if (ok_) umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) rmdir(path_.c_str());
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;
    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; }

    // Takes every free byte into the file "filler" at the root; true when the volume is full.
    bool Fill() const {
        const int fd = open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        static const char block[4096] = {};
        ssize_t n = 0;
        while ((n = write(fd, block, sizeof block)) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        close(fd);
        return full;
    }
    // Gives the room taken by Fill back.
    void Free() const { unlink(Filler().c_str()); }

  private:
    std::string Filler() const { return path_ + "/filler"; }

    std::string path_;
    bool ok_ = false;
};

}  // namespace testsupport

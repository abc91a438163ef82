#pragma once

#include <errno.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A FUSE volume, served by a thread of the test, whose files can be looked at but never answer
// a read, as a network share that went away: a program reading one waits in the kernel, and
// once the read was handed to the server not even SIGKILL ends it, until the volume is
// released. Every name in its root is a regular file, open to every user. Needs /dev/fuse and
// the right to mount;
// Ok() says whether the volume is there.
class StuckVolume {
  public:
    StuckVolume() {
        if (!dir_.isValid()) return;
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) return;
        const std::string options = "fd=" + std::to_string(fd_) +
                                    ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                    ",group_id=" + std::to_string(::getgid()) + ",allow_other";
        if (::mount("kelvaro-stuck", Native().constData(), "fuse.kelvaro-stuck",
                    MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            ::close(std::exchange(fd_, -1));
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { Serve(); });
    }
    ~StuckVolume() { Release(); }
    StuckVolume(const StuckVolume&) = delete;
    StuckVolume& operator=(const StuckVolume&) = delete;

    bool Ok() const { return mounted_; }
    QString Path() const { return dir_.path(); }
    // How many reads are waiting for an answer that never comes.
    int WaitingReads() const { return reads_.load(); }

    // Ends the volume: the connection is aborted, so every read still waiting fails and the
    // programs held by one can end.
    void Release() {
        if (mounted_) {
            ::umount2(Native().constData(), MNT_FORCE);  // aborts the connection
            ::umount2(Native().constData(), MNT_DETACH);
            mounted_ = false;
        }
        if (server_.joinable()) server_.join();
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

  private:
    QByteArray Native() const { return QFile::encodeName(dir_.path()); }

    static fuse_attr Attributes(uint64_t node) {
        fuse_attr attr{};
        attr.ino = node;
        attr.mode = node == FUSE_ROOT_ID ? (S_IFDIR | 0755) : (S_IFREG | 0755);
        attr.nlink = node == FUSE_ROOT_ID ? 2 : 1;
        attr.size = node == FUSE_ROOT_ID ? 0 : 4096;
        attr.blocks = attr.size / 512;
        attr.blksize = 4096;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        return attr;
    }

    void Reply(uint64_t unique, int error, const void* body, size_t size) {
        fuse_out_header header{};
        header.len = static_cast<uint32_t>(sizeof header + size);
        header.error = error;
        header.unique = unique;
        iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(body), size}};
        if (::writev(fd_, parts, size > 0 ? 2 : 1) < 0) {
            // The request was interrupted meanwhile; nothing waits for this answer.
        }
    }
    template <class Body>
    void Reply(uint64_t unique, const Body& body) {
        Reply(unique, 0, &body, sizeof body);
    }

    void Serve() {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 1024 * 1024);
        uint64_t nextNode = FUSE_ROOT_ID + 1;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR || errno == ENOENT) continue;
                return;  // ENODEV: released
            }
            if (static_cast<size_t>(n) < sizeof(fuse_in_header)) continue;
            fuse_in_header in{};
            std::memcpy(&in, buffer.data(), sizeof in);
            const char* body = buffer.data() + sizeof in;
            switch (in.opcode) {
                case FUSE_INIT: {
                    fuse_init_out out{};
                    out.major = FUSE_KERNEL_VERSION;
                    out.minor = FUSE_KERNEL_MINOR_VERSION;
                    out.max_readahead = 4096;
                    out.max_write = 4096;
                    out.max_background = 16;
                    out.congestion_threshold = 12;
                    Reply(in.unique, out);
                    break;
                }
                case FUSE_LOOKUP: {
                    if (in.nodeid != FUSE_ROOT_ID || std::strlen(body) == 0) {
                        Reply(in.unique, -ENOENT, nullptr, 0);
                        break;
                    }
                    fuse_entry_out out{};
                    out.nodeid = nextNode++;
                    out.attr = Attributes(out.nodeid);
                    out.entry_valid = out.attr_valid = 60;
                    Reply(in.unique, out);
                    break;
                }
                case FUSE_GETATTR: {
                    fuse_attr_out out{};
                    out.attr = Attributes(in.nodeid);
                    out.attr_valid = 60;
                    Reply(in.unique, out);
                    break;
                }
                case FUSE_OPEN: {
                    fuse_open_out out{};
                    out.fh = 1;
                    out.open_flags = FOPEN_DIRECT_IO;  // every read comes here, none is cached
                    Reply(in.unique, out);
                    break;
                }
                case FUSE_READ:
                    ++reads_;  // never answered
                    break;
                case FUSE_INTERRUPT:
                case FUSE_FORGET:
                case FUSE_BATCH_FORGET:
                    break;  // no answer expected (an interrupted read still gets none)
                case FUSE_FLUSH:
                case FUSE_RELEASE:
                    Reply(in.unique, 0, nullptr, 0);
                    break;
                default:
                    Reply(in.unique, -ENOSYS, nullptr, 0);
                    break;
            }
        }
    }

    QTemporaryDir dir_;
    int fd_ = -1;
    bool mounted_ = false;
    std::atomic<int> reads_{0};
    std::thread server_;
};

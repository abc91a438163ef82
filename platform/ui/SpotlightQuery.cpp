#include "platform/ui/SpotlightQuery.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/base/PathBytes.h"
#include "platform/base/SignalStack.h"
#include "platform/base/SystemInfo.h"
#include "platform/ui/Dispatch.h"

namespace rb {

namespace {

// Results go out in batches: when this many have gathered, or this long after the last one.
constexpr int kBatchItems = 256;
constexpr qint64 kBatchMs = 100;

// What changes a watched folder's entries.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The entry names of a folder without "." and ".."; nullopt when it cannot be read.
std::optional<QStringList> ReadNames(const QString& folder) {
    DIR* dir = ::opendir(EncodePath(folder).constData());
    if (dir == nullptr) return std::nullopt;
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if ((n[0] == '.' && n[1] == '\0') || (n[0] == '.' && n[1] == '.' && n[2] == '\0')) continue;
        names << DecodePath(QByteArray(n));
    }
    ::closedir(dir);
    return names;
}

}  // namespace

FolderItemPtr SpotlightItem::File() const {
    auto item = std::make_shared<FolderItem>(path_, false);
    return item->Exists() ? item : nullptr;
}

SpotlightQuery::Selection SpotlightQuery::Parse(const QString& query) {
    // One term, then "or" (a word of its own), "||" or the end of the text.
    static const char* const kTerm =
        R"re(^\s*kMDItemContentType\s*==?\s*"([^"]*)"\s*(?:(?:or|OR)(?=\s)|\|\||$))re";
    static const QRegularExpression term(QString::fromLatin1(kTerm));
    Selection selection;
    QString rest = query;
    if (rest.trimmed().isEmpty()) return selection;
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = term.match(rest);
        if (!m.hasMatch()) return {};
        const QString type = m.captured(1);
        if (type == QLatin1String("com.apple.application-bundle")) {
            selection.bundles = true;
        } else if (type == QLatin1String("com.apple.application-file")) {
            selection.files = true;
        } else if (type == QLatin1String("com.apple.application")) {
            selection.bundles = selection.files = true;
        } else {
            return {};
        }
        const bool joined = !m.captured(0).trimmed().endsWith(QLatin1Char('"'));
        rest = rest.mid(m.capturedLength(0));
        if (joined && rest.trimmed().isEmpty()) return {};  // "or" with nothing after it
    }
    selection.valid = true;
    return selection;
}

// The thread that walks the volume, then watches the folders that matter (inotify, on this
// thread: the main thread neither watches nor hears of folders, only of results that came
// or went) and rescans those that change.
class SpotlightQuery::Worker {
  public:
    Worker(SpotlightQuery* owner, quint64 generation, QString root, Selection selection)
        : owner_(owner),
          generation_(generation),
          root_(std::move(root)),
          applications_(Join(root_, QStringLiteral("Applications"))),
          selection_(selection),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        thread_ = std::thread(rb::WithSignalStack([this] { Main(); }));
    }
    ~Worker() {
        stop_ = true;
        const quint64 one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
            // The walk looks at stop_ anyway; only the wait would miss it, and it has a timeout.
        }
        thread_.join();
        if (notify_ >= 0) ::close(notify_);
        if (wake_ >= 0) ::close(wake_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    QStringList Watched() const {
        std::lock_guard lock(mutex_);
        return QStringList(watched_.cbegin(), watched_.cend());
    }

  private:
    bool Stopping() const { return stop_.load(std::memory_order_relaxed); }

    void Main() {
        struct stat st {};
        const bool root = ::stat(EncodePath(root_).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        device_ = st.st_dev;
        sinceFlush_.start();
        if (root) Walk(root_, nullptr);
        if (Stopping()) return;
        // The end of the first gathering is always reported, also when it found nothing.
        Flush(true, true);
        if (!root) return;
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ < 0) return;  // no watching: later changes go unreported
        WatchAndCatchUp(listings_.keys());

        for (;;) {
            pollfd fds[2] = {{notify_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, wake_ >= 0 ? -1 : 200);
            if (Stopping()) return;
            if (ready < 0 && errno != EINTR) return;
            WatchAndCatchUp(Rescan(ReadChanges()));
        }
    }

    // Rescans `folders` and posts what changed; returns the folders whose listing is kept
    // from now on (nothing once stopping).
    template <class Folders>
    QStringList Rescan(const Folders& folders) {
        QStringList kept;
        for (const QString& folder : folders) {
            if (Stopping()) return {};
            RescanOne(folder, kept);
        }
        Flush(true);
        return kept;
    }

    // Watches `folders`, then reads each once more: what changed between its first reading and
    // its watch raised no event.
    void WatchAndCatchUp(QStringList folders) {
        while (!folders.isEmpty() && !Stopping()) {
            Watch(folders);
            folders = Rescan(folders);
        }
    }

    void Watch(const QStringList& folders) {
        for (const QString& folder : folders) {
            if (Stopping()) return;
            const int wd = ::inotify_add_watch(notify_, EncodePath(folder).constData(), kWatchMask);
            if (wd < 0) continue;  // gone, unreadable, or the system's limit of watches reached
            const auto old = watches_.constFind(wd);
            std::lock_guard lock(mutex_);
            if (old != watches_.constEnd()) watched_.remove(*old);
            watches_.insert(wd, folder);
            watched_.insert(folder);
        }
    }

    // The watched folders that changed since the last call.
    QSet<QString> ReadChanges() {
        QSet<QString> folders;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // The kernel dropped events: any watched folder may have changed.
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                    for (const QString& folder : std::as_const(watches_)) folders.insert(folder);
                const auto it = watches_.constFind(event->wd);
                if (it == watches_.constEnd()) continue;
                folders.insert(*it);
                // A folder moved away is no longer at its path: stop watching it there.
                if ((event->mask & IN_MOVE_SELF) != 0) ::inotify_rm_watch(notify_, event->wd);
                if ((event->mask & IN_IGNORED) != 0) {
                    std::lock_guard lock(mutex_);
                    watched_.remove(*it);
                    watches_.erase(it);
                }
            }
        }
        return folders;
    }

    // Whether the entry `name` of a folder read as `names` is a result; descends into folders.
    enum class Kind { Other, Folder, Result, ResultFolder };
    Kind Classify(const QString& path, const QString& name, const QSet<QString>& names) {
        const QString subject = AppleDoubleSubject(name);
        if (!subject.isEmpty() && names.contains(subject)) return Kind::Other;
        struct stat st {};
        if (::lstat(EncodePath(path).constData(), &st) != 0) return Kind::Other;
        if (S_ISLNK(st.st_mode)) return Kind::Other;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device_) return Kind::Other;  // another mounted file system
            const bool bundle =
                selection_.bundles && name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
            return bundle ? Kind::ResultFolder : Kind::Folder;
        }
        if (S_ISREG(st.st_mode) && selection_.files &&
            FolderItem(path, false).MacType().compare(QLatin1String("APPL"), Qt::CaseInsensitive) ==
                0)
            return Kind::Result;
        return Kind::Other;
    }

    // Walks `start` and what lies below it; folders whose listing is kept from now on are
    // added to `kept` when given.
    void Walk(const QString& start, QStringList* kept) {
        std::vector<QString> stack{start};
        while (!stack.empty() && !Stopping()) {
            const QString folder = std::move(stack.back());
            stack.pop_back();
            const std::optional<QStringList> names = ReadNames(folder);
            if (!names) continue;  // unreadable: skipped
            const QSet<QString> set(names->cbegin(), names->cend());
            bool resultHere = false;
            for (const QString& name : *names) {
                if (Stopping()) return;
                const QString path = Join(folder, name);
                switch (Classify(path, name, set)) {
                    case Kind::ResultFolder:
                        Found(path);
                        resultHere = true;
                        stack.push_back(path);  // bundles inside bundles count too
                        break;
                    case Kind::Folder:
                        stack.push_back(path);
                        break;
                    case Kind::Result:
                        Found(path);
                        resultHere = true;
                        break;
                    case Kind::Other:
                        break;
                }
            }
            if (resultHere || folder == applications_) {
                if (kept && !listings_.contains(folder)) *kept << folder;
                listings_.insert(folder, set);
            }
            Flush(false);  // a result found early is not held back by a long walk after it
        }
    }

    // Compares a watched folder with what it held before: new entries are looked at (new
    // folders walked), results under entries that went are removed. Entries that stayed are
    // not looked at again, so a change costs what changed, not the whole folder.
    void RescanOne(const QString& folder, QStringList& watchNow) {
        const std::optional<QStringList> names = ReadNames(folder);
        const QSet<QString> now =
            names ? QSet<QString>(names->cbegin(), names->cend()) : QSet<QString>();
        const QSet<QString> before = listings_.value(folder);
        QSet<QString> look;
        for (const QString& name : now) {
            if (before.contains(name)) continue;
            look.insert(name);
            // A companion that came later may make its item an application.
            const QString subject = AppleDoubleSubject(name);
            if (!subject.isEmpty() && now.contains(subject)) look.insert(subject);
        }
        for (const QString& name : look) {
            if (Stopping()) return;
            const QString path = Join(folder, name);
            const Kind kind = Classify(path, name, now);
            if (kind == Kind::Result || kind == Kind::ResultFolder) Found(path);
            if ((kind == Kind::Folder || kind == Kind::ResultFolder) && !before.contains(name))
                Walk(path, &watchNow);
        }
        for (const QString& name : before) {
            if (now.contains(name)) continue;
            ForgetUnder(Join(folder, name));
        }
        // A watched folder keeps its listing, so that its next change costs only what changed.
        if (names)
            listings_.insert(folder, now);
        else
            listings_.remove(folder);
    }

    // Removes the result `path` and every result below it.
    void ForgetUnder(const QString& path) {
        const QString below = Join(path, QString());
        if (auto it = known_.find(path); it != known_.end()) {
            batchRemoved_ << *it;
            known_.erase(it);
        }
        for (auto it = known_.lower_bound(below); it != known_.end() && it->startsWith(below);) {
            batchRemoved_ << *it;
            it = known_.erase(it);
        }
    }

    void Found(const QString& path) {
        if (!known_.insert(path).second) return;
        batchAdded_ << path;
        Flush(false);
    }

    // Posts what gathered; `always` posts also nothing, to be reported as an event.
    void Flush(bool force, bool always = false) {
        if (!always && batchAdded_.isEmpty() && batchRemoved_.isEmpty()) return;
        if (!force && batchAdded_.size() < kBatchItems && sinceFlush_.elapsed() < kBatchMs) return;
        SpotlightQuery* owner = owner_;
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, always, added = batchAdded_, removed = batchRemoved_] {
                owner->Deliver(generation, added, removed, always);
            },
            Qt::QueuedConnection);
        batchAdded_.clear();
        batchRemoved_.clear();
        sinceFlush_.restart();
    }

    SpotlightQuery* const owner_;
    const quint64 generation_;
    const QString root_;
    const QString applications_;
    const Selection selection_;
    dev_t device_ = 0;

    // The thread's own.
    std::set<QString> known_;  // ordered, so the results below a folder are one range
    QHash<QString, QSet<QString>> listings_;  // folders holding results, and Applications
    QStringList batchAdded_;
    QStringList batchRemoved_;
    QElapsedTimer sinceFlush_;

    QHash<int, QString> watches_;  // by watch descriptor

    mutable std::mutex mutex_;
    QSet<QString> watched_;  // under mutex_: read by the main thread (tests)
    std::atomic<bool> stop_{false};
    const int wake_;  // an eventfd written once to end the wait
    int notify_ = -1;
    std::thread thread_;
};

SpotlightQuery::SpotlightQuery() = default;

SpotlightQuery::~SpotlightQuery() {
    Stop();
}

void SpotlightQuery::Run() {
    const Selection selection = Parse(query_);
    if (!selection.valid)
        throw SpotlightException(QStringLiteral("The query cannot be understood: ") + query_);
    if (synchronous_)
        throw UnsupportedOperationException(QStringLiteral("Only asynchronous queries exist"));
    Stop();
    worker_ = std::make_unique<Worker>(this, ++generation_, MacRoot(), selection);
}

void SpotlightQuery::Stop() {
    ++generation_;  // what the old thread posted is dropped
    worker_.reset();
    items_.clear();
}

QStringList SpotlightQuery::WatchedFolders() const {
    return worker_ ? worker_->Watched() : QStringList();
}

void SpotlightQuery::Deliver(quint64 generation, const QStringList& added,
                             const QStringList& removed, bool always) {
    if (generation != generation_ || !worker_) return;
    std::vector<SpotlightItemPtr> addedItems, removedItems;
    for (const QString& path : added) {
        auto item = std::make_shared<SpotlightItem>(path);
        items_[path] = item;
        addedItems.push_back(std::move(item));
    }
    for (const QString& path : removed) {
        auto it = items_.find(path);
        if (it == items_.end()) continue;
        removedItems.push_back(it->second);
        items_.erase(it);
    }
    if (!always && addedItems.empty() && removedItems.empty()) return;
    Dispatch([&] { Event_Changed(addedItems, {}, removedItems); });
}

}  // namespace rb

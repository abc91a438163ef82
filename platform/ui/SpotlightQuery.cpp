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
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "platform/base/AppleDouble.h"
#include "platform/base/PathBytes.h"
#include "platform/base/SignalStack.h"
#include "platform/base/System.h"
#include "platform/base/SystemInfo.h"
#include "platform/ui/Dispatch.h"

namespace rb {

namespace {

// Results go out in batches: when this many have gathered, or this long after the last one.
constexpr int kBatchItems = 256;
constexpr qint64 kBatchMs = 100;

// What changes a watched folder's entries or what one of them is.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR | IN_DONT_FOLLOW;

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
// or went) and rescans those that change. It is shared by the query and its thread: Stop
// only tells it to end, and the thread lets it go when it has.
class SpotlightQuery::Worker : public std::enable_shared_from_this<Worker> {
  public:
    Worker(SpotlightQuery* owner, quint64 generation, QString root, Selection selection,
           Seams seams)
        : generation_(generation),
          root_(std::move(root)),
          applications_(JoinPath(root_, QStringLiteral("Applications"))),
          selection_(selection),
          seams_(std::move(seams)),
          owner_(owner),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Worker() {
        if (notify_ >= 0) ::close(notify_);
        if (wake_ >= 0) ::close(wake_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // With no thread to be had (the process limit reached) the gathering ends at once with
    // nothing found, and the query watches nothing.
    void Start() {
        try {
            std::thread(rb::WithSignalStack([self = shared_from_this()]() mutable {
                self->Main();
                self.reset();  // the last owner, once Stop has come: its descriptors close here
            })).detach();
        } catch (const std::system_error& error) {
            if (wake_ >= 0) ::close(wake_);
            wake_ = -1;
            System::DebugLog(QStringLiteral("SpotlightQuery: no thread for the walk: ") +
                             QString::fromLocal8Bit(error.what()));
            Flush(true, true);
        }
    }

    // On the main thread: from now on nothing is posted to the owner, and the thread ends at
    // its next look at stop_.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            owner_ = nullptr;
        }
        stop_ = true;
        Wake();
    }

    void Feed(quint32 mask) {
        {
            std::lock_guard lock(mutex_);
            fed_.push_back(mask);
        }
        Wake();
    }

  private:
    // What the events read at once ask for.
    struct Changes {
        QSet<QString> folders;                  // whose entries changed
        QHash<QString, QSet<QString>> recheck;  // by folder: entries to look at again
        QStringList lost;                       // watched folders gone from their path
        bool overflow = false;                  // events were dropped: any may have changed
    };

    bool Stopping() const { return stop_.load(std::memory_order_relaxed); }

    void Wake() {
        const quint64 one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
            // Only when the counter is full, so a wake-up is pending anyway.
        }
    }

    // Runs `work` on the main thread with the query, unless it has stopped. Under the lock,
    // so that Stop (and the query's end) cannot come between the look and the post.
    void Post(std::function<void(SpotlightQuery&)> work) {
        std::lock_guard lock(mutex_);
        if (owner_ == nullptr) return;
        SpotlightQuery* owner = owner_;
        QMetaObject::invokeMethod(
            owner, [owner, work = std::move(work)] { work(*owner); }, Qt::QueuedConnection);
    }

    std::optional<QStringList> List(const QString& folder) const {
        if (seams_.list) return seams_.list(folder);
        DIR* dir = ::opendir(EncodePath(folder).constData());
        if (dir == nullptr) return std::nullopt;
        QStringList names;
        while (const dirent* entry = ::readdir(dir)) {
            if (Stopping()) break;  // a huge folder is not read to its end after Stop
            const char* n = entry->d_name;
            if ((n[0] == '.' && n[1] == '\0') || (n[0] == '.' && n[1] == '.' && n[2] == '\0'))
                continue;
            names << DecodePath(QByteArray(n));
        }
        ::closedir(dir);
        return names;
    }

    bool Below(const QString& path, const QString& folder) const {
        return path.startsWith(JoinPath(folder, QString()));
    }
    bool InApplications(const QString& folder) const {
        return folder == applications_ || Below(folder, applications_);
    }
    static bool IsFolder(const QString& path) {
        struct stat st {};
        return ::lstat(EncodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    bool BundleName(const QString& path) const {
        return selection_.bundles && path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
    }

    void Main() {
        struct stat st {};
        const bool root = ::stat(EncodePath(root_).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        device_ = st.st_dev;
        sinceFlush_.start();
        QStringList kept;
        if (root) Walk(root_, kept, false);
        if (Stopping()) return;
        // The end of the first gathering is always reported, also when it found nothing.
        Flush(true, true);
        if (!root) return;
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ < 0) return;  // no watching: later changes go unreported
        WatchAndCatchUp(kept);

        for (;;) {
            pollfd fds[2] = {{notify_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, wake_ >= 0 ? -1 : 200);
            if (Stopping()) return;
            if (ready < 0 && errno != EINTR) return;
            quint64 count = 0;
            if (wake_ >= 0 && ::read(wake_, &count, sizeof count) < 0) {
                // Nothing pending: the wake-up came from the watch alone.
            }
            Changes changes = ReadChanges();
            WatchAndCatchUp(Apply(changes));
        }
    }

    // Watches `folders`, then reads each once more: what changed between its first reading and
    // its watch raised no event.
    void WatchAndCatchUp(QStringList folders) {
        while (!folders.isEmpty() && !Stopping()) {
            Changes again;
            for (const QString& folder : Watch(folders)) again.folders.insert(folder);
            folders = Apply(again);
        }
    }

    // Watches what it can of `folders`, Applications and what lies below it first; returns
    // the folders now watched. A folder left unwatched keeps no listing.
    QStringList Watch(QStringList folders) {
        std::stable_partition(folders.begin(), folders.end(),
                              [this](const QString& f) { return InApplications(f); });
        QStringList watched;
        for (const QString& folder : std::as_const(folders)) {
            if (Stopping()) return {};
            if (byPath_.contains(folder)) continue;
            int wd = -1;
            if (watches_.size() < seams_.maxWatches) {
                wd = ::inotify_add_watch(notify_, EncodePath(folder).constData(), kWatchMask);
            } else if (!capLogged_) {
                capLogged_ = true;
                const int cap = seams_.maxWatches;
                const quint64 generation = generation_;
                Post([cap, generation](SpotlightQuery& query) {
                    if (query.generation_ != generation) return;
                    System::DebugLog(QStringLiteral("SpotlightQuery: %1 folders watched, no "
                                                    "further folder is watched")
                                         .arg(cap));
                });
            }
            if (wd < 0) {  // past the cap, gone, unreadable, or the system's limit reached
                listings_.remove(folder);
                continue;
            }
            // The same folder under a path it was moved to: one watch, at its path now.
            if (const auto old = watches_.constFind(wd); old != watches_.constEnd())
                byPath_.remove(*old);
            watches_.insert(wd, folder);
            byPath_.insert(folder, wd);
            lost_.remove(folder);
            watched << folder;
        }
        return watched;
    }

    void Unwatch(const QString& folder, bool alsoTheKernel) {
        const auto it = byPath_.constFind(folder);
        if (it == byPath_.constEnd()) return;
        if (alsoTheKernel) ::inotify_rm_watch(notify_, *it);
        watches_.remove(*it);
        byPath_.erase(it);
    }

    // The events read since the last call, and those fed in.
    Changes ReadChanges() {
        Changes changes;
        std::vector<quint32> fed;
        {
            std::lock_guard lock(mutex_);
            fed.swap(fed_);
        }
        for (quint32 mask : fed) Take(mask, -1, QString(), changes);
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                Take(event->mask, event->wd,
                     event->len > 0 ? DecodePath(QByteArray(event->name)) : QString(), changes);
            }
        }
        return changes;
    }

    void Take(quint32 mask, int wd, const QString& name, Changes& changes) {
        if ((mask & IN_Q_OVERFLOW) != 0) {
            changes.overflow = true;
            return;
        }
        const auto it = watches_.constFind(wd);
        if (it == watches_.constEnd()) return;
        const QString folder = *it;
        if ((mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0)
            changes.folders.insert(folder);
        // An entry rewritten or renamed over, its companion likewise, or its attributes (the
        // Finder information among them) changed: it may have become a result or stopped
        // being one.
        if (!name.isEmpty() && (mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB)) != 0) {
            const QString subject = AppleDoubleSubject(name);
            changes.recheck[folder].insert(subject.isEmpty() ? name : subject);
        }
        if ((mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
            Unwatch(folder, (mask & IN_IGNORED) == 0);
            if (!changes.lost.contains(folder)) changes.lost << folder;
        }
    }

    // Acts on `changes`; returns the folders to be watched from now on.
    QStringList Apply(const Changes& changes) {
        QStringList kept;
        for (const QString& folder : changes.lost) Lose(folder);
        QSet<QString> folders = changes.folders;
        if (changes.overflow)
            for (auto it = listings_.keyBegin(); it != listings_.keyEnd(); ++it)
                folders.insert(*it);
        for (auto it = changes.recheck.keyBegin(); it != changes.recheck.keyEnd(); ++it)
            folders.insert(*it);
        for (const QString& folder : std::as_const(folders)) {
            if (Stopping()) return {};
            if (listings_.contains(folder)) RescanOne(folder, kept, changes.recheck.value(folder));
        }
        // Folders that went: made anew, they are walked; else their nearest folder is watched
        // until they come back.
        while (!lostNow_.isEmpty()) {
            if (Stopping()) return {};
            const QString folder = lostNow_.takeFirst();
            if (listings_.contains(folder)) continue;  // met again above
            if (IsFolder(folder))
                Walk(folder, kept, true);
            else
                Guard(folder, kept);
        }
        Flush(true);
        return kept;
    }

    // A watched folder no longer at its path: what was found below it there is gone.
    void Lose(const QString& folder) {
        ForgetBelow(folder);
        const QString below = JoinPath(folder, QString());
        for (auto it = listings_.begin(); it != listings_.end();) {
            if (it.key() == folder || it.key().startsWith(below)) {
                Unwatch(it.key(), true);  // one that moved along with it
                it = listings_.erase(it);
            } else {
                ++it;
            }
        }
        lost_.insert(folder);
        lostNow_ << folder;
    }

    // Watches the nearest folder above `lost` that is there, as it is but for the way down to
    // `lost`: that entry, once there, counts as new and is walked and watched.
    void Guard(const QString& lost, QStringList& kept) {
        QString child = lost;
        for (QString folder = Parent(child); !folder.isEmpty();
             child = folder, folder = Parent(folder)) {
            if (listings_.contains(folder)) return;  // watched: it sees the way come
            if (!IsFolder(folder)) continue;
            const std::optional<QStringList> names = List(folder);
            if (!names) return;
            QSet<QString> set(names->cbegin(), names->cend());
            set.remove(child.mid(child.lastIndexOf(QLatin1Char('/')) + 1));
            listings_.insert(folder, set);
            kept << folder;
            return;
        }
    }

    // The folder holding `path`, while it lies on the volume; empty above the root.
    QString Parent(const QString& path) const {
        if (path == root_ || !Below(path, root_)) return {};
        QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
        return parent.size() < root_.size() ? root_ : parent;
    }

    // Whether the entry `name` of a folder read as `names` is a result; descends into folders.
    enum class Kind { Other, Folder, Result, ResultFolder };
    // `listed` tells whether a name is in the folder.
    template <class Listed>
    Kind Classify(const QString& path, const QString& name, const Listed& listed) {
        const QString subject = AppleDoubleSubject(name);
        if (!subject.isEmpty() && listed(subject)) return Kind::Other;
        struct stat st {};
        if (::lstat(EncodePath(path).constData(), &st) != 0) return Kind::Other;
        if (S_ISLNK(st.st_mode)) return Kind::Other;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device_) return Kind::Other;  // another mounted file system
            return BundleName(name) ? Kind::ResultFolder : Kind::Folder;
        }
        if (S_ISREG(st.st_mode) && selection_.files &&
            FolderItem(path, false).MacType().compare(QLatin1String("APPL"), Qt::CaseInsensitive) ==
                0)
            return Kind::Result;
        return Kind::Other;
    }

    // Walks `start` and what lies below it. The folders kept (and watched) from now on are
    // added to `kept`: those where a result lies, Applications and the folders below it outside
    // bundles, and with `fresh` (a folder that appeared after the first walk) `start` and the
    // folders below it outside bundles.
    void Walk(const QString& start, QStringList& kept, bool fresh) {
        struct Pending {
            QString folder;
            bool inBundle;
        };
        std::vector<Pending> stack{{start, BundleName(start)}};
        while (!stack.empty() && !Stopping()) {
            const Pending next = std::move(stack.back());
            stack.pop_back();
            const std::optional<QStringList> names = List(next.folder);
            if (Stopping()) return;  // a huge listing is not looked through after Stop
            if (!names) continue;    // unreadable: skipped
            // The names as a set only when asked: a folder of plain entries costs one pass.
            std::optional<QSet<QString>> set;
            const auto asSet = [&]() -> const QSet<QString>& {
                if (!set) set.emplace(names->cbegin(), names->cend());
                return *set;
            };
            const auto listed = [&](const QString& n) { return asSet().contains(n); };
            bool resultHere = false;
            for (const QString& name : *names) {
                if (Stopping()) return;
                const QString path = JoinPath(next.folder, name);
                switch (Classify(path, name, listed)) {
                    case Kind::ResultFolder:
                        Found(path);
                        resultHere = true;
                        stack.push_back({path, true});  // bundles inside bundles count too
                        break;
                    case Kind::Folder:
                        stack.push_back({path, next.inBundle});
                        break;
                    case Kind::Result:
                        Found(path);
                        resultHere = true;
                        break;
                    case Kind::Other:
                        break;
                }
            }
            const bool keep = resultHere || next.folder == applications_ ||
                              (!next.inBundle && (fresh || InApplications(next.folder)));
            if (keep) {
                if (!listings_.contains(next.folder)) kept << next.folder;
                listings_.insert(next.folder, asSet());
            }
            Flush(false);  // a result found early is not held back by a long walk after it
        }
    }

    // Compares a watched folder with what it held before: new entries and those in `recheck`
    // are looked at (new folders walked), results under entries that went are removed.
    // Entries that stayed are not looked at again, so a change costs what changed, not the
    // whole folder.
    void RescanOne(const QString& folder, QStringList& kept, const QSet<QString>& recheck) {
        const std::optional<QStringList> names = List(folder);
        if (Stopping()) return;
        const QSet<QString> before = listings_.value(folder);
        if (!names) {  // gone, also when the kernel's word of it was dropped
            Unwatch(folder, true);
            for (const QString& name : before) ForgetUnder(JoinPath(folder, name));
            listings_.remove(folder);
            lost_.insert(folder);
            lostNow_ << folder;
            return;
        }
        const QSet<QString> now(names->cbegin(), names->cend());
        QSet<QString> look;
        for (const QString& name : recheck)
            if (now.contains(name)) look.insert(name);
        for (const QString& name : now) {
            if (before.contains(name) && !lost_.contains(JoinPath(folder, name))) continue;
            look.insert(name);
            // A companion that came later may make its item an application.
            const QString subject = AppleDoubleSubject(name);
            if (!subject.isEmpty() && now.contains(subject)) look.insert(subject);
        }
        for (const QString& name : std::as_const(look)) {
            if (Stopping()) return;
            const QString path = JoinPath(folder, name);
            const Kind kind =
                Classify(path, name, [&now](const QString& n) { return now.contains(n); });
            if (kind == Kind::Result || kind == Kind::ResultFolder)
                Found(path);
            else
                ForgetOne(path);  // no result any more (its type changed)
            const bool appeared = !before.contains(name) || lost_.contains(path);
            if ((kind == Kind::Folder || kind == Kind::ResultFolder) && appeared)
                Walk(path, kept, true);
        }
        for (const QString& name : before) {
            if (now.contains(name)) continue;
            ForgetUnder(JoinPath(folder, name));
        }
        // A watched folder keeps its listing, so that its next change costs only what changed.
        listings_.insert(folder, now);
    }

    void ForgetOne(const QString& path) {
        if (auto it = known_.find(path); it != known_.end()) {
            Removed(*it);
            known_.erase(it);
        }
    }

    void ForgetBelow(const QString& path) {
        const QString below = JoinPath(path, QString());
        for (auto it = known_.lower_bound(below); it != known_.end() && it->startsWith(below);) {
            Removed(*it);
            it = known_.erase(it);
        }
    }

    // Removes the result `path` and every result below it.
    void ForgetUnder(const QString& path) {
        ForgetOne(path);
        ForgetBelow(path);
    }

    void Removed(const QString& path) {
        batchRemoved_ << path;
        removedInBatch_.insert(path);
    }

    void Found(const QString& path) {
        if (!known_.insert(path).second) return;
        // Gone and back in one batch: the removal goes first, as it happened.
        if (removedInBatch_.contains(path)) Flush(true);
        batchAdded_ << path;
        Flush(false);
    }

    // Posts what gathered; `always` posts also nothing, to be reported as an event.
    void Flush(bool force, bool always = false) {
        if (!always && batchAdded_.isEmpty() && batchRemoved_.isEmpty()) return;
        if (!force && batchAdded_.size() < kBatchItems && sinceFlush_.elapsed() < kBatchMs) return;
        const quint64 generation = generation_;
        Post([generation, always, added = batchAdded_, removed = batchRemoved_](
                 SpotlightQuery& query) { query.Deliver(generation, added, removed, always); });
        batchAdded_.clear();
        batchRemoved_.clear();
        removedInBatch_.clear();
        sinceFlush_.restart();
    }

    const quint64 generation_;
    const QString root_;
    const QString applications_;
    const Selection selection_;
    const Seams seams_;
    dev_t device_ = 0;

    // The thread's own.
    std::set<QString> known_;  // ordered, so the results below a folder are one range
    QHash<QString, QSet<QString>> listings_;  // the watched folders' entries
    QStringList batchAdded_;
    QStringList batchRemoved_;
    QSet<QString> removedInBatch_;
    QElapsedTimer sinceFlush_;
    QHash<int, QString> watches_;  // by watch descriptor
    QHash<QString, int> byPath_;   // the same, by folder
    QSet<QString> lost_;           // watched folders that went, until watched again
    QStringList lostNow_;          // those still to be looked after
    bool capLogged_ = false;

    std::mutex mutex_;
    SpotlightQuery* owner_;     // under mutex_; nullptr once stopped
    std::vector<quint32> fed_;  // under mutex_
    std::atomic<bool> stop_{false};
    int wake_;  // an eventfd: Stop and fed events end the wait; set before the thread starts
    int notify_ = -1;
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
    worker_ = std::make_shared<Worker>(this, ++generation_, MacRoot(), selection, seams_);
    worker_->Start();
}

void SpotlightQuery::Stop() {
    ++generation_;  // what the old thread posted is dropped
    if (worker_) worker_->Stop();
    worker_.reset();
    items_.clear();
}

void SpotlightQuery::FeedChangeEvent(quint32 mask) {
    if (worker_) worker_->Feed(mask);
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

#include "platform/ui/SpotlightQuery.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/SignalStack.h"
#include "platform/base/SystemInfo.h"
#include "platform/ui/Dispatch.h"

namespace rb {

namespace {

// Results go out in batches: when this many have gathered, or this long after the last one.
constexpr int kBatchItems = 256;
constexpr qint64 kBatchMs = 100;

const QLatin1String kAppleDoublePrefix("._");

QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The entry names of a folder without "." and ".."; nullopt when it cannot be read.
std::optional<QStringList> ReadNames(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) return std::nullopt;
    QStringList names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if ((n[0] == '.' && n[1] == '\0') || (n[0] == '.' && n[1] == '.' && n[2] == '\0')) continue;
        names << QFile::decodeName(n);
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

// The thread that walks the volume, then rescans folders the watcher reports.
class SpotlightQuery::Worker {
  public:
    Worker(SpotlightQuery* owner, quint64 generation, QString root, Selection selection)
        : owner_(owner),
          generation_(generation),
          root_(std::move(root)),
          applications_(Join(root_, QStringLiteral("Applications"))),
          selection_(selection) {
        thread_ = std::thread(rb::WithSignalStack([this] { Main(); }));
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Rescan(const QString& folder) {
        {
            std::lock_guard lock(mutex_);
            rescans_.insert(folder);
        }
        wake_.notify_all();
    }

  private:
    bool Stopping() const { return stop_.load(std::memory_order_relaxed); }

    void Main() {
        struct stat st {};
        if (::stat(QFile::encodeName(root_).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        device_ = st.st_dev;
        sinceFlush_.start();
        Walk(root_);
        if (Stopping()) return;
        Flush(true);
        PostWatch(listings_.keys());

        for (;;) {
            QSet<QString> folders;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_.load() || !rescans_.isEmpty(); });
                if (stop_) return;
                folders.swap(rescans_);
            }
            QStringList watchNow;
            for (const QString& folder : folders) {
                if (Stopping()) return;
                RescanOne(folder, watchNow);
            }
            Flush(true);
            if (!watchNow.isEmpty()) PostWatch(watchNow);
        }
    }

    // Whether the entry `name` of a folder read as `names` is a result; descends into folders.
    enum class Kind { Other, Folder, Result, ResultFolder };
    Kind Classify(const QString& path, const QString& name, const QSet<QString>& names) {
        if (name.startsWith(kAppleDoublePrefix) && names.contains(name.mid(2))) return Kind::Other;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return Kind::Other;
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

    void Walk(const QString& start) {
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
            if (resultHere || folder == applications_) listings_.insert(folder, set);
        }
    }

    // Compares a watched folder with what it held before: new entries are walked, results
    // that went are removed.
    void RescanOne(const QString& folder, QStringList& watchNow) {
        const std::optional<QStringList> names = ReadNames(folder);
        const QSet<QString> now =
            names ? QSet<QString>(names->cbegin(), names->cend()) : QSet<QString>();
        const QSet<QString> before = listings_.value(folder);
        bool resultHere = false;
        for (const QString& name : now) {
            if (Stopping()) return;
            const QString path = Join(folder, name);
            const Kind kind = Classify(path, name, now);
            if (kind == Kind::Result || kind == Kind::ResultFolder) {
                resultHere = true;
                Found(path);
            }
            if ((kind == Kind::Folder || kind == Kind::ResultFolder) && !before.contains(name)) {
                const qsizetype known = listings_.size();
                Walk(path);
                if (listings_.size() != known) watchNow << listings_.keys();
            }
        }
        const QString prefix = Join(folder, QString());
        for (auto it = known_.begin(); it != known_.end();) {
            if (it->startsWith(prefix) &&
                !now.contains(it->mid(prefix.size()).section(QLatin1Char('/'), 0, 0))) {
                batchRemoved_ << *it;
                it = known_.erase(it);
            } else {
                ++it;
            }
        }
        if (names && (resultHere || folder == applications_))
            listings_.insert(folder, now);
        else
            listings_.remove(folder);
    }

    void Found(const QString& path) {
        if (known_.contains(path)) return;
        known_.insert(path);
        batchAdded_ << path;
        Flush(false);
    }

    void Flush(bool force) {
        if (batchAdded_.isEmpty() && batchRemoved_.isEmpty()) return;
        if (!force && batchAdded_.size() < kBatchItems && sinceFlush_.elapsed() < kBatchMs) return;
        SpotlightQuery* owner = owner_;
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, added = batchAdded_, removed = batchRemoved_] {
                owner->Deliver(generation, added, removed);
            },
            Qt::QueuedConnection);
        batchAdded_.clear();
        batchRemoved_.clear();
        sinceFlush_.restart();
    }

    void PostWatch(const QStringList& folders) {
        SpotlightQuery* owner = owner_;
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            owner, [owner, generation, folders] { owner->GatheringDone(generation, folders); },
            Qt::QueuedConnection);
    }

    SpotlightQuery* const owner_;
    const quint64 generation_;
    const QString root_;
    const QString applications_;
    const Selection selection_;
    dev_t device_ = 0;

    // The thread's own.
    QSet<QString> known_;
    QHash<QString, QSet<QString>> listings_;  // folders holding results, and Applications
    QStringList batchAdded_;
    QStringList batchRemoved_;
    QElapsedTimer sinceFlush_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    QSet<QString> rescans_;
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
    delete watcher_.data();
    items_.clear();
}

QStringList SpotlightQuery::WatchedFolders() const {
    return watcher_ ? watcher_->directories() : QStringList();
}

void SpotlightQuery::Deliver(quint64 generation, const QStringList& added,
                             const QStringList& removed) {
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
    if (addedItems.empty() && removedItems.empty()) return;
    Dispatch([&] { Event_Changed(addedItems, {}, removedItems); });
}

void SpotlightQuery::GatheringDone(quint64 generation, const QStringList& watch) {
    if (generation != generation_ || !worker_) return;
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
                [this](const QString& folder) {
                    if (worker_) worker_->Rescan(folder);
                });
    }
    QStringList fresh;
    const QStringList watched = watcher_->directories();
    for (const QString& folder : watch)
        if (!watched.contains(folder) && !fresh.contains(folder)) fresh << folder;
    if (!fresh.isEmpty()) watcher_->addPaths(fresh);
}

}  // namespace rb

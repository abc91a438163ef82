#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"

namespace rb {

RB_DECLARE_EXCEPTION(SpotlightException, RuntimeException);

// One result of a query.
class SpotlightItem {
  public:
    explicit SpotlightItem(QString path) : path_(std::move(path)) {}
    QString NativePath() const { return path_; }
    // The item on disk; nullptr when it is gone.
    FolderItemPtr File() const;

  private:
    QString path_;
};
using SpotlightItemPtr = std::shared_ptr<SpotlightItem>;

// A metadata query over the Mac volume (the Mac root and what lies under it on the same file
// system). There is no metadata index here: Run starts a thread that walks the volume,
// never following a symbolic link, never entering another mounted file system and skipping
// what it cannot read, and collects the items the query selects, inside bundles too. The
// query language is understood as far as
//   kMDItemContentType = "com.apple.application-bundle"   (a folder ending in ".app")
//   kMDItemContentType = "com.apple.application-file"     (a file of Mac type APPL)
//   kMDItemContentType = "com.apple.application"          (both)
// terms joined by "or" ("=" or "=="; "or", "OR" or "||"). Results come on the main thread
// through Changed, in batches while the walk goes on; the walk's end is always one Changed
// event (its added list empty when nothing was left to add), as a metadata query reports the
// end of its first gathering. Afterwards the query's thread watches the Applications folder
// and the folders below it (outside bundles), every folder where a result lies and every
// folder that appears in a watched one; a watched folder that goes is watched again when it
// is made anew. Results that appear or vanish there, or whose "._" companion or Finder
// information changes, come as further Changed events, each with only what changed. At most
// kMaxWatches folders are watched; past that the query says so once in the log and watches
// no further folder. Nothing of the query touches a widget from its thread.
class SpotlightQuery : public QObject {
  public:
    SpotlightQuery();
    ~SpotlightQuery() override;

    QString Query() const { return query_; }
    void SetQuery(const QString& query) { query_ = query; }
    bool Synchronous() const { return synchronous_; }
    // Only the asynchronous form exists: Run raises UnsupportedOperationException when set.
    void SetSynchronous(bool synchronous) { synchronous_ = synchronous; }

    // Starts the query anew (stopping a running one). SpotlightException when the query
    // text is outside the language above.
    void Run();
    // Ends the walk and the watching at once, without waiting for the thread: it ends by
    // itself (also one held up in a read that never returns) and never touches this object
    // again. No Changed event comes after it. Does nothing when the query does not run.
    void Stop();
    bool Running() const { return worker_ != nullptr; }

    // Most folders watched at once: far below the usual limit of a user's watches.
    static constexpr int kMaxWatches = 4096;
    // Seams for tests; they take effect with the next Run.
    struct Seams {
        // Lists a folder's entry names without "." and "..", on the query's thread; nullopt
        // when it cannot be read. Empty: the folder on the disk.
        std::function<std::optional<QStringList>(const QString& folder)> list;
        int maxWatches = kMaxWatches;
    };
    void SetSeams(Seams seams) { seams_ = std::move(seams); }
    // Hands the running query's thread a kernel event that names no folder, by its inotify
    // mask, as if read from its watch (IN_Q_OVERFLOW: the kernel dropped events, so every
    // watched folder is read again). Does nothing when the query does not run.
    void FeedChangeEvent(quint32 mask);

    // Raised on the main thread with the items added, changed and removed since the last one.
    // There is no metadata to change here, so the changed list is always empty; a removed
    // item is the object that was added for it.
    virtual void Event_Changed(const std::vector<SpotlightItemPtr>& added,
                               const std::vector<SpotlightItemPtr>& changed,
                               const std::vector<SpotlightItemPtr>& removed) {
        if (OnChanged) OnChanged(*this, added, changed, removed);
    }
    std::function<void(SpotlightQuery&, const std::vector<SpotlightItemPtr>&,
                       const std::vector<SpotlightItemPtr>&, const std::vector<SpotlightItemPtr>&)>
        OnChanged;

    // What a query text selects; nullopt-like `valid` false for text outside the language.
    struct Selection {
        bool valid = false;
        bool bundles = false;
        bool files = false;
    };
    static Selection Parse(const QString& query);

  private:
    class Worker;
    void Deliver(quint64 generation, const QStringList& added, const QStringList& removed,
                 bool always);

    QString query_;
    bool synchronous_ = false;
    quint64 generation_ = 0;
    Seams seams_;
    std::shared_ptr<Worker> worker_;             // shared with its thread, which outlives Stop
    std::map<QString, SpotlightItemPtr> items_;  // by path, so a removed item is the one added
};

}  // namespace rb

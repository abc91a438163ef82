#include "scans/Programme.h"

#include "platform/base/CFBundleMBS.h"
#include "platform/base/PathBytes.h"
#include "platform/base/Strings.h"
#include "platform/base/System.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/Yield.h"
#include "scans/FileDescription.h"
#include "shell/InfoWindow.h"

namespace {

// Every kind of application the metadata store knows: bundles, single files and both.
const QString kQuery = QStringLiteral(
    "kMDItemContentType=\"com.apple.application-bundle\" or "
    "kMDItemContentType=\"com.apple.application\" or "
    "kMDItemContentType=\"com.apple.application-file\"");

// What a queued element is known by: the object it holds.
const void* Identity(const Programme::QueueItem& element) {
    return std::visit([](const auto& p) -> const void* { return p.get(); }, element);
}

}  // namespace

Programme* Programme::Instance() {
    return rb::ImplicitInstance<Programme>();
}

// ---- the queue and the bar ----

void Programme::Enqueue(QueueItem item) {
    itemsToCheck.push_back(std::move(item));
    ++barMaximum;
}

void Programme::UpdateBar() {
    auto* progress = dynamic_cast<rb::ProgressBar*>(_ControlByName(QStringLiteral("bar")));
    if (progress == nullptr) return;
    if (progress->Value() != barValue) progress->SetValue(barValue);
    if (progress->Maximum() != barMaximum) progress->SetMaximum(barMaximum);
}

void Programme::log(const QString&) {}

// ---- window events ----

void Programme::Event_Open() {
    try {
        dic = std::make_shared<rb::Dictionary>();
        const rb::FolderItemPtr applications =
            reads_([] { return rb::SpecialFolder::Applications(); }).value_or(nullptr);
        if (Closed()) return;
        if (applications) {
            CheckFolder(applications, 0);
            if (Closed()) return;  // closed by a command while the walk let input through
            Timer1()->SetMode(rb::Timer::ModeMultiple);
        }
        UpdateBar();
        StartNextRuns();
        rb::SpotlightQuery* query = SpotlightQuery1();
        query->SetSynchronous(false);
        query->SetQuery(kQuery);
        query->Run();
    } catch (...) {
        // Ours or the standard library's alike: a scan that cannot start leaves the window
        // as far as it got.
    }
}

void Programme::Event_Close() {
    Timer1()->SetMode(rb::Timer::ModeOff);
    itemsToCheck.clear();
    fileRuns_.Clear();
    if (dic) dic->Clear();
    SpotlightQuery1()->Stop();
    List()->DeleteAllRows();
}

void Programme::AddMenuHandlers() {
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

bool Programme::_FileClose_Action() {
    Close();
    return true;
}

// ---- control events ----

void Programme::SpotlightQuery1_Changed(rb::SpotlightQuery&,
                                        const std::vector<rb::SpotlightItemPtr>& added,
                                        const std::vector<rb::SpotlightItemPtr>&,
                                        const std::vector<rb::SpotlightItemPtr>&) {
    if (Closed()) return;
    // Also without new items: a queue that ran empty is looked at again.
    if (rb::Timer* timer = Timer1()) timer->SetMode(rb::Timer::ModeMultiple);
    for (const rb::SpotlightItemPtr& item : added) {
        Enqueue(item);
        rb::YieldToInput();
        if (Closed()) return;
    }
    UpdateBar();
    StartNextRuns();
}

void Programme::Timer1_Action(rb::Timer& timer) {
    if (Closed()) return;
    if (itemsToCheck.empty()) {
        timer.SetMode(rb::Timer::ModeOff);
        barValue = barMaximum;
        scans::ShowScanEnd(*this,
                           dynamic_cast<rb::ProgressBar*>(_ControlByName(QStringLiteral("bar"))));
    } else if (const QueueItem next = itemsToCheck.back();
               !DescriptionReady(next) || Closed() || itemsToCheck.empty() ||
               Identity(itemsToCheck.back()) != Identity(next)) {
        // Its `file` run is still going, or the window changed while its reads were awaited:
        // a later tick takes it.
        return;
    } else {
        QueueItem element = scans::TakeLast(itemsToCheck);
        ++barValue;
        Check(ItemOf(element));
        if (Closed()) return;
    }
    UpdateBar();
    StartNextRuns();
}

void Programme::List_Change(rb::Listbox&) {
    scans::RevealFollowsSelection(*this);
}

void Programme::RevealButton_Action(rb::PushButton&) {
    // The item is the tag of the row's first cell.
    scans::RevealSelected(*this, reads_,
                          [](const rb::Listbox& list, int row) { return list.CellTag(row, 0); });
}

bool Programme::hRAM_MouseDown(rb::Canvas&, int, int) {
    return true;  // the canvas is a button: answering the press makes the release come to it
}

void Programme::hRAM_MouseUp(rb::Canvas&, int, int) {
    scans::ShowExplanation(&InfoWindow::ShowRosetta);
}

// ---- the walk and the judgement ----

void Programme::CheckFolder(rb::FolderItemPtr folder, qint32 depth) {
    const int count = scans::CountEntries(reads_, rb::Deref(folder));
    scans::EntriesAhead<std::pair<QString, bool>> ahead(
        reads_, *folder, count,
        [](const rb::FolderItem& e) { return std::pair(e.MacType(), e.Directory()); });
    for (int i = 1; i <= count && !Closed(); ++i) {
        if (rb::FolderItemPtr entry = folder->TrueItem(i)) {
            // An entry whose reads do not return counts as a file of no type.
            const auto [type, directory] = ahead.At(i).value_or(std::pair(QString(), false));
            if (Closed()) return;
            if (scans::SameText(type, "APPL")) {
                Enqueue(entry);
            } else if (directory) {
                if (scans::SameText(rb::Right(entry->Name(), 4), ".app"))
                    Enqueue(entry);
                else if (depth < 3)
                    CheckFolder(entry, depth + 1);
            }
        }
        rb::YieldToInput();
        if (Closed()) return;
    }
}

void Programme::Check(rb::FolderItemPtr item) {
    try {
        if (!item) return;
        // The volume is read by the scan's reader; an item whose reads do not return is
        // judged no further, as a missing one.
        const std::optional<QString> key =
            reads_(item->NativePath(), [i = *item] { return i.URLPath(); });
        if (!key || Closed()) return;
        if (dic->HasKey(*key)) return;
        dic->SetValue(*key, QVariant::fromValue(item));
        log(QStringLiteral("test ") + item->UnixpathMBS());

        rb::FolderItemPtr parent = item->Parent();
        if (!parent) return;
        struct Judged {
            bool classic = false;
            rb::FolderItemPtr executable;
            QString failure;
            QString displayName;
        };
        const std::optional<Judged> judged = reads_(item->NativePath(), [i = *item] {
            Judged j;
            j.classic = scans::SameText(i.MacType(), "APPL");
            if (!j.classic)
                j.executable = ExecutableOf(std::make_shared<rb::FolderItem>(i), &j.failure);
            j.displayName = i.DisplayName();
            return j;
        });
        if (!judged || Closed()) return;
        if (judged->classic) {
            AddRow(item, parent, judged->displayName);
            return;
        }

        rb::FolderItemPtr executable = judged->executable;
        if (!executable) {
            if (!judged->failure.isEmpty()) log(judged->failure);
            return;
        }

        const QString description = fileRuns_.Output(*executable);
        log(description);
        if (scans::HoldsPowerPCWithoutIntel32(description)) {
            rb::System::DebugLog(QStringLiteral("PPC app found"));
            AddRow(item, parent, judged->displayName);
        }
    } catch (const rb::NilObjectException&) {
        // The item stays taken up; whatever was written stays.
    }
}

rb::FolderItemPtr Programme::ExecutableOf(const rb::FolderItemPtr& item, QString* failure) {
    rb::CFURLMBSPtr url = rb::NewCFURLMBSFile(item);
    if (!url) return nullptr;
    rb::CFBundleMBSPtr bundle = rb::CreateBundleMBS(url);
    if (!bundle) return nullptr;
    rb::CFURLMBSPtr executableURL = bundle->ExecutableFile();
    if (!executableURL) {
        *failure = QStringLiteral("ExecutableURL failed");
        return nullptr;
    }
    rb::FolderItemPtr executable = executableURL->file();
    if (!executable) *failure = QStringLiteral("ExecutableFile not found");
    return executable;
}

void Programme::StartNextRuns() {
    if (Closed() || !dic) return;
    // The look-up reads the volume and lets input through while it waits, which may change
    // the queue: the runs are planned on a copy of its end.
    fileRuns_.StartAhead(scans::Tail(itemsToCheck), Identity,
                         [this](const QueueItem& element) { return ExecutableToRun(element); });
}

bool Programme::DescriptionReady(const QueueItem& element) {
    return fileRuns_.Ready([&] { return ExecutableToRun(element); });
}

rb::FolderItemPtr Programme::ItemOf(const QueueItem& element) {
    if (const auto* found = std::get_if<rb::SpotlightItemPtr>(&element)) {
        if (!*found) return nullptr;
        return reads_((*found)->NativePath(), [found = *found] { return found->File(); })
            .value_or(nullptr);
    }
    return std::get<rb::FolderItemPtr>(element);
}

rb::FolderItemPtr Programme::ExecutableToRun(const QueueItem& element) {
    rb::FolderItemPtr item = ItemOf(element);
    if (!item || Closed()) return nullptr;
    // Only what Check will hand to the tool: not yet judged, no classic application. What
    // cannot be read gets no run.
    const std::optional<QString> key =
        reads_(item->NativePath(), [i = *item] { return i.URLPath(); });
    if (!key || Closed() || dic->HasKey(*key) || !item->Parent()) return nullptr;
    return reads_(item->NativePath(),
                  [i = *item]() -> rb::FolderItemPtr {
                      if (scans::SameText(i.MacType(), "APPL")) return nullptr;
                      QString failure;
                      return ExecutableOf(std::make_shared<rb::FolderItem>(i), &failure);
                  })
        .value_or(nullptr);
}

void Programme::AddRow(const rb::FolderItemPtr& item, const rb::FolderItemPtr& parent,
                       const QString& displayName) {
    // No icon when its reads do not return.
    rb::PicturePtr icon = rb::IconMBS(*item, 16, 0, reads_);
    if (Closed()) return;
    rb::Listbox* list = List();
    list->AddRow(QString());
    list->SetRowPicture(list->LastIndex(), std::move(icon));
    list->SetCellTag(list->LastIndex(), 0, QVariant::fromValue(item));
    list->SetCell(list->LastIndex(), 1, displayName);
    list->SetCell(list->LastIndex(), 2, rb::DisplayPath(parent->UnixpathMBS()));
}

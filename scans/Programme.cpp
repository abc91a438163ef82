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
        if (rb::FolderItemPtr applications = rb::SpecialFolder::Applications()) {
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
    } else if (!DescriptionReady(itemsToCheck.back())) {
        // Its `file` run is still going: a later tick takes it.
        return;
    } else {
        QueueItem element = scans::TakeLast(itemsToCheck);
        ++barValue;
        if (const auto* found = std::get_if<rb::SpotlightItemPtr>(&element))
            Check(*found ? (*found)->File() : nullptr);
        else
            Check(std::get<rb::FolderItemPtr>(element));
    }
    UpdateBar();
    StartNextRuns();
}

void Programme::List_Change(rb::Listbox&) {
    scans::RevealFollowsSelection(*this);
}

void Programme::RevealButton_Action(rb::PushButton&) {
    // The item is the tag of the row's first cell.
    scans::RevealSelected(*this,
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
    const int count = rb::Deref(folder).Count();
    for (int i = 1; i <= count; ++i) {
        if (rb::FolderItemPtr entry = folder->TrueItem(i)) {
            if (scans::SameText(entry->MacType(), "APPL")) {
                Enqueue(entry);
            } else if (entry->Directory()) {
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
        const QString key = item->URLPath();
        if (dic->HasKey(key)) return;
        dic->SetValue(key, QVariant::fromValue(item));
        log(QStringLiteral("test ") + item->UnixpathMBS());

        rb::FolderItemPtr parent = item->Parent();
        if (!parent) return;
        if (scans::SameText(item->MacType(), "APPL")) {
            AddRow(item, parent);
            return;
        }

        QString failure;
        rb::FolderItemPtr executable = ExecutableOf(item, &failure);
        if (!executable) {
            if (!failure.isEmpty()) log(failure);
            return;
        }

        const QString description = fileRuns_.Output(*executable);
        log(description);
        if (scans::HoldsPowerPCWithoutIntel32(description)) {
            rb::System::DebugLog(QStringLiteral("PPC app found"));
            AddRow(item, parent);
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
    fileRuns_.StartAhead(
        itemsToCheck,
        [](const QueueItem& element) {
            return std::visit([](const auto& p) -> const void* { return p.get(); }, element);
        },
        [this](const QueueItem& element) { return ExecutableToRun(element); });
}

bool Programme::DescriptionReady(const QueueItem& element) {
    return fileRuns_.Ready([&] { return ExecutableToRun(element); });
}

rb::FolderItemPtr Programme::ExecutableToRun(const QueueItem& element) const {
    rb::FolderItemPtr item;
    if (const auto* found = std::get_if<rb::SpotlightItemPtr>(&element))
        item = *found ? (*found)->File() : nullptr;
    else
        item = std::get<rb::FolderItemPtr>(element);
    // Only what Check will hand to the tool: not yet judged, no classic application.
    if (!item || dic->HasKey(item->URLPath()) || !item->Parent() ||
        scans::SameText(item->MacType(), "APPL"))
        return nullptr;
    QString failure;
    return ExecutableOf(item, &failure);
}

void Programme::AddRow(const rb::FolderItemPtr& item, const rb::FolderItemPtr& parent) {
    rb::Listbox* list = List();
    list->AddRow(QString());
    list->SetRowPicture(list->LastIndex(), rb::IconMBS(*item, 16, 0));
    list->SetCellTag(list->LastIndex(), 0, QVariant::fromValue(item));
    list->SetCell(list->LastIndex(), 1, item->DisplayName());
    list->SetCell(list->LastIndex(), 2, rb::DisplayPath(parent->UnixpathMBS()));
}

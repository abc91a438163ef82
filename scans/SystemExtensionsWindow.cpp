#include "scans/SystemExtensionsWindow.h"

#include "platform/base/CFBundleMBS.h"
#include "platform/base/PathBytes.h"
#include "platform/base/Strings.h"
#include "platform/ui/FileIcons.h"
#include "platform/ui/Yield.h"
#include "scans/FileDescription.h"
#include "shell/InfoWindow.h"

SystemExtensionsWindow* SystemExtensionsWindow::Instance() {
    return rb::ImplicitInstance<SystemExtensionsWindow>();
}

// ---- window events ----

void SystemExtensionsWindow::Event_Open() {
    try {
        for (const char* path : {"/System/Library/Extensions", "/System/Library/Extensions off",
                                 "/Library/Extensions"})
            CheckFolder(rb::GetFolderItem(QString::fromUtf8(path), 1));
        if (Closed()) return;  // closed by a command while the walk let input through
        bar()->SetValue(0);
        bar()->SetMaximum(static_cast<int>(itemsToCheck.size()));
        Timer1()->SetMode(rb::Timer::ModeMultiple);
        StartNextRuns();
    } catch (...) {
        // Ours or the standard library's alike: a scan that cannot start leaves the window
        // as far as it got.
    }
}

void SystemExtensionsWindow::Event_Close() {
    Timer1()->SetMode(rb::Timer::ModeOff);
    fileRuns_.Clear();
}

void SystemExtensionsWindow::AddMenuHandlers() {
    _AddMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
}

bool SystemExtensionsWindow::_FileClose_Action() {
    Close();
    return true;
}

// ---- control events ----

void SystemExtensionsWindow::Timer1_Action(rb::Timer&) {
    // An item whose `file` run is still going waits for a later tick; so does the whole scan
    // once the window was closed while the tick waited.
    if (DescriptionReady() && !Closed()) CheckNext();
    StartNextRuns();
}

void SystemExtensionsWindow::List_Change(rb::Listbox&) {
    scans::RevealFollowsSelection(*this);
}

void SystemExtensionsWindow::RevealButton_Action(rb::PushButton&) {
    // The item is the row's tag.
    scans::RevealSelected(*this, reads_,
                          [](const rb::Listbox& list, int row) { return list.RowTag(row); });
}

bool SystemExtensionsWindow::hKEXT_MouseDown(rb::Canvas&, int, int) {
    return true;  // the canvas is a button: answering the press makes the release come to it
}

void SystemExtensionsWindow::hKEXT_MouseUp(rb::Canvas&, int, int) {
    scans::ShowExplanation(&InfoWindow::ShowKEXT);
}

// ---- the walk and the check ----

void SystemExtensionsWindow::CheckFolder(rb::FolderItemPtr folder) {
    // The volume is read by the scan's reader: a folder or entry whose reads do not return
    // counts as missing.
    if (!folder ||
        !reads_(folder->NativePath(), [f = *folder] { return f.Exists(); }).value_or(false) ||
        Closed())
        return;
    const int count = scans::CountEntries(reads_, *folder);
    struct Seen {
        bool exists = false;
        rb::FolderItemPtr plugins;  // a kernel extension's plug-in folder
    };
    scans::EntriesAhead<Seen> ahead(reads_, *folder, count, [](const rb::FolderItem& e) {
        Seen s;
        s.exists = e.Exists();
        const QString name = e.Name();
        if (s.exists && !scans::SameText(name, "System.kext") &&
            scans::SameText(rb::Right(name, 5), ".kext")) {
            // Only a folder of that name (in any case) holds plug-ins; a file does not hide
            // its kernel extension.
            rb::FolderItemPtr p = e.Child(QStringLiteral("Plugins"));
            if (p && p->Directory()) s.plugins = p;
        }
        return s;
    });
    for (int i = 1; i <= count && !Closed(); ++i) {
        rb::FolderItemPtr entry = folder->TrueItem(i);
        const QString name = entry ? entry->Name() : QString();
        const bool kext =
            !scans::SameText(name, "System.kext") && scans::SameText(rb::Right(name, 5), ".kext");
        const Seen seen = entry ? ahead.At(i).value_or(Seen{}) : Seen{};
        if (Closed()) return;
        if (seen.exists) {
            if (scans::SameText(name, "System.kext")) {
                // Apple's own kernel; never a candidate.
            } else if (kext) {
                if (seen.plugins)
                    CheckFolder(seen.plugins);
                else
                    itemsToCheck.push_back(entry);
            } else if (scans::SameText(rb::Right(name, 7), ".bundle")) {
                itemsToCheck.push_back(entry);
            }
        }
        rb::YieldToInput();
        if (Closed()) return;
    }
}

void SystemExtensionsWindow::CheckNext() {
    if (itemsToCheck.empty()) {
        scans::ShowScanEnd(*this, bar());
        Timer1()->SetMode(rb::Timer::ModeOff);
        return;
    }
    bar()->SetValue(bar()->Value() + 1);
    rb::FolderItemPtr item = scans::TakeLast(itemsToCheck);
    QString identifier;
    rb::FolderItemPtr executable = ReadExecutableOf(item, &identifier);
    if (!executable || Closed()) return;

    const scans::Architectures architectures =
        scans::ArchitecturesOf(fileRuns_.Output(*executable));
    const QStringList platforms = scans::PlatformNames(architectures);
    if (architectures.x86_64) return;

    // An item whose reads stop answering now is not listed; one without icon is.
    rb::PicturePtr icon = rb::IconMBS(*item, 16, 0, reads_);
    const rb::FolderItemPtr parent = item->Parent();
    std::optional<QString> folderPath;
    if (parent) {
        folderPath = reads_(parent->NativePath(),
                            [p = *parent] { return p.DisplayPathMBS(QStringLiteral("/")); });
        if (!folderPath) return;
    }
    if (Closed()) return;

    rb::Listbox* list = List();
    list->AddRow(QString());
    list->SetCell(list->LastIndex(), 1, rb::DisplayPath(item->Name()));
    list->SetRowPicture(list->LastIndex(), std::move(icon));
    list->SetRowTag(list->LastIndex(), QVariant::fromValue(item));
    list->SetCell(list->LastIndex(), 2, rb::Join(platforms, QStringLiteral(", ")));
    list->SetCell(list->LastIndex(), 3,
                  folderPath ? *folderPath : rb::Deref(parent).DisplayPathMBS(QStringLiteral("/")));
    list->SetCell(list->LastIndex(), 4, identifier);
}

rb::FolderItemPtr SystemExtensionsWindow::ExecutableOf(const rb::FolderItemPtr& item,
                                                       QString* identifier) {
    if (!item || !item->Exists()) return nullptr;
    rb::CFBundleMBSPtr bundle = rb::CreateBundleMBS(item);
    if (!bundle) return nullptr;
    rb::CFStringMBSPtr identifierString = bundle->Identifier();
    *identifier = identifierString ? identifierString->str() : QString();
    if (scans::SameText(rb::Left(*identifier, 10), "com.apple.")) return nullptr;
    rb::CFURLMBSPtr executableURL = bundle->ExecutableFile();
    if (!executableURL) return nullptr;
    return executableURL->file();
}

rb::FolderItemPtr SystemExtensionsWindow::ReadExecutableOf(const rb::FolderItemPtr& item,
                                                           QString* identifier) {
    const auto found = reads_(item ? item->NativePath() : QString(),
                              [i = item ? std::make_shared<rb::FolderItem>(*item) : nullptr]() {
                                  QString id;
                                  rb::FolderItemPtr executable = ExecutableOf(i, &id);
                                  return std::pair(executable, id);
                              });
    if (!found) return nullptr;
    *identifier = found->second;
    return found->first;
}

bool SystemExtensionsWindow::DescriptionReady() {
    if (itemsToCheck.empty()) return true;
    const rb::FolderItemPtr next = itemsToCheck.back();
    return fileRuns_.Ready([this, &next] {
        QString identifier;
        return ReadExecutableOf(next, &identifier);
    });
}

void SystemExtensionsWindow::StartNextRuns() {
    if (Timer1()->Mode() == rb::Timer::ModeOff) return;
    // The look-up reads the volume and lets input through while it waits: the runs are
    // planned on a copy of the queue's end.
    fileRuns_.StartAhead(
        scans::Tail(itemsToCheck), [](const rb::FolderItemPtr& item) { return item.get(); },
        [this](const rb::FolderItemPtr& item) {
            QString identifier;
            return ReadExecutableOf(item, &identifier);
        });
}

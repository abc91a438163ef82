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
    // An item whose `file` run is still going waits for a later tick.
    if (DescriptionReady()) CheckNext();
    StartNextRuns();
}

void SystemExtensionsWindow::List_Change(rb::Listbox&) {
    scans::RevealFollowsSelection(*this);
}

void SystemExtensionsWindow::RevealButton_Action(rb::PushButton&) {
    // The item is the row's tag.
    scans::RevealSelected(*this, [](const rb::Listbox& list, int row) { return list.RowTag(row); });
}

bool SystemExtensionsWindow::hKEXT_MouseDown(rb::Canvas&, int, int) {
    return true;  // the canvas is a button: answering the press makes the release come to it
}

void SystemExtensionsWindow::hKEXT_MouseUp(rb::Canvas&, int, int) {
    scans::ShowExplanation(&InfoWindow::ShowKEXT);
}

// ---- the walk and the check ----

void SystemExtensionsWindow::CheckFolder(rb::FolderItemPtr folder) {
    if (!folder || !folder->Exists()) return;
    const int count = folder->Count();
    for (int i = 1; i <= count; ++i) {
        rb::FolderItemPtr entry = folder->TrueItem(i);
        if (entry && entry->Exists()) {
            const QString name = entry->Name();
            if (scans::SameText(name, "System.kext")) {
                // Apple's own kernel; never a candidate.
            } else if (scans::SameText(rb::Right(name, 5), ".kext")) {
                // Only a folder of that name (in any case) holds plug-ins; a file does not
                // hide its kernel extension.
                rb::FolderItemPtr plugins = entry->Child(QStringLiteral("Plugins"));
                if (plugins && plugins->Directory())
                    CheckFolder(plugins);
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
    rb::FolderItemPtr executable = ExecutableOf(item, &identifier);
    if (!executable) return;

    const scans::Architectures architectures =
        scans::ArchitecturesOf(fileRuns_.Output(*executable));
    const QStringList platforms = scans::PlatformNames(architectures);
    if (architectures.x86_64) return;

    rb::Listbox* list = List();
    list->AddRow(QString());
    list->SetCell(list->LastIndex(), 1, rb::DisplayPath(item->Name()));
    list->SetRowPicture(list->LastIndex(), rb::IconMBS(*item, 16, 0));
    list->SetRowTag(list->LastIndex(), QVariant::fromValue(item));
    list->SetCell(list->LastIndex(), 2, rb::Join(platforms, QStringLiteral(", ")));
    list->SetCell(list->LastIndex(), 3,
                  rb::Deref(item->Parent()).DisplayPathMBS(QStringLiteral("/")));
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

bool SystemExtensionsWindow::DescriptionReady() {
    if (itemsToCheck.empty()) return true;
    return fileRuns_.Ready([this] {
        QString identifier;
        return ExecutableOf(itemsToCheck.back(), &identifier);
    });
}

void SystemExtensionsWindow::StartNextRuns() {
    if (Timer1()->Mode() == rb::Timer::ModeOff) return;
    fileRuns_.StartAhead(
        itemsToCheck, [](const rb::FolderItemPtr& item) { return item.get(); },
        [](const rb::FolderItemPtr& item) {
            QString identifier;
            return ExecutableOf(item, &identifier);
        });
}

/*
 * Builds the menu bar in its constructor: Untitled0 appends "Ablage", then Untitled1 appends
 * "Bearbeiten". Each first appends its top-level item, looks it up again by name with Child, and
 * appends its entries to it. Entries come from NewItem, whose template argument picks the item
 * class, or from NewSeparator. Instance returns the application object's menu bar, cast to this
 * class.
 */
#include "app/MenuBar1.h"

#include <memory>

#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"

namespace {

// Item defaults to a plain MenuItem; the Apple and Quit subclasses are made here too but returned
// as the base pointer. Only a null shortcut is skipped; an empty one is still assigned.
template <class Item = rb::MenuItem>
std::unique_ptr<rb::MenuItem> NewItem(const char* name, const char* text, const char* shortcut) {
    auto item = std::make_unique<Item>();
    item->Name = QString::fromUtf8(name);
    item->AutoEnable = true;
    item->Text = QString::fromUtf8(text);
    if (shortcut != nullptr) item->KeyboardShortcut = QString::fromUtf8(shortcut);
    return item;
}

// Separators get no shortcut at all.
std::unique_ptr<rb::MenuItem> NewSeparator(const char* name) {
    auto item = std::make_unique<rb::MenuItem>();
    item->Name = QString::fromUtf8(name);
    item->AutoEnable = true;
    item->Text = QStringLiteral("-");
    return item;
}

}  // namespace

MenuBar1::MenuBar1() {
    Untitled0();
    Untitled1();
}

void MenuBar1::Untitled0() {
    Append(NewItem("FileMenu", "Ablage", ""));
    // The lookup name must equal the one passed to NewItem on the line above.
    MenuItem* menu = Child(QStringLiteral("FileMenu"));
    menu->Append(NewItem<rb::AppleMenuItem>("AppleAbout", "Über Kelvaro...", ""));
    menu->Append(NewItem<rb::AppleMenuItem>("AboutUpdate", "Nach Aktualisierung suchen...", ""));
    menu->Append(NewItem("FileClose", "Schließen", "Cmd+W"));
    menu->Append(NewItem<rb::QuitMenuItem>("FileQuit", "E&xit", "Cmd+Q"));
}

void MenuBar1::Untitled1() {
    Append(NewItem("BearbeitenMenu", "Bearbeiten", ""));
    MenuItem* menu = Child(QStringLiteral("BearbeitenMenu"));
    menu->Append(NewItem("EditUndo", "Rückgängig", "Cmd+Z"));
    menu->Append(NewSeparator("UntitledSeparator0"));
    menu->Append(NewItem("EditCut", "Ausschneiden", "Cmd+X"));
    menu->Append(NewItem("EditCopy", "Kopieren", "Cmd+C"));
    menu->Append(NewItem("EditPaste", "Einfügen", "Cmd+V"));
    menu->Append(NewItem("EditClear", "Löschen", ""));
    menu->Append(NewSeparator("UntitledSeparator1"));
    menu->Append(NewItem("EditSelectAll", "Alles auswählen", "Cmd+A"));
}

MenuBar1* MenuBar1::Instance() {
    return rb::Cast<MenuBar1>(rb::Deref(rb::GetAppObject()).GetMenuBar());
}

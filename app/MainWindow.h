/*
 * Declares the main window class. Each control and menu item is reached through a generated
 * accessor that looks it up by name on every call. Each readiness row has a Test method, and each
 * "?" canvas has a MouseDown and MouseUp pair. CheckModell writes the three public Model fields,
 * and TestModell then reads them.
 */
#pragma once

#include <QString>

#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "shell/Canvases.h"

// The main window: the nine readiness rows, measured once when the window opens.
class MainWindow : public rb::Window {
  public:
    // The number after the model name's last comma, e.g. 1 for "MacBookPro8,1"; it stays 0 until a
    // comma is seen.
    qint32 ModelMinor = 0;
    // The first number in the model name, e.g. 8; TestModell compares it with each family's green
    // threshold.
    qint32 ModelMajor = 0;
    // The characters before the first digit, e.g. "MacBookPro". CheckModell appends to it, so it
    // must start empty for the family lookup to match.
    QString ModelType;

    // The single instance; made (and so measured) on first use.
    static MainWindow* Instance();

    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override;

    // One accessor per control, in creation order.
    RB_CONTROL_ACCESSOR(SchriftKVCanvas, Canvas3)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText1)
    RB_CONTROL_ACCESSOR(BrisantheCanvas, Canvas1)
    RB_CONTROL_ACCESSOR(rb::PushButton, PushButton1)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oCPU)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oRAM)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oHD)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oVRAM)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oCL)
    RB_CONTROL_ACCESSOR(AmpelCanvas, o64)
    RB_CONTROL_ACCESSOR(rb::Canvas, Canvas2)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText2)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText22)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText24)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText25)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText26)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText27)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText28)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText29)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText30)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText31)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText32)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText33)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText34)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText35)
    RB_CONTROL_ACCESSOR(rb::Label, iCPU)
    RB_CONTROL_ACCESSOR(rb::Label, iRAM)
    RB_CONTROL_ACCESSOR(rb::Label, iHD)
    RB_CONTROL_ACCESSOR(rb::Label, iVRAM)
    RB_CONTROL_ACCESSOR(rb::Label, iOpenCL)
    RB_CONTROL_ACCESSOR(rb::Label, i64bit)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText36)
    RB_CONTROL_ACCESSOR(rb::Canvas, hCPU)
    RB_CONTROL_ACCESSOR(rb::Canvas, hRAM)
    RB_CONTROL_ACCESSOR(rb::Canvas, hHD)
    RB_CONTROL_ACCESSOR(rb::Canvas, hVRAM)
    RB_CONTROL_ACCESSOR(rb::Canvas, hOpenCL)
    RB_CONTROL_ACCESSOR(rb::Canvas, h64)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oOS)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText37)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText38)
    RB_CONTROL_ACCESSOR(rb::Label, iOS)
    RB_CONTROL_ACCESSOR(rb::Canvas, hOS)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oAppStore)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText39)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText40)
    RB_CONTROL_ACCESSOR(rb::Label, iAppStore)
    RB_CONTROL_ACCESSOR(rb::Canvas, hAppStore)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText11)
    RB_CONTROL_ACCESSOR(AmpelCanvas, oModell)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText291)
    RB_CONTROL_ACCESSOR(rb::Label, iModell)
    RB_CONTROL_ACCESSOR(rb::Canvas, hModell)
    RB_CONTROL_ACCESSOR(rb::PushButton, PushButton2)
    RB_CONTROL_ACCESSOR(rb::PushButton, PushButton3)

    // Control events.
    virtual void PushButton1_Action(rb::PushButton& button);
    // The "?" canvases: a click opens the explanation window at the row's page.
    virtual bool hCPU_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hCPU_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hRAM_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hRAM_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hHD_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hHD_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hVRAM_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hVRAM_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hOpenCL_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hOpenCL_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool h64_MouseDown(rb::Canvas& c, int x, int y);
    virtual void h64_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hOS_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hOS_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hAppStore_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hAppStore_MouseUp(rb::Canvas& c, int x, int y);
    virtual bool hModell_MouseDown(rb::Canvas& c, int x, int y);
    virtual void hModell_MouseUp(rb::Canvas& c, int x, int y);
    virtual void PushButton2_Action(rb::PushButton& button);
    virtual void PushButton3_Action(rb::PushButton& button);

    // The menu bar's items by name.
#define KV_MENU_ITEM(Class, Name)                                                       \
    Class* Name() const {                                                               \
        return rb::Cast<Class>(rb::Deref(GetMenuBar())._Lookup(QStringLiteral(#Name))); \
    }
    // #Name turns each accessor's own identifier into the lookup string, so renaming an accessor
    // changes which menu item it finds; the result is cast to the given class.
    KV_MENU_ITEM(rb::MenuItem, BearbeitenMenu)
    KV_MENU_ITEM(rb::MenuItem, EditSelectAll)
    KV_MENU_ITEM(rb::MenuItem, UntitledSeparator1)
    KV_MENU_ITEM(rb::MenuItem, EditClear)
    KV_MENU_ITEM(rb::MenuItem, EditPaste)
    KV_MENU_ITEM(rb::MenuItem, EditCopy)
    KV_MENU_ITEM(rb::MenuItem, EditCut)
    KV_MENU_ITEM(rb::MenuItem, UntitledSeparator0)
    KV_MENU_ITEM(rb::MenuItem, EditUndo)
    KV_MENU_ITEM(rb::MenuItem, FileMenu)
    KV_MENU_ITEM(rb::QuitMenuItem, FileQuit)
    KV_MENU_ITEM(rb::MenuItem, FileClose)
    KV_MENU_ITEM(rb::AppleMenuItem, AboutUpdate)
    KV_MENU_ITEM(rb::AppleMenuItem, AppleAbout)
#undef KV_MENU_ITEM

    void Event_Open() override;
    // Closing this window closes all others and quits the application.
    void Event_Close() override;
    // The FileClose command's handler; it quits as closing the window does and returns true.
    virtual bool _FileClose_Action();

    // The readiness tests, in declaration order.
    virtual void TestCPU();
    virtual void TestHD();
    // Exactly 256 MB of video memory is shown as "≥ 256 MB".
    virtual void TestVRAM();
    // Runs the readiness steps one after another; Event_Open calls it.
    virtual void Test();
    virtual void TestRAM();
    virtual void Test64();
    // True when the processor runs 64-bit code; false on any read failure or exception.
    virtual bool is64bit();
    // Throws NilObjectException when no device list is returned.
    virtual void TestCL();
    virtual void TestAppStore();
    virtual void TestOS();
    virtual void TestModell();
    // Splits a model name like "iMac12,2" into ModelType, ModelMajor and ModelMinor; TestModell
    // calls it before its family lookup.
    virtual void CheckModell(const QString& model);
};

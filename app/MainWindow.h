#pragma once

#include <QString>

#include "app/Canvases.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

// The main window: the nine readiness rows, measured once when the window opens.
class MainWindow : public rb::Window {
public:
    qint32 ModelMinor = 0;
    qint32 ModelMajor = 0;
    QString ModelType;

    // The single instance; made (and so measured) on first use.
    static MainWindow* Instance();

    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();
    virtual void _CreateControls1();
    void AddMenuHandlers() override;

    // One accessor per control, in creation order.
#define KV_CONTROL(Class, Name) \
    Class* Name() const { return ControlAs<Class>(QStringLiteral(#Name)); }
    KV_CONTROL(SchriftKVCanvas, Canvas3)
    KV_CONTROL(rb::Label, StaticText1)
    KV_CONTROL(BrisantheCanvas, Canvas1)
    KV_CONTROL(rb::PushButton, PushButton1)
    KV_CONTROL(AmpelCanvas, oCPU)
    KV_CONTROL(AmpelCanvas, oRAM)
    KV_CONTROL(AmpelCanvas, oHD)
    KV_CONTROL(AmpelCanvas, oVRAM)
    KV_CONTROL(AmpelCanvas, oCL)
    KV_CONTROL(AmpelCanvas, o64)
    KV_CONTROL(rb::Canvas, Canvas2)
    KV_CONTROL(rb::Label, StaticText2)
    KV_CONTROL(rb::Label, StaticText22)
    KV_CONTROL(rb::Label, StaticText24)
    KV_CONTROL(rb::Label, StaticText25)
    KV_CONTROL(rb::Label, StaticText26)
    KV_CONTROL(rb::Label, StaticText27)
    KV_CONTROL(rb::Label, StaticText28)
    KV_CONTROL(rb::Label, StaticText29)
    KV_CONTROL(rb::Label, StaticText30)
    KV_CONTROL(rb::Label, StaticText31)
    KV_CONTROL(rb::Label, StaticText32)
    KV_CONTROL(rb::Label, StaticText33)
    KV_CONTROL(rb::Label, StaticText34)
    KV_CONTROL(rb::Label, StaticText35)
    KV_CONTROL(rb::Label, iCPU)
    KV_CONTROL(rb::Label, iRAM)
    KV_CONTROL(rb::Label, iHD)
    KV_CONTROL(rb::Label, iVRAM)
    KV_CONTROL(rb::Label, iOpenCL)
    KV_CONTROL(rb::Label, i64bit)
    KV_CONTROL(rb::Label, StaticText36)
    KV_CONTROL(rb::Canvas, hCPU)
    KV_CONTROL(rb::Canvas, hRAM)
    KV_CONTROL(rb::Canvas, hHD)
    KV_CONTROL(rb::Canvas, hVRAM)
    KV_CONTROL(rb::Canvas, hOpenCL)
    KV_CONTROL(rb::Canvas, h64)
    KV_CONTROL(AmpelCanvas, oOS)
    KV_CONTROL(rb::Label, StaticText37)
    KV_CONTROL(rb::Label, StaticText38)
    KV_CONTROL(rb::Label, iOS)
    KV_CONTROL(rb::Canvas, hOS)
    KV_CONTROL(AmpelCanvas, oAppStore)
    KV_CONTROL(rb::Label, StaticText39)
    KV_CONTROL(rb::Label, StaticText40)
    KV_CONTROL(rb::Label, iAppStore)
    KV_CONTROL(rb::Canvas, hAppStore)
    KV_CONTROL(rb::Label, StaticText11)
    KV_CONTROL(AmpelCanvas, oModell)
    KV_CONTROL(rb::Label, StaticText291)
    KV_CONTROL(rb::Label, iModell)
    KV_CONTROL(rb::Canvas, hModell)
    KV_CONTROL(rb::PushButton, PushButton2)
    KV_CONTROL(rb::PushButton, PushButton3)
#undef KV_CONTROL

    // Control events.
    virtual void PushButton1_Action(rb::PushButton& button);
#define KV_HELP_HANDLERS(Name)                                 \
    virtual bool Name##_MouseDown(rb::Canvas& c, int x, int y); \
    virtual void Name##_MouseUp(rb::Canvas& c, int x, int y);
    KV_HELP_HANDLERS(hCPU)
    KV_HELP_HANDLERS(hRAM)
    KV_HELP_HANDLERS(hHD)
    KV_HELP_HANDLERS(hVRAM)
    KV_HELP_HANDLERS(hOpenCL)
    KV_HELP_HANDLERS(h64)
    KV_HELP_HANDLERS(hOS)
    KV_HELP_HANDLERS(hAppStore)
    KV_HELP_HANDLERS(hModell)
#undef KV_HELP_HANDLERS
    virtual void PushButton2_Action(rb::PushButton& button);
    virtual void PushButton3_Action(rb::PushButton& button);

    // The menu bar's items by name.
#define KV_MENU_ITEM(Class, Name) \
    Class* Name() const { return rb::Cast<Class>(rb::Deref(GetMenuBar())._Lookup(QStringLiteral(#Name))); }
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
    void Event_Close() override;
    virtual bool _FileClose_Action();

    // The readiness tests, in declaration order.
    virtual void TestCPU();
    virtual void TestHD();
    virtual void TestVRAM();
    virtual void Test();
    virtual void TestRAM();
    virtual void Test64();
    virtual bool is64bit();
    virtual void TestCL();
    virtual void TestAppStore();
    virtual void TestOS();
    virtual void TestModell();
    virtual void CheckModell(const QString& model);
};

#pragma once

#include "app/Canvases.h"
#include "platform/ui/Window.h"

// The explanation window: one page (a title and a text label) per criterion, one shown at
// a time at the same place. Made hidden; only the Show methods show it.
class InfoWindow : public rb::Window {
public:
    // The single instance; made hidden on first use, never shown by this call.
    static InfoWindow* Instance();

    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();

#define KV_CONTROL(Class, Name) \
    Class* Name() const { return ControlAs<Class>(QStringLiteral(#Name)); }
    KV_CONTROL(BrisantheCanvas, Canvas1)
    KV_CONTROL(rb::Canvas, Canvas2)
    KV_CONTROL(rb::Label, uCPU)
    KV_CONTROL(rb::Label, iCPU)
    KV_CONTROL(rb::Label, uRAM)
    KV_CONTROL(rb::Label, iRAM)
    KV_CONTROL(rb::Label, uHD)
    KV_CONTROL(rb::Label, iHD)
    KV_CONTROL(rb::Label, uVRAM)
    KV_CONTROL(rb::Label, iVRAM)
    KV_CONTROL(rb::Label, iOpenCL)
    KV_CONTROL(rb::Label, uOpenCL)
    KV_CONTROL(rb::Label, i64)
    KV_CONTROL(rb::Label, u64)
    KV_CONTROL(rb::Label, uRosetta)
    KV_CONTROL(rb::Label, iRosetta)
    KV_CONTROL(rb::Label, iAppStore)
    KV_CONTROL(rb::Label, uAppStore)
    KV_CONTROL(rb::Label, uOS)
    KV_CONTROL(rb::Label, iOS)
    KV_CONTROL(rb::Label, iModell)
    KV_CONTROL(rb::Label, uModell)
    KV_CONTROL(rb::Label, iKEXT)
    KV_CONTROL(rb::Label, uKEXT)
#undef KV_CONTROL

    // Open handlers of the labels laid out beyond the right edge: each moves its label in.
    virtual void i64_Open(rb::Label& label);
    virtual void u64_Open(rb::Label& label);
    virtual void uRosetta_Open(rb::Label& label);
    virtual void iRosetta_Open(rb::Label& label);
    virtual void iAppStore_Open(rb::Label& label);
    virtual void uAppStore_Open(rb::Label& label);
    virtual void uOS_Open(rb::Label& label);
    virtual void iOS_Open(rb::Label& label);
    virtual void iModell_Open(rb::Label& label);
    virtual void uModell_Open(rb::Label& label);
    virtual void iKEXT_Open(rb::Label& label);
    virtual void uKEXT_Open(rb::Label& label);

    void AddMenuHandlers() override;
    virtual bool _FileClose_Action();

    // Each makes its page the only one visible and shows the window in front.
    virtual void ShowCPU();
    // Hides every page; the header, the "?" icon and the window's own visibility stay.
    virtual void HideAll();
    virtual void ShowRAM();
    virtual void ShowHD();
    virtual void ShowOpenCL();
    virtual void Show64();
    virtual void ShowVRAM();
    virtual void ShowRosetta();
    virtual void ShowAppStore();
    virtual void ShowOS();
    virtual void ShowModell();
    virtual void ShowKEXT();
};

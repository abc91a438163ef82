#pragma once

#include "platform/ui/Window.h"
#include "shell/Canvases.h"

// The explanation window: one page (a title and a text label) per criterion, one shown at
// a time at the same place. Made hidden; only the Show methods show it.
class InfoWindow : public rb::Window {
  public:
    // The single instance; made hidden on first use, never shown by this call.
    static InfoWindow* Instance();

    void Layout() override;
    void CreateControls() override;

    RB_CONTROL_ACCESSOR(BrisantheCanvas, Canvas1)
    RB_CONTROL_ACCESSOR(rb::Canvas, Canvas2)
    RB_CONTROL_ACCESSOR(rb::Label, uCPU)
    RB_CONTROL_ACCESSOR(rb::Label, iCPU)
    RB_CONTROL_ACCESSOR(rb::Label, uRAM)
    RB_CONTROL_ACCESSOR(rb::Label, iRAM)
    RB_CONTROL_ACCESSOR(rb::Label, uHD)
    RB_CONTROL_ACCESSOR(rb::Label, iHD)
    RB_CONTROL_ACCESSOR(rb::Label, uVRAM)
    RB_CONTROL_ACCESSOR(rb::Label, iVRAM)
    RB_CONTROL_ACCESSOR(rb::Label, iOpenCL)
    RB_CONTROL_ACCESSOR(rb::Label, uOpenCL)
    RB_CONTROL_ACCESSOR(rb::Label, i64)
    RB_CONTROL_ACCESSOR(rb::Label, u64)
    RB_CONTROL_ACCESSOR(rb::Label, uRosetta)
    RB_CONTROL_ACCESSOR(rb::Label, iRosetta)
    RB_CONTROL_ACCESSOR(rb::Label, iAppStore)
    RB_CONTROL_ACCESSOR(rb::Label, uAppStore)
    RB_CONTROL_ACCESSOR(rb::Label, uOS)
    RB_CONTROL_ACCESSOR(rb::Label, iOS)
    RB_CONTROL_ACCESSOR(rb::Label, iModell)
    RB_CONTROL_ACCESSOR(rb::Label, uModell)
    RB_CONTROL_ACCESSOR(rb::Label, iKEXT)
    RB_CONTROL_ACCESSOR(rb::Label, uKEXT)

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

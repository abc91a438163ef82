/*
 * Runs the explanation window as pages, each one a title label and a text label. Each Show method
 * goes through ShowPage, which hides every label and reveals the page's pair. For most pages it
 * also moves that pair to where the processor page's pair sits, and then it shows the window. Only
 * the last page shown stays visible.
 */
#include "shell/InfoWindow.h"

#include "platform/ui/Yield.h"

InfoWindow* InfoWindow::Instance() {
    return rb::ImplicitInstance<InfoWindow>();
}

// Texts (the i labels) start at x = 20 and titles (the u labels) at x = 45, matching how ShowPage
// pairs them; the handlers below follow the same split.
void InfoWindow::i64_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::u64_Open(rb::Label& label) {
    label.SetLeft(45);
}
void InfoWindow::uRosetta_Open(rb::Label& label) {
    label.SetLeft(45);
}
void InfoWindow::iRosetta_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::iAppStore_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::uAppStore_Open(rb::Label& label) {
    label.SetLeft(45);
}
void InfoWindow::uOS_Open(rb::Label& label) {
    label.SetLeft(45);
}
void InfoWindow::iOS_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::iModell_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::uModell_Open(rb::Label& label) {
    label.SetLeft(45);
}
void InfoWindow::iKEXT_Open(rb::Label& label) {
    label.SetLeft(20);
}
void InfoWindow::uKEXT_Open(rb::Label& label) {
    label.SetLeft(45);
}

bool InfoWindow::_FileClose_Action() {
    Close();
    return true;
}

void InfoWindow::HideAll() {
    // Only labels are hidden, and other controls keep their state; yielding after each control
    // lets the framework handle events during the loop.
    const int n = ControlCount();
    for (int i = 0; i < n; ++i) {
        if (auto* label = dynamic_cast<rb::Label*>(Control(i))) label->SetVisible(false);
        rb::YieldToFramework();
    }
}

namespace {

// Shows one page: `moved` pages take the processor page's place, read anew each time.
void ShowPage(InfoWindow& w, rb::Label* title, rb::Label* text, bool moved) {
    w.HideAll();
    title->SetVisible(true);
    text->SetVisible(true);
    if (moved) {
        text->SetTop(w.iCPU()->Top());
        title->SetTop(w.uCPU()->Top());
    }
    // A window already on screen is redrawn at once so that the label swap shows; Show then makes
    // it visible.
    if (w.Visible()) w.Refresh(true);
    w.Show();
}

}  // namespace

void InfoWindow::ShowCPU() {
    ShowPage(*this, uCPU(), iCPU(), false);
}
void InfoWindow::ShowRAM() {
    ShowPage(*this, uRAM(), iRAM(), true);
}
void InfoWindow::ShowHD() {
    ShowPage(*this, uHD(), iHD(), true);
}
void InfoWindow::ShowOpenCL() {
    ShowPage(*this, uOpenCL(), iOpenCL(), true);
}
void InfoWindow::Show64() {
    ShowPage(*this, u64(), i64(), true);
}
void InfoWindow::ShowVRAM() {
    ShowPage(*this, uVRAM(), iVRAM(), true);
}
void InfoWindow::ShowRosetta() {
    ShowPage(*this, uRosetta(), iRosetta(), true);
}
void InfoWindow::ShowAppStore() {
    ShowPage(*this, uAppStore(), iAppStore(), true);
}
void InfoWindow::ShowOS() {
    ShowPage(*this, uOS(), iOS(), true);
}
// The model page, like the processor page, stays where it was laid out.
void InfoWindow::ShowModell() {
    ShowPage(*this, uModell(), iModell(), false);
}
void InfoWindow::ShowKEXT() {
    ShowPage(*this, uKEXT(), iKEXT(), true);
}

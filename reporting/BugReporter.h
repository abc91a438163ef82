#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/base/FolderItem.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"

// The report window, and the shared entry points through which the program starts a report.
class BugReporter : public rb::Window {
  public:
    BugReporter();

    // ---- entry points ----
    // Takes the memory reserve and arms the crash handlers (signals and uncaught C++
    // exceptions), making each handler object once per process.
    static void init();
    // Reports an exception that no handler caught, then asks whether to quit (ends the
    // process with 1) or continue (returns true).
    static bool UnhandledException(const rb::RuntimeException& error, const QString& context);
    // Shows a report for `reason` whose exception carries the stack of this point; returns
    // when the window has closed.
    static void ShowExceptionReporter(const QString& reason, const QString& context);
    // As above with a stack captured elsewhere (the crashed process's, in reporter mode).
    static void ShowExceptionReporter(const QString& reason, const QString& context,
                                      const QStringList& stack);
    // Offers the newest crash log of this application in a report; nothing when none.
    static void CheckForCrashes(const QString& context);
    static void showBugReport(const QString& context);
    static void showFeatureRequest(const QString& context);
    static void SetCompanyName(const QString& name, bool readOnly);
    static void SetEmailAddress(const QString& address, bool readOnly);
    static void SetCustomData(const QString& text);

    // True while the memory reserve taken by init is held (tests).
    static bool ReserveHeldForTesting();

    // ---- the window ----
    void Layout() override;
    void CreateControls() override;
    RB_CONTROL_ACCESSOR(rb::Label, Reason)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText4)
    RB_CONTROL_ACCESSOR(rb::TextArea, iDetails)
    RB_CONTROL_ACCESSOR(rb::PushButton, CancelButton)
    RB_CONTROL_ACCESSOR(rb::PushButton, SendButton)

    virtual void CancelButton_Action(rb::PushButton& button);

    void SetClassificationBugReport();
    void SetClassificationFeatureRequest();
    void DisableSteps();
    void SetDetails(const QString& context, const rb::RuntimeException* error,
                    const rb::FolderItemPtr& crashLog);
    void CheckSending();
    static QString GetExceptionName(const rb::RuntimeException& error);

    QStringList Classifications() const { return classifications_; }

  private:
    static BugReporter* NewWindow();

    QStringList classifications_;

    static inline QString CompanyName;
    static inline bool CompanyNameReadOnly = false;
    static inline QString EmailAddress;
    static inline bool EmailAddressReadonly = false;
    static inline QString CustomData;
};

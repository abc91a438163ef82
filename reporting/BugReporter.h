#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/base/Date.h"
#include "platform/base/FolderItem.h"
#include "platform/base/Introspection.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/HTTPSocket.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Window.h"

// The problem-report form: a new hidden window per report, filled by an entry point and shown
// modally. It uploads the report as a form post or saves it as a text file, and closes after a
// successful upload or save, or on Cancel.
//
// An entry point prepares it in this order: create and Build(), set the Reason text, call
// SetDetails and one classification filler (a feature request also gets its caption and
// DisableSteps), then CheckSending, then ShowModal.
class BugReporter : public rb::Window {
  public:
    BugReporter();
    ~BugReporter() override;

    void Layout() override;
    void CreateControls() override;
    virtual void _CreateControls0();
    void Event_Open() override;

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

    rb::Timer* Timer1() const { return timer1_.get(); }
    rb::HTTPSocket* sock() const { return sock_.get(); }
    rb::Timer* AutoSendTimer() const { return autoSendTimer_.get(); }
    RB_CONTROL_ACCESSOR(rb::TabPanel, Tab)

    void SendButton_Action(rb::PushButton& button);
    void CancelButton_Action(rb::PushButton& button);
    void Timer1_Action(rb::Timer& timer);
    void sock_Connected(rb::HTTPSocket& socket);
    void sock_Error(rb::HTTPSocket& socket, int code);
    void sock_PageReceived(rb::HTTPSocket& socket, const QString& url, int httpStatusCode,
                           const rb::InternetHeaders& headers, const QByteArray& content);
    void AutoSendTimer_Action(rb::Timer& timer);
    void Tab_Change(rb::TabPanel& tab);
    void iDescription_Open(rb::TextArea& area);
    void iDescription_TextChange(rb::TextArea& area);
    void iSteps_Open(rb::TextArea& area);
    void iSteps_TextChange(rb::TextArea& area);
    void iName_Open(rb::TextField& field);
    void iCompany_Open(rb::TextField& field);
    void iEmail_Open(rb::TextField& field);
    void iComputer_Open(rb::TextField& field);
    void iProduct_Open(rb::TextField& field);
    void iComment_Open(rb::TextField& field);

  private:
    friend struct BugReporterAccess;  // tests
    friend struct BugReporterLayout;

    RB_CONTROL_ACCESSOR(rb::Label, Status)
    RB_CONTROL_ACCESSOR(rb::PushButton, SendButton)
    RB_CONTROL_ACCESSOR(rb::PushButton, CancelButton)
    RB_CONTROL_ACCESSOR(rb::TextArea, iDescription)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText4)
    RB_CONTROL_ACCESSOR(rb::Label, StepLabel)
    RB_CONTROL_ACCESSOR(rb::TextArea, iSteps)
    RB_CONTROL_ACCESSOR(rb::Label, Reason)
    RB_CONTROL_ACCESSOR(rb::TextField, iName)
    RB_CONTROL_ACCESSOR(rb::Label, LabelName)
    RB_CONTROL_ACCESSOR(rb::TextField, iCompany)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText2)
    RB_CONTROL_ACCESSOR(rb::TextField, iEmail)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText3)
    RB_CONTROL_ACCESSOR(rb::TextField, iComputer)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText5)
    RB_CONTROL_ACCESSOR(rb::TextField, iProduct)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText6)
    RB_CONTROL_ACCESSOR(rb::PopupMenu, iClassification)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText7)
    RB_CONTROL_ACCESSOR(rb::Label, StaticText8)
    RB_CONTROL_ACCESSOR(rb::TextField, iComment)
    RB_CONTROL_ACCESSOR(rb::TextArea, iDetails)

    // The caption of the computer field for `language` ("" for the user's).
    static QString kComputer(const QString& language);

    void SetClassificationBugReport();
    void SetClassificationFeatureRequest();
    void DisableSteps();
    void CheckSending();
    void DoSend();
    void DoSave();
    QStringList MakeReport();
    // The details block: the program, the machine, its network, then the failure.
    // `crashLog` is read into the block and then deleted.
    void SetDetails(const QString& context, const rb::RuntimeException* exception,
                    const rb::FolderItemPtr& crashLog);
    QString DateString(const std::optional<rb::Date>& date);
    QString log(const QString& text);
    static QString GetExceptionName(const rb::RuntimeException& error);
    static QString FormatMemory(double bytes);
    template <class T>
    static QString GetObjectClassName(const T* object) {
        const auto type = rb::Introspection::GetType(object);
        return type ? type->FullName : QString();
    }

    // A new hidden report window, built.
    static BugReporter* NewWindow();

    bool HaveInternet = false;
    // Where DoSend posts the report.
    QString uploadAddress_;

    // Presets of the form, kept for the whole process.
    static inline QString CompanyName;
    static inline bool CompanyNameReadOnly = false;
    static inline QString EmailAddress;
    static inline bool EmailAddressReadonly = false;
    static inline QString CustomData;

    std::unique_ptr<rb::Timer> timer1_;
    std::unique_ptr<rb::HTTPSocket> sock_;
    std::unique_ptr<rb::Timer> autoSendTimer_;
};

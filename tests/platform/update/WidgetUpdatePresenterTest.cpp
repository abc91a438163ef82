/*
 * Drives WidgetUpdatePresenter directly and finds its dialogs among the visible top-level widgets
 * by the object names the class exports. The tests check the dialogs' text, modality, buttons and
 * lifetime. The presenter's callback records each opened address in opened_ and reports success,
 * so nothing outside the test is launched. TearDown closes every top-level widget and flushes
 * deferred deletions, so no dialog lingers into the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include "platform/update/WidgetUpdatePresenter.h"

namespace rb {
namespace {

using namespace Qt::StringLiterals;

// Only visible top-level widgets of type T with exactly this object name count, so hidden or
// already closed dialogs are skipped.
template <class T>
QList<T*> Visible(const char* objectName) {
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* t = qobject_cast<T*>(w);
        if (t && t->isVisible() && t->objectName() == QLatin1String(objectName)) found << t;
    }
    return found;
}

class WidgetUpdatePresenterTest : public ::testing::Test {
  protected:
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns null unless exactly one result box shows, so a box that lingers from an earlier step
    // also fails the test.
    QMessageBox* OnlyResult() {
        const auto boxes = Visible<QMessageBox>(WidgetUpdatePresenter::kResultName);
        return boxes.size() == 1 ? boxes.front() : nullptr;
    }

    QList<QUrl> opened_;
    WidgetUpdatePresenter presenter_{[this](const QUrl& url) {
        opened_ << url;
        return true;
    }};
};

// Only http and https pages get an open button. A file address or an empty page gets none, and the
// box is then closed by hand.
TEST_F(WidgetUpdatePresenterTest, NewerVersionOffersOnlyWebPages) {
    struct {
        const char* page;
        bool button;
    } const cases[] = {
        {"https://k.example/download", true},
        {"http://k.example/download", true},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        opened_.clear();
        const QUrl page(QString::fromUtf8(c.page));
        presenter_.ShowNewerVersion({u"Kelvaro"_s, u"1.1"_s, u"1.0"_s, page});
        QPointer<QMessageBox> box = OnlyResult();
        ASSERT_TRUE(box);
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->text(),
                  u"Eine neue Version von Kelvaro ist verfügbar: 1.1 (Sie haben 1.0)."_s);
        auto* open =
            box->findChild<QPushButton*>(QLatin1String(WidgetUpdatePresenter::kOpenPageButtonName));
        ASSERT_EQ(open != nullptr, c.button);
        if (open) {
            EXPECT_EQ(open->text(), u"Download-Seite öffnen"_s);
            open->click();
            // Clicking the button passes exactly that page to the callback, once.
            EXPECT_EQ(opened_, QList<QUrl>{page});
        } else {
            box->close();
        }
        // The QPointer turns null once the box is deleted, so each case must leave no box behind
        // before the next one starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000));
    }
}

TEST_F(WidgetUpdatePresenterTest, ResultsAreTextsNotMarkup) {
    presenter_.ShowUpToDate(u"Kelvaro"_s, u"1.0"_s);
    QMessageBox* box = OnlyResult();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text().startsWith(u"Kelvaro ist auf dem neuesten Stand."_s));
    box->close();
    // Flushing the deferred deletion keeps the closed box from still counting when OnlyResult
    // looks for the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    presenter_.ShowNewerVersion({u"Kelvaro"_s, u"<b>2</b>"_s, u"1.0"_s, {}});
    box = OnlyResult();
    ASSERT_TRUE(box);
    // Plain text format shows "<b>2</b>" literally instead of rendering it as bold.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box->text().contains(u"<b>2</b>"_s));
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    presenter_.ShowError(u"Der Server meldet den Fehler 404."_s);
    box = OnlyResult();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_TRUE(box->text().contains(u"404"_s));
}

// A right-to-left override in a feed's version would show "(Sie haben 1.0)" reversed; the
// dialogs drop bidirectional controls from every outside text.
TEST_F(WidgetUpdatePresenterTest, BidiControlsInOutsideTextsAreDropped) {
    const QString rlo = QString(QChar(0x202E));
    // Combines an override, an embedding, an isolate and two marks, so each kind of bidirectional
    // control is dropped and not just U+202E.
    const QString controls = rlo + QChar(0x202B) + QChar(0x2067) + QChar(0x200F) + QChar(0x061C);
    presenter_.ShowNewerVersion(
        {u"Kel"_s + controls + u"varo"_s, u"2.0"_s + rlo, u"1"_s + controls + u".0"_s, {}});
    QMessageBox* box = OnlyResult();
    ASSERT_TRUE(box);
    // Every control is gone from the name and both versions, leaving the sentence exactly as with
    // clean input.
    EXPECT_EQ(box->text(), u"Eine neue Version von Kelvaro ist verfügbar: 2.0 (Sie haben 1.0)."_s);
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    presenter_.ShowError(u"Fehler in "_s + rlo + u"Zeile 1"_s);
    box = OnlyResult();
    ASSERT_TRUE(box);
    // The error text is checked too, with its override removed and its words kept in place.
    EXPECT_TRUE(box->text().endsWith(u"Fehler in Zeile 1"_s)) << box->text().toStdString();
    box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    presenter_.ShowUpToDate(rlo + u"Kelvaro"_s, rlo + u"1.0"_s);
    box = OnlyResult();
    ASSERT_TRUE(box);
    // The up-to-date text also loses the override in front of both the name and the version.
    EXPECT_FALSE(box->text().contains(rlo));
}

TEST_F(WidgetUpdatePresenterTest, ProgressCancelsOnlyWhenTheUserDoes) {
    int cancels = 0;
    presenter_.ShowProgress([&] { ++cancels; });
    auto dialogs = Visible<QProgressDialog>(WidgetUpdatePresenter::kProgressName);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_FALSE(dialogs[0]->isModal());
    auto* button = dialogs[0]->findChild<QPushButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), u"Abbrechen"_s);
    // A click on the dialog's only button counts as the user's cancel and calls the callback once.
    button->click();
    EXPECT_EQ(cancels, 1);

    // Hiding must not call the callback. After a second show and hide the count stays at 1, and no
    // progress dialog remains visible.
    presenter_.HideProgress();
    presenter_.ShowProgress([&] { ++cancels; });
    presenter_.HideProgress();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(Visible<QProgressDialog>(WidgetUpdatePresenter::kProgressName).isEmpty());
}

}  // namespace
}  // namespace rb

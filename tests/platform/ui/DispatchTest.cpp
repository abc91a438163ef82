/*
 * Tests Dispatch, which runs a callable and routes what it throws. End exceptions stop it
 * silently; other RuntimeExceptions go to the registered Application's Event_UnhandledException;
 * when that returns false or throws itself, a message is shown and Quitting() becomes true.
 * RecordingApp records each class name and can be set to decline or to throw. The fixture
 * registers it after RuntimeInit and unregisters it in TearDown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "mock/FakeServices.h"
#include "platform/base/RuntimeException.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"

namespace {

class RecordingApp : public rb::Application {
  public:
    // Returning handled tells Dispatch whether the exception was dealt with; false leads to the
    // message and quit.
    bool Event_UnhandledException(const rb::RuntimeException& error) override {
        seen << error.ClassName();
        if (throwInHandler) throw rb::NilObjectException();
        return handled;
    }
    QStringList seen;
    bool handled = true;
    bool throwInHandler = false;
};

class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int argc = 0;
        rb::RuntimeInit(argc, nullptr);
        rb::RuntimeRegisterAppObject(&app);
    }
    void TearDown() override { rb::RuntimeRegisterAppObject(nullptr); }
    RecordingApp app;
    FakeServices machine;
    // The reference is declared after machine, and members initialise in declaration order, so it
    // binds to an already built FakeServices.
    QStringList& messages = machine.desktop.messages;
};

TEST_F(DispatchTest, EndExceptionsEndTheHandlerQuietly) {
    // Dispatch returns false whenever the callable threw, even an end exception that is otherwise
    // ignored.
    EXPECT_FALSE(rb::Dispatch([] { throw rb::EndException(); }));
    EXPECT_FALSE(rb::Dispatch([] { throw rb::ThreadEndException(); }));
    EXPECT_TRUE(app.seen.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(rb::Quitting());
}

TEST_F(DispatchTest, OtherRuntimeExceptionsReachTheApplication) {
    EXPECT_FALSE(rb::Dispatch([] { throw rb::NilObjectException(); }));
    EXPECT_EQ(app.seen, QStringList{QStringLiteral("NilObjectException")});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(rb::Quitting());
}

TEST_F(DispatchTest, UnhandledFallsBackToMessageAndQuit) {
    app.handled = false;
    rb::Dispatch([] { throw rb::IllegalCastException(); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("IllegalCastException")));
    EXPECT_TRUE(rb::Quitting());
}

TEST_F(DispatchTest, ExceptionInsideTheHandlerGetsTheDefaultHandling) {
    app.throwInHandler = true;
    rb::Dispatch([] { throw rb::OutOfBoundsException(); });
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(rb::Quitting());
}

TEST_F(DispatchTest, ResultFallsBackWhenTheHandlerFails) {
    // DispatchResult gives the callable's value, or the fallback when it threw.
    EXPECT_TRUE(rb::DispatchResult<bool>([] { return true; }, false));
    EXPECT_FALSE(rb::DispatchResult<bool>([]() -> bool { throw rb::NilObjectException(); }, false));
}

TEST(RuntimeExceptionTest, CarriesMessageNumberAndStack) {
    try {
        throw rb::IOException(QStringLiteral("disk gone"), 5);
    } catch (const rb::RuntimeException& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("IOException"));
        EXPECT_EQ(e.Message, QStringLiteral("disk gone"));
        EXPECT_EQ(e.ErrorNumber, 5);
        EXPECT_FALSE(e.Stack.isEmpty());
        // what() joins the class name and message with ": ".
        EXPECT_STREQ(e.what(), "IOException: disk gone");
    }
}

TEST(CastTest, NilAndWrongClassRaise) {
    struct A {
        virtual ~A() = default;
    };
    struct B : A {};
    A a;
    B b;
    // A is polymorphic, so a B reached through an A* keeps B as its dynamic type. Null raises
    // NilObjectException, a plain A raises IllegalCastException, and a real B comes back as the
    // same pointer.
    EXPECT_THROW(rb::Cast<B>(static_cast<A*>(nullptr)), rb::NilObjectException);
    EXPECT_THROW(rb::Cast<B>(&a), rb::IllegalCastException);
    EXPECT_EQ(rb::Cast<B>(static_cast<A*>(&b)), &b);
}

}  // namespace

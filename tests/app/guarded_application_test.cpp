// An exception escaping an event's handling is shown, and the program goes on.

#include "ProjectFixture.h"
#include "app/GuardedApplication.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <stdexcept>

namespace {

// Checks that deliverGuarded passes on the result of the callable it runs, and that an exception
// leaving it is turned into an error message and a false result. A database error is shown below
// the catalogue's caption. A plain exception without a language is shown with its own text.
class GuardedApplicationTest : public testsupport::ProjectTest {};

} // namespace

TEST_F(GuardedApplicationTest, EscapingErrorsAreShownNotFatal)
{
    platform::ScriptedPrompts prompts;
    // A prompt that does not fit the script becomes a test failure with its description.
    prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    const QString caption = dm->language.caption(core::TXT(2445));
    ASSERT_FALSE(caption.isEmpty());

    EXPECT_TRUE(deliverGuarded([] { return true; }, &prompts, &dm->language));

    prompts.expectMessage(caption + QStringLiteral("\nStatement failed (x): database or disk is full"),
                          platform::Prompts::Icon::Error);
    EXPECT_FALSE(deliverGuarded([]() -> bool { throw db::Error(QStringLiteral("Statement failed (x): database or disk is full")); },
                                &prompts, &dm->language));

    prompts.expectMessage(QStringLiteral("bad things"), platform::Prompts::Icon::Error);
    EXPECT_FALSE(deliverGuarded([]() -> bool { throw std::runtime_error("bad things"); }, &prompts, nullptr));

    // A real statement of the catalogue failing inside a delivery.
    dm->s1.failStatement(0);
    prompts.expectMessage(caption, platform::Prompts::Icon::Error);
    EXPECT_FALSE(deliverGuarded([this] { return dm->s1.scalar(QStringLiteral("SELECT 1")).isValid(); }, &prompts, &dm->language));
    EXPECT_TRUE(dm->s1.scalar(QStringLiteral("SELECT 1")).isValid()) << "the connection works again";
    EXPECT_EQ(prompts.remaining(), 0);
}

// The language chooser window, driven without a modal loop.

#include "TempHome.h"
#include "app/TfrmConfig.h"
#include "core/Language.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

// Every test works on shipped data installed afresh in SetUp, with language 1 selected, so a test
// may change the files and the current language.
class ChooserTest : public testsupport::HomeTest {
protected:
    core::ProductFolder product;
    platform::Settings settings;
    platform::ScriptedPrompts prompts;
    core::Language language;
    db::Database lng;

    void SetUp() override
    {
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        const auto r = core::installShippedData(testsupport::shippedFolder(), product, settings);
        // A fatal failure here also keeps the test body from running, so no test goes on with a
        // half-installed product folder.
        ASSERT_TRUE(r.errors.isEmpty());
        lng = db::Database::open(product.languagePath(), QStringLiteral("korupe"));
        language.select(lng, 1);
    }
};

} // namespace

TEST_F(ChooserTest, SwitchesToEnglishAndSaysSoInEnglish)
{
    TfrmConfig chooser(language, lng, product.language2Path(), QStringLiteral("korupe"), prompts);
    chooser.show();
    ASSERT_EQ(chooser.languageCount(), 2);
    EXPECT_EQ(chooser.selectedIndex(), 0);
    // The index counts from 0 and the language ids from 1: index 1 is language 2, the value
    // checked in current() and DefLng below.
    chooser.select(1);
    db::Database english = db::Database::open(product.languagePath(), QStringLiteral("korupe"));
    // Read straight from the table with LangID 2, because the language object is still at 1 here
    // and would give the caption in the old language.
    const QString expected = english.scalar(QStringLiteral("SELECT Caption FROM Lang WHERE LabelID = 283 AND LangID = 2")).toString();
    prompts.expectMessage(expected);
    // A real click on the button, found by its object name, so the connection to its handler is
    // tested too; the other tests call the handler directly.
    QTest::mouseClick(chooser.findChild<QToolButton*>(QStringLiteral("AdvGlowButton1")), Qt::LeftButton);
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_EQ(language.current(), 2);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // Opens the file anew to prove that the choice was stored and not just held in memory.
    EXPECT_EQ(db::Database::open(product.language2Path(), QStringLiteral("korupe"))
                  .scalar(QStringLiteral("SELECT DefLng FROM GenelAyar")).toInt(), 2);
}

// Nothing is selected here, so the chooser still stands on the current language when it is
// confirmed.
TEST_F(ChooserTest, SameLanguageClosesWithoutMessage)
{
    TfrmConfig chooser(language, lng, product.language2Path(), QStringLiteral("korupe"), prompts);
    chooser.show();
    chooser.AdvGlowButton1Click();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST_F(ChooserTest, UnwritableSettingsFileKeepsTheChooserOpen)
{
    // Read-only for the owner, so storing the choice fails.
    QFile::setPermissions(product.language2Path(), QFile::ReadOwner);
    TfrmConfig chooser(language, lng, product.language2Path(), QStringLiteral("korupe"), prompts);
    chooser.show();
    chooser.select(1);
    // The expected text is taken in language 1: the failed write must leave the language
    // unswitched, as the last check confirms.
    prompts.expectMessage(language.caption(core::TXT(362)));
    chooser.AdvGlowButton1Click();
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(language.current(), 1);
}

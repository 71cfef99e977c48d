// The about box and the splash window on the shipped texts.

#include "ProjectFixture.h"
#include "app/TSplashScreen.h"
#include "app/Tfrm_Abaout.h"
#include "core/Startup.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using core::TXT;

class AboutBoxTest : public testsupport::ProjectTest {};

TEST_F(AboutBoxTest, ShowFillsTheTextsAndOkCloses)
{
    // The language is selected before the dialog is built, so each pass compares a fresh window
    // with the captions of that language.
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        dm->language.select(dm->lng, language);
        Tfrm_Abaout about(*dm);
        about.show();
        EXPECT_EQ(about.HTMLabel1->text(), core::aboutHtml(*dm));
        EXPECT_TRUE(about.HTMLabel1->text().contains(QStringLiteral("TALO Soft ")));
        // The label holds HTML, so the caption is escaped before the search; a plain "&" in it
        // would appear as "&amp;".
        EXPECT_TRUE(about.HTMLabel1->text().contains(dm->language.caption(TXT(256)).toHtmlEscaped()));
        EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("AdvGlowButton1"))->text(), dm->language.caption(TXT(210)));
        EXPECT_EQ(about.windowTitle(), dm->language.caption(TXT(259)));
        QTest::mouseClick(about.AdvGlowButton1, Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
        // Accepted shows that the button closed the dialog by accepting it, not merely by hiding
        // it.
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
}

TEST_F(AboutBoxTest, SplashShowsTheVersionLines)
{
    TSplashScreen splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    splash.show();
    // FormShow is called by hand after show() and is given the data module whose version lines the
    // label must match.
    splash.FormShow(*dm);
    EXPECT_EQ(splash.HTMLabel1->text(), core::splashHtml(*dm));
    EXPECT_TRUE(splash.HTMLabel1->text().startsWith(QStringLiteral("<P align=\"center\">TaloSoft </P>")));
    EXPECT_EQ(splash.HTMLabel1->textFormat(), Qt::RichText);
}

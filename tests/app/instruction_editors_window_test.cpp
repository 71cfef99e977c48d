// The e-mail, C macro and serial message editors: created once with the main window's
// dialogs, they fill the element editing's hooks.

#include "WindowFixture.h"
#include "ladder/ElementEditing.h"
#include "ladder/HelpPanel.h"
#include "ladder/Tfrm_EmailSend.h"
#include "ladder/Tfrm_Formul.h"
#include "ladder/Tfrm_message.h"

namespace {

class InstructionEditorsWindowTest : public testsupport::WindowTest {};

TEST_F(InstructionEditorsWindowTest, CreatedOnceAndHooked)
{
    form->frmInstructionEditors();
    form->frmInstructionEditors();
    EXPECT_EQ(form->findChildren<ladder::Tfrm_EmailSend*>().size(), 1);
    EXPECT_EQ(form->findChildren<ladder::Tfrm_Formul*>().size(), 1);
    EXPECT_EQ(form->findChildren<ladder::Tfrm_message*>().size(), 1);
    EXPECT_EQ(form->findChildren<ladder::TForm6*>().size(), 1);
    const ladder::ElementEditing::Hooks& h = form->editing().hooks;
    EXPECT_TRUE(h.EmailSend);
    EXPECT_TRUE(h.Formul);
    EXPECT_TRUE(h.Message);
}

} // namespace

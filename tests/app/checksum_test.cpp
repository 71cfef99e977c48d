// The checksum row of NetworkList: made on first use, one row, never a label.

#include "ProjectFixture.h"
#include "app/TForm1.h"
#include "core/NewProject.h"
#include "core/ProjectSchema.h"
#include "platform/prompts/ScriptedPrompts.h"

namespace {

// Works on a freshly created project with a form over it, and looks at the checksum both through
// the form's two methods and directly in the table.
class ChecksumTest : public testsupport::ProjectTest {
protected:
    void SetUp() override
    {
        testsupport::ProjectTest::SetUp();
        // The project has to exist before the form is used, because the checksum row lives in its
        // database; a failed creation ends the set-up here.
        ASSERT_TRUE(core::YeniProjeYap(*dm, home.file("p/Test.vrp")).created);
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        form = std::make_unique<TForm1>(*dm, state, settings, prompts);
    }

    // NetNo = 0 separates the checksum row from labels that share NetLayerNo 1500.
    int checksumRows() { return count("SELECT count(*) FROM NetworkList WHERE NetLayerNo = 1500 AND NetNo = 0"); }

    // Declared before the form, so it is destroyed after the form that was given it.
    platform::ScriptedPrompts prompts;
    std::unique_ptr<TForm1> form;
};

TEST_F(ChecksumTest, CreatedOnFirstUseAndKeptUnique)
{
    // A subprogram whose key is 1500 has labels with NetLayerNo 1500 too; they are not it.
    dm->DBNetworkekle(102, 1500, 1, "Label of subprogram 1500");
    EXPECT_EQ(checksumRows(), 0);

    // The steps build on each other: the first read creates an empty row, a store fills it, and
    // the second store must replace the value without adding a row.
    const struct {
        const char* step;
        const char* store;   // nullptr: read only
        const char* read;
    } steps[] = {
        {"never built", nullptr, ""},
        {"first build", "1A2B3C4D", "1A2B3C4D"},
        {"read again", nullptr, "1A2B3C4D"},
        {"second build", "DEADBEEF", "DEADBEEF"},
    };
    for (const auto& s : steps) {
        // Cleared in each step, so the check below proves that neither storing nor reading marks
        // the project as modified.
        state.projectModified = false;
        if (s.store)
            form->ProjeChekSumKaydet(s.store);
        EXPECT_EQ(form->ProjeChekSumVer(), s.read) << s.step;
        EXPECT_EQ(checksumRows(), 1) << s.step;
        EXPECT_FALSE(state.projectModified) << s.step;
    }
    db::Query q(dm->D1, "SELECT NetHeight, NetNotes FROM NetworkList WHERE NetLayerNo = 1500 AND NetNo = 0");
    q.open();
    EXPECT_EQ(q.rows().front().asInteger("NetHeight"), 0);
    EXPECT_TRUE(q.rows().front().isNull("NetNotes"));
    EXPECT_EQ(dm->D1.scalar("SELECT NetCaption FROM NetworkList WHERE NetLayerNo = 1500 AND NetNo = 1").toString(),
              "Label of subprogram 1500");

    // Labels are the rows with NetNo not 0; deleting those of subprogram 1500 keeps the row.
    EXPECT_EQ(count("SELECT count(*) FROM NetworkList WHERE NetNo <> 0"), 2);
    // Of the two labels only the one added above belongs to 1500, hence one deleted row.
    EXPECT_EQ(core::schema::deleteSubprogramLabels(dm->D1, 1500), 1);
    EXPECT_EQ(checksumRows(), 1);
    EXPECT_EQ(form->ProjeChekSumVer(), "DEADBEEF");
}

TEST_F(ChecksumTest, StoredFirstWithoutReading)
{
    // No read comes first here, so storing must create the row by itself.
    form->ProjeChekSumKaydet("00C0FFEE");
    EXPECT_EQ(checksumRows(), 1);
    EXPECT_EQ(form->ProjeChekSumVer(), "00C0FFEE");
}

} // namespace

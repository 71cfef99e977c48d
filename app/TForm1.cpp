#include "app/TForm1.h"

#include "core/ProjectChecksum.h"
#include "core/ProjectUpgrade.h"
#include "core/Texts.h"
#include "platform/prompts/Prompts.h"

using core::TXT;

TForm1::TForm1(core::TDM1& dm, core::ProcessState& state, platform::Settings& settings, platform::Prompts& prompts,
               QWidget* parent)
    : QMainWindow(parent), dm_(dm), state_(state), settings_(settings), prompts_(prompts)
{
    setObjectName(QStringLiteral("Form1"));
}

bool TForm1::YeniProjeYap(const QString& projectPath)
{
    const core::NewProjectResult result = core::YeniProjeYap(dm_, projectPath, newProjectHooks);
    if (!result.created)
        prompts_.message(result.error, platform::Prompts::Icon::Error);
    return result.created;
}

bool TForm1::VersiyonDuzelt(const QString& mode)
{
    const core::UpgradeResult result = core::VersiyonDuzelt(dm_, mode);
    if (!result.ok)
        prompts_.message(dm_.textOf(TXT(607)).Caption, platform::Prompts::Icon::Error);
    return result.ok;
}

QString TForm1::ProjeChekSumVer() { return core::ProjeChekSumVer(dm_.D1); }

void TForm1::ProjeChekSumKaydet(const QString& checksum) { core::ProjeChekSumKaydet(dm_.D1, checksum); }

#pragma once
// The real build of the project open in the data module: the build driver with the product
// folder's build files and a program folder of the caller's. For the test programs that link
// the build (the compiler's and the hardware configuration's).

#include "compiler/BuildDriver.h"
#include "compiler/BuildErrors.h"
#include "core/ProductFolder.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>
#include <QString>

namespace testsupport {

inline compiler::BuildSetup buildSetup(const core::ProductFolder& product, const QString& programFolder, int revision)
{
    compiler::BuildSetup s;
    s.revision = revision;
    s.productFolder = product.root();
    s.programFolder = programFolder;
    return s;
}

// kind 0: controller build, 1: simulator build. The driver's error list goes to `errors`.
inline compiler::BuildOutcome runBuild(core::TDM1& dm, platform::Prompts& prompts, const compiler::BuildSetup& setup,
                                       int kind = 0, compiler::BuildErrorList* errors = nullptr)
{
    compiler::BuildDriver driver(dm.D1, dm.s1, dm.language, prompts);
    compiler::BuildOutcome r = driver.maincompiler(kind, setup);
    if (errors)
        *errors = driver.errors();
    return r;
}

// The texts of the error list, one a line.
inline QString errorTexts(const compiler::BuildErrorList& errors)
{
    QStringList out;
    for (const compiler::Thata& t : errors.entries())
        out << t.text;
    return out.join(QLatin1Char('\n'));
}

// A build meant to succeed: a failure shows the driver's messages, its error list (KId:text)
// and the program text.
inline compiler::BuildOutcome expectBuilt(core::TDM1& dm, platform::Prompts& prompts, const compiler::BuildSetup& setup,
                                          int kind = 0)
{
    compiler::BuildErrorList errors;
    compiler::BuildOutcome r = runBuild(dm, prompts, setup, kind, &errors);
    QStringList faults;
    for (const compiler::Thata& t : errors.entries())
        faults << QString::number(t.KId) + QLatin1Char(':') + t.text;
    EXPECT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                           << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                           << r.programText.join(QLatin1Char('\n')).toStdString();
    return r;
}

inline bool haveCrossCompiler() { return !QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty(); }

} // namespace testsupport

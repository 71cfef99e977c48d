#pragma once
// A product folder with the shipped files, the data module connected to it, and helpers to
// count rows in the working copy.

#include "TempHome.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/ShippedData.h"
#include "core/TDM1.h"
#include "platform/db/Database.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <memory>

namespace testsupport {

class ProjectTest : public HomeTest {
protected:
    void SetUp() override
    {
        // Discovery stays on loopback in every test, window tests included.
        settings.setValue(QString::fromLatin1(platform::keys::kPlcDiscoveryBroadcast), QStringLiteral("127.255.255.255"));
        settings.setValue(QString::fromLatin1(platform::keys::kPlcDiscoveryLocalAddresses), QStringLiteral("127.0.0.1"));
        const core::InstallResult r = core::installShippedData(shippedFolder(), product, settings);
        ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join(QLatin1Char('\n')).toStdString();
        dm = std::make_unique<core::TDM1>(product, settings, state);
        dm->connectStartup();
    }

    // The product folder's catalogue, for a test that authors catalogue rows.
    db::Database catalogue() { return db::Database::open(product.cataloguePath(), QStringLiteral("529164zk")); }

    // Parameter templates of an instruction, appended to the catalogue in the given order.
    void addTemplates(int kid, const QList<int>& pids)
    {
        db::Database c = catalogue();
        for (int pid : pids)
            c.insert(QStringLiteral("prmt"), {QStringLiteral("pid"), QStringLiteral("kid")}, {pid, kid});
    }

    int count(const QString& sql, const QVariantList& params = {}) { return dm->D1.scalar(sql, params).toInt(); }

    core::ProductFolder product{core::ProductFolder::defaultRoot()};
    platform::Settings settings;
    core::ProcessState state;
    std::unique_ptr<core::TDM1> dm;
};

} // namespace testsupport

// The object server as its callers see it: open order, collections, names, component applications,
// device faults, values, the network service device, per-instance settings, templates
// and their import, and a damaged database.
// One program past 600 lines on purpose: CTest runs this one program against SQLite and against PostgreSQL,
// so every object-server rule here runs on both stores without a second list of tests.
#include "ObjectServerWorld.h"
#include "platform/base/ShownText.h"
#include "platform/objectserver/Dialect.h"
#include "platform/objectserver/ObjectServerFactory.h"
#include "platform/objectserver/SqlDatabase.h"
#include "platform/objectserver/SqlObjectServer.h"
#include "platform/objectserver/StoreLocation.h"
#include "platform/objectserver/ValueFormats.h"
#include "platform/registry/LonWorksInstallation.h"
#include "platform/registry/RegistryStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <map>
#include <thread>

using namespace objectservertest;
using lns::Ptr;

namespace {

qint32 Err(lns::ErrorCode code)
{
    return lns::ObjectServerError(code);
}

struct Session {
    std::unique_ptr<lns::ObjectServer> server;
    Ptr<lns::Network> network;
    Ptr<lns::System> system;

    lns::SqlObjectServer& sqlServer() { return *dynamic_cast<lns::SqlObjectServer*>(server.get()); }
    Ptr<lns::AppDevice> device(const QString& name, const QString& subsystem = Floor)
    {
        return system->SystemSubsystems()->Item(subsystem)->SubsystemAppDevices()->Item(name);
    }
    Ptr<lns::NetworkVariable> nv(const QString& deviceName, const QString& nvName)
    {
        return device(deviceName)->DeviceInterface()->InterfaceNetworkVariables()->NvCollectionItem(nvName);
    }
    Ptr<lns::DeviceTemplates> templates() { return system->SystemTemplateLibrary()->TemplateLibraryDeviceTemplates(); }
};

// Opens the object server, the network and its system, as the plug-in's connection does.
Session OpenSession(const QString& lonWorksPath, const QString& network = Network)
{
    Session s;
    s.server = lns::CreateObjectServer(lonWorksPath);
    s.server->OpenObjectServer();
    s.network = s.server->Networks()->Item(network);
    s.network->OpenNetwork();
    s.system = s.network->NetworkSystems()->Item(1);
    s.system->OpenSystem();
    return s;
}

QString XifText(const lns::xif::InterfaceDefinition& d)
{
    QStringList pairs;
    for (int i = 0; i < 16; i += 2)
        pairs.append(d.programId.mid(i, 2));
    QString text =
        QStringLiteral("File: test.xif\nCopyright (c) tests\nRun on 2024-01-01\n%1\n*\n").arg(pairs.join(':'));
    for (const auto& nv : d.networkVariables)
        text += QStringLiteral("NV %1 %2 %3 %4 %5%6\n")
                    .arg(nv.index)
                    .arg(nv.name, nv.typeName)
                    .arg(nv.size)
                    .arg(nv.input ? QStringLiteral("IN") : QStringLiteral("OUT"),
                         nv.config ? QStringLiteral(" CONFIG") : QString());
    for (const auto& o : d.lonMarkObjects)
        text +=
            QStringLiteral("OBJ %1 %2 \"%3\" %4\n").arg(o.index).arg(o.name, o.displayName).arg(quint16(o.profileKey));
    return text;
}

// Runs one statement on the test's PostgreSQL store, beside the object server's connection.
void RunOnStore(const QString& statement)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("beside"));
        db.setConnectOptions(lns::sql::ConnectOptions(
            lns::sql::ConnectionKeywords(qEnvironmentVariable(lns::sql::ObjectServerEnvironment))));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(statement))
            QWARN(qPrintable(db.lastError().text() + query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("beside"));
}

}  // namespace

class TestObjectServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void databaseIsCreatedOnOpen_data();
    void databaseIsCreatedOnOpen();
    void damagedDatabaseIsRefused_data();
    void damagedDatabaseIsRefused();
    void olderSchemaIsUpgraded();
    void operationsNeedWhatTheyRunOn_data();
    void operationsNeedWhatTheyRunOn();
    void closingTheNetworkClosesItsSystem();
    void collections_data();
    void collections();
    void namesMustBeUnique_data();
    void namesMustBeUnique();
    void componentAppsAtEveryScope_data();
    void componentAppsAtEveryScope();
    void deviceFaults_data();
    void deviceFaults();
    void refusedTextLeavesTheValue_data();
    void refusedTextLeavesTheValue();
    void deviceStatus_data();
    void deviceStatus();
    void valuesInFormats_data();
    void valuesInFormats();
    void eachHandleHasItsOwnFormat();
    void devicesShareDefinitionsNotValues();
    void networkServiceDeviceInterface_data();
    void networkServiceDeviceInterface();
    void settingsBelongToTheInstance();
    void systemValuesKeepTheLastSet();
    void lostConnectionFailsThenReconnects();
    void conflictsAreRunAgain_data();
    void unusableServerIsReported_data();
    void unusableServerIsReported();
    void conflictsAreRunAgain();
    void storeChoice_data();
    void storeChoice();
    void settingsAreShownWithoutPasswords_data();
    void settingsAreShownWithoutPasswords();
    void templates();
    void importXif_data();
    void importXif();
    void systemProperties_data();
    void systemProperties();
    void writersTakingTurnsLoseNothing();

private:
    // One per test function, so that on PostgreSQL each starts on an empty database.
    std::unique_ptr<testsupport::TestEnvironment> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<lns::admin::ObjectServerAdmin> m_admin;
    QString path() const { return m_dir->path(); }
};

void TestObjectServer::init()
{
    m_env = std::make_unique<testsupport::TestEnvironment>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_admin = std::make_unique<lns::admin::ObjectServerAdmin>(m_dir->path());
    BuildDemo(*m_admin);
}

void TestObjectServer::cleanup()
{
    m_admin.reset();
    m_dir.reset();
    m_env.reset();
}

void TestObjectServer::databaseIsCreatedOnOpen_data()
{
    QTest::addColumn<QString>("existingFolder");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("no folder yet") << ""
                                   << "ObjectServer";
    QTest::newRow("folder exists") << "ObjectServer"
                                   << "ObjectServer";
    QTest::newRow("folder exists in other case") << "OBJECTSERVER"
                                                 << "OBJECTSERVER";
}

void TestObjectServer::databaseIsCreatedOnOpen()
{
    if (objectservertest::OnPostgres())
        QSKIP("the checks of a SQLite file");
    QFETCH(QString, existingFolder);
    QFETCH(QString, expectedFolder);
    QTemporaryDir fresh;
    const QString installation = fresh.path() + QStringLiteral("/LonWorks");
    if (!existingFolder.isEmpty())
        QVERIFY(QDir().mkpath(installation + QLatin1Char('/') + existingFolder));

    auto server = lns::CreateObjectServer(installation);
    QVERIFY(!server->ObjectServerIsOpen());
    QVERIFY(!QFile::exists(installation + QLatin1Char('/') + expectedFolder + QStringLiteral("/objectserver.sqlite")));
    server->OpenObjectServer();
    QVERIFY(server->ObjectServerIsOpen());
    const QString file = installation + QLatin1Char('/') + expectedFolder + QStringLiteral("/objectserver.sqlite");
    QVERIFY(QFile::exists(file));
    QCOMPARE(lns::ObjectServerDatabasePath(installation), file);
    QCOMPARE(server->Networks()->Count(), 0);
}

void TestObjectServer::damagedDatabaseIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("text instead of a database") << "text";
    QTest::newRow("database header, then noise") << "header";
    QTest::newRow("database cut short") << "truncated";
    QTest::newRow("a folder where the file belongs") << "folder";
    QTest::newRow("database of another schema") << "schema";
    QTest::newRow("empty file") << "empty";
}

void TestObjectServer::damagedDatabaseIsRefused()
{
    if (objectservertest::OnPostgres())
        QSKIP("the checks of a SQLite file");
    QFETCH(QString, damage);
    const QString file = lns::ObjectServerDatabasePath(path());
    m_admin.reset();  // the last connection folds the write-ahead log into the file
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    if (damage == QLatin1String("text")) {
        WriteFile(file, QByteArray("networks: Demo\n").repeated(200));
    } else if (damage == QLatin1String("header")) {
        QByteArray bytes("SQLite format 3", 16);
        for (int i = 0; i < 8192; ++i)
            bytes.append(static_cast<char>((i * 7919) & 0xFF));
        WriteFile(file, bytes);
    } else if (damage == QLatin1String("truncated")) {
        QFile f(file);
        QVERIFY(f.size() > 3 * 4096);
        QVERIFY(f.resize(2 * 4096));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
    } else if (damage == QLatin1String("empty")) {
        QFile f(file);
        QVERIFY(f.resize(0));
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'")));
            QCOMPARE(query.numRowsAffected(), 1);
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }

    auto server = lns::CreateObjectServer(path());
    QCOMPARE(ErrorOf([&] { server->OpenObjectServer(); }), Err(lns::ErrDatabase));
    QVERIFY(!server->ObjectServerIsOpen());
    QCOMPARE(ErrorOf([&] { server->Networks(); }), Err(lns::ErrNotOpen));
    QCOMPARE(ErrorOf([&] { lns::admin::ObjectServerAdmin again(path()); }), Err(lns::ErrDatabase));
    // Reported, never rebuilt: an empty file stays empty.
    if (damage == QLatin1String("empty"))
        QCOMPARE(QFileInfo(file).size(), 0);
}

void TestObjectServer::olderSchemaIsUpgraded()
{
    if (objectservertest::OnPostgres())
        QSKIP("the checks of a SQLite file");
    const auto ref = Device(QStringLiteral("Thermostat 1"));
    m_admin->setNvText(ref, QStringLiteral("nciSetPts"), QStringLiteral("23,25,27,21,19,17"));
    m_admin.reset();
    {
        // The file as the first schema left it: devices without the stored-value fault, no history.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(lns::ObjectServerDatabasePath(path()));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE devices DROP COLUMN stores_other_value")));
        QVERIFY(query.exec(QStringLiteral("DROP TABLE nv_changes")));
        QVERIFY(query.exec(QStringLiteral("UPDATE meta SET value = '1' WHERE key = 'schema'")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));

    m_admin = std::make_unique<lns::admin::ObjectServerAdmin>(path());
    QCOMPARE(m_admin->nvText(ref, QStringLiteral("nciSetPts")), QStringLiteral("23,25,27,21,19,17"));
    m_admin->setDeviceFaults(ref, {.storesOtherValue = true});
    QVERIFY(m_admin->deviceFaults(ref).storesOtherValue);
    m_admin->setDeviceFaults(ref, {});
    // A write is recorded from then on.
    Session s = OpenSession(path());
    s.nv(QStringLiteral("Thermostat 1"), QStringLiteral("nciSetPts"))
        ->SetNvFormattedValue(QStringLiteral("23,25,27,20,19,17"));
    const QList<lns::NvChange> history = s.network->NetworkChanges({});
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].fields, QStringLiteral("occupied_heat 21 -> 20"));
}

void TestObjectServer::operationsNeedWhatTheyRunOn_data()
{
    QTest::addColumn<QString>("step");
    for (const char* step : {"Networks before OpenObjectServer",
                             "NetworkInterfaces before OpenObjectServer",
                             "ObjectServerComponentApps before OpenObjectServer",
                             "SelectNetworkInterface before OpenObjectServer",
                             "OpenNetwork after CloseObjectServer",
                             "NetworkSystems of a closed network",
                             "OpenSystem while its network is closed",
                             "SystemNetworkServiceDevice while the network is closed",
                             "SystemSubsystems of a closed system",
                             "SystemComponentApps of a closed system",
                             "SystemTemplateLibrary of a closed system",
                             "SystemImportFolder of a closed system",
                             "SetSystemOptionFlag on a closed system",
                             "SetSystemOptionValue on a closed system",
                             "SetSystemTuningValue on a closed system",
                             "a variable's value after CloseSystem",
                             "a variable's write after CloseNetwork",
                             "a device's state after CloseObjectServer",
                             "template component apps after CloseSystem",
                             "subsystem devices after CloseSystem"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

void TestObjectServer::operationsNeedWhatTheyRunOn()
{
    QFETCH(QString, step);
    Session s = OpenSession(path());
    auto nv = s.nv(QStringLiteral("Thermostat 1"), QStringLiteral("nciSetPts"));
    auto device = s.device(QStringLiteral("Thermostat 1"));
    auto subsystem = s.system->SystemSubsystems()->Item(1);
    auto templ = s.templates()->DeviceTemplatesItem(Template);
    auto networkInterface = s.server->NetworkInterfaces()->Item(1);

    const std::map<QString, std::function<void()>> steps{
        {"Networks before OpenObjectServer",
         [&] {
             s.server->CloseObjectServer();
             s.server->Networks();
         }},
        {"NetworkInterfaces before OpenObjectServer",
         [&] {
             s.server->CloseObjectServer();
             s.server->NetworkInterfaces();
         }},
        {"ObjectServerComponentApps before OpenObjectServer",
         [&] {
             s.server->CloseObjectServer();
             s.server->ObjectServerComponentApps();
         }},
        {"SelectNetworkInterface before OpenObjectServer",
         [&] {
             s.server->CloseObjectServer();
             s.server->SelectNetworkInterface(networkInterface);
         }},
        {"OpenNetwork after CloseObjectServer",
         [&] {
             s.server->CloseObjectServer();
             s.network->OpenNetwork();
         }},
        {"NetworkSystems of a closed network",
         [&] {
             s.network->CloseNetwork();
             s.network->NetworkSystems();
         }},
        {"OpenSystem while its network is closed",
         [&] {
             s.network->CloseNetwork();
             s.system->OpenSystem();
         }},
        {"SystemNetworkServiceDevice while the network is closed",
         [&] {
             s.network->CloseNetwork();
             s.system->SystemNetworkServiceDevice();
         }},
        {"SystemSubsystems of a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SystemSubsystems();
         }},
        {"SystemComponentApps of a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SystemComponentApps();
         }},
        {"SystemTemplateLibrary of a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SystemTemplateLibrary();
         }},
        {"SystemImportFolder of a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SystemImportFolder();
         }},
        {"SetSystemOptionFlag on a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SetSystemOptionFlag(true);
         }},
        {"SetSystemOptionValue on a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SetSystemOptionValue(0);
         }},
        {"SetSystemTuningValue on a closed system",
         [&] {
             s.system->CloseSystem();
             s.system->SetSystemTuningValue(200);
         }},
        {"a variable's value after CloseSystem",
         [&] {
             s.system->CloseSystem();
             nv->NvFormattedValue();
         }},
        {"a variable's write after CloseNetwork",
         [&] {
             s.network->CloseNetwork();
             nv->SetNvFormattedValue(QStringLiteral("1,2,3,4,5,6"));
         }},
        {"a device's state after CloseObjectServer",
         [&] {
             s.server->CloseObjectServer();
             device->DeviceState();
         }},
        {"template component apps after CloseSystem",
         [&] {
             s.system->CloseSystem();
             templ->TemplateComponentApps();
         }},
        {"subsystem devices after CloseSystem",
         [&] {
             s.system->CloseSystem();
             subsystem->SubsystemAppDevices();
         }},
    };
    QVERIFY(steps.count(step) == 1);
    QCOMPARE(ErrorOf(steps.at(step)), Err(lns::ErrNotOpen));
}

void TestObjectServer::closingTheNetworkClosesItsSystem()
{
    Session s = OpenSession(path());
    QVERIFY(s.network->NetworkIsOpen());
    QVERIFY(s.system->SystemIsOpen());
    s.network->CloseNetwork();
    QVERIFY(!s.network->NetworkIsOpen());
    QVERIFY(!s.system->SystemIsOpen());
    s.network->OpenNetwork();
    QVERIFY(!s.system->SystemIsOpen());
    s.system->OpenSystem();
    QVERIFY(s.system->SystemIsOpen());
    s.server->CloseObjectServer();
    QVERIFY(!s.network->NetworkIsOpen());
    QVERIFY(!s.system->SystemIsOpen());
}

void TestObjectServer::collections_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("expected");  // empty: ErrItemNotFound
    QTest::addColumn<int>("count");

    const struct {
        const char* collection;
        int count;
        const char* first;
        const char* last;
    } collections[] = {
        {"networks", 2, "Demo", "Second"},
        {"subsystems", 2, "Floor 1", "Floor 2"},
        {"devices", 2, "Thermostat 1", "Thermostat 2"},
        {"variables", 10, "nciSetPts", "nciMinVer"},
        {"LonMark objects", 2, "NodeObject", "FanCoil"},
        {"templates", 2, "KR5M-HU", "Spare"},
        {"network interfaces", 2, "LON1", "LON2"},
        {"template devices", 3, "Thermostat 1", "Basement"},
        {"component apps", 2, "Configure", "Monitor"},
    };
    for (const auto& c : collections) {
        const QString name = QString::fromLatin1(c.collection);
        QTest::addRow("%s: first by position", c.collection)
            << name << QVariant(1) << QString::fromLatin1(c.first) << c.count;
        QTest::addRow("%s: last by position", c.collection)
            << name << QVariant(c.count) << QString::fromLatin1(c.last) << c.count;
        QTest::addRow("%s: by name", c.collection)
            << name << QVariant(QString::fromLatin1(c.last)) << QString::fromLatin1(c.last) << c.count;
        QTest::addRow("%s: position 0", c.collection) << name << QVariant(0) << QString() << c.count;
        QTest::addRow("%s: past the end", c.collection) << name << QVariant(c.count + 1) << QString() << c.count;
        QTest::addRow("%s: negative position", c.collection) << name << QVariant(-1) << QString() << c.count;
        QTest::addRow("%s: unknown name", c.collection)
            << name << QVariant(QStringLiteral("Nowhere")) << QString() << c.count;
        QTest::addRow("%s: name in other case", c.collection)
            << name << QVariant(QString::fromLatin1(c.last).toLower()) << QString() << c.count;
    }
}

void TestObjectServer::collections()
{
    QFETCH(QString, collection);
    QFETCH(QVariant, key);
    QFETCH(QString, expected);
    QFETCH(int, count);

    m_admin->createNetwork(
        {QStringLiteral("Second"), QString(), 0, QStringLiteral("System 1"), false, QStringLiteral("LON2")});
    m_admin->addSubsystem(Network, QStringLiteral("Floor 2"));
    m_admin->addTemplate(Network, QStringLiteral("Spare"), ThermostatInterface(QStringLiteral("8000D3550004040C")));
    m_admin->addDevice(Network, {QStringLiteral("Floor 2"), QStringLiteral("Basement"), Template, {}});
    Session s = OpenSession(path());
    auto apps = s.templates()->DeviceTemplatesItem(Template)->TemplateComponentApps();
    apps->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 7);
    apps->ComponentAppsAdd(QStringLiteral("Monitor"), QStringLiteral("A.B"), 28);

    const bool byName = key.typeId() == QMetaType::QString;
    const QString name = key.toString();
    const int index = key.toInt();
    std::function<int()> countOf;
    std::function<QString()> item;
    if (collection == QLatin1String("networks")) {
        auto c = s.server->Networks();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->Item(name) : c->Item(index))->NetworkName(); };
    } else if (collection == QLatin1String("subsystems")) {
        auto c = s.system->SystemSubsystems();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->Item(name) : c->Item(index))->Name(); };
    } else if (collection == QLatin1String("devices")) {
        auto c = s.system->SystemSubsystems()->Item(Floor)->SubsystemAppDevices();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->Item(name) : c->Item(index))->Name(); };
    } else if (collection == QLatin1String("variables")) {
        auto c = s.device(QStringLiteral("Thermostat 1"))->DeviceInterface()->InterfaceNetworkVariables();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->NvCollectionItem(name) : c->Item(index))->Name(); };
    } else if (collection == QLatin1String("LonMark objects")) {
        auto c = s.device(QStringLiteral("Thermostat 1"))->DeviceInterface()->InterfaceLonMarkObjects();
        countOf = [c] { return c->LonMarkObjectsCount(); };
        item = [=] { return (byName ? c->LonMarkObjectsItem(name) : c->LonMarkObjectsItem(index))->Name(); };
    } else if (collection == QLatin1String("templates")) {
        auto c = s.templates();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->DeviceTemplatesItem(name) : c->DeviceTemplatesItem(index))->TemplateName(); };
    } else if (collection == QLatin1String("network interfaces")) {
        auto c = s.server->NetworkInterfaces();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->Item(name) : c->Item(index))->InterfaceName(); };
    } else if (collection == QLatin1String("template devices")) {
        auto c = s.templates()->DeviceTemplatesItem(Template)->TemplateAppDevices();
        countOf = [c] { return c->Count(); };
        item = [=] { return (byName ? c->Item(name) : c->Item(index))->Name(); };
    } else {
        countOf = [apps] { return apps->ComponentAppsCount(); };
        item = [=] { return (byName ? apps->ComponentAppsItem(name) : apps->ComponentAppsItem(index))->Name(); };
    }

    QCOMPARE(countOf(), count);
    if (expected.isEmpty()) {
        QCOMPARE(ErrorOf([&] { item(); }), Err(lns::ErrItemNotFound));
    } else {
        QCOMPARE(item(), expected);
    }
}

void TestObjectServer::namesMustBeUnique_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    const int inUse = Err(lns::ErrNameInUse);
    const int invalid = Err(lns::ErrInvalidName);
    QTest::newRow("template name taken") << "template" << inUse;
    QTest::newRow("template without a name") << "template unnamed" << invalid;
    QTest::newRow("object server app name taken") << "app 1" << inUse;
    QTest::newRow("system app name taken") << "app 2" << inUse;
    QTest::newRow("template app name taken") << "app 3" << inUse;
    QTest::newRow("LonMark object app name taken") << "app 4" << inUse;
    QTest::newRow("app without a name") << "app unnamed" << invalid;
    QTest::newRow("same app name in another collection") << "app elsewhere" << 0;
    QTest::newRow("network name taken") << "network" << inUse;
    QTest::newRow("network interface name taken") << "interface" << inUse;
    QTest::newRow("subsystem name taken") << "subsystem" << inUse;
    QTest::newRow("device name taken in its subsystem") << "device" << inUse;
    QTest::newRow("device name free in another subsystem") << "device elsewhere" << 0;
}

void TestObjectServer::namesMustBeUnique()
{
    QFETCH(QString, step);
    QFETCH(int, error);
    Session s = OpenSession(path());
    auto lmo = s.templates()
                   ->DeviceTemplatesItem(Template)
                   ->TemplateInterface()
                   ->InterfaceLonMarkObjects()
                   ->LonMarkObjectsItem(QStringLiteral("FanCoil"));
    const std::map<int, Ptr<lns::ComponentApps>> apps{
        {1, s.server->ObjectServerComponentApps()},
        {2, s.system->SystemComponentApps()},
        {3, s.templates()->DeviceTemplatesItem(Template)->TemplateComponentApps()},
        {4, lmo->LonMarkObjectComponentApps()}};
    for (const auto& [scope, collection] : apps)
        collection->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("Other.PlugIn"), 7);
    m_admin->addSubsystem(Network, QStringLiteral("Floor 2"));

    const std::map<QString, std::function<void()>> steps{
        {"template", [&] { s.templates()->DeviceTemplatesAdd(Template, 1); }},
        {"template unnamed", [&] { s.templates()->DeviceTemplatesAdd(QString(), 1); }},
        {"app 1", [&] { apps.at(1)->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 28); }},
        {"app 2", [&] { apps.at(2)->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 28); }},
        {"app 3", [&] { apps.at(3)->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 28); }},
        {"app 4", [&] { apps.at(4)->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 28); }},
        {"app unnamed", [&] { apps.at(3)->ComponentAppsAdd(QStringLiteral(""), QStringLiteral("A.B"), 28); }},
        {"app elsewhere",
         [&] {
             s.templates()
                 ->DeviceTemplatesAdd(QStringLiteral("Other"), 1)
                 ->TemplateComponentApps()
                 ->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 7);
         }},
        {"network", [&] { m_admin->createNetwork({Network}); }},
        {"interface", [&] { m_admin->createNetworkInterface(QStringLiteral("LON1")); }},
        {"subsystem", [&] { m_admin->addSubsystem(Network, Floor); }},
        {"device",
         [&] {
             m_admin->addDevice(Network, {Floor, QStringLiteral("Thermostat 1"), Template, {}});
         }},
        {"device elsewhere",
         [&] {
             m_admin->addDevice(Network, {QStringLiteral("Floor 2"), QStringLiteral("Thermostat 1"), Template, {}});
         }},
    };
    QVERIFY(steps.count(step) == 1);
    QCOMPARE(ErrorOf(steps.at(step)), error);
}

void TestObjectServer::componentAppsAtEveryScope_data()
{
    QTest::addColumn<int>("scope");
    QTest::newRow("object server") << 1;
    QTest::newRow("system") << 2;
    QTest::newRow("template") << 3;
    QTest::newRow("LonMark object of a template") << 4;
}

void TestObjectServer::componentAppsAtEveryScope()
{
    QFETCH(int, scope);
    auto collectionOf = [scope](Session& s) -> Ptr<lns::ComponentApps> {
        switch (scope) {
        case 1: return s.server->ObjectServerComponentApps();
        case 2: return s.system->SystemComponentApps();
        case 3: return s.templates()->DeviceTemplatesItem(Template)->TemplateComponentApps();
        default:
            return s.templates()
                ->DeviceTemplatesItem(Template)
                ->TemplateInterface()
                ->InterfaceLonMarkObjects()
                ->LonMarkObjectsItem(QStringLiteral("FanCoil"))
                ->LonMarkObjectComponentApps();
        }
    };
    {
        Session s = OpenSession(path());
        auto apps = collectionOf(s);
        QCOMPARE(apps->ComponentAppsCount(), 0);
        auto first =
            apps->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("KR5MHUConfigure.LNSPlugInAPI"), 28);
        apps->ComponentAppsAdd(QStringLiteral("Browse"), QStringLiteral("Other.Browser"), 7)->SetAppIsDefault(true);
        apps->ComponentAppsAdd(QStringLiteral("Configure (1)"), QStringLiteral("KR5MHUConfigure.LNSPlugInAPI"), 7);
        first->SetAppCommandId(13);
        first->SetAppDescription(QStringLiteral("Configure the KR5M-HU"));
        first->SetAppIsDefault(true);
        first->SetAppVersion(QStringLiteral("1.0.0"));
        first->SetAppManufacturerId(QStringLiteral("Kestrova"));
        QCOMPARE(apps->ComponentAppsCount(), 3);
    }
    // Another object server on the same database sees all of it.
    Session s = OpenSession(path());
    auto apps = collectionOf(s);
    QCOMPARE(apps->ComponentAppsCount(), 3);
    auto app = apps->ComponentAppsItem(1);
    QCOMPARE(app->Name(), QStringLiteral("Configure"));
    QCOMPARE(app->AppProgId(), QStringLiteral("KR5MHUConfigure.LNSPlugInAPI"));
    QCOMPARE(app->AppObjectClass(), 28);
    QCOMPARE(app->AppCommandId(), 13);
    QCOMPARE(app->AppDescription(), QStringLiteral("Configure the KR5M-HU"));
    QVERIFY(app->AppIsDefault());
    QCOMPARE(app->AppVersion(), QStringLiteral("1.0.0"));
    QCOMPARE(app->AppManufacturerId(), QStringLiteral("Kestrova"));
    QVERIFY(apps->ComponentAppsItem(QStringLiteral("Browse"))->AppIsDefault());
    QVERIFY(!apps->ComponentAppsItem(3)->AppIsDefault());

    // Removal by position closes the gap.
    apps->ComponentAppsRemove(2);
    QCOMPARE(apps->ComponentAppsCount(), 2);
    QCOMPARE(apps->ComponentAppsItem(2)->Name(), QStringLiteral("Configure (1)"));
    QCOMPARE(ErrorOf([&] { apps->ComponentAppsItem(QStringLiteral("Browse")); }), Err(lns::ErrItemNotFound));
    QCOMPARE(ErrorOf([&] { apps->ComponentAppsRemove(3); }), Err(lns::ErrItemNotFound));
    apps->ComponentAppsRemove(1);
    QCOMPARE(ErrorOf([&] { app->AppCommandId(); }), Err(lns::ErrItemNotFound));
    QCOMPARE(ErrorOf([&] { app->SetAppIsDefault(false); }), Err(lns::ErrItemNotFound));

    const auto listed = m_admin->componentApps(Network);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, QStringLiteral("Configure (1)"));
}

void TestObjectServer::deviceFaults_data()
{
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<bool>("refusesWrites");
    QTest::addColumn<bool>("storesOtherValue");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("error");
    const int noAnswer = Err(lns::ErrDeviceCommunication);
    QTest::newRow("unreachable: read") << true << false << false << "read" << noAnswer;
    QTest::newRow("unreachable: write") << true << false << false << "write" << noAnswer;
    QTest::newRow("unreachable: state") << true << false << false << "state" << noAnswer;
    QTest::newRow("unreachable and refusing: write") << true << true << false << "write" << noAnswer;
    QTest::newRow("refuses writes: write") << false << true << false << "write" << Err(lns::ErrWriteFailed);
    QTest::newRow("refuses writes: read") << false << true << false << "read" << 0;
    QTest::newRow("refuses writes: state") << false << true << false << "state" << 0;
    QTest::newRow("stores another value: write") << false << false << true << "write" << 0;
    QTest::newRow("stores another value: read") << false << false << true << "read" << 0;
    QTest::newRow("stores another value, refusing: write")
        << false << true << true << "write" << Err(lns::ErrWriteFailed);
    QTest::newRow("healthy: write") << false << false << false << "write" << 0;
    QTest::newRow("template variable: read") << false << false << false << "template read" << noAnswer;
    QTest::newRow("template variable: write") << false << false << false << "template write" << noAnswer;
}

void TestObjectServer::deviceFaults()
{
    QFETCH(bool, unreachable);
    QFETCH(bool, refusesWrites);
    QFETCH(bool, storesOtherValue);
    QFETCH(QString, operation);
    QFETCH(int, error);
    const auto ref = Device(QStringLiteral("Thermostat 1"));
    m_admin->setNvText(ref, QStringLiteral("nciSetPts"), QStringLiteral("23,25,27,21,19,17"));
    lns::admin::DeviceFaults faults;
    faults.unreachable = unreachable;
    faults.refusesWrites = refusesWrites;
    faults.storesOtherValue = storesOtherValue;
    m_admin->setDeviceFaults(ref, faults);
    QCOMPARE(m_admin->deviceFaults(ref).storesOtherValue, storesOtherValue);
    const QByteArray before = m_admin->nvRaw(ref, QStringLiteral("nciSetPts"));

    Session s = OpenSession(path());
    auto nv = operation.startsWith(QLatin1String("template"))
                  ? s.templates()
                        ->DeviceTemplatesItem(Template)
                        ->TemplateInterface()
                        ->InterfaceNetworkVariables()
                        ->NvCollectionItem(QStringLiteral("nciSetPts"))
                  : s.nv(QStringLiteral("Thermostat 1"), QStringLiteral("nciSetPts"));
    const QString written = QStringLiteral("22,24,26,20,18,16");
    QString read;
    const qint32 result = ErrorOf([&] {
        if (operation.endsWith(QLatin1String("read")))
            read = nv->NvFormattedValue();
        else if (operation.endsWith(QLatin1String("write")))
            nv->SetNvFormattedValue(written);
        else
            s.device(QStringLiteral("Thermostat 1"))->DeviceState();
    });
    QCOMPARE(result, error);
    const QString now = m_admin->nvText(ref, QStringLiteral("nciSetPts"));
    if (operation == QLatin1String("write") && error == 0 && storesOtherValue) {
        // The device keeps the written bytes with the last one altered.
        const QByteArray kept = m_admin->nvRaw(ref, QStringLiteral("nciSetPts"));
        m_admin->setNvText(ref, QStringLiteral("nciSetPts"), written);
        QByteArray expected = m_admin->nvRaw(ref, QStringLiteral("nciSetPts"));
        expected[expected.size() - 1] = char(expected.back() ^ 0x01);
        QCOMPARE(kept, expected);
    } else if (operation == QLatin1String("write") && error == 0)
        QCOMPARE(now, written);
    else
        QCOMPARE(m_admin->nvRaw(ref, QStringLiteral("nciSetPts")), before);
    if (operation == QLatin1String("read") && error == 0)
        QCOMPARE(read, QStringLiteral("23,25,27,21,19,17"));
}

void TestObjectServer::refusedTextLeavesTheValue_data()
{
    QTest::addColumn<QString>("nv");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("five set points") << "nciSetPts"
                                     << "SNVT_temp_setpt#SI"
                                     << "1,2,3,4,5";
    QTest::newRow("set point not a number") << "nciSetPts"
                                            << "SNVT_temp_setpt#US"
                                            << "70,70,x,70,70,70";
    QTest::newRow("set point out of range") << "nciSetPts"
                                            << "SNVT_temp_setpt"
                                            << "23,25,27,21,19,999";
    QTest::newRow("time with a blank") << "nciSndHrtBt"
                                       << "SNVT_time_sec"
                                       << "60 ";
    QTest::newRow("hvac unknown name") << "nciHvacType"
                                       << "SNVT_hvac_type"
                                       << "HVT_BOILER";
    QTest::newRow("INT too large") << "nciMajVer"
                                   << "INT"
                                   << "300";
    QTest::newRow("RAW too many bytes") << "nciSccModel"
                                        << "RAW"
                                        << "41\t12\t0";
    QTest::newRow("format of another size") << "nciSndHrtBt"
                                            << "SNVT_temp_setpt"
                                            << "1,2,3,4,5,6";
    QTest::newRow("unknown format") << "nciMajVer"
                                    << "SNVT_unheard_of"
                                    << "1";
}

void TestObjectServer::refusedTextLeavesTheValue()
{
    QFETCH(QString, nv);
    QFETCH(QString, format);
    QFETCH(QString, text);
    const auto ref = Device(QStringLiteral("Thermostat 1"));
    const QByteArray before = QByteArray(m_admin->nvRaw(ref, nv).size(), '\x05');
    m_admin->setNvRaw(ref, nv, before);
    Session s = OpenSession(path());
    auto variable = s.nv(QStringLiteral("Thermostat 1"), nv);
    variable->SetNvFormatSpec(format);
    QCOMPARE(ErrorOf([&] { variable->SetNvFormattedValue(text); }), Err(lns::ErrFormatFailed));
    QCOMPARE(m_admin->nvRaw(ref, nv), before);
}

void TestObjectServer::deviceStatus_data()
{
    QTest::addColumn<bool>("commissioned");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("test");
    QTest::newRow("configured online") << true << 4 << 0;
    QTest::newRow("not commissioned") << false << 2 << 0;
    QTest::newRow("soft offline") << true << 12 << 0;
    QTest::newRow("bypass, failed test") << true << 140 << 3;
    QTest::newRow("unknown state") << true << 5 << -1;
}

void TestObjectServer::deviceStatus()
{
    QFETCH(bool, commissioned);
    QFETCH(int, state);
    QFETCH(int, test);
    const auto ref = Device(QStringLiteral("Thermostat 2"));
    m_admin->setDeviceFaults(ref, {commissioned, state, test, false, false});
    Session s = OpenSession(path());
    auto device = s.device(QStringLiteral("Thermostat 2"));
    QCOMPARE(device->DeviceCommissioned(), commissioned);
    QCOMPARE(device->DeviceState(), state);
    QCOMPARE(device->TestDevice(), test);
    QCOMPARE(device->DeviceProgramId(), ProgramId);
    QCOMPARE(device->DeviceTemplate()->TemplateName(), Template);
    // The other device keeps its own data.
    QCOMPARE(s.device(QStringLiteral("Thermostat 1"))->DeviceState(), 4);
    const auto back = m_admin->deviceFaults(ref);
    QCOMPARE(back.commissioned, commissioned);
    QCOMPARE(back.stateCode, state);
    QCOMPARE(back.testResult, test);
}

void TestObjectServer::valuesInFormats_data()
{
    QTest::addColumn<QString>("nv");
    QTest::addColumn<QString>("writeFormat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readFormat");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set points in C, read in F") << "nciSetPts"
                                                << "SNVT_temp_setpt#SI"
                                                << "23,25,27,21,19,17"
                                                << "SNVT_temp_setpt#US"
                                                << "73.4,77,80.6,69.8,66.2,62.6";
    QTest::newRow("set points in F, read in C") << "nciSetPts"
                                                << "SNVT_temp_setpt#US"
                                                << "73.4,77,80.6,69.8,66.2,62.6"
                                                << "SNVT_temp_setpt"
                                                << "23,25,27,21,19,17";
    QTest::newRow("set points, one invalid") << "nciSetPts"
                                             << "SNVT_temp_setpt"
                                             << "INVALID,25,27,21,19,17"
                                             << "SNVT_temp_setpt#US"
                                             << "INVALID,77,80.6,69.8,66.2,62.6";
    QTest::newRow("heartbeat") << "nciSndHrtBt"
                               << "SNVT_time_sec"
                               << "6553.4"
                               << "RAW"
                               << "255\t254";
    QTest::newRow("hvac type") << "nciHvacType"
                               << "SNVT_hvac_type"
                               << "HVT_FAN_COIL"
                               << "INT"
                               << "1";
    QTest::newRow("version as INT") << "nciMajVer"
                                    << "INT"
                                    << "-3"
                                    << "RAW"
                                    << "253";
    QTest::newRow("model code through RAW") << "nciSccModel"
                                            << "RAW"
                                            << "41\t12"
                                            << "RAW"
                                            << "41\t12";
}

void TestObjectServer::valuesInFormats()
{
    QFETCH(QString, nv);
    QFETCH(QString, writeFormat);
    QFETCH(QString, text);
    QFETCH(QString, readFormat);
    QFETCH(QString, expected);
    Session s = OpenSession(path());
    auto variable = s.nv(QStringLiteral("Thermostat 1"), nv);
    variable->SetNvAccessOption(0);
    variable->SetNvFormatSpec(writeFormat);
    variable->SetNvFormattedValue(text);
    QCOMPARE(variable->NvFormattedValue(), text);
    variable->SetNvFormatSpec(readFormat);
    QCOMPARE(variable->NvFormatSpec(), readFormat);
    QCOMPARE(variable->NvFormattedValue(), expected);
}

void TestObjectServer::eachHandleHasItsOwnFormat()
{
    m_admin->setNvText(Device(QStringLiteral("Thermostat 1")), QStringLiteral("nciSetPts"),
                       QStringLiteral("23,25,27,21,19,17"));
    Session s = OpenSession(path());
    auto variables = s.device(QStringLiteral("Thermostat 1"))->DeviceInterface()->InterfaceNetworkVariables();
    auto imperial = variables->NvCollectionItem(QStringLiteral("nciSetPts"));
    auto plain = variables->NvCollectionItem(QStringLiteral("nciSetPts"));
    auto raw = variables->Item(1);
    QCOMPARE(imperial->NvFormatSpec(), QStringLiteral("SNVT_temp_setpt"));
    QCOMPARE(imperial->NvTypeName(), QStringLiteral("SNVT_temp_setpt"));
    imperial->SetNvFormatSpec(QStringLiteral("SNVT_temp_setpt#US"));
    raw->SetNvFormatSpec(QStringLiteral("RAW"));
    QCOMPARE(plain->NvFormatSpec(), QStringLiteral("SNVT_temp_setpt"));
    QCOMPARE(imperial->NvFormattedValue(), QStringLiteral("73.4,77,80.6,69.8,66.2,62.6"));
    QCOMPARE(plain->NvFormattedValue(), QStringLiteral("23,25,27,21,19,17"));
    QCOMPARE(raw->NvFormattedValue(), QStringLiteral("8\t252\t9\t196\t10\t140\t8\t52\t7\t108\t6\t164"));
    // A fresh handle starts again from the type name.
    QCOMPARE(variables->NvCollectionItem(QStringLiteral("nciSetPts"))->NvFormatSpec(),
             QStringLiteral("SNVT_temp_setpt"));
}

void TestObjectServer::devicesShareDefinitionsNotValues()
{
    Session s = OpenSession(path());
    auto one = s.device(QStringLiteral("Thermostat 1"));
    auto two = s.device(QStringLiteral("Thermostat 2"));
    auto templateInterface = s.templates()->DeviceTemplatesItem(Template)->TemplateInterface();
    QCOMPARE(one->DeviceInterface()->InterfaceNetworkVariables()->Count(),
             templateInterface->InterfaceNetworkVariables()->Count());

    one->DeviceInterface()
        ->InterfaceNetworkVariables()
        ->NvCollectionItem(QStringLiteral("nciMinOutTm"))
        ->SetNvFormattedValue(QStringLiteral("12.5"));
    QCOMPARE(two->DeviceInterface()
                 ->InterfaceNetworkVariables()
                 ->NvCollectionItem(QStringLiteral("nciMinOutTm"))
                 ->NvFormattedValue(),
             QStringLiteral("0"));
    QCOMPARE(m_admin->nvText(Device(QStringLiteral("Thermostat 1")), QStringLiteral("nciMinOutTm")),
             QStringLiteral("12.5"));

    auto objectOne = one->DeviceInterface()->InterfaceLonMarkObjects()->LonMarkObjectsItem(QStringLiteral("FanCoil"));
    auto objectTwo = two->DeviceInterface()->InterfaceLonMarkObjects()->LonMarkObjectsItem(2);
    auto templateObject = templateInterface->InterfaceLonMarkObjects()->LonMarkObjectsItem(QStringLiteral("FanCoil"));
    QCOMPARE(objectOne->LonMarkObjectProfileKey(), qint16(20010));
    QCOMPARE(objectOne->LonMarkObjectDisplayName(), QStringLiteral("Fan Coil Controller"));
    objectOne->SetLonMarkObjectMode(4);
    QCOMPARE(objectOne->LonMarkObjectMode(), qint16(4));
    QCOMPARE(objectTwo->LonMarkObjectMode(), qint16(0));
    QCOMPARE(templateObject->LonMarkObjectMode(), qint16(0));
    QCOMPARE(m_admin->lonMarkObjectMode(Device(QStringLiteral("Thermostat 1")), QStringLiteral("FanCoil")), qint16(4));
    m_admin->setLonMarkObjectMode(Device(QStringLiteral("Thermostat 2")), QStringLiteral("FanCoil"), 6);
    QCOMPARE(objectTwo->LonMarkObjectMode(), qint16(6));

    // From a LonMark object back to its device; a template's interface has none.
    QCOMPARE(objectOne->LonMarkObjectCollection()->CollectionInterface()->InterfaceDevice()->Name(),
             QStringLiteral("Thermostat 1"));
    QCOMPARE(ErrorOf([&] { templateInterface->InterfaceDevice(); }), Err(lns::ErrItemNotFound));
    // A device's LonMark object shows its template object's component applications.
    templateObject->LonMarkObjectComponentApps()->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"),
                                                                   28);
    QCOMPARE(objectTwo->LonMarkObjectComponentApps()->ComponentAppsItem(1)->Name(), QStringLiteral("Configure"));
}

void TestObjectServer::networkServiceDeviceInterface_data()
{
    QTest::addColumn<bool>("requiresInterface");
    QTest::newRow("system opens unattached") << false;
    QTest::newRow("system opens only attached") << true;
}

void TestObjectServer::networkServiceDeviceInterface()
{
    QFETCH(bool, requiresInterface);
    m_admin->setRequiresInterface(Network, requiresInterface);
    auto server = lns::CreateObjectServer(path());
    server->OpenObjectServer();
    auto network = server->Networks()->Item(Network);
    network->OpenNetwork();
    auto system = network->NetworkSystems()->Item(1);
    auto nsd = system->SystemNetworkServiceDevice();
    auto kept = nsd->NsdNetworkInterface();
    QVERIFY(kept);
    QCOMPARE(kept->InterfaceName(), QStringLiteral("LON1"));

    // Detaching is in the database at once, before anything else happens.
    nsd->SetNsdNetworkInterface(nullptr);
    QCOMPARE(m_admin->nsdInterface(Network), QString());
    QVERIFY(!nsd->NsdNetworkInterface());
    const qint32 unattached = ErrorOf([&] { system->OpenSystem(); });
    QCOMPARE(unattached, requiresInterface ? Err(lns::ErrNoNetworkInterface) : 0);
    QCOMPARE(system->SystemIsOpen(), !requiresInterface);

    // Putting it back is seen at once too, and the system then opens.
    nsd->SetNsdNetworkInterface(kept);
    QCOMPARE(m_admin->nsdInterface(Network), QStringLiteral("LON1"));
    system->OpenSystem();
    QVERIFY(system->SystemIsOpen());
}

void TestObjectServer::settingsBelongToTheInstance()
{
    auto first = lns::CreateObjectServer(path());
    auto second = lns::CreateObjectServer(path());
    first->SetRemoteMode(true);
    first->SetRemoteFlags(0x20);
    first->SetPreOpenOption(true);
    first->OpenObjectServer();
    second->OpenObjectServer();
    first->SelectNetworkInterface(first->NetworkInterfaces()->Item(QStringLiteral("LON1")));

    QVERIFY(first->RemoteMode());
    QVERIFY(!second->RemoteMode());
    QCOMPARE(first->RemoteFlags(), 0x20);
    QCOMPARE(second->RemoteFlags(), 0);
    auto& a = *dynamic_cast<lns::SqlObjectServer*>(first.get());
    auto& b = *dynamic_cast<lns::SqlObjectServer*>(second.get());
    QVERIFY(a.preOpenOption());
    QVERIFY(!b.preOpenOption());
    QCOMPARE(a.selectedNetworkInterface(), QStringLiteral("LON1"));
    QCOMPARE(b.selectedNetworkInterface(), QString());

    // Opening a network on one server opens nothing on the other.
    auto network = first->Networks()->Item(Network);
    network->OpenNetwork();
    QVERIFY(network->NetworkIsOpen());
    QVERIFY(!second->Networks()->Item(Network)->NetworkIsOpen());

    // The mode is chosen while closed; the flags may change any time.
    QCOMPARE(ErrorOf([&] { first->SetRemoteMode(false); }), Err(lns::ErrInvalidArgument));
    QCOMPARE(ErrorOf([&] { first->SetRemoteMode(true); }), 0);
    first->CloseObjectServer();
    first->SetRemoteMode(false);
    QVERIFY(!first->RemoteMode());
}

void TestObjectServer::systemValuesKeepTheLastSet()
{
    auto server = lns::CreateObjectServer(path());
    auto* sqlServer = dynamic_cast<lns::SqlObjectServer*>(server.get());
    QVERIFY(sqlServer);
    server->OpenObjectServer();
    auto network = server->Networks()->Item(Network);
    network->OpenNetwork();
    auto system = network->NetworkSystems()->Item(1);
    system->OpenSystem();
    system->SetSystemOptionFlag(true);
    system->SetSystemOptionValue(7);
    system->SetSystemOptionFlag(false);
    system->SetSystemTuningValue(200);
    QVERIFY(!sqlServer->systemOptionFlag(Network));
    QCOMPARE(sqlServer->systemOptionValue(Network), 7);
    QCOMPARE(sqlServer->systemTuningValue(Network), 200);
}

// The server ends this client's sessions (as a restart or a dropped link would): the call that finds
// its connection gone fails naming the server, and the next one connects again.
void TestObjectServer::lostConnectionFailsThenReconnects()
{
    if (!OnPostgres())
        QSKIP("a SQLite file has no connection to lose");
    auto server = lns::CreateObjectServer(path());
    server->OpenObjectServer();
    auto networks = server->Networks();
    QCOMPARE(networks->Count(), 1);
    const QString address = qEnvironmentVariable("LONWORKS_OBJECT_SERVER");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
        other.setConnectOptions(lns::sql::ConnectOptions(lns::sql::ConnectionKeywords(address)));
        QVERIFY(other.open());
        QSqlQuery end(other);
        QVERIFY(end.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                        " WHERE application_name = '%1' AND pid <> pg_backend_pid()")
                             .arg(QUrlQuery(QUrl(address)).queryItemValue(QStringLiteral("application_name")))));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    try {
        networks->Count();
        QFAIL("a lost connection answered");
    } catch (const com::ComError& e) {
        QCOMPARE(e.number(), Err(lns::ErrDatabase));
        QVERIFY2(e.description().contains(QUrl(address).toString()), qPrintable(e.description()));
    }
    QCOMPARE(networks->Count(), 1);
}

// Another client holds a row the write needs; then it either waits for the write lock that the object
// server holds (a deadlock) or commits a change that the write's serializable snapshot missed. Either
// way the server breaks the object server's statement or transaction off; the write runs again and
// its value is the one kept.
void TestObjectServer::conflictsAreRunAgain_data()
{
    QTest::addColumn<QString>("isolation");
    QTest::addColumn<QStringList>("other");  // its statements; the first before the write starts
    QTest::addColumn<bool>("transaction");   // a whole write transaction, else one statement
    QTest::addColumn<int>("rounds");         // how often the other takes the row, each a conflict of the write
    QTest::addColumn<QString>("failure");    // how the write ends, empty: written
    const QString systemRow = QStringLiteral("UPDATE systems SET network_mode = network_mode");
    QTest::newRow("deadlock in a transaction")
        << "" << QStringList{systemRow, QStringLiteral("SELECT pg_advisory_xact_lock(5240001)")} << true << 1 << "";
    QTest::newRow("serialization failure of a transaction")
        << "serializable" << QStringList{systemRow} << true << 1 << "";
    const QString valueRow = QStringLiteral("UPDATE device_nv_values SET value = value");
    QTest::newRow("serialization failure of one statement")
        << "serializable" << QStringList{valueRow} << false << 1 << "";
    // Five attempts in all, as the README promises: the write outlasts four conflicts, not eight.
    QTest::newRow("four conflicts, the fifth attempt writes")
        << "serializable" << QStringList{valueRow} << false << 4 << "";
    QTest::newRow("serialization failure that persists")
        << "serializable" << QStringList{valueRow} << false << 8 << " (tried 5 times)";
}

void TestObjectServer::conflictsAreRunAgain()
{
    if (!OnPostgres())
        QSKIP("SQLite has one writer at a time and no deadlocks");
    QFETCH(QString, isolation);
    QFETCH(QStringList, other);
    QFETCH(bool, transaction);
    QFETCH(int, rounds);
    QFETCH(QString, failure);
    const QString address = qEnvironmentVariable(lns::sql::ObjectServerEnvironment);
    m_admin->setNvRaw(Device(QStringLiteral("Thermostat 1")), QStringLiteral("nciSndHrtBt"), QByteArray(2, '\0'));
    QUrl url(address);
    if (!isolation.isEmpty()) {
        QUrlQuery query(url);
        const QString options = query.queryItemValue(QStringLiteral("options"), QUrl::FullyDecoded);
        query.removeAllQueryItems(QStringLiteral("options"));
        query.addQueryItem(QStringLiteral("options"),
                           options + QStringLiteral(" -c default_transaction_isolation=") + isolation);
        url.setQuery(query);
    }
    m_env->set(lns::sql::ObjectServerEnvironment, url.toString(QUrl::FullyEncoded));
    lns::admin::ObjectServerAdmin admin(path());
    Session s = OpenSession(path());
    const auto nv = [&] { return s.nv(QStringLiteral("Thermostat 1"), QStringLiteral("nciSndHrtBt")); };
    const QString before = nv()->NvFormattedValue();

    QSemaphore holding;
    QString otherError;
    std::thread client([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
            db.setConnectOptions(lns::sql::ConnectOptions(lns::sql::ConnectionKeywords(address)));
            QSqlQuery q(db);
            bool ok = db.open();
            for (int round = 0; round < rounds; ++round) {
                ok = ok && q.exec(QStringLiteral("BEGIN")) && q.exec(other.first());
                if (round == 0)
                    holding.release();
                QThread::msleep(300);  // the write is waiting for the row by now
                for (const QString& statement : other.mid(1))
                    ok = ok && q.exec(statement);
                ok = ok && q.exec(QStringLiteral("COMMIT"));
            }
            if (!ok)
                otherError = db.lastError().text() + q.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    });
    holding.acquire();
    QString failed;
    try {
        if (transaction)
            admin.setNetworkMode(Network, 1);
        else
            nv()->SetNvFormattedValue(QStringLiteral("7"));
    } catch (const com::ComError& e) {
        failed = e.description();
    }
    client.join();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    if (!failure.isEmpty()) {
        // Given up and reported, with the count of attempts as the message says it; the value is the old one.
        QVERIFY2(failed.endsWith(failure), qPrintable(failed));
        QCOMPARE(nv()->NvFormattedValue(), before);
    } else {
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        if (transaction)
            QCOMPARE(s.system->SystemNetworkMode(), 1);
        else
            QCOMPARE(nv()->NvFormattedValue(), QStringLiteral("7"));
    }
}

// A store that cannot be used fails the open with a message naming the server and the cause; nothing
// is written, and the same process opens a sound store afterwards.
void TestObjectServer::unusableServerIsReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::newRow("wrong address") << "database"
                                   << "database \"kr5m_no_such_database\" does not exist";
    QTest::newRow("server down") << "port"
                                 << "Is the server running";
    QTest::newRow("wrong password") << "password"
                                    << "password authentication failed for user \"kr5m_password\"";
    QTest::newRow("database of another schema version")
        << "schema" << QStringLiteral("its schema version 99 is not %1").arg(lns::sql::dialect::SchemaVersion);
}

void TestObjectServer::unusableServerIsReported()
{
    if (!OnPostgres())
        QSKIP("a server's faults; a file's are damagedDatabaseIsRefused");
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    const QString address = qEnvironmentVariable(lns::sql::ObjectServerEnvironment);
    QUrl url(address);
    QUrlQuery query(url);
    const auto replace = [&](const QString& key, const QString& value) {
        query.removeAllQueryItems(key);
        query.addQueryItem(key, value);
    };
    QTemporaryFile passwords;  // made readable by its owner only, as the client asks
    if (fault == QLatin1String("database")) {
        url.setPath(QStringLiteral("/kr5m_no_such_database"));
    } else if (fault == QLatin1String("port")) {
        replace(QStringLiteral("port"), QStringLiteral("5499"));
    } else if (fault == QLatin1String("password")) {
        QVERIFY(passwords.open());
        passwords.write("*:*:*:kr5m_password:wrong\n");
        passwords.close();
        m_env->set("PGPASSFILE", passwords.fileName());
        replace(QStringLiteral("user"), QStringLiteral("kr5m_password"));
    } else {
        RunOnStore(QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'"));
    }
    url.setQuery(query);
    m_env->set(lns::sql::ObjectServerEnvironment, url.toString(QUrl::FullyEncoded));
    try {
        lns::CreateObjectServer(path())->OpenObjectServer();
        QFAIL("an unusable store opened");
    } catch (const com::ComError& e) {
        QCOMPARE(e.number(), Err(lns::ErrDatabase));
        QVERIFY2(e.description().startsWith(QStringLiteral("Cannot open the object server database ") +
                                            QUrl(url).toString()),
                 qPrintable(e.description()));
        QVERIFY2(e.description().contains(cause), qPrintable(e.description()));
    }
    m_env->set(lns::sql::ObjectServerEnvironment, address);
    if (fault == QLatin1String("schema")) {
        QCOMPARE(m_admin->networkNames(), QStringList{Network});  // the refused open wrote nothing
        RunOnStore(
            QStringLiteral("UPDATE meta SET value = '%1' WHERE key = 'schema'").arg(lns::sql::dialect::SchemaVersion));
    }
    auto server = lns::CreateObjectServer(path());
    server->OpenObjectServer();
    QCOMPARE(server->Networks()->Count(), 1);
}

void TestObjectServer::storeChoice_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("registry");
    QTest::addColumn<QString>("uri");  // empty: the SQLite file
    QTest::addColumn<QStringList>("keywords");
    QTest::newRow("neither") << ""
                             << ""
                             << "" << QStringList{};
    QTest::newRow("environment") << "postgresql://tech@db.site:5433/lon"
                                 << ""
                                 << "postgresql://tech@db.site:5433/lon"
                                 << QStringList{"host=db.site", "port=5433", "dbname=lon", "user=tech"};
    QTest::newRow("registry") << ""
                              << " postgres:///lon?host=/run/pg&port=5499 "
                              << "postgres:///lon?host=/run/pg&port=5499"
                              << QStringList{"dbname=lon", "host=/run/pg", "port=5499"};
    QTest::newRow("environment before registry") << "postgresql://a/one"
                                                 << "postgresql://b/two"
                                                 << "postgresql://a/one" << QStringList{"host=a", "dbname=one"};
}

void TestObjectServer::storeChoice()
{
    QFETCH(QString, environment);
    QFETCH(QString, registry);
    QFETCH(QString, uri);
    QFETCH(QStringList, keywords);
    m_env->set(lns::sql::ObjectServerEnvironment, environment);
    if (!registry.isEmpty()) {
        registry::RegistryStore store(registry::Hive::LocalMachine);
        QVERIFY(store.createKey(QString::fromLatin1(registry::LonWorksKey)));
        QVERIFY(store.setValue(QString::fromLatin1(registry::LonWorksKey),
                               QString::fromLatin1(lns::sql::ObjectServerValue), registry::StringValue(registry)));
    }
    const lns::sql::StoreLocation location = lns::sql::ChooseStore(path());
    QCOMPARE(location.store, uri.isEmpty() ? lns::sql::Store::SQLite : lns::sql::Store::PostgreSQL);
    QCOMPARE(location.address, uri.isEmpty() ? lns::ObjectServerDatabasePath(path()) : uri);
    QStringList found;
    for (const auto& [key, value] : lns::sql::ConnectionKeywords(uri))
        found << key + QLatin1Char('=') + value;
    QCOMPARE(found, keywords);
}

// Whichever form gives a password, a setting as messages show it holds none, and the rest of it
// (which server, which database) is as given.
void TestObjectServer::settingsAreShownWithoutPasswords_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user and password") << "postgresql://tech:Sesame42@db.site:5433/lon"
                                       << "postgresql://tech:***@db.site:5433/lon";
    QTest::newRow("password holding @ and :") << "postgres://tech:Se@s:me@db.site/lon"
                                              << "postgres://tech:***@db.site/lon";
    QTest::newRow("in the query") << "postgresql://127.0.0.1:5493/lon1?user=u&password=Sesame42"
                                  << "postgresql://127.0.0.1:5493/lon1?user=u&password=***";
    QTest::newRow("in the query, first, and ssl's")
        << "postgresql:///lon?password=Sesame42&host=/run/pg&sslpassword=Open%20Sesame"
        << "postgresql:///lon?password=***&host=/run/pg&sslpassword=***";
    QTest::newRow("key percent-encoded, in capitals") << "postgresql://h/lon?PASS%77ord=Sesame42&port=5432"
                                                      << "postgresql://h/lon?PASS%77ord=***&port=5432";
    QTest::newRow("both forms at once") << "postgresql://u:One@h1,h2/lon?password=Two"
                                        << "postgresql://u:***@h1,h2/lon?password=***";
    QTest::newRow("keywords") << "host=127.0.0.1 port=5493 password=Sesame42 dbname=lon"
                              << "host=127.0.0.1 port=5493 password=*** dbname=lon";
    QTest::newRow("keywords, quoted with blanks and escapes") << "host=h password = 'Open \\'Sesame\\' 42' user=u"
                                                              << "host=h password = *** user=u";
    QTest::newRow("nothing to hide") << "postgresql:///lon?host=/run/pg&user=password"
                                     << "postgresql:///lon?host=/run/pg&user=password";
    QTest::newRow("a file") << "/var/lib/lon/objectserver.sqlite"
                            << "/var/lib/lon/objectserver.sqlite";
}

void TestObjectServer::settingsAreShownWithoutPasswords()
{
    QFETCH(QString, setting);
    QFETCH(QString, shown);
    QCOMPARE(shown::WithoutPasswords(setting), shown);
}

void TestObjectServer::templates()
{
    Session s = OpenSession(path());
    auto templates = s.templates();
    QCOMPARE(templates->DeviceTemplatesFindByProgramId(ProgramId.toLower())->TemplateName(), Template);
    QCOMPARE(ErrorOf([&] { templates->DeviceTemplatesFindByProgramId(QStringLiteral("8000D35500040400")); }),
             Err(lns::ErrItemNotFound));
    auto added = templates->DeviceTemplatesAdd(QStringLiteral("Empty"), 1);
    QCOMPARE(added->TemplateProgramId(), QString());
    QCOMPARE(added->TemplateInterface()->InterfaceNetworkVariables()->Count(), 0);
    QCOMPARE(added->TemplateAppDevices()->Count(), 0);
    // A template without interface is not found by an empty program ID.
    QCOMPARE(ErrorOf([&] { templates->DeviceTemplatesFindByProgramId(QString()); }), Err(lns::ErrItemNotFound));
    added->TemplateComponentApps()->ComponentAppsAdd(QStringLiteral("Configure"), QStringLiteral("A.B"), 7);
    QCOMPARE(templates->Count(), 2);

    // A template in use stays; an unused one goes with its component applications.
    QCOMPARE(ErrorOf([&] { templates->DeviceTemplatesRemove(Template); }), Err(lns::ErrInvalidArgument));
    templates->DeviceTemplatesRemove(QStringLiteral("Empty"));
    QCOMPARE(templates->Count(), 1);
    QCOMPARE(ErrorOf([&] { added->TemplateProgramId(); }), Err(lns::ErrItemNotFound));
    QCOMPARE(ErrorOf([&] { templates->DeviceTemplatesRemove(QStringLiteral("Empty")); }), Err(lns::ErrItemNotFound));
    QVERIFY(m_admin->componentApps(Network).isEmpty());
    QCOMPARE(templates->DeviceTemplatesItem(Template)->TemplateAppDevices()->Count(), 2);
}

void TestObjectServer::importXif_data()
{
    QTest::addColumn<QString>("files");
    QTest::addColumn<bool>("imported");
    QTest::newRow("XIF and XFB") << "both" << true;
    QTest::newRow("XIF and XFB, file name in other case") << "both, lower-case xif" << true;
    QTest::newRow("XIF and XFB, path with backslashes in other case") << "both, backslash path" << true;
    QTest::newRow("XIF missing") << "xfb only" << false;
    QTest::newRow("XFB missing") << "xif only" << false;
    QTest::newRow("XFB damaged") << "damaged xfb" << false;
    QTest::newRow("program IDs differ") << "different ids" << false;
    QTest::newRow("XIF is not an XIF") << "bad xif" << false;
}

void TestObjectServer::importXif()
{
    QFETCH(QString, files);
    QFETCH(bool, imported);
    const QString folder = path() + QStringLiteral("/Import");
    QDir().mkpath(folder);
    const QString xif = folder + (files.contains(QLatin1String("lower-case")) ? QStringLiteral("/model.xif")
                                                                              : QStringLiteral("/MODEL.XIF"));
    const QString xfb = lns::xif::XfbPathOf(xif);
    const auto definition = ThermostatInterface(QStringLiteral("8000D3550004040C"));
    if (files != QLatin1String("xfb only"))
        WriteFile(xif, files == QLatin1String("bad xif") ? QByteArray("hello\n") : XifText(definition).toUtf8());
    if (files != QLatin1String("xif only")) {
        lns::xif::WriteXfb(files == QLatin1String("different ids")
                               ? ThermostatInterface(QStringLiteral("8000D3550004040D"))
                               : definition,
                           xfb);
        if (files == QLatin1String("damaged xfb")) {
            QFile f(xfb);
            QVERIFY(f.resize(f.size() / 2));
        }
    }

    // What the caller passes: the file's path, or the installation's spelling of it.
    const QString given =
        files.contains(QLatin1String("backslash")) ? path() + QStringLiteral("\\import\\model.xif") : xif;
    Session s = OpenSession(path());
    auto templ = s.templates()->DeviceTemplatesAdd(QStringLiteral("Imported"), 1);
    const qint32 result = ErrorOf([&] { templ->TemplateImportXif(given); });
    const qint32 adminResult =
        ErrorOf([&] { m_admin->addTemplateFromXif(Network, QStringLiteral("By admin"), given); });
    if (!imported) {
        QCOMPARE(result, Err(lns::ErrImportFailed));
        QCOMPARE(adminResult, Err(lns::ErrImportFailed));
        QCOMPARE(templ->TemplateProgramId(), QString());
        QCOMPARE(templ->TemplateInterface()->InterfaceNetworkVariables()->Count(), 0);
        QVERIFY(!m_admin->templateNames(Network).contains(QStringLiteral("By admin")));
        return;
    }
    QCOMPARE(result, 0);
    QCOMPARE(adminResult, 0);
    QCOMPARE(templ->TemplateProgramId(), QStringLiteral("8000D3550004040C"));
    QCOMPARE(s.templates()->DeviceTemplatesFindByProgramId(QStringLiteral("8000d3550004040c"))->TemplateName(),
             QStringLiteral("Imported"));
    auto nvs = templ->TemplateInterface()->InterfaceNetworkVariables();
    QCOMPARE(nvs->Count(), definition.networkVariables.size());
    QCOMPARE(nvs->Item(3)->NvTypeName(), QStringLiteral("UNVT_fc_gen_opts"));
    auto objects = templ->TemplateInterface()->InterfaceLonMarkObjects();
    QCOMPARE(objects->LonMarkObjectsCount(), 2);
    QCOMPARE(objects->LonMarkObjectsItem(QStringLiteral("FanCoil"))->LonMarkObjectProfileKey(), qint16(20010));
    QCOMPARE(objects->LonMarkObjectsItem(1)->LonMarkObjectDisplayName(), QStringLiteral("Node Object"));

    // A device made from the admin's template has the same interface.
    m_admin->addDevice(Network, {Floor, QStringLiteral("Imported 1"), QStringLiteral("By admin"), {}});
    QCOMPARE(s.device(QStringLiteral("Imported 1"))->DeviceProgramId(), QStringLiteral("8000D3550004040C"));
    // Once devices use it, its interface is not replaced.
    QCOMPARE(ErrorOf([&] { s.templates()->DeviceTemplatesItem(QStringLiteral("By admin"))->TemplateImportXif(xif); }),
             Err(lns::ErrImportFailed));
}

void TestObjectServer::systemProperties_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("systemName");
    QTest::newRow("on-net") << 0 << "System 1";
    QTest::newRow("off-net") << 1 << "Engineering";
}

void TestObjectServer::systemProperties()
{
    QFETCH(int, mode);
    QFETCH(QString, systemName);
    lns::admin::NetworkSpec spec;
    spec.name = QStringLiteral("Other");
    spec.importFolder = QStringLiteral("/somewhere/Import");
    spec.networkMode = mode;
    spec.systemName = systemName;
    m_admin->createNetwork(spec);
    Session s = OpenSession(path(), QStringLiteral("Other"));
    QCOMPARE(s.network->NetworkName(), QStringLiteral("Other"));
    QCOMPARE(s.network->NetworkSystems()->Count(), 1);
    QCOMPARE(s.system->SystemName(), systemName);
    QCOMPARE(s.system->SystemNetworkMode(), mode);
    QCOMPARE(s.system->SystemImportFolder(), QStringLiteral("/somewhere/Import"));
    QVERIFY(!s.system->SystemNetworkServiceDevice()->NsdNetworkInterface());
    m_admin->setNetworkMode(QStringLiteral("Other"), 1 - mode);
    QCOMPARE(s.system->SystemNetworkMode(), 1 - mode);
    QCOMPARE(s.system->SystemSubsystems()->Count(), 0);
    QCOMPARE(s.system->SystemTemplateLibrary()->TemplateLibraryDeviceTemplates()->Count(), 0);
}

// Three handles on one variable, each through an object server of its own, read and write in a
// generated order while the device's faults change; some writes expect the bytes their handle read.
// After every step, judged on the device's bytes and the history read back through the admin:
//  - a write that succeeds adds one history row, whose "before" is what the device held just before
//    and whose "after" is what it holds now: what was written, or with the last byte altered where
//    the device stores another value; each handle's stale view of the bytes changes none of that;
//  - a write that fails changes nothing and adds no row, and says why: the bytes it expected are gone,
//    the device does not answer, or it refuses.
// KR5M_SEED chooses the steps; a failure prints the seed and the steps up to the failing one.
void TestObjectServer::writersTakingTurnsLoseNothing()
{
    const quint64 seed = testsupport::GeneratedSeed();
    QRandomGenerator random(quint32(seed ^ (seed >> 32)));
    const lns::admin::DeviceRef ref = Device(QStringLiteral("Thermostat 1"));
    const QString variable = QStringLiteral("nciSetPts");
    std::vector<Session> sessions;
    std::vector<Ptr<lns::NetworkVariable>> handles;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(OpenSession(path()));
        handles.push_back(sessions.back().nv(QStringLiteral("Thermostat 1"), variable));
    }
    std::vector<QByteArray> lastRead(handles.size(), QByteArray(12, '\0'));
    const auto bytes = [&random] {
        QByteArray b(12, '\0');
        for (char& c : b)
            c = char(random.bounded(4));  // few values, so that a write often meets the same bytes
        return b;
    };
    QStringList steps;
    const auto failure = [&](const QString& what) {
        return QStringLiteral("seed %1, %2\n%3").arg(seed).arg(what, steps.join('\n')).toLocal8Bit();
    };
    lns::admin::DeviceFaults faults;
    qsizetype rows = 0;
    for (int step = 0; step < 400; ++step) {
        const int h = int(random.bounded(quint32(handles.size())));
        const quint32 kind = random.bounded(16U);
        if (kind == 0) {
            faults.unreachable = random.bounded(5U) == 0;
            faults.refusesWrites = random.bounded(5U) == 0;
            faults.storesOtherValue = random.bounded(3U) == 0;
            m_admin->setDeviceFaults(ref, faults);
            steps << QStringLiteral("faults: unreachable, refuses, stores another: %1%2%3")
                         .arg(int(faults.unreachable))
                         .arg(int(faults.refusesWrites))
                         .arg(int(faults.storesOtherValue));
            continue;
        }
        const QByteArray held = m_admin->nvRaw(ref, variable);
        if (kind <= 4) {
            QByteArray read;
            const qint32 error = ErrorOf([&] { read = handles[h]->NvRawValue(); });
            steps << QStringLiteral("handle %1 reads: error %2").arg(h).arg(error);
            QVERIFY2(error == (faults.unreachable ? Err(lns::ErrDeviceCommunication) : 0) && (error || read == held),
                     failure(QStringLiteral("the read answers other than the device")));
            lastRead[h] = error == 0 ? read : lastRead[h];
            continue;
        }
        const QByteArray raw = bytes();
        const bool expecting = random.bounded(2U) == 0;
        if (expecting)
            handles[h]->SetNvExpectedValue(lastRead[h]);
        const qint32 error = ErrorOf([&] { handles[h]->SetNvRawValue(raw); });
        steps << QStringLiteral("handle %1 writes %2%3: error %4")
                     .arg(h)
                     .arg(QString::fromLatin1(raw.toHex()),
                          expecting ? QStringLiteral(" expecting ") + QString::fromLatin1(lastRead[h].toHex())
                                    : QString())
                     .arg(error);
        qint32 meant = 0;
        if (expecting && lastRead[h] != held)
            meant = Err(lns::ErrChangedSinceRead);
        else if (faults.unreachable)
            meant = Err(lns::ErrDeviceCommunication);
        else if (faults.refusesWrites)
            meant = Err(lns::ErrWriteFailed);
        QVERIFY2(error == meant, failure(QStringLiteral("the write should have failed with %1").arg(meant)));
        QByteArray kept = raw;
        if (faults.storesOtherValue)
            kept[kept.size() - 1] = char(kept.back() ^ 0x01);
        const QByteArray now = m_admin->nvRaw(ref, variable);
        const QList<lns::NvChange> history = sessions[0].network->NetworkChanges({});
        if (error != 0) {
            QVERIFY2(now == held && history.size() == rows, failure(QStringLiteral("a failed write left a trace")));
            continue;
        }
        QVERIFY2(now == kept, failure(QStringLiteral("the device holds other bytes than were written")));
        QVERIFY2(history.size() == rows + 1, failure(QStringLiteral("the write is not in the history once")));
        QVERIFY2(history.first().before == held && history.first().after == now,
                 failure(QStringLiteral("the history has %1 -> %2")
                             .arg(QString::fromLatin1(history.first().before.toHex()),
                                  QString::fromLatin1(history.first().after.toHex()))));
        QVERIFY2(
            history.first().fields == lns::formats::ChangedFields(QStringLiteral("SNVT_temp_setpt"), held, now, path()),
            failure(QStringLiteral("the history names other fields: ") + history.first().fields));
        rows = history.size();
    }
    qInfo("seed %llu: %lld writes", seed, qlonglong(rows));
    QVERIFY2(rows > 100, failure(QStringLiteral("too few writes succeeded to mean anything")));
}

QTEST_GUILESS_MAIN(TestObjectServer)
#include "tst_ObjectServer.moc"

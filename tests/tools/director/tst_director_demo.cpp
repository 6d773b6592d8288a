// lnsdirector demo-setup, list and nv as a person runs them: the real program as a process in a fresh
// world, judged by its output, its exit status, the files and registry it leaves and the database.
// One program past 600 lines on purpose: its functions share the helpers that run the director and read
// its output, and each program split off would link the object server and the catalog again.
#include "platform/objectserver/ObjectServerAdmin.h"
#include "platform/objectserver/ObjectServerFactory.h"
#include "platform/objectserver/StoreLocation.h"
#include "support/TestEnvironment.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace {

struct Run {
    int exitCode = -1;
    QStringList out;  // lines
    QString err;
    QString lastLine() const { return out.value(out.size() - 1); }
};

// As root may write anything, an unprivileged run is one as "nobody"; any other user already is unprivileged.
Run Director(const QStringList& args, bool unprivileged = false)
{
    QProcess process;
    if (unprivileged && ::geteuid() == 0)
        process.start("setpriv", QStringList({"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                              testsupport::BinDir() + "/lnsdirector"}) +
                                     args);
    else
        process.start(testsupport::BinDir() + "/lnsdirector", args);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Installation(const testsupport::TestEnvironment& env)
{
    return env.dataHome() + "/LonWorks";
}

// Every row of every table, whatever the ids, sorted: equal dumps are equal databases. On a
// PostgreSQL store the server's database instead of the file.
QStringList DatabaseDump(const QString& file)
{
    QStringList rows;
    {
        const QString server = qEnvironmentVariable(lns::sql::ObjectServerEnvironment);
        QSqlDatabase db = QSqlDatabase::addDatabase(server.isEmpty() ? "QSQLITE" : "QPSQL", "dump");
        if (server.isEmpty()) {
            db.setDatabaseName(file);
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
        } else {
            db.setConnectOptions(lns::sql::ConnectOptions(lns::sql::ConnectionKeywords(server)));
        }
        if (!db.open())
            return {"cannot open " + file};
        QSqlQuery tables(server.isEmpty() ? "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
                                          : "SELECT table_name FROM information_schema.tables"
                                            " WHERE table_schema = current_schema() ORDER BY table_name",
                         db);
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString& table : names) {
            QSqlQuery q("SELECT * FROM \"" + table + "\"", db);
            while (q.next()) {
                QStringList fields;
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    fields << (v.metaType().id() == QMetaType::QByteArray ? QString(v.toByteArray().toHex())
                                                                          : v.toString());
                }
                rows << table + ": " + fields.join('|');
            }
        }
    }
    QSqlDatabase::removeDatabase("dump");
    rows.sort();
    return rows;
}

// The installation's files (the database aside) with their contents and, when asked, their times.
QStringList FileDump(const QString& folder, bool withTimes)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative.startsWith("ObjectServer/"))
            continue;
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QString line = relative + " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        if (withTimes)
            line += " " + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
        files << line;
    }
    files.sort();
    return files;
}

// Each device of both networks with its faults and the bytes of every variable, by path.
QStringList ValueDump()
{
    lns::admin::ObjectServerAdmin admin;
    QStringList lines;
    for (const QString& network : admin.networkNames()) {
        for (const QString& path : admin.devicePaths(network)) {
            const QStringList parts = path.split('/');
            const lns::admin::DeviceRef ref{parts[0], parts[2], parts[3]};
            const lns::admin::DeviceFaults f = admin.deviceFaults(ref);
            lines << QString("%1 commissioned=%2 state=%3 unreachable=%4 refuses=%5")
                         .arg(path)
                         .arg(f.commissioned)
                         .arg(f.stateCode)
                         .arg(f.unreachable)
                         .arg(f.refusesWrites);
            for (const QString& nv : admin.nvNames(ref))
                lines << path + " " + nv + " " + admin.nvRaw(ref, nv).toHex();
        }
    }
    return lines;
}

QString RegistryDump()
{
    const Run run = Director({"reg", "query", "HKLM\\SOFTWARE\\LonWorks"});
    return QString::number(run.exitCode) + "\n" + run.out.join('\n') + run.err;
}

// The demo as its README describes it: device, model code, state.
struct DemoDevice {
    QString path;
    int modelCode;
    QString state;
};
const QList<DemoDevice> DocumentedDemo = {
    {"Demo/System 1/Floor 1/TS-101", 30, "configured online"},
    {"Demo/System 1/Floor 1/TS-102", 45, "configured online"},
    {"Demo/System 1/Floor 1/TS-103", 51, "configured online"},
    {"Demo/System 1/Floor 1/TS-104", 60, "configured online"},
    {"Demo/System 1/Floor 1/TS-105", 61, "configured online"},
    {"Demo/System 1/Floor 1/TS-106", 41, "not commissioned"},
    {"Demo/System 1/Floor 1/TS-107", 47, "unreachable"},
    {"Plant/System 1/Plant Room/TS-201", 45, "configured online"},
    {"Plant/System 1/Plant Room/TS-202", 60, "configured online"},
};

}  // namespace

class TestDirectorDemo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void setupTwiceChangesNothing();
    void setupInFolder();
    void setupCompletesHalfMade_data();
    void setupCompletesHalfMade();
    void setupFailsWhereNoFolderCanBe();
    void listShowsTheDocumentedDevices_data();
    void listShowsTheDocumentedDevices();
    void nvGet_data();
    void nvGet();
    void nvSetRoundTrip_data();
    void nvSetRoundTrip();
    void nvSetExpectKeepsAnotherWritersChange();
    void historyFollowsTheDeviceAndRevertPutsBack();
    void failures_data();
    void failures();
    void longInputIsCutInErrors_data();
    void longInputIsCutInErrors();
    void noUsableInstallation_data();
    void noUsableInstallation();
    void readOnlyInstallation_data();
    void readOnlyInstallation();
    void help_data();
    void help();
    void regDeleteRefusesTheHive_data();
    void regDeleteRefusesTheHive();
    void notRegisteredIsSaid_data();
    void notRegisteredIsSaid();
    void namesThatAreNotUtf8AreRefused();
    void jsonCarriesTheLines_data();
    void jsonCarriesTheLines();
    void version();

private:
    void setUp();
    std::unique_ptr<testsupport::TestEnvironment> m_env;
};

void TestDirectorDemo::init()
{
    m_env = std::make_unique<testsupport::TestEnvironment>();
}

void TestDirectorDemo::cleanup()
{
    m_env.reset();
}

void TestDirectorDemo::setUp()
{
    const Run run = Director({"demo-setup"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
}

void TestDirectorDemo::setupTwiceChangesNothing()
{
    const Run first = Director({"demo-setup"});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.exitCode, 0);
    QVERIFY(first.out.size() > 20);
    for (const QString& line : first.out)
        QVERIFY2(!line.endsWith(": exists"), qPrintable(line));
    const QString database = Installation(*m_env) + "/ObjectServer/objectserver.sqlite";
    const QStringList dbBefore = DatabaseDump(database);
    const QStringList filesBefore = FileDump(Installation(*m_env), true);
    const QString registryBefore = RegistryDump();
    QVERIFY(registryBefore.contains(Installation(*m_env)));

    QTest::qWait(20);  // a file rewritten now would show a later time
    const Run second = Director({"demo-setup"});
    QCOMPARE(second.err, QString());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out.size(), first.out.size());
    for (int i = 0; i < second.out.size(); ++i) {
        QVERIFY2(second.out[i].endsWith(": exists"), qPrintable(second.out[i]));
        // The same steps in the same order.
        QCOMPARE(second.out[i].section(": ", 0, -2), first.out[i].section(": ", 0, -2));
    }
    QCOMPARE(DatabaseDump(database), dbBefore);
    QCOMPARE(FileDump(Installation(*m_env), true), filesBefore);
    QCOMPARE(RegistryDump(), registryBefore);
}

void TestDirectorDemo::setupInFolder()
{
    const QString folder = m_env->root() + "/elsewhere/LonWorks";
    const Run run = Director({"demo-setup", folder});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(RegistryDump().contains("LonWorks Path    REG_SZ    " + folder));
    QVERIFY(!QFileInfo::exists(Installation(*m_env)));

    // The converter is a working copy, the import folder holds both XIFs and only them.
    QProcess converter;
    converter.start(folder + "/bin/XIF32BIN", {"--help"});
    QVERIFY(converter.waitForFinished(30000));
    QCOMPARE(converter.exitCode(), 0);
    QCOMPARE(QDir(folder + "/Import").entryList(QDir::Files), QStringList({"KR5M-HU-RoHS.xif", "KR5M-HU.xif"}));
    QVERIFY(QFileInfo(folder + "/types/User/Kestrova/KR5M-HU.fset.json").isFile());

    // Later verbs find the installation through the registry.
    const Run get = Director({"nv", "get", "Demo", "Floor 1/TS-101", "nciSccModel"});
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.lastLine(), QString("30 2.3"));
}

void TestDirectorDemo::setupCompletesHalfMade_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("device gone") << "device gone"
                                 << "device Demo/System 1/Floor 1/TS-103 (model 51, configured online): created";
    QTest::newRow("device without values")
        << "device without values"
        << "device Demo/System 1/Floor 1/TS-104 (model 60, configured online): values written";
    QTest::newRow("network gone") << "network gone"
                                  << "network Plant: created (opens only through LON1)";
    QTest::newRow("resource file gone") << "resource file gone"
                                        << "types/User/Kestrova/KR5M-HU.fset.json: copied";
    QTest::newRow("catalog index gone") << "catalog index gone"
                                        << "catalog types/User: added and rebuilt";
    QTest::newRow("XIF gone") << "XIF gone"
                              << "Import/KR5M-HU.xif: copied";
    QTest::newRow("registry value gone") << "registry value gone"
                                         << "registry HKLM\\SOFTWARE\\LonWorks \"LonWorks Path\" = INSTALLATION: set";
}

void TestDirectorDemo::setupCompletesHalfMade()
{
    QFETCH(QString, damage);
    QFETCH(QString, expectedLine);
    setUp();
    const QString root = Installation(*m_env);
    expectedLine.replace("INSTALLATION", root);
    const QStringList values = ValueDump();
    const QStringList files = FileDump(root, false);
    const QString registry = RegistryDump();
    {
        lns::admin::ObjectServerAdmin admin;
        if (damage == "device gone")
            admin.removeDevice({"Demo", "Floor 1", "TS-103"});
        else if (damage == "device without values")
            for (const QString& nv : admin.nvNames({"Demo", "Floor 1", "TS-104"}))
                admin.setNvRaw({"Demo", "Floor 1", "TS-104"}, nv,
                               QByteArray(admin.nvRaw({"Demo", "Floor 1", "TS-104"}, nv).size(), '\0'));
        else if (damage == "network gone")
            admin.removeNetwork("Plant");
    }
    if (damage == "resource file gone")
        QVERIFY(QFile::remove(root + "/types/User/Kestrova/KR5M-HU.fset.json"));
    if (damage == "catalog index gone")
        QVERIFY(QFile::remove(root + "/types/catalog-index.json"));
    if (damage == "XIF gone")
        QVERIFY(QFile::remove(root + "/Import/KR5M-HU.xif"));
    if (damage == "registry value gone")
        QCOMPARE(Director({"reg", "delete", "HKLM\\SOFTWARE\\LonWorks", "/v", "LonWorks Path"}).exitCode, 0);

    // The registry value gone, the installation is found at its default place all the same.
    const Run run = Director({"demo-setup"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(expectedLine), qPrintable(run.out.join('\n')));
    // A device made again is listed after the others, as the newest; its values are what they were.
    QStringList valuesAfter = ValueDump(), valuesBefore = values;
    valuesAfter.sort();
    valuesBefore.sort();
    QCOMPARE(valuesAfter, valuesBefore);
    QCOMPARE(FileDump(root, false), files);
    QCOMPARE(RegistryDump(), registry);
    // The thermostat's own types are found again through the catalog.
    const Run get = Director({"nv", "get", "Demo", "Floor 1/TS-101", "nciGenOpts"});
    QCOMPARE(get.exitCode, 0);
    QVERIFY(get.lastLine().startsWith("FLOATING 2.5 "));
}

void TestDirectorDemo::setupFailsWhereNoFolderCanBe()
{
    QFile blocker(m_env->root() + "/a-file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Run run = Director({"demo-setup", blocker.fileName() + "/LonWorks"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(blocker.fileName() + "/LonWorks"), qPrintable(run.err));
    // Nothing points at the folder that could not be made.
    QVERIFY(!RegistryDump().contains("a-file"));
}

void TestDirectorDemo::listShowsTheDocumentedDevices_data()
{
    QTest::addColumn<QString>("network");
    QTest::newRow("Demo") << "Demo";
    QTest::newRow("Plant, attached through its interface") << "Plant";
}

void TestDirectorDemo::listShowsTheDocumentedDevices()
{
    QFETCH(QString, network);
    setUp();
    const Run run = Director({"list", network});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (const DemoDevice& d : DocumentedDemo)
        if (d.path.startsWith(network + "/"))
            expected << d.path;
    QCOMPARE(run.out, expected);

    // Every listed path is what nv takes; the device answers with its model code, or does not answer.
    lns::admin::ObjectServerAdmin admin;
    for (const DemoDevice& d : DocumentedDemo) {
        if (!d.path.startsWith(network + "/"))
            continue;
        const Run get = Director({"nv", "get", network, d.path, "nciSccModel", "--format", "RAW"});
        const QStringList parts = d.path.split('/');
        const lns::admin::DeviceFaults faults = admin.deviceFaults({parts[0], parts[2], parts[3]});
        if (d.state == "unreachable") {
            QCOMPARE(get.exitCode, 1);
            QVERIFY(get.err.startsWith("error 18200 "));
            QVERIFY(faults.unreachable);
            QCOMPARE(admin.nvText({parts[0], parts[2], parts[3]}, "nciSccModel", "RAW").section('\t', 0, 0).toInt(),
                     d.modelCode);
            continue;
        }
        QCOMPARE(get.exitCode, 0);
        QCOMPARE(get.lastLine().section('\t', 0, 0).toInt(), d.modelCode);
        QVERIFY(!faults.unreachable);
        QCOMPARE(faults.commissioned, d.state != "not commissioned");
        QCOMPARE(faults.stateCode == 4, d.state == "configured online");
    }
}

void TestDirectorDemo::nvGet_data()
{
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("nv");
    QTest::addColumn<QStringList>("formatOption");
    QTest::addColumn<QString>("shownFormat");
    QTest::addColumn<QString>("value");
    const QString ts101 = "Demo/System 1/Floor 1/TS-101";
    QTest::newRow("set points, default °C") << "Demo" << ts101 << "nciSetPts" << QStringList() << "SNVT_temp_setpt#SI"
                                            << "24,26,28,21,19,16";
    QTest::newRow("set points in °F") << "Demo" << ts101 << "nciSetPts"
                                      << QStringList({"--format", "SNVT_temp_setpt#US"}) << "SNVT_temp_setpt#US"
                                      << "75.2,78.8,82.4,69.8,66.2,60.8";
    QTest::newRow("subsystem and device only") << "Demo"
                                               << "Floor 1/TS-102"
                                               << "nciSetPts" << QStringList() << "SNVT_temp_setpt#SI"
                                               << "23.5,26,28,21.5,19,16";
    // Limits convert as temperatures, the dead band as a difference.
    QTest::newRow("general options in °F")
        << "Demo" << ts101 << "nciGenOpts" << QStringList({"--format", "UNVT_fc_gen_opts#US"}) << "UNVT_fc_gen_opts#US"
        << "FLOATING 2.5 4 OFF REM_NSB DOOR_DRY NONE SCROLL_ACTIVE ON CELSIUS TWO_PIPE HEAT_COOL LOW_MED_HIGH_AUTO "
           "86 59 PERMANENT 2 5 3.6 0 NO_WITH_OCCUPANCY RTB_15_MINUTES";
    QTest::newRow("humidity, no unit variants") << "Demo" << ts101 << "nciRHmodel" << QStringList() << "UNVT_rh_model"
                                                << "ON 50 5 80 0";
    QTest::newRow("model") << "Demo" << ts101 << "nciSccModel" << QStringList() << "UNVT_model_info2"
                           << "30 2.3";
    QTest::newRow("model raw") << "Demo" << ts101 << "nciSccModel" << QStringList({"--format", "RAW"}) << "RAW"
                               << "30\t23";
    QTest::newRow("hvac type") << "Demo" << ts101 << "nciHvacType" << QStringList() << "SNVT_hvac_type"
                               << "HVT_FAN_COIL";
    QTest::newRow("output heartbeat") << "Demo" << ts101 << "nciSndHrtBt" << QStringList() << "SNVT_time_sec"
                                      << "60";
    QTest::newRow("major version") << "Demo" << ts101 << "nciMajVer" << QStringList() << "INT"
                                   << "1";
    QTest::newRow("not commissioned device still answers") << "Demo"
                                                           << "Floor 1/TS-106"
                                                           << "nciSccModel" << QStringList() << "UNVT_model_info2"
                                                           << "41 2.2";
    QTest::newRow("Plant, opened through LON1") << "Plant"
                                                << "Plant/System 1/Plant Room/TS-202"
                                                << "nciSetPts" << QStringList() << "SNVT_temp_setpt#SI"
                                                << "26,28,30,19,17,14";
}

void TestDirectorDemo::nvGet()
{
    QFETCH(QString, network);
    QFETCH(QString, path);
    QFETCH(QString, nv);
    QFETCH(QStringList, formatOption);
    QFETCH(QString, shownFormat);
    QFETCH(QString, value);
    setUp();
    const Run run = Director(QStringList({"nv", "get", network, path, nv}) + formatOption);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.size(), 2);
    QVERIFY2(run.out.first().endsWith(" " + nv + " " + shownFormat), qPrintable(run.out.first()));
    QCOMPARE(run.lastLine(), value);
}

void TestDirectorDemo::nvSetRoundTrip_data()
{
    QTest::addColumn<QString>("nv");
    QTest::addColumn<QStringList>("setFormat");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("echoed");  // what set prints, in its own format
    QTest::addColumn<QStringList>("getFormat");
    QTest::addColumn<QString>("read");  // what a later get prints
    QTest::newRow("set points in °F, read in °C")
        << "nciSetPts" << QStringList({"--format", "SNVT_temp_setpt#US"}) << "73.4,77,80.6,68,64.4,59"
        << "73.4,77,80.6,68,64.4,59" << QStringList() << "23,25,27,20,18,15";
    QTest::newRow("set points in °C, read in °F")
        << "nciSetPts" << QStringList() << "22,24,26,20,18,16"
        << "22,24,26,20,18,16" << QStringList({"--format", "SNVT_temp_setpt#US"}) << "71.6,75.2,78.8,68,64.4,60.8";
    QTest::newRow("hvac type") << "nciHvacType" << QStringList() << "HVT_VAV"
                               << "HVT_VAV" << QStringList() << "HVT_VAV";
    QTest::newRow("dead band in °F is a difference")
        << "nciGenOpts" << QStringList({"--format", "UNVT_fc_gen_opts#US"})
        << "ON_OFF 3 6 ON WINDOW FILTER SS NO_SCROLL OFF FAHRENHEIT FOUR_PIPE COOLING_ONLY ON_AUTO 86 59 TEMPORARY 4 "
           "10 4.5 -0.9 REMOTE_CONTROL RTB_10_SECONDS"
        << "ON_OFF 3 6 ON WINDOW FILTER SS NO_SCROLL OFF FAHRENHEIT FOUR_PIPE COOLING_ONLY ON_AUTO 86 59 TEMPORARY 4 "
           "10 4.5 -0.9 REMOTE_CONTROL RTB_10_SECONDS"
        << QStringList()
        << "ON_OFF 3 6 ON WINDOW FILTER SS NO_SCROLL OFF FAHRENHEIT FOUR_PIPE COOLING_ONLY ON_AUTO 30 15 TEMPORARY 4 "
           "10 2.5 -0.5 REMOTE_CONTROL RTB_10_SECONDS";
}

void TestDirectorDemo::nvSetRoundTrip()
{
    QFETCH(QString, nv);
    QFETCH(QStringList, setFormat);
    QFETCH(QString, text);
    QFETCH(QString, echoed);
    QFETCH(QStringList, getFormat);
    QFETCH(QString, read);
    setUp();
    const QString path = "Demo/System 1/Floor 1/TS-105";
    const QStringList before = ValueDump();
    const Run set = Director(QStringList({"nv", "set", "Demo", path, nv, text}) + setFormat);
    QCOMPARE(set.err, QString());
    QCOMPARE(set.exitCode, 0);
    QCOMPARE(set.lastLine(), echoed);
    // A second process sees the new value.
    const Run get = Director(QStringList({"nv", "get", "Demo", path, nv}) + getFormat);
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.lastLine(), read);
    // Only that one variable of that one device changed.
    const QStringList after = ValueDump();
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            ++changed;
            QVERIFY2(after[i].startsWith(path + " " + nv + " "), qPrintable(after[i]));
        }
    }
    QCOMPARE(changed, 1);
}

// set --expect: a change made from a value the device no longer holds is put on what it holds now; a
// field changed on both sides writes nothing and names the field.
void TestDirectorDemo::nvSetExpectKeepsAnotherWritersChange()
{
    setUp();
    const QStringList nv{"nv", "set", "Demo", "Floor 1/TS-105", "nciSetPts"};
    const auto current = [] { return Director({"nv", "get", "Demo", "Floor 1/TS-105", "nciSetPts"}).lastLine(); };
    const QString read = current();
    QStringList mine = read.split(',');
    mine[0] = "30";
    QCOMPARE(Director(nv + QStringList{mine.join(','), "--expect", read}).exitCode, 0);
    QCOMPARE(current(), mine.join(','));
    // Another writer changes field 4; a change of field 2 made from the first read keeps it.
    QStringList theirs = mine;
    theirs[3] = "17";
    QCOMPARE(Director(nv + QStringList{theirs.join(',')}).exitCode, 0);
    QStringList second = read.split(',');
    second[1] = "31";
    Run run = Director(nv + QStringList{second.join(','), "--expect", read});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QStringList merged = theirs;
    merged[1] = "31";
    QCOMPARE(current(), merged.join(','));
    // Field 2 again, from the first read: both changed it.
    second[1] = "32";
    run = Director(nv + QStringList{second.join(','), "--expect", read});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("standby_cool (yours 32, on the device now 31)"), qPrintable(run.err));
    QCOMPARE(current(), merged.join(','));
    QCOMPARE(Director({"nv", "get", "Demo", "Floor 1/TS-105", "nciSetPts", "--expect", read}).exitCode, 2);
}

// Any sequence of writes and reverts: each write is one entry of the history, chained to the one before
// (its "before" is the last "after" of that variable), the newest "after" is what the device holds, the
// fields an entry names are those whose bytes changed, and a revert puts the "before" back exactly when
// the device still holds that change's "after" (otherwise it writes nothing).
void TestDirectorDemo::historyFollowsTheDeviceAndRevertPutsBack()
{
    setUp();
    const quint64 seed = testsupport::GeneratedSeed();
    QRandomGenerator random(quint32(seed ^ (seed >> 32)));
    const QStringList devices{"Demo/System 1/Floor 1/TS-101", "Demo/System 1/Floor 1/TS-102"};
    const QStringList names{"occupied_cool", "standby_cool", "unoccupied_cool",
                            "occupied_heat", "standby_heat", "unoccupied_heat"};
    const auto held = [](const QString& path) {
        return Director({"nv", "get", "Demo", path, "nciSetPts", "--format", "RAW"}).lastLine().replace('\t', ' ');
    };
    const auto history = [] {
        return QJsonDocument::fromJson(Director({"history", "Demo", "--json"}).out.join('\n').toUtf8())
            .object()
            .value("changes")
            .toArray();
    };
    QStringList steps;
    int recorded = 0;
    for (int step = 0; step < 20; ++step) {
        const QString& device = devices[random.bounded(int(devices.size()))];
        const QJsonArray entries = history();
        if (entries.isEmpty() || random.bounded(2) == 0) {
            QStringList text = Director({"nv", "get", "Demo", device, "nciSetPts"}).lastLine().split(',');
            for (int n = 1 + random.bounded(2); n > 0; --n)
                text[random.bounded(6)] = QString::number(15 + random.bounded(16));
            steps << QStringLiteral("set %1 %2").arg(device, text.join(','));
            QCOMPARE(Director({"nv", "set", "Demo", device, "nciSetPts", text.join(',')}).exitCode, 0);
            ++recorded;
        } else {
            const QJsonObject change = entries[random.bounded(int(entries.size()))].toObject();
            const QString id = QString::number(change.value("id").toInteger());
            const QString path = change.value("path").toString();
            const QString was = held(path);
            steps << QStringLiteral("revert %1 (%2)").arg(id, path);
            const Run run = Director({"revert", "Demo", id});
            const bool same = change.value("before") == change.value("after");
            const bool applies = !same && was == change.value("after").toString();
            QVERIFY2(run.exitCode == (same || applies ? 0 : 1),
                     qPrintable(QStringLiteral("seed %1, steps:\n%2\n%3").arg(seed).arg(steps.join('\n'), run.err)));
            QCOMPARE(held(path), applies ? change.value("before").toString() : was);
            recorded += applies ? 1 : 0;
        }
        const QJsonArray after = history();
        const QString failure = QStringLiteral("seed %1, steps:\n%2").arg(seed).arg(steps.join('\n'));
        QVERIFY2(after.size() == recorded, qPrintable(failure));
        QMap<QString, QString> last;  // by device, walking from the oldest entry
        for (qsizetype e = after.size() - 1; e >= 0; --e) {
            const QJsonObject entry = after[e].toObject();
            const QString path = entry.value("path").toString();
            if (last.contains(path))
                QVERIFY2(entry.value("before").toString() == last[path], qPrintable(failure));
            last[path] = entry.value("after").toString();
            QStringList changed;
            const QStringList from = entry.value("before").toString().split(' ');
            const QStringList to = entry.value("after").toString().split(' ');
            for (int f = 0; f < 6; ++f)
                if (from.mid(2 * f, 2) != to.mid(2 * f, 2))
                    changed << names[f];
            QStringList named;
            for (const QString& field : entry.value("fields").toString().split("; ", Qt::SkipEmptyParts))
                named << field.section(' ', 0, 0);
            QVERIFY2(named == changed, qPrintable(failure + "\n" + entry.value("fields").toString()));
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            QVERIFY2(held(it.key()) == it.value(), qPrintable(failure));
    }
    // The filters, and pruning.
    const Run one = Director({"history", "Demo", "Floor 1/TS-102", "--since", "2000-01-01"});
    QCOMPARE(one.exitCode, 0);
    for (const QString& line : one.out)
        QVERIFY2(line.section('\t', 5, 5) == devices[1], qPrintable(line));
    QCOMPARE(Director({"history", "Demo", "--since", "2999-01-01"}).out, QStringList());
    QCOMPARE(Director({"history", "Demo", "--since", "soon"}).exitCode, 1);
    const Run pruned = Director({"history", "Demo", "--prune", "2999-01-01"});
    QCOMPARE(pruned.out, QStringList{QStringLiteral("Demo: %1 changes made before 2999-01-01 removed").arg(recorded)});
    QCOMPARE(history().size(), 0);
}

void TestDirectorDemo::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorStart");
    const QString ts107 = "Demo/System 1/Floor 1/TS-107";
    QTest::newRow("get on the unreachable device")
        << QStringList({"nv", "get", "Demo", ts107, "nciSetPts"}) << "" << 1 << "error 18200 ";
    QTest::newRow("set on the unreachable device")
        << QStringList({"nv", "set", "Demo", ts107, "nciSetPts", "24,26,28,21,19,16"}) << "" << 1 << "error 18200 ";
    QTest::newRow("device that refuses writes")
        << QStringList({"nv", "set", "Demo", "Floor 1/TS-102", "nciSetPts", "24,26,28,21,19,16"}) << "refuse TS-102"
        << 1 << "error 18034 ";
    QTest::newRow("too few fields") << QStringList({"nv", "set", "Demo", "Floor 1/TS-101", "nciSetPts", "24,26"}) << ""
                                    << 1 << "error 18035 ";
    QTest::newRow("unknown enumeration name")
        << QStringList({"nv", "set", "Demo", "Floor 1/TS-101", "nciHvacType", "HVT_BOILER"}) << "" << 1
        << "error 18035 ";
    QTest::newRow("unknown format") << QStringList({"nv", "get", "Demo", "Floor 1/TS-101", "nciSetPts", "--format",
                                                    "SNVT_nothing"})
                                    << "" << 1 << "error 18035 ";
    QTest::newRow("user type without its catalog")
        << QStringList({"nv", "get", "Demo", "Floor 1/TS-101", "nciGenOpts"}) << "catalog gone" << 1 << "error 18035 ";
    QTest::newRow("unknown network") << QStringList({"nv", "get", "Nowhere", "Floor 1/TS-101", "nciSetPts"}) << "" << 1
                                     << "error 4010 ";
    QTest::newRow("unknown device") << QStringList({"nv", "get", "Demo", "Floor 1/TS-999", "nciSetPts"}) << "" << 1
                                    << "error 4010 ";
    QTest::newRow("device of the other network")
        << QStringList({"nv", "get", "Demo", "Plant Room/TS-201", "nciSetPts"}) << "" << 1 << "error 4010 ";
    QTest::newRow("unknown variable") << QStringList({"nv", "get", "Demo", "Floor 1/TS-101", "nciNothing"}) << "" << 1
                                      << "error 4010 ";
    QTest::newRow("Plant without its interface")
        << QStringList({"nv", "get", "Plant", "Plant Room/TS-201", "nciSetPts"}) << "detach Plant" << 1
        << "error 4020 ";
    QTest::newRow("path in another network")
        << QStringList({"nv", "get", "Demo", "Plant/System 1/Plant Room/TS-201", "nciSetPts"}) << "" << 2
        << "lnsdirector nv: ";
    QTest::newRow("path of one component")
        << QStringList({"nv", "get", "Demo", "TS-101", "nciSetPts"}) << "" << 2 << "lnsdirector nv: ";
    QTest::newRow("nv without text") << QStringList({"nv", "set", "Demo", "Floor 1/TS-101", "nciSetPts"}) << "" << 2
                                     << "usage: lnsdirector nv";
    QTest::newRow("list of an unknown network") << QStringList({"list", "Nowhere"}) << "" << 1 << "error 4010 ";
    QTest::newRow("demo-setup with two folders")
        << QStringList({"demo-setup", "a", "b"}) << "" << 2 << "usage: lnsdirector demo-setup";
    // An option given twice is not understood, whichever value would have won.
    const QString key = "HKLM\\SOFTWARE\\LonWorks\\Twice";
    QTest::newRow("reg /d twice") << QStringList({"reg", "add", key, "/v", "a", "/d", "1", "/d", "2"}) << "" << 2
                                  << "ERROR: Invalid syntax: /d is given";
    QTest::newRow("reg /ve and /v") << QStringList({"reg", "add", key, "/ve", "/v", "b", "/d", "1"}) << "" << 2
                                    << "ERROR: Invalid syntax: /v or /ve is given";
    QTest::newRow("reg /t twice") << QStringList({"reg", "add", key, "/t", "REG_SZ", "/t", "REG_DWORD", "/d", "1"})
                                  << "" << 2 << "ERROR: Invalid syntax: /t is given";
    QTest::newRow("nv --format twice") << QStringList({"nv", "set", "Demo", "Floor 1/TS-101", "nciSndHrtBt", "90",
                                                       "--format", "SNVT_time_sec", "--format", "RAW"})
                                       << "" << 2 << "lnsdirector nv: --format is given";
    // A server that cannot be reached is named, its password masked whichever form gives it.
    QTest::newRow("password in the query")
        << QStringList({"list", "Demo"}) << "server postgresql://127.0.0.1:5493/lon1?user=u&password=Sesame42" << 1
        << "error 4000 ObjectServer: Cannot open the object server database "
           "postgresql://127.0.0.1:5493/lon1?user=u&password=***: ";
    QTest::newRow("password before the host")
        << QStringList({"list", "Demo"}) << "server postgresql://u:Sesame42@127.0.0.1:5493/lon1" << 1
        << "error 4000 ObjectServer: Cannot open the object server database "
           "postgresql://u:***@127.0.0.1:5493/lon1: ";
    QTest::newRow("password as a keyword")
        << QStringList({"nv", "get", "Demo", "Floor 1/TS-101", "nciSetPts"})
        << "server host=127.0.0.1 port=5493 password='Sesame42'" << 1
        << "error 4000 ObjectServer: Cannot open the object server database host=127.0.0.1 port=5493 password=***: ";
}

void TestDirectorDemo::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, prepare);
    QFETCH(int, exitCode);
    QFETCH(QString, errorStart);
    setUp();
    if (prepare == "refuse TS-102") {
        lns::admin::ObjectServerAdmin admin;
        admin.setDeviceFaults({"Demo", "Floor 1", "TS-102"}, {.refusesWrites = true});
    } else if (prepare == "detach Plant") {
        lns::admin::ObjectServerAdmin admin;
        admin.setNsdInterface("Plant", QString());
    } else if (prepare == "catalog gone") {
        QVERIFY(QFile::remove(Installation(*m_env) + "/types/catalog-index.json"));
    }
    const QStringList values = ValueDump();
    const QString registry = RegistryDump();
    const QString store = qEnvironmentVariable(lns::sql::ObjectServerEnvironment);
    if (prepare.startsWith("server "))
        m_env->set(lns::sql::ObjectServerEnvironment, prepare.mid(7));
    const Run run = Director(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(errorStart), qPrintable(run.err));
    QVERIFY(run.err.trimmed().size() > errorStart.size());
    QVERIFY2(!run.err.contains("Sesame42"), qPrintable(run.err));
    // A failure changes no value anywhere.
    m_env->set(lns::sql::ObjectServerEnvironment, store);
    QCOMPARE(ValueDump(), values);
    QCOMPARE(RegistryDump(), registry);
}

// An error shows what it was given up to a readable length, however long the input: a 100 KB value
// does not make a 100 KB line.
void TestDirectorDemo::longInputIsCutInErrors_data()
{
    QTest::addColumn<QStringList>("args");  // LONG stands for 100000 characters
    const QString ts101 = "Floor 1/TS-101";
    QTest::newRow("value") << QStringList({"nv", "set", "Demo", ts101, "nciSetPts", "LONG"});
    QTest::newRow("value in one field") << QStringList({"nv", "set", "Demo", ts101, "nciSetPts", "1,2,3,4,5,LONG"});
    QTest::newRow("format") << QStringList({"nv", "get", "Demo", ts101, "nciSetPts", "--format", "LONG"});
    QTest::newRow("variable") << QStringList({"nv", "get", "Demo", ts101, "LONG"});
    QTest::newRow("subsystem") << QStringList({"nv", "get", "Demo", "LONG/TS-101", "nciSetPts"});
    QTest::newRow("system") << QStringList({"nv", "get", "Demo", "LONG/Floor 1/TS-101", "nciSetPts"});
    QTest::newRow("network of nv") << QStringList({"nv", "get", "LONG", ts101, "nciSetPts"});
    QTest::newRow("network of list") << QStringList({"list", "LONG"});
    QTest::newRow("network of apps") << QStringList({"apps", "LONG"});
    QTest::newRow("verb") << QStringList({"LONG"});
    QTest::newRow("registry type") << QStringList(
        {"reg", "add", "HKCU\\Software\\X", "/v", "a", "/t", "LONG", "/d", "1"});
    QTest::newRow("registry number") << QStringList(
        {"reg", "add", "HKCU\\Software\\X", "/v", "a", "/t", "REG_DWORD", "/d", "LONG"});
    QTest::newRow("registry syntax") << QStringList({"reg", "query", "HKCU\\Software", "LONG"});
}

void TestDirectorDemo::longInputIsCutInErrors()
{
    QFETCH(QStringList, args);
    setUp();
    {
        // Two component applications, so that apps has lines of both flags to show.
        const std::unique_ptr<lns::ObjectServer> server = lns::CreateObjectServer();
        server->OpenObjectServer();
        const lns::Ptr<lns::Network> network = server->Networks()->Item(QString("Demo"));
        network->OpenNetwork();
        const lns::Ptr<lns::System> system = network->NetworkSystems()->Item(1);
        system->OpenSystem();
        const lns::Ptr<lns::ComponentApps> apps = system->SystemComponentApps();
        apps->ComponentAppsAdd("Browse", "Other.PlugIn", 7)->SetAppCommandId(20);
        const lns::Ptr<lns::ComponentApp> registerApp = apps->ComponentAppsAdd("Register", "Other.PlugIn", 0);
        registerApp->SetAppCommandId(50);
        registerApp->SetAppIsDefault(true);
        system->CloseSystem();
        network->CloseNetwork();
        server->CloseObjectServer();
    }
    const QString longText = QString(100000, QLatin1Char('7'));
    args.replaceInStrings("LONG", longText);
    const Run run = Director(args);
    QVERIFY(run.exitCode > 0);
    for (const QString& line : run.err.split(QLatin1Char('\n')))
        QVERIFY2(line.size() < 400, qPrintable(line.left(400)));
    QVERIFY2(run.err.contains("7777... (100000 characters)"), qPrintable(run.err));
}

// Without an installation there is nothing to read: the director says so and how to make one, and
// leaves no database or registry behind; an empty database file is damaged, not an empty network.
void TestDirectorDemo::noUsableInstallation_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("database");  // "none" or "empty"
    QTest::addColumn<QString>("reason");
    for (const QStringList& args :
         {QStringList({"list", "Demo"}), QStringList({"nv", "get", "Demo", "Floor 1/TS-101", "nciSetPts"})}) {
        QTest::newRow(qPrintable(args.first() + ", no installation")) << args << "none"
                                                                      << "no LonWorks installation";
        QTest::newRow(qPrintable(args.first() + ", empty database file")) << args << "empty"
                                                                          << "damaged";
    }
}

void TestDirectorDemo::noUsableInstallation()
{
    QFETCH(QStringList, args);
    QFETCH(QString, database);
    QFETCH(QString, reason);
    const QString file = Installation(*m_env) + "/ObjectServer/objectserver.sqlite";
    if (database == "empty" && !qEnvironmentVariableIsEmpty(lns::sql::ObjectServerEnvironment))
        QSKIP("a database file; the server's faults are the object server's tests");
    if (database == "empty") {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    const Run run = Director(args);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(run.out, QStringList());
    if (database == "none") {
        QVERIFY2(run.err.contains("lnsdirector demo-setup"), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(Installation(*m_env)));
        QCOMPARE(QDir(m_env->registryDir()).entryList(QDir::Files), QStringList());
    } else {
        QCOMPARE(QFileInfo(file).size(), 0);
    }
}

// An installation the user may not write to (its database's folder, and the database itself or not)
// is still read, and nothing appears beside the database; a write fails with the database's own
// error and changes nothing.
void TestDirectorDemo::readOnlyInstallation_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("file and folder read-only") << false;
    QTest::newRow("a writable file in a read-only folder") << true;
}

void TestDirectorDemo::readOnlyInstallation()
{
    QFETCH(bool, fileWritable);
    if (!qEnvironmentVariableIsEmpty(lns::sql::ObjectServerEnvironment))
        QSKIP("a database file's permissions; a server has its own");
    setUp();
    const QString folder = Installation(*m_env) + "/ObjectServer";
    const QString file = folder + "/objectserver.sqlite";
    QVERIFY(!QFileInfo::exists(file + "-wal"));
    const QStringList values = ValueDump();
    // The world's folder is private to its owner; the unprivileged user may look into it.
    QVERIFY(
        QFile::setPermissions(m_env->root(), QFile::permissions(m_env->root()) | QFile::ReadOther | QFile::ExeOther));
    const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFileDevice::Permissions enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto makeWritable = [&] {
        QFile::setPermissions(folder, readOnly | enter | QFile::WriteOwner);
        QFile::setPermissions(file, readOnly | QFile::WriteOwner);
    };
    const auto restore = qScopeGuard(makeWritable);
    QVERIFY(QFile::setPermissions(
        file, fileWritable ? readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther : readOnly));
    QVERIFY(QFile::setPermissions(folder, readOnly | enter));

    const Run list = Director({"list", "Demo"}, true);
    QCOMPARE(list.err, QString());
    QCOMPARE(list.exitCode, 0);
    QStringList expected;
    for (const DemoDevice& d : DocumentedDemo)
        if (d.path.startsWith("Demo/"))
            expected << d.path;
    QCOMPARE(list.out, expected);
    const Run get = Director({"nv", "get", "Demo", "Floor 1/TS-101", "nciSetPts"}, true);
    QCOMPARE(get.err, QString());
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.lastLine(), QString("24,26,28,21,19,16"));
    const Run set = Director({"nv", "set", "Demo", "Floor 1/TS-101", "nciSetPts", "22,24,26,20,18,16"}, true);
    QCOMPARE(set.exitCode, 1);
    QVERIFY2(set.err.startsWith("error 4000 ObjectServer: Cannot use the object server database " + file +
                                ": attempt to write a readonly database"),
             qPrintable(set.err));
    // Nothing was left beside the database, and no value changed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"objectserver.sqlite"}));
    makeWritable();
    QCOMPARE(ValueDump(), values);
}

void TestDirectorDemo::help_data()
{
    QTest::addColumn<QString>("verb");
    QTest::newRow("demo-setup") << "demo-setup";
    QTest::newRow("list") << "list";
    QTest::newRow("nv") << "nv";
    QTest::newRow("history") << "history";
    QTest::newRow("revert") << "revert";
}

void TestDirectorDemo::help()
{
    QFETCH(QString, verb);
    const Run run = Director({verb, "--help"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.value(0).startsWith("usage: lnsdirector " + verb + " "), qPrintable(run.out.join('\n')));
    QVERIFY(run.out.size() >= 3);
    // --help does the verb's work no harm and no good: nothing was set up.
    QVERIFY(!QFileInfo::exists(Installation(*m_env)));
}

// "reg delete" of a hive's root refuses, as reg.exe does, and leaves every key in place.
void TestDirectorDemo::regDeleteRefusesTheHive_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("HKLM\\") << "HKLM\\";
    QTest::newRow("HKLM\\\\") << "HKLM\\\\";
    QTest::newRow("HKCU") << "HKCU";
}

void TestDirectorDemo::regDeleteRefusesTheHive()
{
    QFETCH(QString, key);
    for (const QString hive : {"HKLM", "HKCU"})
        QCOMPARE(Director({"reg", "add", hive + "\\SOFTWARE\\Keep", "/v", "v", "/d", "1"}).exitCode, 0);
    QCOMPARE(Director({"reg", "delete", key}).exitCode, 1);
    for (const QString hive : {"HKLM", "HKCU"})
        QCOMPARE(Director({"reg", "query", hive + "\\SOFTWARE\\Keep", "/v", "v"}).exitCode, 0);
}

// Every verb that talks to the plug-in, on a bus where it is not registered, says so and how to
// register it, instead of the bus's own words.
void TestDirectorDemo::notRegisteredIsSaid_data()
{
    QTest::addColumn<QStringList>("args");
    const QString ts101 = "Demo/System 1/Floor 1/TS-101";
    QTest::newRow("session") << QStringList({"session", "-c", "create; get Name"});
    QTest::newRow("configure") << QStringList({"configure", "Demo", ts101});
    QTest::newRow("register-commands") << QStringList({"register-commands", "Demo"});
    QTest::newRow("deregister-commands") << QStringList({"deregister-commands", "Demo"});
    QTest::newRow("profile save") << QStringList({"profile", "save", "Demo", ts101});
    QTest::newRow("profile apply") << QStringList({"profile", "apply", "Demo", "PROFILE", ts101});
}

void TestDirectorDemo::notRegisteredIsSaid()
{
    QFETCH(QStringList, args);
    QFile profile(m_env->root() + "/profile.json");
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("{}");
    profile.close();
    args.replaceInStrings("PROFILE", profile.fileName());
    // A bus of its own, started in this world: nothing registered the plug-in on it.
    QProcess process;
    process.start("dbus-run-session", QStringList({"--", testsupport::BinDir() + "/lnsdirector"}) + args);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains("error 0 lnsdirector: the plug-in KR5MHUConfigure.LNSPlugInAPI is not registered on this "
                          "session bus; \"KR5MHUConfigure /regplugin\" registers it"),
             qPrintable(err));
    QVERIFY2(!err.contains("ServiceUnknown"), qPrintable(err));
}

// As text, every byte that is not UTF-8 reads as the same replacement character: two names that
// differ only there would be stored as one. Both are refused, and nothing is stored.
void TestDirectorDemo::namesThatAreNotUtf8AreRefused()
{
    QProcess process;
    // The bytes come from the shell's printf: Qt's texts cannot carry them.
    process.start("sh", {"-c",
                         "\"$0\" reg add 'HKCU\\Software\\Names' /v \"$(printf 'n\\351')\" /d one; echo \"status $?\"; "
                         "\"$0\" reg add 'HKCU\\Software\\Names' /v \"$(printf 'n\\350')\" /d two; echo \"status $?\"",
                         testsupport::BinDir() + "/lnsdirector"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             QStringList({"status 2", "status 2"}));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains("lnsdirector: argument 5 (n\\xe9) is not UTF-8") &&
                 err.contains("lnsdirector: argument 5 (n\\xe8) is not UTF-8"),
             qPrintable(err));
    QCOMPARE(Director({"reg", "query", "HKCU\\Software\\Names"}).exitCode, 1);
    // A name in UTF-8 is stored as given.
    QCOMPARE(Director({"reg", "add", "HKCU\\Software\\Names", "/v", "né", "/d", "one"}).exitCode, 0);
    QCOMPARE(Director({"reg", "query", "HKCU\\Software\\Names", "/v", "né"}).lastLine(),
             QString("    né    REG_SZ    one"));
}

// The lines a verb prints, rebuilt from its --json document the way the verb writes them.
QStringList LinesFromJson(const QString& verb, const QJsonObject& doc)
{
    QStringList lines;
    if (verb == "list") {
        for (const QJsonValue& path : doc["devices"].toArray())
            lines << path.toString();
    } else if (verb == "nv") {
        lines << doc["path"].toString() + " " + doc["nv"].toString() + " " + doc["format"].toString()
              << doc["value"].toString();
    } else if (verb == "apps") {
        for (const QJsonValue& v : doc["apps"].toArray()) {
            const QJsonObject app = v.toObject();
            lines << QStringList({app["owner"].toString(), app["name"].toString(), app["progId"].toString(),
                                  QString::number(app["objectClass"].toInt()), QString::number(app["command"].toInt()),
                                  app["default"].toBool() ? "true" : "false"})
                         .join('\t');
        }
    } else if (verb == "reg") {
        lines << doc["key"].toString();
        for (const QJsonValue& v : doc["values"].toArray()) {
            const QJsonObject value = v.toObject();
            const QString data = value["data"].isDouble() ? "0x" + QString::number(value["data"].toInteger(), 16)
                                                          : value["data"].toString();
            lines << QString("    %1    %2    %3")
                         .arg(value["name"].toString().isEmpty() ? "(Default)" : value["name"].toString(),
                              value["type"].toString(), data);
        }
        for (const QJsonValue& subkey : doc["subkeys"].toArray())
            lines << subkey.toString();
    }
    return lines;
}

// --json prints one JSON document holding exactly what the lines say, and nothing else.
void TestDirectorDemo::jsonCarriesTheLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("list") << QStringList({"list", "Demo"});
    QTest::newRow("nv get") << QStringList({"nv", "get", "Demo", "Demo/System 1/Floor 1/TS-101", "nciSetPts"});
    QTest::newRow("nv get, format given")
        << QStringList({"nv", "get", "Demo", "Floor 1/TS-102", "nciSetPts", "--format", "SNVT_temp_setpt#US"});
    QTest::newRow("nv set") << QStringList({"nv", "set", "Demo", "Floor 1/TS-101", "nciSndHrtBt", "90"});
    QTest::newRow("apps") << QStringList({"apps", "Demo"});
    QTest::newRow("reg query, key") << QStringList({"reg", "query", "HKCU\\SOFTWARE\\Json"});
    QTest::newRow("reg query, one value")
        << QStringList({"reg", "query", "HKLM\\SOFTWARE\\LonWorks", "/v", "LonWorks Path"});
}

void TestDirectorDemo::jsonCarriesTheLines()
{
    QFETCH(QStringList, args);
    setUp();
    {
        // Two component applications, so that apps has lines of both flags to show.
        const std::unique_ptr<lns::ObjectServer> server = lns::CreateObjectServer();
        server->OpenObjectServer();
        const lns::Ptr<lns::Network> network = server->Networks()->Item(QString("Demo"));
        network->OpenNetwork();
        const lns::Ptr<lns::System> system = network->NetworkSystems()->Item(1);
        system->OpenSystem();
        const lns::Ptr<lns::ComponentApps> apps = system->SystemComponentApps();
        apps->ComponentAppsAdd("Browse", "Other.PlugIn", 7)->SetAppCommandId(20);
        const lns::Ptr<lns::ComponentApp> registerApp = apps->ComponentAppsAdd("Register", "Other.PlugIn", 0);
        registerApp->SetAppCommandId(50);
        registerApp->SetAppIsDefault(true);
        system->CloseSystem();
        network->CloseNetwork();
        server->CloseObjectServer();
    }
    for (const QStringList& add : {QStringList({"/v", "Count", "/t", "REG_DWORD", "/d", "0x2a"}),
                                   QStringList({"/v", "Name", "/d", "Floor 1"}), QStringList({"/ve", "/d", "default"})})
        QCOMPARE(Director(QStringList({"reg", "add", "HKCU\\SOFTWARE\\Json"}) + add).exitCode, 0);
    QCOMPARE(Director({"reg", "add", "HKCU\\SOFTWARE\\Json\\Below"}).exitCode, 0);

    const Run lines = Director(args);
    QCOMPARE(lines.exitCode, 0);
    QVERIFY(!lines.out.isEmpty());
    QProcess process;
    process.start(testsupport::BinDir() + "/lnsdirector", args + QStringList{"--json"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    QCOMPARE(error.errorString(), QJsonParseError().errorString());
    QVERIFY(doc.isObject());
    QCOMPARE(LinesFromJson(args.first(), doc.object()), lines.out);
}

void TestDirectorDemo::version()
{
    const Run run = Director({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out.size(), 1);
    QVERIFY2(QRegularExpression("^lnsdirector \\d+\\.\\d+\\.\\d+$").match(run.out.first()).hasMatch(),
             qPrintable(run.out.first()));
}

QTEST_GUILESS_MAIN(TestDirectorDemo)
#include "tst_director_demo.moc"

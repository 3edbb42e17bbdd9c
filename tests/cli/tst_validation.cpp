/*
 * Checks the validation of command arguments and the schemas it reads. The table test takes a
 * command name, raw JSON and the expected message; it looks the command up in the registry, parses
 * the JSON and hands both schema and object to validateArguments, where an empty result means the
 * arguments are accepted. The builder test pins the exact JSON text of the schema helpers, and the
 * last test feeds hand-made schemas to reach cases the table does not cover.
 */
#include "cli/CommandRegistry.h"
#include "cli/Schemas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv::agent;

class ValidationTest : public QObject {
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void builders();
    void schemaEdges();
};

// Together the rows fix the order of the checks: first the required names in the order of their
// list, then the members in key order, stopping at the first error. A row with several errors
// expects just the message that this order reaches first, so changing the order breaks rows whose
// single errors are still detected.
void ValidationTest::messages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QString>("message");

    const QString single = QStringLiteral("scan_single");
    const QString compare = QStringLiteral("scan_compare");
    const QString inspect = QStringLiteral("session_inspect");
    const QString script = QStringLiteral("plan_script");
    const QString remove = QStringLiteral("session_delete");

    QTest::newRow("path only") << single << QByteArray(R"({"path":"/x"})") << QString();
    QTest::newRow("empty path is a string") << single << QByteArray(R"({"path":""})") << QString();
    QTest::newRow("missing path") << single << QByteArray("{}") << "Missing required argument 'path'.";
    // A null counts as absent for a required argument, whereas the optional min_files with null
    // further down is present with the wrong type.
    QTest::newRow("null path is missing")
        << single << QByteArray(R"({"path":null})") << "Missing required argument 'path'.";
    // Here "aaa" is unknown and sorts before the paths, yet the missing path_a is reported,
    // because the required names are checked in a pass of their own.
    QTest::newRow("required names in their order, before anything else")
        << compare << QByteArray(R"({"aaa":1,"path_b":"/b"})") << "Missing required argument 'path_a'.";
    QTest::newRow("second required name")
        << compare << QByteArray(R"({"path_a":"/a","min_files":"x"})") << "Missing required argument 'path_b'.";
    QTest::newRow("path not a string") << single << QByteArray(R"({"path":5})") << "Argument 'path' must be a string.";
    QTest::newRow("min_files 0") << single << QByteArray(R"({"path":"/x","min_files":0})")
                                 << "Argument 'min_files' must be >= 1.";
    QTest::newRow("min_files 2.5") << single << QByteArray(R"({"path":"/x","min_files":2.5})")
                                   << "Argument 'min_files' must be an integer.";
    // The integer test looks at the value and not at its spelling: 3.0 and 1e3 are whole numbers
    // and pass, while 2.5 does not.
    QTest::newRow("min_files 3.0") << single << QByteArray(R"({"path":"/x","min_files":3.0})") << QString();
    QTest::newRow("min_files 1e3") << single << QByteArray(R"({"path":"/x","min_files":1e3})") << QString();
    QTest::newRow("min_files quoted") << single << QByteArray(R"({"path":"/x","min_files":"5"})")
                                      << "Argument 'min_files' must be an integer.";
    QTest::newRow("min_files null") << single << QByteArray(R"({"path":"/x","min_files":null})")
                                    << "Argument 'min_files' must be an integer.";
    QTest::newRow("min_files true") << single << QByteArray(R"({"path":"/x","min_files":true})")
                                    << "Argument 'min_files' must be an integer.";
    QTest::newRow("min_size_bytes -1") << single << QByteArray(R"({"path":"/x","min_size_bytes":-1})")
                                       << "Argument 'min_size_bytes' must be >= 0.";
    // 1e30 is far above the largest 64-bit integer, about 9.2e18. It is still a whole number not
    // below the minimum of 0, and no upper bound is expected, so it has to pass.
    QTest::newRow("min_size_bytes beyond 64 bits")
        << single << QByteArray(R"({"path":"/x","min_size_bytes":1e30})") << QString();
    QTest::newRow("similarity 1.5") << single << QByteArray(R"({"path":"/x","similarity_threshold":1.5})")
                                    << "Argument 'similarity_threshold' must be <= 1.";
    QTest::newRow("similarity 0.05") << compare
                                     << QByteArray(R"({"path_a":"a","path_b":"b","similarity_threshold":0.05})")
                                     << "Argument 'similarity_threshold' must be >= 0.1.";
    // The value equals the upper bound, so the bounds are inclusive, and a whole number is
    // accepted where a number is asked for.
    QTest::newRow("similarity integer literal 1")
        << single << QByteArray(R"({"path":"/x","similarity_threshold":1})") << QString();
    QTest::newRow("similarity as text") << single << QByteArray(R"({"path":"/x","similarity_threshold":"0.5"})")
                                        << "Argument 'similarity_threshold' must be a number.";
    QTest::newRow("ignore_hidden quoted") << single << QByteArray(R"({"path":"/x","ignore_hidden":"true"})")
                                          << "Argument 'ignore_hidden' must be a boolean.";
    QTest::newRow("sample_hashing 1") << single << QByteArray(R"({"path":"/x","sample_hashing":1})")
                                      << "Argument 'sample_hashing' must be a boolean.";
    // QJsonObject keeps its members sorted by key, so ignore_hidden is reached before min_files
    // although the text names min_files first.
    QTest::newRow("only the first bad member in key order")
        << single << QByteArray(R"({"path":"/x","min_files":0,"ignore_hidden":"no"})")
        << "Argument 'ignore_hidden' must be a boolean.";
    // The same dry_run is accepted for session_delete in the last row: which names are known
    // depends on the schema of each command.
    QTest::newRow("unknown argument") << single << QByteArray(R"({"path":"/x","dry_run":true})")
                                      << "Unknown argument 'dry_run'.";
    QTest::newRow("unknown sorts before a bad known one")
        << single << QByteArray(R"({"path":"/x","aaa":1,"min_files":0})") << "Unknown argument 'aaa'.";
    QTest::newRow("include_intra_volume text")
        << compare << QByteArray(R"({"path_a":"a","path_b":"b","include_intra_volume":"yes"})")
        << "Argument 'include_intra_volume' must be a boolean.";
    QTest::newRow("enum value") << inspect << QByteArray(R"({"session_path":"s","category":"diverged"})") << QString();
    QTest::newRow("enum differs in case") << inspect << QByteArray(R"({"session_path":"s","category":"Diverged"})")
                                          << "Argument 'category' has invalid value 'Diverged'.";
    // An empty text is a value that fails the list of choices, not an argument left out, and the
    // message then shows nothing between its quotes.
    QTest::newRow("enum empty text") << script << QByteArray(R"({"session_path":"s","output_path":"o","format":""})")
                                     << "Argument 'format' has invalid value ''.";
    // The type is checked before the list of choices, so an array around a text gets the type
    // message.
    QTest::newRow("enum not a string") << script
                                       << QByteArray(
                                              R"({"session_path":"s","output_path":"o","format":["bash_rsync"]})")
                                       << "Argument 'format' must be a string.";
    // The text "true" is not converted to a boolean, so a quoted confirmation does not count as
    // one.
    QTest::newRow("yes on a destructive command")
        << remove << QByteArray(R"({"session_path":"s.quorvelscan","yes":"true"})")
        << "Argument 'yes' must be a boolean.";
    QTest::newRow("dry_run and yes declared")
        << remove << QByteArray(R"({"session_path":"s.quorvelscan","yes":false,"dry_run":true})") << QString();
}

void ValidationTest::messages()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, arguments);
    QFETCH(QString, message);

    const CommandDescriptor *descriptor = CommandRegistry::instance().find(command);
    // The schema is read through this pointer below, so a misspelt command name in a row has to
    // stop the test here.
    QVERIFY(descriptor);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(arguments, &error).object();
    // Broken JSON yields an empty object, which would give a "Missing required argument" message
    // and could match a row for the wrong reason. The parse is therefore checked before the
    // result.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(validateArguments(descriptor->inputSchema, object), message);
}

void ValidationTest::builders()
{
    // Object keys come out sorted, so the compact text does not depend on the order in which a
    // builder inserts them. Arrays keep their order, so "required" and "enum" are compared in the
    // order given.
    const auto compact = [](const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };
    QCOMPARE(compact(commonScanProperties()),
             QByteArray("{\"ignore_hidden\":{\"description\":\"Ignore hidden and OS noise files (default "
                        "true).\",\"type\":\"boolean\"},\"min_files\":{\"description\":\"Minimum "
                        "descendant files per folder (default 2).\",\"minimum\":1,\"type\":\"integer\"},"
                        "\"min_size_bytes\":{\"description\":\"Minimum folder size in bytes (default "
                        "1024).\",\"minimum\":0,\"type\":\"integer\"},\"sample_hashing\":{\"description\":"
                        "\"Enable sampled file hashing (default false).\",\"type\":\"boolean\"},"
                        "\"similarity_threshold\":{\"description\":\"Minimum similarity ratio for partial "
                        "matches (default 0.5).\",\"maximum\":1,\"minimum\":0.1,\"type\":\"number\"}}"));
    QCOMPARE(compact(scanOutputSchema()),
             QByteArray("{\"additionalProperties\":true,\"properties\":{\"matches\":{\"type\":\"array\"},"
                        "\"mode\":{\"type\":\"string\"},\"next_cursor\":{\"type\":[\"string\",\"null\"]},"
                        "\"returned_matches\":{\"type\":\"integer\"},\"summary\":{\"type\":\"object\"},"
                        "\"total_matches\":{\"type\":\"integer\"}},\"required\":[\"mode\",\"summary\","
                        "\"matches\",\"total_matches\",\"returned_matches\",\"next_cursor\"],\"type\":"
                        "\"object\"}"));
    // Empty "properties" and "required" are still written out, so readers of a schema find both
    // keys even for a command without arguments.
    QCOMPARE(compact(objectSchema({}, {}, false)),
             QByteArray("{\"additionalProperties\":false,\"properties\":{},\"required\":[],\"type\":\"object\"}"));
    QCOMPARE(compact(stringProperty("d")), QByteArray("{\"description\":\"d\",\"type\":\"string\"}"));
    QCOMPARE(compact(stringProperty("d", {"b", "a"})),
             QByteArray("{\"description\":\"d\",\"enum\":[\"b\",\"a\"],\"type\":\"string\"}"));
}

void ValidationTest::schemaEdges()
{
    // A schema without "additionalProperties" accepts extra members unchecked,
    // and types outside the four kinds are not checked.
    const QJsonObject open{{"properties", QJsonObject{{"list", QJsonObject{{"type", "array"}}}}}};
    // The number 3 passes for a member declared as an array, and the undeclared "extra" passes as
    // well.
    QCOMPARE(validateArguments(open, QJsonObject{{"list", 3}, {"extra", "x"}}), QString());
    // A non-string required entry reads as the empty name.
    const QJsonObject odd{{"required", QJsonArray{1}}};
    // The number 1 turns into an empty name, the empty object has no member of that name, and so
    // the message has empty quotes.
    QCOMPARE(validateArguments(odd, QJsonObject{}), QString("Missing required argument ''."));
    // Bounds of a number property written in general notation.
    const QJsonObject ranged = objectSchema({{"r", numberProperty("r", 0.25, 1234567.0)}}, {}, false);
    // Messages show a bound with six significant digits: 0.25 appears unchanged, while 1234567 is
    // rounded to 1.23457e+06 in the next check.
    QCOMPARE(validateArguments(ranged, QJsonObject{{"r", 0.2}}), QString("Argument 'r' must be >= 0.25."));
    QCOMPARE(validateArguments(ranged, QJsonObject{{"r", 2e6}}), QString("Argument 'r' must be <= 1.23457e+06."));
}

// Starts a plain QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(ValidationTest)
#include "tst_validation.moc"

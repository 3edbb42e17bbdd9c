/*
 * Runs the quorvel-cli executable as a child process and checks the exact bytes on standard output
 * and standard error together with the exit code. Most cases are rows of one table that a single
 * test function replays, while the remaining tests work on real session files or on a closed
 * standard input. Expected error documents are put together by hand as text, so key order,
 * escaping and the final newline are all part of what is checked. Exit codes separate the
 * outcomes: 0 for success, 1 for unreadable input, 2 for bad usage or arguments, 4 for an unknown
 * command and 5 for a missing confirmation.
 */
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <QTest>

using qv::test::qtParseError;
using qv::test::runCli;

namespace {

// Compared byte for byte against standard error, including the blank line at the end. Changing a
// command or flag in the program's help means changing this text too.
const QByteArray usage = "Usage:\n"
                         "  quorvel-cli agent summary\n"
                         "  quorvel-cli agent list\n"
                         "  quorvel-cli agent schema <command>\n"
                         "  quorvel-cli agent run <command> [--json '<args>'|-] [--fields a,b] [--limit N] "
                         "[--cursor C] [--dry-run] [--yes]\n"
                         "  quorvel-cli mcp\n"
                         "  quorvel-cli --version\n"
                         "\n";

// Builds the one-line error document as bytes, with the keys in sorted order: code, hint, message.
// The arguments are pasted in without escaping, so a caller must pass text that is already valid
// inside a JSON string; a quote is written \\\" in the C++ source to become \" in the output.
QByteArray envelope(const QByteArray &code, const QByteArray &message, const QByteArray &hint = {})
{
    QByteArray line = "{\"error\":{\"code\":\"" + code + "\",";
    // Without a hint the key is left out altogether instead of being sent as an empty string.
    if (!hint.isEmpty())
        line += "\"hint\":\"" + hint + "\",";
    return line + "\"message\":\"" + message + "\"}}\n";
}

// Each row that uses this helper also expects exit code 2, but the code is a separate column and
// has to be given there.
QByteArray usageError(const QByteArray &message, const QByteArray &hint = {})
{
    return envelope("INVALID_USAGE", message, hint);
}

const QByteArray jsonHint = "Pass a JSON object, e.g. --json '{\\\"path\\\":\\\"/Volumes/DriveA\\\"}'";
const QByteArray flagsHint = "Supported flags: --json, --fields, --limit, --cursor, --dry-run, --yes.";
const QByteArray notFoundHint = "Run 'quorvel-cli agent list' to see available commands.";

} // namespace

// Qt Test runs the private slots in the order they are declared and treats documents_data() as the
// row source of documents() because of its name. The slots share no state, so each can be run
// alone.
class FrontEndTest : public QObject {
    Q_OBJECT

private slots:
    void documents_data();
    void documents();
    void summaryListAndSchema();
    void confirmationRule();
    void fieldProjection();
    void stdinThatCannotBeRead();
};

// Fills the table for documents(). Values are streamed in column order: arguments, standard input,
// exit code, standard output, standard error. Each row is one run of the program, and the row
// names state the rule being pinned down.
void FrontEndTest::documents_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray none;
    // The one row here that expects text on both streams: the JSON error on standard output for
    // programs and the usage text on standard error for people.
    QTest::newRow("no arguments") << QStringList{} << none << 2
                                  << usageError("Missing subcommand.",
                                                "Run 'quorvel-cli agent summary' to discover capabilities.")
                                  << usage;
    // Help leaves standard output empty and exits with 0, and the incomplete "agent run" after it
    // is never reported as an error.
    QTest::newRow("--help ignores the rest") << QStringList{"--help", "agent", "run"} << none << 0 << none << usage;
    QTest::newRow("-h") << QStringList{"-h"} << none << 0 << none << usage;
    QTest::newRow("-v ignores the rest")
        << QStringList{"-v", "x"} << none << 0
        << QByteArray("{\"agent_api_version\":\"1\",\"name\":\"quorvel\",\"version\":\"2.0.0\"}\n") << none;
    QTest::newRow("--version") << QStringList{"--version"} << none << 0
                               << QByteArray(
                                      "{\"agent_api_version\":\"1\",\"name\":\"quorvel\",\"version\":\"2.0.0\"}\n")
                               << none;
    QTest::newRow("top-level words are case-sensitive")
        << QStringList{"Agent"} << none << 2
        << usageError("Unknown top-level command 'Agent'.",
                      "Run 'quorvel-cli agent summary' to inspect available commands.")
        << none;
    QTest::newRow("mcp with a word") << QStringList{"mcp", "x"} << none << 2
                                     << usageError("'mcp' takes no positional arguments.",
                                                   "Run 'quorvel-cli mcp' for stdio JSON-RPC 2.0 transport.")
                                     << none;
    QTest::newRow("agent alone") << QStringList{"agent"} << none << 2
                                 << usageError("Missing 'agent' subcommand.",
                                               "Use: agent summary | list | schema <cmd> | run <cmd> [--json '<args>']")
                                 << none;
    QTest::newRow("agent unknown") << QStringList{"agent", "launch"} << none << 2
                                   << usageError("Unknown agent subcommand 'launch'.",
                                                 "Use: summary | list | schema <cmd> | run <cmd>")
                                   << none;
    QTest::newRow("summary with a word") << QStringList{"agent", "summary", "x"} << none << 2
                                         << usageError("'agent summary' accepts no positional arguments.") << none;
    QTest::newRow("list with a word") << QStringList{"agent", "list", "x"} << none << 2
                                      << usageError("'agent list' accepts no positional arguments.") << none;
    QTest::newRow("schema without a name") << QStringList{"agent", "schema"} << none << 2
                                           << usageError("'agent schema' requires exactly one command name.",
                                                         "Example: quorvel-cli agent schema scan_compare")
                                           << none;
    QTest::newRow("schema with two names") << QStringList{"agent", "schema", "scan_single", "scan_compare"} << none << 2
                                           << usageError("'agent schema' requires exactly one command name.",
                                                         "Example: quorvel-cli agent schema scan_compare")
                                           << none;
    // Lookup is case-sensitive. The command scan_single exists, but "Scan_Single" gives exit code
    // 4, which sets an unknown command apart from the malformed calls that give 2.
    QTest::newRow("schema of an unknown command")
        << QStringList{"agent", "schema", "Scan_Single"} << none << 4
        << envelope("COMMAND_NOT_FOUND", "Unknown command 'Scan_Single'.", notFoundHint) << none;
    QTest::newRow("run without a name")
        << QStringList{"agent", "run"} << none << 2
        << usageError("'agent run' requires a command name.",
                      "Example: quorvel-cli agent run scan_single --json '{\\\"path\\\":\\\"/tmp\\\"}'")
        << none;
    // The word right after "run" is taken as the command name whatever it looks like, so "--yes"
    // becomes the name and "session_delete" is then read as an option. The option error comes out
    // before the name is looked up, hence exit code 2 and not 4.
    QTest::newRow("a flag taken as the command name")
        << QStringList{"agent", "run", "--yes", "session_delete"} << none << 2
        << usageError("Unknown option 'session_delete'.", flagsHint) << none;
    QTest::newRow("stray word") << QStringList{"agent", "run", "scan_single", "now"} << none << 2
                                << usageError("Unknown option 'now'.", flagsHint) << none;
    QTest::newRow("--json without value") << QStringList{"agent", "run", "scan_single", "--json"} << none << 2
                                          << usageError("--json requires an argument or '-' for stdin.") << none;
    QTest::newRow("--fields without value")
        << QStringList{"agent", "run", "scan_single", "--fields"} << none << 2
        << usageError("--fields requires a comma-separated list of field names.") << none;
    QTest::newRow("--limit without value") << QStringList{"agent", "run", "scan_single", "--limit"} << none << 2
                                           << usageError("--limit requires a positive integer.") << none;
    QTest::newRow("--cursor without value") << QStringList{"agent", "run", "scan_single", "--cursor"} << none << 2
                                            << usageError("--cursor requires a value.") << none;
    // These cover zero, a negative number, text, a fraction and a whole number beyond the 32-bit
    // range (99999999999 against a largest int of 2147483647). All of them get the same message,
    // which differs from the one for a missing value.
    for (const char *limit : {"0", "-3", "abc", "1.5", "99999999999"}) {
        QTest::addRow("--limit %s", limit) << QStringList{"agent", "run", "scan_single", "--limit", limit} << none << 2
                                           << usageError("--limit must be a positive integer.") << none;
    }
    // Reaching COMMAND_NOT_FOUND proves that the parser took all six flags. The limit of 1000 and
    // the cursor "abc" pass this stage because parsing does not judge them beyond the limit being
    // a positive integer.
    QTest::newRow("every flag accepted, paging checked later")
        << QStringList{"agent",     "run",   "no_such",  "--limit", "1000",   "--cursor", "abc",
                       "--dry-run", "--yes", "--fields", "x",       "--json", "{}"}
        << none << 4 << envelope("COMMAND_NOT_FOUND", "Unknown command 'no_such'.", notFoundHint) << none;
    // Here "--yes" is the cursor's value and not a flag. If the parser refused dashed words as
    // values, this row would end with "--cursor requires a value." and exit code 2.
    QTest::newRow("a value flag consumes a dashed word")
        << QStringList{"agent", "run", "no_such", "--cursor", "--yes"} << none << 4
        << envelope("COMMAND_NOT_FOUND", "Unknown command 'no_such'.", notFoundHint) << none;
    // The input is broken JSON on purpose. If it were parsed before the flags were checked, the
    // answer would be INVALID_JSON and not the message about the limit.
    QTest::newRow("flag error before stdin is read")
        << QStringList{"agent", "run", "scan_single", "--json", "-", "--limit", "0"} << QByteArray("{not json") << 2
        << usageError("--limit must be a positive integer.") << none;
    QTest::newRow("array payload") << QStringList{"agent", "run", "scan_single", "--json", "[]"} << none << 2
                                   << envelope("INVALID_JSON", "--json payload must be a JSON object.", jsonHint)
                                   << none;
    // The parser's own message is part of the expected text, so it is obtained through
    // qtParseError() from the same bytes and not spelled out here.
    QTest::newRow("truncated payload") << QStringList{"agent", "run", "scan_single", "--json", "{\"path\":"} << none
                                       << 2
                                       << envelope("INVALID_JSON",
                                                   "Invalid JSON in --json: " + qtParseError("{\"path\":"), jsonHint)
                                       << none;
    QTest::newRow("array on stdin") << QStringList{"agent", "run", "scan_single", "--json", "-"} << QByteArray("[1,2]")
                                    << 2 << envelope("INVALID_JSON", "--json payload must be a JSON object.", jsonHint)
                                    << none;
    // Empty input is a parse error and does not stand for an empty object. It also differs from
    // input that cannot be read, which stdinThatCannotBeRead() covers.
    QTest::newRow("empty stdin") << QStringList{"agent", "run", "scan_single", "--json", "-"} << none << 2
                                 << envelope("INVALID_JSON", "Invalid JSON in --json: " + qtParseError(""), jsonHint)
                                 << none;
    // The first payload, an array, would be refused with INVALID_JSON if it were looked at.
    // Getting as far as the command lookup shows that the later "{}" replaced it.
    QTest::newRow("the last --json wins")
        << QStringList{"agent", "run", "no_such", "--json", "[]", "--json", "{}"} << none << 4
        << envelope("COMMAND_NOT_FOUND", "Unknown command 'no_such'.", notFoundHint) << none;
    // Two things are wrong here, the name and the argument "bogus". The name is reported, so
    // arguments are checked only once the command is known.
    QTest::newRow("lookup before validation")
        << QStringList{"agent", "run", "Scan_single", "--json", "{\"bogus\":1}"} << none << 4
        << envelope("COMMAND_NOT_FOUND", "Unknown command 'Scan_single'.", notFoundHint) << none;
    // The newline after the object is accepted, and the value 0 is just under the smallest allowed
    // value of 1.
    QTest::newRow("arguments from stdin are validated")
        << QStringList{"agent", "run", "scan_single", "--json", "-"}
        << QByteArray("{\"path\": \".\", \"min_files\": 0}\n") << 2
        << envelope("INVALID_ARGUMENTS", "Argument 'min_files' must be >= 1.",
                    "Run 'quorvel-cli agent schema scan_single' to inspect required arguments.")
        << none;
    // The argument is tied to the command: session_delete accepts "dry_run" in its JSON, as
    // confirmationRule() shows, while a command that only reads refuses it as unknown.
    QTest::newRow("dry_run is unknown to a read command")
        << QStringList{"agent", "run", "scan_single", "--json", "{\"path\":\".\",\"dry_run\":true}"} << none << 2
        << envelope("INVALID_ARGUMENTS", "Unknown argument 'dry_run'.",
                    "Run 'quorvel-cli agent schema scan_single' to inspect required arguments.")
        << none;
    QTest::newRow("non-ASCII text travels as UTF-8")
        << QStringList{"agent", "run", QString::fromUtf8("sc\xc3\xa4n")} << none << 4
        << envelope("COMMAND_NOT_FOUND", "Unknown command 'sc\xc3\xa4n'.", notFoundHint) << none;
}

// Runs once per row. The crash check comes first because the exit code of a crashed process means
// nothing, and the output is compared before the exit code so that a failure shows the differing
// text.
void FrontEndTest::documents()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const qv::test::ProcessResult result = runCli(args, input);
    QVERIFY(!result.crashed);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

// Ties the three discovery commands together: the names in the summary must be those in the list,
// in the same order, and a schema must carry the same risk word as its list entry.
void FrontEndTest::summaryListAndSchema()
{
    // Written as compact JSON so that it can be pasted into the expected summary and later
    // compared with the array rebuilt from the list.
    const QByteArray names = "[\"scan_single\",\"scan_compare\",\"session_inspect\",\"report_export\","
                             "\"plan_script\",\"session_delete\"]";
    auto summary = runCli({"agent", "summary"});
    QCOMPARE(summary.exitCode, 0);
    QCOMPARE(summary.out, "{\"agent_api_version\":\"1\",\"commands\":" + names
                              + ",\"docs\":\"quorvel-cli agent list | schema <cmd> | run <cmd> --json '{}'\","
                                "\"name\":\"quorvel\",\"purpose\":\"Compare backup folders and external drives to "
                                "find duplicate directory trees, supersets, and diverged folders.\","
                                "\"version\":\"2.0.0\"}\n");
    QCOMPARE(summary.err, QByteArray());

    auto list = runCli({"agent", "list"});
    QCOMPARE(list.exitCode, 0);
    QVERIFY(list.out.endsWith("}]\n"));
    // The single newline is the one at the end, so the whole array is on one line.
    QCOMPARE(list.out.count('\n'), 1);
    const QJsonArray entries = QJsonDocument::fromJson(list.out).array();
    QStringList listed;
    // Indexed in step with the list. value(i) yields an empty string past the end, so a seventh
    // command fails the comparison and does not read out of range; a missing command is caught by
    // the comparison of names after the loop.
    const QStringList risks{"read", "read", "read", "write", "write", "destructive"};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        QCOMPARE(entry.keys(), (QStringList{"name", "risk", "summary"}));
        QCOMPARE(entry.value("risk").toString(), risks.value(i));
        listed.append(entry.value("name").toString());
    }
    QCOMPARE(QJsonDocument(QJsonArray::fromStringList(listed)).toJson(QJsonDocument::Compact), names);

    auto schema = runCli({"agent", "schema", "session_delete"});
    QCOMPARE(schema.exitCode, 0);
    const QJsonObject document = QJsonDocument::fromJson(schema.out).object();
    QCOMPARE(document.keys(), (QStringList{"example", "input_schema", "name", "output_schema", "risk", "summary"}));
    QCOMPARE(document.value("risk").toString(), QString("destructive"));
    // Printed compact, in key order, exactly as the value re-serialises.
    QCOMPARE(schema.out, QJsonDocument(document).toJson(QJsonDocument::Compact) + "\n");
}

// Walks one session file through refusal, invalid arguments, preview and deletion. The order
// matters: the first three runs must leave the file in place, and the last one removes it.
void FrontEndTest::confirmationRule()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath("old.quorvelscan");
    QVERIFY(qv::test::writeFile(session, 10));
    const QByteArray path = session.toUtf8();
    // The path is pasted into the JSON as it is, which relies on the temporary directory's name
    // holding no quote or backslash.
    const QString arguments = QString::fromUtf8("{\"session_path\":\"" + path + "\"}");

    const auto refused = runCli({"agent", "run", "session_delete", "--json", arguments});
    QCOMPARE(refused.exitCode, 5);
    QCOMPARE(refused.out,
             envelope("CONFIRMATION_REQUIRED",
                      "Command 'session_delete' is destructive and requires explicit confirmation.",
                      "Re-run with --yes (or \\\"yes\\\":true) to confirm, or pass --dry-run to preview."));
    QVERIFY(QFile::exists(session));

    // Validation comes before confirmation.
    const auto invalid = runCli({"agent", "run", "session_delete", "--json", "{\"session_path\":3}"});
    // No confirmation is given here either, so exit code 2 in place of 5 shows which check runs
    // first.
    QCOMPARE(invalid.exitCode, 2);
    QVERIFY(invalid.out.contains("\"code\":\"INVALID_ARGUMENTS\""));

    // A dry run needs no confirmation, and it may be asked for inside the JSON as well as by the
    // flag.
    const auto preview = runCli({"agent", "run", "session_delete", "--json",
                                 QString::fromUtf8("{\"session_path\":\"" + path + "\",\"dry_run\":true}")});
    QCOMPARE(preview.exitCode, 0);
    QVERIFY(preview.out.contains("\"deleted\":false"));
    QVERIFY(QFile::exists(session));

    // A false "yes" argument does not cancel --yes.
    const auto confirmed = runCli({"agent", "run", "session_delete", "--yes", "--json",
                                   QString::fromUtf8("{\"session_path\":\"" + path + "\",\"yes\":false}")});
    QCOMPARE(confirmed.exitCode, 0);
    QVERIFY(confirmed.out.contains("\"deleted\":true"));
    QVERIFY(!QFile::exists(session));
}

// Checks --fields against a preview of session_delete, which can be repeated because the file
// stays in place.
void FrontEndTest::fieldProjection()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath("keep.quorvelscan");
    // The size of 7 comes back as would_free_bytes in the projected output.
    QVERIFY(qv::test::writeFile(session, 7));
    const QString arguments = QString::fromUtf8("{\"session_path\":\"" + session.toUtf8() + "\",\"dry_run\":true}");

    // Spaces around names are ignored, the unknown name "nothing" is dropped without an error, and
    // the result keeps its sorted key order, so "deleted" comes first although it was asked for
    // second.
    const auto projected = runCli(
        {"agent", "run", "session_delete", "--json", arguments, "--fields", " would_free_bytes, deleted,nothing"});
    QCOMPARE(projected.exitCode, 0);
    QCOMPARE(projected.out, QByteArray("{\"deleted\":false,\"would_free_bytes\":7}\n"));

    // A list that holds no names counts as no projection, so the full result is printed and not an
    // empty object.
    const auto unprojected = runCli({"agent", "run", "session_delete", "--json", arguments, "--fields", ",,"});
    QCOMPARE(unprojected.exitCode, 0);
    QVERIFY(unprojected.out.contains("\"session_path\":"));
    QVERIFY(unprojected.out.contains("\"would_delete\":true"));

    // A failure keeps its whole envelope.
    const auto failed = runCli({"agent", "run", "session_delete", "--fields", "deleted", "--json",
                                "{\"session_path\":\"x.txt\",\"dry_run\":true}"});
    QCOMPARE(failed.exitCode, 2);
    QCOMPARE(failed.out, envelope("UNSAFE_TARGET", "Refusing to delete non-session file: x.txt",
                                  "session_delete only accepts .quorvelscan files."));
    QVERIFY(QFile::exists(session));
}

// The shell closes descriptor 0 before starting the program. The word after the command string
// becomes $0, which passes the program's path without quoting it into the script, and exec
// replaces the shell, so the exit code is the program's own.
void FrontEndTest::stdinThatCannotBeRead()
{
    // Standard input closed altogether.
    const auto result =
        qv::test::runProcess("/bin/sh", {"-c", "exec \"$0\" agent run scan_single --json - <&-", qv::test::cliPath()});
    // This code is kept for a failed read; input that is read but empty gives 2 with INVALID_JSON.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, envelope("STDIN_READ_FAILED", "Failed to read JSON arguments from stdin."));
    QCOMPARE(result.err, QByteArray());
}

// Creates a QCoreApplication, so the tests need no display. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FrontEndTest)
#include "tst_frontend.moc"
